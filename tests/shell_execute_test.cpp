// ShellExecute(Ex) on a whole machine: programs and texts started through
// the process starter, the wireless properties verb per adapter and edition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/ui/user32.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/processes.h"
#include "platform/win32/program_image.h"
#include "tests/desktop_machine.h"

using namespace win32;
namespace fs = std::filesystem;

namespace {

// ShellExecute returns a handle that is really a number: above 32 the call worked, up to 32 it is
// an error code. The tests here expect 42 for success.
int shellCode(const char* verb, const std::string& file, const char* parameters = nullptr) {
    return static_cast<int>(reinterpret_cast<intptr_t>(
        ShellExecute(nullptr, verb, file.c_str(), parameters, nullptr, SW_SHOWNORMAL)));
}

TEST(ShellExecute, WirelessPropertiesPerAdapterAndEdition) {
    for (Edition e : {Edition::WinXP, Edition::Win2000, Edition::Win98}) {
        machine::DesktopMachine m(e);
        const std::string folder = std::string(kNetworkConnectionsFolder) + "::";
        const std::string guid = m.machine.installed(1).netCfgInstanceId;
        // The same verb has three outcomes: XP opens the properties, 2000 knows no association for
        // it and 98 finds no such file.
        const int expected = e == Edition::WinXP     ? 42
                             : e == Edition::Win2000 ? SE_ERR_NOASSOC
                                                     : SE_ERR_FNF;
        // Where the adapter has no id, "{none}" stands in, so that the path still names something
        // inside the folder.
        EXPECT_EQ(shellCode("wzcproperties", folder + (guid.empty() ? "{none}" : guid)), expected)
            << editionName(e);
        EXPECT_EQ(shellCode("wzcproperties", folder + "{00000000-0000-0000-0000-000000000000}"),
                  SE_ERR_FNF);
        // Refused calls are recorded like successful ones, hence two on each edition.
        EXPECT_EQ(m.desk.shellCalls().size(), 2u);
        // Only the success opens the connection's properties, naming the adapter.
        HWND props = m.desk.findTopLevel("Eigenschaften von Drahtlose Netzwerkverbindung");
        EXPECT_EQ(m.desk.topLevelWindows().size(), expected == 42 ? 1u : 0u) << editionName(e);
        // The rest works on the properties window, which only the successful edition has.
        if (expected != 42) continue;
        ASSERT_NE(props, nullptr);
        char adapter[128];
        GetDlgItemText(props, 0x3001, adapter, sizeof adapter);
        EXPECT_EQ(std::string(adapter), "norvex wireless USB RQ630");
        // Asked again, the open window comes up; OK closes it.
        EXPECT_EQ(shellCode("wzcproperties", folder + guid), 42);
        EXPECT_EQ(m.desk.topLevelWindows().size(), 1u);
        // SendMessage returns after the window has handled the message, so its end can be checked
        // without running the machine on.
        SendMessage(props, WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(IsWindow(props));
    }
}

TEST(ShellExecute, ProgramsAndTextsStartThroughTheProcessStarter) {
    ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0);
    machine::DesktopMachine m(Edition::WinXP);
    fs::create_directories(m.machine.dir() / "c/Reports");
    std::ofstream(m.machine.dir() / "c/Reports/diag report.txt") << "report";
    std::ofstream(m.machine.dir() / "c/Reports/data.dat") << "data";
    std::vector<std::string> lines;
    // Stands in for the real program: it notes the command line it was started with, and its
    // return value becomes the exit code. It writes to a local of this test, so it must be
    // unregistered before the test returns.
    registerInProcessProgram("C:\\WINDOWS\\notepad.exe", [&](const ProgramStart& s) -> DWORD {
        lines.push_back(s.commandLine);
        return 0;
    });
    registerInProcessProgram("C:\\Tools\\renew.exe", [&](const ProgramStart& s) -> DWORD {
        lines.push_back(s.commandLine + " show " + std::to_string(s.show));
        return 5;
    });
    // A failed ASSERT in here leaves only the lambda; the unregistering at the end of the test
    // still runs.
    m.machine.run([&] {
        EXPECT_EQ(shellCode(nullptr, "C:\\Reports\\diag report.txt"), 42);
        // The file is found whatever the case of its letters, but the program is handed the path
        // as it was typed.
        EXPECT_EQ(shellCode("open", "c:\\reports\\DIAG REPORT.TXT"), 42);

        SHELLEXECUTEINFOA info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = "C:\\Tools\\renew.exe";
        info.lpParameters = "/renew_all";
        info.nShow = SW_HIDE;
        ASSERT_TRUE(ShellExecuteEx(&info));
        ASSERT_NE(info.hProcess, nullptr);
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 7000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        EXPECT_EQ(code, 5u);
        CloseHandle(info.hProcess);
        // Without the mask the caller gets no process handle. The field still holds the handle
        // closed above, so a null in it proves that the call cleared it.
        info.fMask = 0;
        ASSERT_TRUE(ShellExecuteEx(&info));
        EXPECT_EQ(info.hProcess, nullptr);

        // Each case goes through both calls, which must agree: ShellExecute returns the code,
        // ShellExecuteEx returns false and leaves it in hInstApp.
        struct Case {
            const char* verb;
            const char* file;
            int code;
        } cases[] = {
            {nullptr, "C:\\Tools\\none.exe", SE_ERR_PNF},  // no such folder on this machine
            {nullptr, "C:\\Reports\\none.exe", SE_ERR_FNF},
            {nullptr, "renew.exe", SE_ERR_FNF},  // never searched
            {nullptr, "C:\\Reports", SE_ERR_ACCESSDENIED},
            {nullptr, "C:\\Reports\\data.dat", SE_ERR_NOASSOC},
            {"print", "C:\\Reports\\diag report.txt", SE_ERR_NOASSOC},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(shellCode(c.verb, c.file), c.code) << c.file;
            SHELLEXECUTEINFOA ex;
            ex.lpVerb = c.verb;
            ex.lpFile = c.file;
            EXPECT_FALSE(ShellExecuteEx(&ex));
            EXPECT_EQ(reinterpret_cast<intptr_t>(ex.hInstApp), c.code);
        }
        // The file is one that opened above, so the error can only come from the answer set here.
        m.desk.setShellExecuteResult(SE_ERR_OOM);  // a test's answer wins
        EXPECT_EQ(shellCode(nullptr, "C:\\Reports\\diag report.txt"), SE_ERR_OOM);
    });
    // ShellExecute doesn't wait for what it starts; this gives the programs time to run before
    // their lines are compared.
    m.settle(sched::seconds(1));
    // Four starts in all: the text opened twice, its path quoted because of the blank, and
    // renew.exe twice with SW_HIDE, which is 0. The refused cases and the set answer add no line.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"C:\\WINDOWS\\notepad.exe \"C:\\Reports\\diag report.txt\"",
                                        "C:\\WINDOWS\\notepad.exe \"c:\\reports\\DIAG REPORT.TXT\"",
                                        "C:\\Tools\\renew.exe /renew_all show 0",
                                        "C:\\Tools\\renew.exe /renew_all show 0"}));
    unregisterInProcessProgram("C:\\WINDOWS\\notepad.exe");
    unregisterInProcessProgram("C:\\Tools\\renew.exe");
}

}  // namespace
