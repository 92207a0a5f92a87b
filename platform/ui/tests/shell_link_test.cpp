// The shell link object through COM, and its file against a golden one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/com.h"
#include "platform/ui/shell_link_file.h"
#include "platform/win32/errors.h"

using namespace win32;
using win32::testing::TempMachine;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps each byte as it is, for the comparison with the golden file. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length -1 makes the conversion include the terminating zero, which needs the extra place and
// is dropped afterwards: "ab" fills three units and returns two.
std::u16string wide(const std::string& ansi) {
    std::u16string out(ansi.size() + 1, u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, out.data(), static_cast<int>(out.size()));
    out.pop_back();
    return out;
}

// The scheduler is declared after the machine, so it is destroyed first, while the machine still
// exists.
struct ShellLinks : ::testing::Test {
    TempMachine machine;
    sched::Scheduler cpu;
};

TEST_F(ShellLinks, CreationNeedsComAndTheRightClassAndInterface) {
    cpu.runTask([] {
        void* p = nullptr;
        EXPECT_EQ(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &p),
            CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // The repeated call answers S_FALSE but still counts, so two CoUninitialize calls are
        // needed before creation fails again.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        // A well-formed id that belongs to nothing registered; it serves once as an unknown class
        // and once as an unknown interface.
        const CLSID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &p),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, other, &p),
                  E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
        ASSERT_EQ(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &p),
            S_OK);
        auto* link = static_cast<IShellLinkA*>(p);
        void* file = nullptr;
        EXPECT_EQ(link->QueryInterface(IID_IPersistFile, &file), S_OK);
        // Both interfaces share one reference count: 2 after QueryInterface, 1 after this release
        // and 0 after the next, which frees the object.
        EXPECT_EQ(static_cast<IPersistFile*>(file)->Release(), 1u);
        EXPECT_EQ(link->Release(), 0u);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &p),
            CO_E_NOTINITIALIZED);
    });
}

TEST_F(ShellLinks, ASavedLinkMatchesTheGoldenFileAndLoadsBack) {
    // Save does not create folders, as the C:\Nowhere case shows, so the target folder is made
    // first in the machine's directory for drive C.
    fs::create_directories(machine.dir() / "c/Startup");
    cpu.runTask([&] {
        CoInitialize(nullptr);
        IShellLinkA* link = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)),
                  S_OK);
        link->SetPath("C:\\Program Files\\Tarnet\\SMKIV");
        link->SetWorkingDirectory("C:\\Program Files\\Tarnet");
        link->SetArguments("/s");
        // The byte FC is a u with umlaut in Windows-1252, so the description also covers a
        // character outside ASCII.
        link->SetDescription("Statusmonitor f\xFCr RQ630");
        IPersistFile* file = nullptr;
        ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
        EXPECT_EQ(file->Save(wide("C:\\Startup\\Stelmon.lnk").c_str(), TRUE), S_OK);
        // A folder that is not there: the Win32 error as the result.
        EXPECT_EQ(file->Save(wide("C:\\Nowhere\\x.lnk").c_str(), TRUE),
                  HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
        // Lets go of the saved object completely, so the values checked after Load can only come
        // from the file.
        file->Release();
        link->Release();

        EXPECT_EQ(readFile(machine.dir() / "c/Startup/Stelmon.lnk"),
                  readFile(fs::path(TARNET_GOLDEN_DIR) / "stelmon.lnk"));

        // Enters by the other interface this time: IPersistFile first, then IShellLinkA from it.
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                   reinterpret_cast<void**>(&file)),
                  S_OK);
        EXPECT_EQ(file->Load(wide("C:\\Startup\\Stelmon.lnk").c_str(), STGM_READ), S_OK);
        ASSERT_EQ(file->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link)), S_OK);
        char text[260];
        link->GetPath(text, sizeof text, nullptr, 0);
        EXPECT_STREQ(text, "C:\\Program Files\\Tarnet\\SMKIV");
        link->GetWorkingDirectory(text, sizeof text);
        EXPECT_STREQ(text, "C:\\Program Files\\Tarnet");
        link->GetArguments(text, sizeof text);
        EXPECT_STREQ(text, "/s");
        // A buffer of 8 holds seven characters and the terminating zero.
        link->GetDescription(text, 8);
        EXPECT_STREQ(text, "Statusm");  // cut to the buffer
        EXPECT_EQ(file->Load(wide("C:\\Startup\\missing.lnk").c_str(), STGM_READ),
                  HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        link->Release();
        file->Release();
        CoUninitialize();
    });
}

// Works on the encoded bytes alone, without COM or a machine. An intact link must decode to equal
// data, and a damaged one to an empty result rather than a partial one.
TEST(ShellLinkFile, DamagedLinksReadAsNothing) {
    ui::ShellLinkData data{"C:\\WINDOWS\\notepad.exe", "d", "C:\\", "a b", 1};
    const std::vector<uint8_t> good = ui::encodeShellLink(data);
    EXPECT_EQ(ui::decodeShellLink(good), data);
    // Cut anywhere before the terminal block (which a reader may do without).
    for (size_t cut = 0; cut + 4 < good.size(); ++cut)
        EXPECT_FALSE(ui::decodeShellLink(std::span(good).first(cut))) << cut;
    std::vector<uint8_t> bad = good;
    // The class id starts at offset 4, behind the four-byte header size; one flipped bit is enough
    // to make it another class.
    bad[4] ^= 1;  // the class id
    EXPECT_FALSE(ui::decodeShellLink(bad));
    bad = good;
    // 0x4C is 76, the size of the fixed header, so this changes the low byte of the length that
    // follows it.
    bad[0x4C] = 0xFF;  // a link information longer than the file
    EXPECT_FALSE(ui::decodeShellLink(bad));
}

}  // namespace
