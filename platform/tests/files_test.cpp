// Windows paths on the machine's folders, files on the handle table, the
// device namespace and the runtime's text files.
#include "platform/win32/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/crt_file.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/paths.h"
#include "platform/win32/time.h"

using namespace win32;
using win32::testing::TempMachine;
namespace fs = std::filesystem;

namespace {

// A machine with a few files of its own and a bin folder with built modules.
struct Files : ::testing::Test {
    // The XP edition makes system32 the system folder; C:\WINDOWS\SYSTEM does not exist here,
    // which the path table below relies on.
    TempMachine machine{{Edition::WinXP, true}};
    void SetUp() override {
        // The host names are in mixed case so that a lookup must ignore case to find them.
        machine.write("machine/c/Data/Report.TXT", "report");
        fs::create_directories(machine.root() / "machine/c/Data/sub");
        // Two names that differ only in case can both exist on the case-sensitive host. The exact
        // spelling wins; "name.txt", which matches neither exactly, must give NAME.TXT.
        machine.write("machine/c/Dup/Name.txt", "mixed");
        machine.write("machine/c/Dup/NAME.TXT", "upper");
        fs::create_directories(machine.root() / "machine/d");
        // Files in bin show through in both system32 and Program Files\Tarnet, read-only in either
        // place.
        machine.write("bin/QAKIV51.DLL", "module");
        machine.write("bin/SMKIV", "program");
        machine.write("bin/SMKIVNLS.DLL", "built");
        fs::create_directories(machine.root() / "bin/sub");
        // The same name as a built module in bin: the machine's own file must win, and it is not
        // read-only.
        machine.write("machine/c/Program Files/Tarnet/SMKIVNLS.DLL", "machine's own");
    }
    // Share mode and flags are fixed, as the tests vary only path, access and disposition.
    HANDLE open(const char* path, DWORD access, DWORD disposition) {
        return CreateFile(path, access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    }
};

}  // namespace

TEST_F(Files, WindowsPathsMapToTheMachinesFolders) {
    struct Case {
        const char* path;
        LONG error;
        const char* host = nullptr;  // below the machine's root folder
        bool exists = false, directory = false, readOnly = false;
    };
    const Case cases[] = {
        {"C:\\Data\\report.txt", 0, "machine/c/Data/Report.TXT", true, false, false},
        {"c:/data/REPORT.txt", 0, "machine/c/Data/Report.TXT", true, false, false},
        {"C:\\Data\\.\\sub\\..\\\\Report.txt", 0, "machine/c/Data/Report.TXT", true, false, false},
        {"C:\\..\\..\\Data\\Report.txt", 0, "machine/c/Data/Report.TXT", true, false, false},
        {"C:\\Dup\\Name.txt", 0, "machine/c/Dup/Name.txt", true, false, false},
        {"C:\\Dup\\name.txt", 0, "machine/c/Dup/NAME.TXT", true, false, false},
        {"C:\\Data\\New.txt", 0, "machine/c/Data/New.txt", false, false, false},
        {"C:\\Data\\Sub", 0, "machine/c/Data/sub", true, true, false},
        {"D:\\x.txt", 0, "machine/d/x.txt", false, false, false},
        {"C:\\", 0, "machine/c", true, true, false},
        {"C:\\program files", 0, "machine/c/Program Files", true, true, false},
        {"C:\\WINDOWS", 0, "machine/c/WINDOWS", true, true, false},
        {"C:\\WINDOWS\\system32\\qakiv51.dll", 0, "bin/QAKIV51.DLL", true, false, true},
        {"c:\\program files\\TARNET\\smkiv", 0, "bin/SMKIV", true, false, true},
        {"C:\\Program Files\\Tarnet\\smkivnls.dll", 0,
         "machine/c/Program Files/Tarnet/SMKIVNLS.DLL", true, false, false},
        {"C:\\Program Files\\Tarnet\\aplist.txt", 0, "machine/c/Program Files/Tarnet/aplist.txt",
         false, false, false},
        {"C:\\Nowhere\\new.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\Data\\Report.TXT\\x", ERROR_PATH_NOT_FOUND},
        {"E:\\x.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\WINDOWS\\SYSTEM\\qakiv51.dll",
         ERROR_PATH_NOT_FOUND},  // the 95 family's system folder
        // A folder below the bin folder is no built module, nor is what it holds.
        {"C:\\WINDOWS\\system32\\sub", 0, "bin/sub", true, true, false},
        {"C:\\WINDOWS\\system32\\sub\\new.dll", 0, "bin/sub/new.dll", false, false, false},
        {"", ERROR_PATH_NOT_FOUND},
        {"C:\\Data\\bad?.txt", ERROR_INVALID_NAME},
        {"C:\\Data\\a:b", ERROR_INVALID_NAME},
        {"C:\\Data\\tab\there", ERROR_INVALID_NAME},
        {"\\\\?\\C:\\Data", ERROR_INVALID_NAME},
        {"\\\\.\\QUKIV48.VXD", ERROR_INVALID_NAME},
        {"\\\\server\\share\\x", ERROR_BAD_NETPATH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const PathResult r = mapPath(c.path);
        EXPECT_EQ(r.error, c.error);
        // Error cases leave host null, which must not be joined to the root path.
        if (c.error) continue;
        EXPECT_EQ(r.path.host, machine.root() / c.host);
        EXPECT_EQ(r.path.exists, c.exists);
        EXPECT_EQ(r.path.directory, c.directory);
        EXPECT_EQ(r.path.readOnly, c.readOnly);
    }
}

TEST_F(Files, RelativePathsFollowTheWorkingDirectory) {
    // The working directory belongs to the whole process, so the paths below depend on the last
    // current_path call.
    fs::current_path(machine.root() / "machine/c/Data");
    char cwd[64];
    // "C:\Data" has 7 characters, and success does not count the terminator. A buffer that is too
    // small gets 8 back, the size with the terminator.
    EXPECT_EQ(GetCurrentDirectory(sizeof cwd, cwd), 7u);
    EXPECT_STREQ(cwd, "C:\\Data");
    EXPECT_EQ(GetCurrentDirectory(4, cwd), 8u);  // the size needed

    const fs::path report = machine.root() / "machine/c/Data/Report.TXT";
    // Four ways to name one file from C:\Data: relative, through "..", from the root of the
    // current drive, and relative to the drive's own directory.
    for (const char* path :
         {"report.txt", "sub\\..\\REPORT.TXT", "\\data\\report.txt", "C:report.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(mapPath(path).path.host, report);
    }
    EXPECT_EQ(mapPath("..\\Dup\\Name.txt").path.windows, "C:\\Dup\\Name.txt");
    // The working directory is on C:, so a D: path without a backslash starts at the root of D:.
    EXPECT_EQ(mapPath("D:x.txt").path.host, machine.root() / "machine/d/x.txt");

    // Outside the machine a working directory is followed as it is.
    fs::create_directories(machine.root() / "outside/Logs");
    fs::current_path(machine.root() / "outside");
    // The lookup ignores case out here too: "logs" finds Logs.
    EXPECT_EQ(mapPath("logs\\link.log").path.host, machine.root() / "outside/Logs/link.log");
    // A folder outside the drives has no Windows spelling, so the path's Windows form stays empty
    // and GetCurrentDirectory fails, though the host path is usable.
    EXPECT_TRUE(mapPath("link.log").path.windows.empty());
    EXPECT_EQ(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, HostPathsHaveWindowsPaths) {
    EXPECT_EQ(windowsPathOf(machine.root() / "machine/c/Data/Report.TXT"), "C:\\Data\\Report.TXT");
    // A drive's own folder keeps its trailing backslash; "D:" alone would mean the current
    // directory on that drive.
    EXPECT_EQ(windowsPathOf(machine.root() / "machine/d"), "D:\\");
    // A file in bin can be reached through two Windows folders; the way back gives the one in
    // Program Files.
    EXPECT_EQ(windowsPathOf(machine.root() / "bin/SMKIV"), "C:\\Program Files\\Tarnet\\SMKIV");
    // The file lies in the machine folder but beside the drives' folders, so no drive letter leads
    // to it.
    EXPECT_EQ(windowsPathOf(machine.root() / "machine/registry.db"), std::nullopt);
    EXPECT_EQ(windowsPathOf("/"), std::nullopt);
}

TEST_F(Files, CreateFileDispositions) {
    // A null contentAfter means that the file must not exist after the call; "" means that it
    // exists and is empty.
    struct Case {
        DWORD disposition;
        bool existsBefore;
        LONG lastError;  // after the call; failures return INVALID_HANDLE_VALUE
        bool fails;
        const char* contentAfter;
    };
    // CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file and still set
    // ERROR_ALREADY_EXISTS, so the last error alone does not tell a failure. CREATE_ALWAYS empties
    // the file, OPEN_ALWAYS keeps "old".
    const Case cases[] = {
        {CREATE_NEW, false, 0, false, ""},
        {CREATE_NEW, true, ERROR_FILE_EXISTS, true, "old"},
        {CREATE_ALWAYS, false, 0, false, ""},
        {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, false, ""},
        {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, true, nullptr},
        {OPEN_EXISTING, true, 0, false, "old"},
        {OPEN_ALWAYS, false, 0, false, ""},
        {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, false, "old"},
        {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, true, nullptr},
        {TRUNCATE_EXISTING, true, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.disposition << (c.existsBefore ? " existing" : " new"));
        const fs::path host = machine.root() / "machine/c/Data/f.bin";
        // Removing a missing file is no error, so each case starts from the same state whatever
        // the one before left behind.
        fs::remove(host);
        if (c.existsBefore) machine.write("machine/c/Data/f.bin", "old");
        // A value no case expects: a successful open must set the last error to 0, not leave it as
        // it was.
        SetLastError(12345);
        HANDLE h = open("C:\\DATA\\f.bin", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h == INVALID_HANDLE_VALUE, c.fails);
        EXPECT_EQ(GetLastError(), DWORD(c.lastError));
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(fs::exists(host), c.contentAfter != nullptr);
        if (c.contentAfter) {
            EXPECT_EQ(machine.read("machine/c/Data/f.bin"), c.contentAfter);
        }
    }
}

TEST_F(Files, ReadWriteSeekAndSize) {
    HANDLE h = open("C:\\Data\\log.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // Starts at 99 so that the check sees the call write the high half even when it is 0.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);

    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    // Asks for 16 bytes where 5 are left: a short read is a success, and n holds what came. It
    // leaves the pointer at 11, the end.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // at the end: TRUE, nothing
    EXPECT_EQ(n, 0u);
    // 11 - 5 = 6, then 6 - 2 = 4 from the current place. The next move would reach 4 - 5 = -1 and
    // is refused.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 4u);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    // The high half goes in and comes back through up, the low half is the return value: 1 * 2^32
    // + 1. Moving past the end of an 11-byte file is allowed.
    LONG up = 1;  // 4 GiB + 1: beyond 32 bits
    EXPECT_EQ(SetFilePointer(h, 1, &up, FILE_BEGIN), 1u);
    EXPECT_EQ(up, 1);
    // 7 is none of FILE_BEGIN, FILE_CURRENT and FILE_END.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Files, HandlesCarryTheirAccessAndCloseOnce) {
    HANDLE reader = open("C:\\Data\\Report.TXT", GENERIC_READ, OPEN_EXISTING);
    HANDLE writer = open("C:\\Data\\w.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_NE(reader, writer);
    // Starts at 7 to show that a refused write sets the count to 0.
    DWORD n = 7;
    char c;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    EXPECT_TRUE(CloseHandle(reader));
    // The handle just closed must be refused like the two that never name an object: closing frees
    // its place in the table at once.
    for (HANDLE bad : {reader, INVALID_HANDLE_VALUE, HANDLE(nullptr)}) {
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
    EXPECT_FALSE(ReadFile(reader, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(reader, nullptr), INVALID_FILE_SIZE);
    EXPECT_TRUE(CloseHandle(writer));
}

TEST_F(Files, BuiltModulesAreReadOnlyAndNewFilesLandInTheMachine) {
    const char* module = "C:\\Program Files\\Tarnet\\QAKIV51.dll";
    EXPECT_EQ(open(module, GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Read access does not help here: CREATE_ALWAYS would empty the module, so the disposition
    // alone gets it refused.
    EXPECT_EQ(open(module, GENERIC_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFile(module));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetFileAttributes(module), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    HANDLE h = open(module, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // 6 is the length of "module", the content SetUp wrote.
    EXPECT_EQ(GetFileSize(h, nullptr), 6u);
    CloseHandle(h);

    // Reading system32 falls through to bin, but a new file is made in the machine's own folder,
    // so the folder of built modules stays as it was.
    h = open("C:\\WINDOWS\\system32\\qlkiv.log", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(fs::exists(machine.root() / "machine/c/WINDOWS/system32/qlkiv.log"));
    EXPECT_FALSE(fs::exists(machine.root() / "bin/qlkiv.log"));
    // The new file is found under another spelling and, unlike a built module, is not read-only.
    EXPECT_EQ(GetFileAttributes("C:\\WINDOWS\\SYSTEM32\\QLKIV.LOG"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(Files, DirectoriesAttributesAndDeletion) {
    EXPECT_TRUE(CreateDirectory("C:\\Data\\Logs", nullptr));
    EXPECT_TRUE(fs::is_directory(machine.root() / "machine/c/Data/Logs"));
    // The name differs from the folder just made only in case, so it counts as taken.
    EXPECT_FALSE(CreateDirectory("c:\\data\\logs", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // One call makes one folder; a missing parent is not made along with it.
    EXPECT_FALSE(CreateDirectory("C:\\Data\\No\\Logs", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(CreateDirectory("C:\\WINDOWS", nullptr));  // always there
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

    EXPECT_EQ(GetFileAttributes("C:\\Data\\logs"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("C:\\WINDOWS"), FILE_ATTRIBUTE_DIRECTORY);
    // A missing name in an existing folder gives ERROR_FILE_NOT_FOUND, a missing folder on the way
    // gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributes("C:\\Data\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes("C:\\None\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // CreateFile does not open a folder, even for reading, and DeleteFile does not remove one;
    // both report ERROR_ACCESS_DENIED.
    EXPECT_EQ(CreateFile("C:\\Data\\Logs", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFile("C:\\Data\\Logs"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFile("C:\\data\\REPORT.txt"));
    EXPECT_FALSE(DeleteFile("C:\\data\\REPORT.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

namespace {

// A device namespace that records what reaches it.
struct FakeDevices : DeviceNamespace {
    // Shared by the namespace and the devices it opens, so a test can still read the counts after
    // a device has been closed and destroyed.
    struct Log {
        std::vector<std::string> opened;
        std::vector<DWORD> codes;
        int closes = 0;
        LONG answer = 0;
        // Not owned: the event must outlive any call that waits on it. Setting it needs a running
        // scheduler, as the wait happens in a task.
        sched::Event* hold = nullptr;  // ioControl waits for it when set
        std::vector<std::string> dosNames;
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();

    struct Device : DeviceObject {
        std::shared_ptr<Log> log;
        explicit Device(std::shared_ptr<Log> l) : log(std::move(l)) {}
        // Notes the code before it waits, so a test can see a call that has not returned yet. The
        // answer is read after the wait, so it may be set while the call is held.
        LONG ioControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                       DWORD& returned) override {
            log->codes.push_back(code);
            if (log->hold) log->hold->wait();
            // Echo the input into the output, as a driver rewrites the request in place.
            for (size_t i = 0; i < in.size() && i < out.size(); ++i)
                out[i] = static_cast<BYTE>(in[i] + 1);
            // A fixed count, whatever the buffers' sizes, so that a test can tell that the
            // device's own number came through.
            returned = 10;
            return log->answer;
        }
        void close() override { ++log->closes; }
    };

    Opened open(const std::string& name, DWORD, DWORD) override {
        log->opened.push_back(name);
        if (name == "MISSING") return {ERROR_FILE_NOT_FOUND, nullptr};
        return {0, std::make_unique<Device>(log)};
    }
    // Definitions are kept as "name=target". Matching on the name with its "=" keeps QLKIV52 from
    // removing QLKIV521. Removing an unknown name succeeds, and a second definition of a name is
    // added beside the first. When defining, target must hold a value, as it is read unchecked.
    LONG defineDosDevice(DWORD flags, const std::string& name,
                         const std::optional<std::string>& target) override {
        if (flags & DDD_REMOVE_DEFINITION) {
            std::erase_if(log->dosNames,
                          [&](const std::string& d) { return d.starts_with(name + "="); });
            return 0;
        }
        log->dosNames.push_back(name + "=" + *target);
        return 0;
    }
    LONG queryDosDevice(const std::optional<std::string>& name,
                        std::vector<std::string>& out) override {
        // Gives back the part after the "=". The result is judged by whether out is empty, so the
        // caller must pass it in empty.
        for (const auto& d : log->dosNames)
            if (!name || d.starts_with(*name + "=")) out.push_back(d.substr(d.find('=') + 1));
        return out.empty() ? ERROR_FILE_NOT_FOUND : 0;
    }
};

struct Devices : ::testing::Test {
    TempMachine machine;
    std::shared_ptr<FakeDevices> ns = std::make_shared<FakeDevices>();
    // The namespace is one setting for the whole process. TearDown clears it so that no later test
    // reaches this fake.
    void SetUp() override { setDeviceNamespace(ns); }
    void TearDown() override { setDeviceNamespace(nullptr); }
    HANDLE open(const char* path) {
        return CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    }
};

}  // namespace

TEST_F(Devices, WithoutANamespaceThereAreNone) {
    // Takes away the namespace that SetUp installed. Queries and opens then report the name as
    // missing, while a definition is refused as not supported.
    setDeviceNamespace(nullptr);
    EXPECT_EQ(open("\\\\.\\QUKIV48.VXD"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    char buffer[64];
    EXPECT_EQ(QueryDosDevice("QLKIV521", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DefineDosDevice(DDD_RAW_TARGET_PATH, "QLKIV521", "\\Device\\QLKIV521"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

TEST_F(Devices, DeviceIoControlReachesTheDeviceOpenedByName) {
    HANDLE h = open("\\\\.\\QUKIV48.VXD");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ns->log->opened, std::vector<std::string>{"QUKIV48.VXD"});

    BYTE in[4] = {0x01, 0x04, 0x02, 0xFF};
    std::vector<BYTE> out(8204, 0);
    DWORD returned = 0;
    // Four bytes go in and 8204 may come out, but the device writes only the first four, each one
    // higher: 0x01 becomes 0x02. The count is the device's fixed 10.
    EXPECT_TRUE(DeviceIoControl(h, 0x170002, in, 4, out.data(), 8204, &returned, nullptr));
    EXPECT_EQ(returned, 10u);
    EXPECT_EQ(out[0], 0x02);
    EXPECT_EQ(ns->log->codes, std::vector<DWORD>{0x170002});

    // The same bytes in and out, as a caller may pass them.
    EXPECT_TRUE(DeviceIoControl(h, 1, out.data(), 4, out.data(), 4, &returned, nullptr));
    // Input and output are the same buffer here, so the 0x02 from the call before becomes 0x03.
    EXPECT_EQ(out[0], 0x03);

    // A failing device turns into FALSE with its code as the last error, and the returned count is
    // still passed on.
    ns->log->answer = ERROR_GEN_FAILURE;
    EXPECT_FALSE(DeviceIoControl(h, 0x170002, in, 4, out.data(), 8204, &returned, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
    EXPECT_EQ(returned, 10u);
    // A length of 4 with a null input is refused as a bad parameter.
    EXPECT_FALSE(DeviceIoControl(h, 1, nullptr, 4, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    DWORD n;
    // A device handle takes control codes, not plain reads; the error differs from that of a
    // closed handle.
    EXPECT_FALSE(ReadFile(h, out.data(), 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
    EXPECT_TRUE(CloseHandle(h));
    // CloseHandle passes on to the device exactly once.
    EXPECT_EQ(ns->log->closes, 1);
    EXPECT_FALSE(DeviceIoControl(h, 1, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    EXPECT_EQ(open("\\\\.\\MISSING"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The reverse case: a plain file is a valid handle but has no control codes, hence
    // ERROR_INVALID_FUNCTION and not ERROR_INVALID_HANDLE.
    HANDLE file = CreateFile("C:\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_FALSE(DeviceIoControl(file, 0x170002, in, 4, out.data(), 8204, &returned, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
    CloseHandle(file);
}

TEST_F(Devices, ClosingDuringAWaitingCallEndsTheDeviceAfterIt) {
    // Must exist before the tasks are spawned, and is bound to this thread as it is made. The
    // locals the tasks capture by reference live past run().
    sched::Scheduler s;
    sched::Event answer;
    ns->log->hold = &answer;
    HANDLE h = open("\\\\.\\{8D3C1A2B-0000-4000-8000-00C0FFEE0001}");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at -1 so that a closing task that never got this far cannot pass for 0 closes.
    int closesDuringCall = -1;
    BOOL result = FALSE;
    // Passive tasks run in the order they became ready, so this one is already waiting inside
    // ioControl when the next one closes the handle.
    s.spawn([&] {
        BYTE in[4] = {}, out[12] = {};
        DWORD returned = 0;
        result = DeviceIoControl(h, 0x170002, in, 4, out, 12, &returned, nullptr);
    });
    s.spawn([&] {
        Sleep(100);
        EXPECT_TRUE(CloseHandle(h));
        // Noted between CloseHandle and answer.set(), while the call is still held: the handle is
        // gone, but the device must not have been closed yet.
        closesDuringCall = ns->log->closes;
        Sleep(100);
        answer.set();
    });
    // On the simulated clock this returns when no task is ready and nothing is due, so both tasks
    // have finished before the checks.
    s.run();
    EXPECT_EQ(closesDuringCall, 0);
    // The call that was under way completes as usual although its handle was closed meanwhile; the
    // device's close comes after it, once.
    EXPECT_TRUE(result);
    EXPECT_EQ(ns->log->closes, 1);
}

TEST_F(Devices, DosDeviceNamesGoToTheNamespace) {
    EXPECT_TRUE(DefineDosDevice(DDD_RAW_TARGET_PATH, "QLKIV521", "\\Device\\QLKIV521"));
    char buffer[64];
    // 16 characters, the terminator of the string and a second one that ends the list make 18. A
    // buffer of 17 is one short and gets nothing.
    EXPECT_EQ(QueryDosDevice("QLKIV521", buffer, sizeof buffer), 18u);
    // Both sides are built with an explicit length, as the zeros at the end are part of the check.
    EXPECT_EQ(std::string(buffer, 18), std::string("\\Device\\QLKIV521\0\0", 18));
    EXPECT_EQ(QueryDosDevice("QLKIV521", buffer, 17), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A removal needs no target, while the definition without one below is refused before it
    // reaches the namespace, which would read the missing value.
    EXPECT_TRUE(DefineDosDevice(DDD_REMOVE_DEFINITION | DDD_RAW_TARGET_PATH, "QLKIV521", nullptr));
    EXPECT_EQ(QueryDosDevice("QLKIV521", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DefineDosDevice(DDD_RAW_TARGET_PATH, "QLKIV522", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

namespace {

// Appends by count, not up to a zero byte, so records with zeros inside come through whole.
std::string readAll(FILE* f) {
    std::string s;
    char buffer[1000];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    return s;
}

}  // namespace

TEST_F(Files, RuntimeTextFilesTranslateLineEnds) {
    // A record with a line feed and 0x1A inside, as the tools keep binary
    // records in text files, and a line end that straddles a read chunk.
    const std::string record("AP\n\x1A\r-x\r\n\0name", 14);
    // The line feed stands at offset 4095 in the text. Written as two bytes, its \r lands at 4095
    // and its \n at 4096, on either side of a 4096-byte boundary. The lone \r at the very end has
    // no \n to pair with and must survive.
    const std::string text = std::string(4095, 'x') + "\n" + record + "end\r";
    FILE* f = openCrtFile("C:\\Program Files\\Tarnet\\apinfo.txt", "w");
    ASSERT_NE(f, nullptr);
    // The count is that of the text handed in, without the \r bytes added on the way to the file.
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);

    std::string raw;
    // Each \n gets a \r in front, even one that has a \r already, so the record's \r\n is stored
    // as \r\r\n.
    for (char c : text) raw += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(machine.read("machine/c/Program Files/Tarnet/apinfo.txt"), raw);

    f = openCrtFile("c:\\program files\\tarnet\\APINFO.TXT", "rt");
    ASSERT_NE(f, nullptr);
    // Reading drops one \r before each \n, so \r\r\n becomes \r\n again and lone \r bytes stay.
    // The 0x1A must not end the file.
    EXPECT_EQ(readAll(f), text);
    std::rewind(f);
    char line[8];
    // fgets takes at most 7 characters and the terminator, so the long line is cut. It also shows
    // that rewind works on a translated stream.
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "xxxxxxx");
    std::fclose(f);

    // Binary mode shows the stored bytes, with the added \r still there.
    f = openCrtFile("C:\\Program Files\\Tarnet\\apinfo.txt", "rb");
    EXPECT_EQ(readAll(f), raw);
    std::fclose(f);

    f = openCrtFile("C:\\Program Files\\Tarnet\\apinfo.txt", "a");
    std::fputs("more\n", f);
    std::fclose(f);
    // Appending keeps what was there, the lone \r included, and translates only the new text.
    EXPECT_EQ(machine.read("machine/c/Program Files/Tarnet/apinfo.txt"), raw + "more\r\n");
}

// A data file's name that is a pipe, a device, a link or lies in a folder
// that leads out of the machine counts as missing: nothing is read from it,
// and nothing is written or truncated through it.
TEST_F(Files, RuntimeOpensOnlyRegularFilesOfTheMachine) {
    const fs::path folder = machine.root() / "machine/c/Program Files/Tarnet";
    const fs::path outside = machine.root() / "outside.txt";
    machine.write("outside.txt", "someone else's");
    machine.write("machine/c/Program Files/Tarnet/real.txt", "ours");
    fs::create_directories(machine.root() / "elsewhere");
    machine.write("elsewhere/aplist.txt", "someone else's");
    fs::create_directory_symlink(machine.root() / "elsewhere", machine.root() / "machine/c/Away");
    // Opening a pipe without a partner at the other end can block for good, so it has to be
    // refused without waiting on it.
    ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
    // A device whose reads never end; a reader that goes on to the end of the file would not
    // return.
    fs::create_symlink("/dev/zero", folder / "zero.txt");
    fs::create_symlink(outside, folder / "out.txt");
    // Its target is a regular file of this same folder, yet it is refused: being a link is enough.
    fs::create_symlink(folder / "real.txt", folder / "inside.txt");
    // Writing through this link would create nowhere.txt at its target, which is checked for
    // below.
    fs::create_symlink(machine.root() / "nowhere.txt", folder / "dangling.txt");
    const std::vector<std::string> hostile = {"C:\\Program Files\\Tarnet\\fifo.txt",
                                              "C:\\Program Files\\Tarnet\\zero.txt",
                                              "C:\\Program Files\\Tarnet\\out.txt",
                                              "C:\\Program Files\\Tarnet\\inside.txt",
                                              "C:\\Program Files\\Tarnet\\dangling.txt",
                                              "C:\\Away\\aplist.txt",
                                              "C:\\Away\\new.txt"};
    for (const auto& path : hostile)
        for (const char* mode : {"r", "rb", "r+", "w", "wb", "a", "w+"}) {
            SCOPED_TRACE(path + " " + mode);
            // Only "r" and "rb" count as reading and see a missing file. "r+" may write and so
            // gets EACCES like the others. For "r" the second character is the terminator, so
            // reading mode[1] is in range.
            const bool reads = mode[0] == 'r' && mode[1] != '+';
            // new.txt does not exist, so "r+" would give ENOENT here and not the EACCES expected
            // for writing modes.
            if (mode[0] == 'r' && path.ends_with("new.txt")) continue;  // missing: ENOENT
            // A call that succeeds need not reset errno, so a value left by the round before must
            // not count.
            errno = 0;
            EXPECT_EQ(openCrtFile(path.c_str(), mode), nullptr);
            EXPECT_EQ(errno, reads ? ENOENT : EACCES);
        }
    // The targets must be untouched after all the modes that truncate, append or create.
    EXPECT_EQ(machine.read("outside.txt"), "someone else's");
    EXPECT_EQ(machine.read("elsewhere/aplist.txt"), "someone else's");
    EXPECT_FALSE(fs::exists(machine.root() / "nowhere.txt"));
    EXPECT_FALSE(fs::exists(machine.root() / "elsewhere/new.txt"));
    EXPECT_EQ(fs::read_symlink(folder / "zero.txt"), "/dev/zero");

    // The counterpart: a regular file in the same folder opens, and "w" replaces "ours" with
    // "new".
    FILE* f = openCrtFile("C:\\Program Files\\Tarnet\\real.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(machine.read("machine/c/Program Files/Tarnet/real.txt"), "new");
}

TEST_F(Files, RuntimeOpenFailsClearly) {
    struct Case {
        const char* path;
        const char* mode;
        int error;
    };
    // Writing to a built module is refused in any mode that may change it, appending too. An
    // unknown letter after "r" and an empty mode are bad arguments, and so is a path with a
    // character no name may have. A folder gets EISDIR, not EACCES.
    const Case cases[] = {
        {"C:\\Data\\none.txt", "r", ENOENT},
        {"C:\\None\\new.txt", "w", ENOENT},
        {"C:\\WINDOWS\\system32\\QAKIV51.DLL", "r+", EACCES},
        {"C:\\WINDOWS\\system32\\QAKIV51.DLL", "ab", EACCES},
        {"C:\\Data\\sub", "r", EISDIR},
        {"C:\\Data\\Report.TXT", "rx", EINVAL},
        {"C:\\Data\\Report.TXT", "", EINVAL},
        {"C:\\Data\\bad|name", "w", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.path << " " << c.mode);
        errno = 0;
        EXPECT_EQ(openCrtFile(c.path, c.mode), nullptr);
        EXPECT_EQ(errno, c.error);
    }
    // The same module that refused "r+" and "ab" opens for reading, so the refusal is about the
    // mode and not the path.
    FILE* f = openCrtFile("C:\\WINDOWS\\system32\\QAKIV51.DLL", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(f), "module");
    std::fclose(f);
}
