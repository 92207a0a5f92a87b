// Loading modules by their Windows paths, their exports, DllMain, the
// well-known folders and version resources.
#include "platform/win32/modules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/version_resource.h"

using namespace win32;
using win32::testing::TempMachine;

namespace {

// The test modules lie in the bin folder with the built ones.
struct Modules : ::testing::Test {
    TempMachine machine;
    // The last argument 0 keeps a TARNET_BIN_DIR that the environment already sets, so a run can
    // point the tests at another folder.
    void SetUp() override { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

// Looks the export up anew at each call, so it also tells whether the module is still loaded. A
// missing export gives -1, which none of the sums asked for here can give.
int add(HMODULE m, int a, int b) {
    auto f = reinterpret_cast<int (*)(int, int)>(GetProcAddress(m, "W32TestAdd"));
    return f ? f(a, b) : -1;
}

}  // namespace

TEST_F(Modules, LoadByACaseChangedPathInTheSystemOrProgramFolder) {
    struct Case {
        Edition edition;
        const char* path;
        const char* fileName;  // what GetModuleFileName gives back
    };
    // The file name comes back as it was asked for, not as the file is spelled: only the drive
    // letter is raised and slashes become backslashes. So "C:/WinNT/System32/W32Test.Dll" keeps
    // its mixed case.
    const Case cases[] = {
        {Edition::WinXP, "c:\\windows\\SYSTEM32\\w32test.dll",
         "C:\\windows\\SYSTEM32\\w32test.dll"},
        {Edition::Win2000, "C:/WinNT/System32/W32Test.Dll", "C:\\WinNT\\System32\\W32Test.Dll"},
        {Edition::Win98, "C:\\WINDOWS\\SYSTEM\\W32TEST.DLL", "C:\\WINDOWS\\SYSTEM\\W32TEST.DLL"},
        {Edition::WinME, "C:\\PROGRAM FILES\\tarnet\\w32TEST.dll",
         "C:\\PROGRAM FILES\\tarnet\\w32TEST.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        machine.setEdition(c.edition);
        HMODULE m = LoadLibrary(c.path);
        ASSERT_NE(m, nullptr) << lastModuleLoadError();
        EXPECT_EQ(add(m, 2, 3), 5);
        EXPECT_EQ(LoadLibrary(c.path), m);  // one module, two references
        // Finding the module by its bare name, in another case, adds no reference: the two
        // FreeLibrary calls below are enough to unload it.
        EXPECT_EQ(GetModuleHandle("W32TEST.DLL"), m);
        char path[260];
        const DWORD n = GetModuleFileName(m, path, sizeof path);
        // Building the string from n checks the returned length along with the text.
        EXPECT_EQ(std::string(path, n), c.fileName);
        EXPECT_TRUE(FreeLibrary(m));
        EXPECT_EQ(add(m, 1, 1), 2);  // still loaded
        EXPECT_TRUE(FreeLibrary(m));
        // The second FreeLibrary dropped the last reference, so the old handle is now refused by
        // lookups and by a third free alike.
        EXPECT_EQ(GetProcAddress(m, "W32TestAdd"), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(FreeLibrary(m));
    }
}

TEST_F(Modules, MissingModulesAndExportsFailAsOnWindows) {
    machine.write("machine/c/notes.txt", "not a module");
    struct Case {
        const char* path;
        LONG error;
    };
    // The error tells the cases apart: nothing found at the path, a folder in place of a file, a
    // file that is no module, and an empty path. A bare or relative name counts as not found even
    // though the file exists in the system folder.
    const Case cases[] = {
        {"C:\\WINDOWS\\system32\\NOSUCH.DLL", ERROR_MOD_NOT_FOUND},
        {"C:\\NoFolder\\W32TEST.DLL", ERROR_MOD_NOT_FOUND},
        {"W32TEST.DLL", ERROR_MOD_NOT_FOUND},  // no search path
        {".\\W32TEST.DLL", ERROR_MOD_NOT_FOUND},
        {"C:\\WINDOWS\\SYSTEM\\W32TEST.DLL", ERROR_MOD_NOT_FOUND},  // a 95-family folder on XP
        {"C:\\WINDOWS", ERROR_ACCESS_DENIED},
        {"C:\\notes.txt", ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LoadLibrary(c.path), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(c.error));
    }

    HMODULE m = LoadLibrary("C:\\WINDOWS\\system32\\W32TEST.DLL");
    ASSERT_NE(m, nullptr);
    // Only what the module itself exports: not the runtime's getenv it uses.
    // Asked again, each stays missing with the same error.
    for (int ask = 0; ask < 2; ++ask)
        for (const char* name : {"W32TestMissing", "getenv", "malloc"}) {
            SCOPED_TRACE(name);
            // Cleared before each ask, so that the error checked below must come from this call
            // and not from the one before.
            SetLastError(0);
            EXPECT_EQ(GetProcAddress(m, name), nullptr);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
        }
    EXPECT_EQ(add(m, 2, 2), 4);
    // Windows takes a name pointer with such a small value as an export's number, so it must not
    // be read as a string. Here it fails like a missing name.
    EXPECT_EQ(GetProcAddress(m, reinterpret_cast<const char*>(3)), nullptr);  // an ordinal
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetModuleHandle("NOSUCH.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    FreeLibrary(m);
}

TEST_F(Modules, DllMainSeesAttachAndDetachAndCanRefuse) {
    const char* path = "C:\\Program Files\\Tarnet\\W32TEST.DLL";
    HMODULE m = LoadLibrary(path);
    ASSERT_NE(m, nullptr);
    // The module reports on itself: one export counts its attaches, the other takes the address of
    // an int to change on detach. Both pointers are usable only while the module is loaded.
    auto attaches = reinterpret_cast<int (*)()>(GetProcAddress(m, "W32TestAttaches"));
    auto onDetach = reinterpret_cast<void (*)(int*)>(GetProcAddress(m, "W32TestOnDetach"));
    ASSERT_TRUE(attaches && onDetach);
    // The handle is the same as m, so the result is dropped, but the reference counts and needs
    // its own FreeLibrary.
    LoadLibrary(path);
    EXPECT_EQ(attaches(), 1);  // once per load into the process, not per reference
    int detached = 0;
    // The module keeps this address until it is unloaded, so detached has to outlive the last
    // FreeLibrary below.
    onDetach(&detached);
    FreeLibrary(m);
    EXPECT_EQ(detached, 0);
    FreeLibrary(m);
    EXPECT_EQ(detached, 1);

    ::setenv("W32TEST_REFUSE_ATTACH", "1", 1);
    // The variable makes the module's DllMain refuse. It is unset right after this load, since
    // later tests in the same process load the module too.
    EXPECT_EQ(LoadLibrary(path), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    ::unsetenv("W32TEST_REFUSE_ATTACH");
    // A refused attach must leave nothing behind, neither a handle nor an entry found by name.
    EXPECT_EQ(GetModuleHandle("W32TEST.DLL"), nullptr);
}

TEST_F(Modules, TheProgramLiesInTheProgramFolder) {
    char path[260];
    // A null module means the program itself, and the handle from GetModuleHandle(nullptr) has to
    // lead to the same path.
    const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
    EXPECT_EQ(std::string(path, n), "C:\\Program Files\\Tarnet\\modules_test");
    EXPECT_EQ(GetModuleFileName(GetModuleHandle(nullptr), path, sizeof path), n);

    // Filled with question marks so that a missing terminator would show. Six bytes hold the five
    // characters of "C:\Pr" and the zero.
    char small[6] = "?????";
    // A cut path returns the buffer size, 6, and not the five characters copied; a caller must
    // look at the error to tell a cut path from a full one.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 6u);
    EXPECT_STREQ(small, "C:\\Pr");  // cut, and still terminated
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // An unknown handle gives length 0 and "module not found", while GetProcAddress calls a freed
    // handle invalid.
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(0x12345), path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, SystemAndWindowsFoldersByEdition) {
    struct Case {
        Edition edition;
        const char* system;
        const char* windows;
    };
    const Case cases[] = {
        {Edition::Win95, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS"},
        {Edition::Win98, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS"},
        {Edition::WinME, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS"},
        {Edition::NT4, "C:\\WINNT\\system32", "C:\\WINNT"},
        {Edition::Win2000, "C:\\WINNT\\system32", "C:\\WINNT"},
        {Edition::WinXP, "C:\\WINDOWS\\system32", "C:\\WINDOWS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        machine.setEdition(c.edition);
        char buffer[260];
        // On success the length leaves out the terminating zero.
        EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), std::strlen(c.system));
        EXPECT_STREQ(buffer, c.system);
        EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), std::strlen(c.windows));
        EXPECT_STREQ(buffer, c.windows);
        // With too small a buffer the answer is the size needed, zero included:
        // "C:\WINNT\system32" has 17 characters, so 18 comes back.
        EXPECT_EQ(GetSystemDirectory(buffer, 3), std::strlen(c.system) + 1);
    }
}

TEST_F(Modules, VersionResourceOfAModule) {
    const char* path = "C:\\WINDOWS\\system32\\w32test.dll";
    // Starts as 7 so that the zero expected below must have been written by the call.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSize(path, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    // DWORDs give the block the alignment its structures need, and the extra one covers a size
    // that is no multiple of 4: 10 bytes would get 3 DWORDs.
    std::vector<DWORD> data(size / 4 + 1);
    // One byte too few is refused outright, not answered with a cut block.
    EXPECT_FALSE(GetFileVersionInfo(path, 0, size - 1, data.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(GetFileVersionInfo(path, 0, size, data.data()));

    // VerQueryValue sets p to a place inside data and copies nothing, so data must stay alive and
    // unchanged while p is used.
    void* p = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(data.data(), "\\", &p, &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(p);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // The high word is the major and the low word the minor number: 0x0007 is 7 and 0x0040 is 64.
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00070040u);  // 7.64
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    // File and product version differ only in their last part, 1 against 0, so mixing up the two
    // fields would show here.
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);

    ASSERT_TRUE(VerQueryValue(data.data(), "\\VarFileInfo\\Translation", &p, &length));
    // Four bytes are one pair of language and code page. 0x0407 and 1252, which is 0x04E4, join to
    // the "040704E4" in the string keys below.
    EXPECT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(p);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1252);

    struct Case {
        const char* key;
        const char* value;  // null: not there
    };
    // Keys match whatever their case. Another language, an absent string, a table that has no
    // value of its own and an unknown root are all simply not found.
    const Case cases[] = {
        {"\\StringFileInfo\\040704E4\\ProductVersion", "7, 64, 0, 0"},
        {"\\stringfileinfo\\040704e4\\fileversion", "7, 64, 0, 1"},
        {"\\StringFileInfo\\040704E4\\InternalName", "w32test"},
        {"\\StringFileInfo\\040904E4\\ProductVersion", nullptr},
        {"\\StringFileInfo\\040704E4\\Comments", nullptr},
        {"\\StringFileInfo\\040704E4", nullptr},
        {"\\Other", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        p = nullptr;
        const BOOL found = VerQueryValue(data.data(), c.key, &p, &length);
        EXPECT_EQ(found, c.value != nullptr);
        if (!c.value) {
            // The length is not reset before the call. The first miss follows a hit that left 8 in
            // it, so the call itself must set the zero.
            EXPECT_EQ(length, 0u);
            continue;
        }
        EXPECT_STREQ(static_cast<const char*>(p), c.value);
        // The length of a string counts its terminating zero: "w32test" gives 8.
        EXPECT_EQ(length, std::strlen(c.value) + 1);
    }
    // 128 bytes that are no version block must be refused by their content, since the call gets no
    // size to check against.
    std::vector<DWORD> garbage(32, 0xA5A5A5A5);
    EXPECT_FALSE(VerQueryValue(garbage.data(), "\\", &p, &length));
}

TEST_F(Modules, FilesWithoutAVersionResource) {
    machine.write("machine/c/notes.txt", "not a module");
    struct Case {
        const char* path;
        LONG error;
    };
    // Four failures with four errors: a module without the resource, a file that is no module, a
    // missing file and a missing folder.
    const Case cases[] = {
        {"C:\\WINDOWS\\system32\\W32PLAIN.DLL", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"C:\\notes.txt", ERROR_RESOURCE_DATA_NOT_FOUND},
        {"C:\\WINDOWS\\system32\\NOSUCH.DLL", ERROR_FILE_NOT_FOUND},
        {"C:\\NoFolder\\X.DLL", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD handle = 7;
        EXPECT_EQ(GetFileVersionInfoSize(c.path, &handle), 0u);
        EXPECT_EQ(GetLastError(), DWORD(c.error));
        DWORD data[64];
        // Asking for the data without heeding the failed size call must end in the same error.
        EXPECT_FALSE(GetFileVersionInfo(c.path, 0, sizeof data, data));
        EXPECT_EQ(GetLastError(), DWORD(c.error));
    }
}
