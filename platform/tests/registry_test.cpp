/*
 * Checks the registry calls and the path helpers of reg against expected return codes, sizes and
 * bytes, on the store that the fixture gives each test. Many tests write a few keys and then walk
 * a table, whose rows hold either a call or its inputs and outputs, with a text that names the row
 * when it fails. Rows of one table share one registry, so what a row changes is there for the rows
 * after it. Other tests change the surroundings instead: the user, the edition, protected keys,
 * the machine folder or the bytes of the database file.
 */
#include "platform/win32/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/tests/registry_machine.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry_path.h"

using namespace win32;

namespace {

constexpr const char* kBase = "Software\\Tarnet";

// EXPECT and not ASSERT, because a gtest ASSERT cannot stand in a function that returns a value.
// After a failure the test runs on with whatever is in h, which starts as null.
HKEY openKey(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, sam, &h), ERROR_SUCCESS) << path;
    return h;
}

// Opens the key if it is already there, and does not tell which of the two happened. The root may
// be an open key too, with the path then counted from it.
HKEY createKey(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, sam, nullptr, &h, nullptr), ERROR_SUCCESS)
        << path;
    return h;
}

// The size includes the closing zero, so "x" is stored as 2 bytes and "again" as 6. Tests that
// compare data sizes count on this.
LONG setSz(HKEY h, const char* name, const char* text) {
    return RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
}

// Gives only the code. With no data buffer a value that exists answers ERROR_SUCCESS whatever its
// length, so a result other than that is about the handle, its rights or the name.
LONG queryHere(HKEY h, const char* name) {
    DWORD size = 0;
    return RegQueryValueEx(h, name, nullptr, nullptr, nullptr, &size);
}

// The names that RegEnumKeyEx or RegEnumValue give, up to 259.
std::vector<std::string> enumerate(HKEY h, bool values) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set anew on each turn, because the call replaces the room available with the length
        // found. After "alpha" it would be 5, too little for the next name of that length and its
        // zero.
        DWORD size = sizeof name;
        const LONG rc = values
                            ? RegEnumValue(h, i, name, &size, nullptr, nullptr, nullptr, nullptr)
                            : RegEnumKeyEx(h, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // An unexpected code is reported once and ends the loop. Going on could repeat the same
        // error for every index without reaching ERROR_NO_MORE_ITEMS.
        EXPECT_EQ(rc, ERROR_SUCCESS);
        if (rc) break;
        names.emplace_back(name, size);
    }
    return names;
}
std::vector<std::string> subkeys(HKEY h) {
    return enumerate(h, false);
}
std::vector<std::string> valueNames(HKEY h) {
    return enumerate(h, true);
}

// The registry every rule case starts from:
//   HKLM\Software\Tarnet  "Name"="Wert", "Count"=7
//   HKLM\Software\Tarnet\Sub\Leaf
//   HKLM\Software\Tarnet\<0xC4>pfel  (Windows-1252 A umlaut)
class RegistryRules : public RegistryMachine {
  protected:
    // The base set-up comes first, since it selects the machine whose store these writes go to.
    // Writing a value makes the missing keys on its path, so Sub exists only as the parent of Leaf
    // and has no value of its own.
    void SetUp() override {
        RegistryMachine::SetUp();
        ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, kBase, "Name", "Wert"), ERROR_SUCCESS);
        ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "Count", 7), ERROR_SUCCESS);
        ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\Leaf", "x", 1),
                  ERROR_SUCCESS);
        ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\\xC4pfel", "x", 1),
                  ERROR_SUCCESS);
    }
};

// The call is held back until the loop reaches its row, so it meets the registry as the rows
// before it left it, not as it was when the table was built.
struct RuleCase {
    const char* rule;
    std::function<LONG()> call;
    LONG expected;
};

// Closes what it opened, so a row can return the bare code without leaving a handle behind.
LONG openOnly(HKEY root, const char* path) {
    HKEY h = nullptr;
    const LONG rc = RegOpenKeyEx(root, path, 0, KEY_READ, &h);
    if (rc == ERROR_SUCCESS) RegCloseKey(h);
    return rc;
}

TEST_F(RegistryRules, EachRuleGivesItsCode) {
    const HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    // A predefined root in Windows, but this registry is expected to answer 6 for it, just as for
    // a number that it never gave out as a handle.
    const HKEY currentConfig = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000005u));
    // The order of the rows matters: deleting Sub has to fail while Leaf is still below it, and
    // only the next row takes Leaf away. Swapped, Sub would have no subkeys left and the refusal
    // could not be shown.
    const RuleCase cases[] = {
        {"key names ignore ASCII case",
         [] { return openOnly(HKEY_LOCAL_MACHINE, "SOFTWARE\\tarnet\\sub\\LEAF"); }, ERROR_SUCCESS},
        {"key names ignore Windows-1252 case",
         [] { return openOnly(HKEY_LOCAL_MACHINE, "software\\tarnet\\\xE4PFEL"); }, ERROR_SUCCESS},
        {"a trailing backslash is allowed",
         [] { return openOnly(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\"); }, ERROR_SUCCESS},
        {"a missing key is 2", [] { return openOnly(HKEY_LOCAL_MACHINE, "Software\\Nobody"); },
         ERROR_FILE_NOT_FOUND},
        {"an empty name inside a path is 161",
         [] { return openOnly(HKEY_LOCAL_MACHINE, "Software\\\\Tarnet"); }, ERROR_BAD_PATHNAME},
        {"a key name over 255 bytes is 87",
         [] { return openOnly(HKEY_LOCAL_MACHINE, std::string(256, 'k').c_str()); },
         ERROR_INVALID_PARAMETER},
        {"value names ignore case",
         [] {
             HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase);
             LONG rc = queryHere(h, "nAME");
             RegCloseKey(h);
             return rc;
         },
         ERROR_SUCCESS},
        {"a missing value is 2",
         [] {
             HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase);
             LONG rc = queryHere(h, "Nothing");
             RegCloseKey(h);
             return rc;
         },
         ERROR_FILE_NOT_FOUND},
        {"an unknown handle is 6", [bogus] { return queryHere(bogus, "Name"); },
         ERROR_INVALID_HANDLE},
        {"a root that is not stood in for is 6",
         [currentConfig] { return openOnly(currentConfig, "Software"); }, ERROR_INVALID_HANDLE},
        {"closing an unknown handle is 6", [bogus] { return RegCloseKey(bogus); },
         ERROR_INVALID_HANDLE},
        {"closing a root is allowed", [] { return RegCloseKey(HKEY_LOCAL_MACHINE); },
         ERROR_SUCCESS},
        {"a key with subkeys cannot be deleted",
         [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub"); },
         ERROR_ACCESS_DENIED},
        {"a key without subkeys can",
         [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\Leaf"); },
         ERROR_SUCCESS},
        {"deleting a missing key is 2",
         [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Gone"); },
         ERROR_FILE_NOT_FOUND},
        {"a root cannot be deleted", [] { return RegDeleteKey(HKEY_USERS, ""); },
         ERROR_ACCESS_DENIED},
        {"deleting a missing value is 2",
         [] {
             HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase);
             LONG rc = RegDeleteValue(h, "Nothing");
             RegCloseKey(h);
             return rc;
         },
         ERROR_FILE_NOT_FOUND},
        {"the roots are apart", [] { return openOnly(HKEY_CURRENT_USER, kBase); },
         ERROR_FILE_NOT_FOUND},
        {"HKEY_CLASSES_ROOT is a plain root",
         [] { return reg::writeString(HKEY_CLASSES_ROOT, ".txt", "", "txtfile"); }, ERROR_SUCCESS},
        {"HKEY_USERS is a plain root",
         [] { return reg::writeDword(HKEY_USERS, ".DEFAULT\\Control", "x", 1); }, ERROR_SUCCESS},
        {"data without a size is 87",
         [] {
             // The buffer is real and the value exists, so the only thing wrong is the missing
             // size, without which the call cannot know how much it may write.
             HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase);
             BYTE b[8];
             LONG rc = RegQueryValueEx(h, "Name", nullptr, nullptr, b, nullptr);
             RegCloseKey(h);
             return rc;
         },
         ERROR_INVALID_PARAMETER},
        {"a reserved pointer is 87",
         [] {
             // The pointer is valid and points to zero; that it is not null is enough to be
             // refused. The root has no unnamed value here, so 87 instead of 2 also shows that
             // arguments are checked before the value is looked up.
             DWORD r = 0, size = 0;
             return RegQueryValueEx(HKEY_LOCAL_MACHINE, "", &r, nullptr, nullptr, &size);
         },
         ERROR_INVALID_PARAMETER},
        {"opening without a result pointer is 87",
         [] { return RegOpenKeyEx(HKEY_LOCAL_MACHINE, kBase, 0, KEY_READ, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.rule;
}

TEST_F(RegistryRules, TypesReadBackAsStored) {
    // Two texts, "a" and "bc", each with its zero, and one more zero that ends the list. The whole
    // 6 bytes must come back, not just the part up to the first zero.
    const BYTE multi[] = {'a', 0, 'b', 'c', 0, 0};
    const BYTE qword[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The bytes of 0x12345678 with the lowest first, the order in which a DWORD is stored.
    const BYTE dword[] = {0x78, 0x56, 0x34, 0x12};
    const BYTE binary[] = {0, 0xFF, 0x80};
    const struct {
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {REG_MULTI_SZ, {multi, multi + sizeof multi}},
        {11, {qword, qword + sizeof qword}},
        {REG_DWORD, {dword, dword + 4}},
        {REG_BINARY, {binary, binary + 3}},
        {REG_BINARY, {}},
        {REG_NONE, {binary, binary + 1}},
    };
    HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase);
    // All rows write the same value name, so each one also checks that a rewrite replaces both the
    // type and the data of the row before, even when the new data is shorter or empty.
    for (const auto& c : cases) {
        ASSERT_EQ(
            RegSetValueEx(h, "v", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
            ERROR_SUCCESS);
        // No row stores type 99, so a type that the call fails to fill in would show. The size
        // goes in as the room in the buffer and comes back as the length stored, 0 for the empty
        // row.
        DWORD type = 99, size = 64;
        BYTE out[64];
        ASSERT_EQ(RegQueryValueEx(h, "v", nullptr, &type, out, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::vector<BYTE>(out, out + size), c.data) << "type " << c.type;
    }
    // The last row left "v" as REG_NONE with one byte, so the helper must give nothing rather than
    // make a number of it.
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kBase, "v"), std::nullopt);
    RegCloseKey(h);
}

TEST_F(RegistryRules, QueryValueSizeRules) {
    HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase);
    // All 6 bytes are stored, but a read is expected to stop after "ab" and its zero and to report
    // 3.
    const BYTE embedded[] = {'a', 'b', 0, 'c', 'd', 0};
    // The length 3 leaves out the zero of the literal, so the stored text is really unterminated.
    // The read must add the zero and count it, which makes 4.
    ASSERT_EQ(RegSetValueEx(h, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(h, "Embedded", 0, REG_SZ, embedded, sizeof embedded), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(h, "Empty", 0, REG_SZ, nullptr, 0), ERROR_SUCCESS);
    const struct {
        const char* what;
        const char* name;
        bool withData;
        // The room the caller claims to have, while sizeOut is what the call puts in its place.
        // For "Wert" that is 4 letters and a zero, 5, whether the call succeeds, fails for lack of
        // room or is only asked for the size.
        DWORD size;
        LONG expected;
        DWORD sizeOut;
        // The expected texts are built with an explicit length of 8, because a plain literal would
        // end at its first zero and lose the '#' bytes behind it.
        std::string dataOut;  // what the buffer holds afterwards
    } cases[] = {
        {"null data asks for the size", "Name", false, 0, ERROR_SUCCESS, 5, "########"},
        {"a small buffer gives 234 and the size", "Name", true, 4, ERROR_MORE_DATA, 5, "########"},
        {"a zero buffer too", "Name", true, 0, ERROR_MORE_DATA, 5, "########"},
        {"an exact buffer is filled", "Name", true, 5, ERROR_SUCCESS, 5,
         std::string("Wert\0###", 8)},
        {"a large buffer tells the size used", "Name", true, 8, ERROR_SUCCESS, 5,
         std::string("Wert\0###", 8)},
        {"text stored without its zero gets one", "Unterminated", true, 8, ERROR_SUCCESS, 4,
         std::string("abc\0####", 8)},
        {"text ends at its first zero", "Embedded", true, 8, ERROR_SUCCESS, 3,
         std::string("ab\0#####", 8)},
        {"empty text is one zero", "Empty", false, 0, ERROR_SUCCESS, 1, "########"},
        {"a DWORD is four bytes", "Count", true, 3, ERROR_MORE_DATA, 4, "########"},
        {"a DWORD read", "Count", true, 8, ERROR_SUCCESS, 4, std::string("\7\0\0\0####", 8)},
    };
    for (const auto& c : cases) {
        BYTE buffer[8];
        // The filling shows which bytes the call touched. After ERROR_MORE_DATA all eight must
        // still be '#', so no part of the value is written; after a success the bytes past the
        // reported size must be.
        std::memset(buffer, '#', sizeof buffer);
        DWORD size = c.size;
        EXPECT_EQ(
            RegQueryValueEx(h, c.name, nullptr, nullptr, c.withData ? buffer : nullptr, &size),
            c.expected)
            << c.what;
        EXPECT_EQ(size, c.sizeOut) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), c.dataOut) << c.what;
    }
    DWORD type = 0;
    // Data and size may both be left out when only the type is wanted. It is data without a size
    // that is refused.
    EXPECT_EQ(RegQueryValueEx(h, "Count", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    RegCloseKey(h);
}

TEST_F(RegistryMachine, EnumerationKeepsCreationOrderAndCase) {
    HKEY h = createKey(HKEY_LOCAL_MACHINE, "Software\\Order");
    // The names are made out of alphabetical order, so a store that sorted them, with or without
    // regard to case, would give another list than the one expected below.
    for (const char* name : {"Zeta", "alpha", "Mid"}) RegCloseKey(createKey(h, name));
    for (const char* name : {"second", "First", "Third"}) ASSERT_EQ(setSz(h, name, "x"), 0);
    RegCloseKey(createKey(h, "ALPHA"));        // the same key: no new entry, case kept
    ASSERT_EQ(setSz(h, "FIRST", "again"), 0);  // rewritten in place
    EXPECT_EQ(subkeys(h), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
    EXPECT_EQ(valueNames(h), (std::vector<std::string>{"second", "First", "Third"}));

    // The indexes close up after a deletion: with "Zeta" gone, "alpha" moves from 1 to 0. Code
    // that deletes while it counts upwards would therefore skip entries.
    ASSERT_EQ(RegDeleteKey(h, "zeta"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(h, "SECOND"), ERROR_SUCCESS);
    EXPECT_EQ(subkeys(h), (std::vector<std::string>{"alpha", "Mid"}));
    EXPECT_EQ(valueNames(h), (std::vector<std::string>{"First", "Third"}));

    char name[8];
    DWORD size = sizeof name;
    // Two keys are left, at 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(RegEnumKeyEx(h, 2, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    size = sizeof name;
    EXPECT_EQ(RegEnumValue(h, 2, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    size = 5;  // "alpha" needs 6 with its zero
    // The size means two things: when the room is too small it comes back as the room needed with
    // the zero, 6, and after a success as the length without it, 5.
    EXPECT_EQ(RegEnumKeyEx(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    size = 6;
    EXPECT_EQ(RegEnumKeyEx(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(name, "alpha");

    BYTE data[2];
    DWORD dataSize = sizeof data;
    size = sizeof name;
    // The name "First" fits into its 8 bytes, so the error comes from the data alone, 6 bytes for
    // a buffer of 2, and dataSize tells the room needed.
    EXPECT_EQ(RegEnumValue(h, 0, name, &size, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 6u);  // "again" and its zero
    RegCloseKey(h);
}

TEST_F(RegistryMachine, HandleToDeletedKeyGives1010) {
    // This handle stays open while its key is deleted by path. From then on each use of it must
    // give ERROR_BADKEY, whether it reads, writes, lists or creates below it.
    HKEY doomed = createKey(HKEY_LOCAL_MACHINE, "Software\\Doomed");
    ASSERT_EQ(setSz(doomed, "v", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Doomed"), ERROR_SUCCESS);

    DWORD size = 0;
    char name[16];
    EXPECT_EQ(RegQueryValueEx(doomed, "v", nullptr, nullptr, nullptr, &size), ERROR_BADKEY);
    EXPECT_EQ(setSz(doomed, "v", "y"), ERROR_BADKEY);
    EXPECT_EQ(RegDeleteValue(doomed, "v"), ERROR_BADKEY);
    EXPECT_EQ(RegEnumKeyEx(doomed, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_BADKEY);
    HKEY child = nullptr;
    EXPECT_EQ(
        RegCreateKeyEx(doomed, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        ERROR_BADKEY);
    // A failed create must not leave anything in the result that a caller could take for a handle.
    EXPECT_EQ(child, nullptr);

    // A key made again under the same name is another key.
    HKEY again = createKey(HKEY_LOCAL_MACHINE, "Software\\Doomed");
    EXPECT_EQ(queryHere(again, "v"), ERROR_FILE_NOT_FOUND);
    // The old handle belongs to the deleted key and not to the path, so it does not come back to
    // life when a key of that name is made again.
    EXPECT_EQ(queryHere(doomed, "v"), ERROR_BADKEY);
    // A handle to a deleted key still has to be closed, and closing works exactly once: the second
    // try finds no such handle.
    EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(doomed), ERROR_INVALID_HANDLE);
    RegCloseKey(again);
}

TEST_F(RegistryMachine, CreateReportsDispositionAndMakesNothingWhenItFails) {
    DWORD disposition = 0;
    HKEY h = nullptr;
    // Neither A nor B exists yet, so one call makes both levels. The same path in lower case then
    // has to find B and not make a second key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &h, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(h);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &h, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(h);

    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, "Software\\A\\B\\Locked"), ERROR_SUCCESS);
    // Protection goes by the whole path and not by the name: this Locked lies under A\New\B and
    // may have keys made below it.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\A\\New\\B\\Locked\\X", 0, nullptr, 0,
                             KEY_READ, nullptr, &h, nullptr),
              ERROR_SUCCESS);  // not below the protected key
    RegCloseKey(h);
    // Only KEY_READ is asked for, so the refusal is for making keys and not for the access wanted.
    // Both X and Y are missing, and the check after it makes sure that X was not made before the
    // call gave up.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\A\\B\\Locked\\X\\Y", 0, nullptr, 0,
                             KEY_READ, nullptr, &h, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\A\\B\\Locked\\X"));
}

// Windows 95 to ME have no rights on handles; the NT family does.
TEST_F(RegistryMachine, HandleAccessIsCheckedOnTheNtFamilyOnly) {
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, kBase, "Name", "Wert"), ERROR_SUCCESS);
    // For each edition, the code expected when a handle opened for one kind of access is used for
    // the other.
    const struct {
        Edition edition;
        LONG writeThroughReadHandle;
        LONG readThroughWriteHandle;
    } cases[] = {
        {Edition::WinXP, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {Edition::NT4, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {Edition::Win98, ERROR_SUCCESS, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        setEdition(c.edition);
        // Both handles are opened again for each edition, after the switch. KEY_WRITE has no right
        // to query values, which is why even reading through it fails on the NT family.
        HKEY reader = openKey(HKEY_LOCAL_MACHINE, kBase, KEY_READ);
        HKEY writer = openKey(HKEY_LOCAL_MACHINE, kBase, KEY_WRITE);
        EXPECT_EQ(setSz(reader, "Name", "neu"), c.writeThroughReadHandle) << editionName(c.edition);
        EXPECT_EQ(queryHere(writer, "Name"), c.readThroughWriteHandle) << editionName(c.edition);
        RegCloseKey(reader);
        RegCloseKey(writer);
    }
}

// Unlike the table of rules, these rows are built after the test has taken a right away, and some
// expect success, to show that the denial reaches no further than it should.
struct DenialCase {
    const char* what;
    std::function<LONG()> call;
    LONG expected;
};

void expectDenials(const std::vector<DenialCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

LONG openFor(REGSAM sam, const char* path) {
    HKEY h = nullptr;
    const LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, sam, &h);
    if (h) RegCloseKey(h);
    return rc;
}

TEST_F(RegistryRules, NonAdministratorMayReadButNotWrite) {
    // Opened while the user is still an administrator. The first row reads through it afterwards,
    // so losing the right does not spoil a handle that was opened to read.
    HKEY h = openKey(HKEY_LOCAL_MACHINE, kBase, KEY_READ);
    setUser(false);
    // The denial comes before the look-up: deleting a value that does not exist gives
    // ERROR_ACCESS_DENIED here, not ERROR_FILE_NOT_FOUND.
    const std::vector<DenialCase> cases = {
        {"reading", [h] { return queryHere(h, "Name"); }, ERROR_SUCCESS},
        {"opening to read", [] { return openFor(KEY_READ, kBase); }, ERROR_SUCCESS},
        {"opening with full access", [] { return openFor(KEY_ALL_ACCESS, kBase); },
         ERROR_ACCESS_DENIED},
        {"setting a value",
         [] {
             HKEY r = HKEY_LOCAL_MACHINE;
             return setSz(r, "x", "y");
         },
         ERROR_ACCESS_DENIED},
        {"deleting a missing value",
         [] { return reg::deleteValue(HKEY_LOCAL_MACHINE, kBase, "Nothing"); },
         ERROR_ACCESS_DENIED},
        {"creating a key",
         [] { return reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\New", "x", 1); },
         ERROR_ACCESS_DENIED},
        {"deleting a key",
         [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\Leaf"); },
         ERROR_ACCESS_DENIED},
        {"deleting a tree", [] { return reg::deleteTree(HKEY_LOCAL_MACHINE, kBase); },
         ERROR_ACCESS_DENIED},
        {"the user's own root",
         [] { return reg::writeDword(HKEY_CURRENT_USER, "Software\\Mine", "x", 1); },
         ERROR_SUCCESS},
    };
    expectDenials(cases);
    setEdition(Edition::Win98);  // no rights on handles, the user is still denied
    EXPECT_EQ(openFor(KEY_ALL_ACCESS, kBase), ERROR_SUCCESS);
    // The same key just opened with full access, so on this edition the refusal comes at the write
    // itself. The 7 from the set-up, read next, proves that nothing was stored.
    EXPECT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "Count", 8), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kBase, "Count"), 7u);
    RegCloseKey(h);
}

TEST_F(RegistryRules, ProtectedKeyDeniesWritesToItsTree) {
    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub"), ERROR_SUCCESS);
    // Protection covers the key and all below it, in any letter case, as the row with "sub\\leaf"
    // shows. It also stops the deletion of a tree further up that contains the key, while single
    // writes to the parent and to a sibling go through.
    const std::vector<DenialCase> cases = {
        {"reading below it",
         [] {
             // Turns the optional into a code for the table: 0 is ERROR_SUCCESS, and 1 merely
             // differs from it when nothing could be read.
             return reg::readDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\Leaf", "x") ? 0 : 1;
         },
         ERROR_SUCCESS},
        {"a value of the key",
         [] { return reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub", "x", 2); },
         ERROR_ACCESS_DENIED},
        {"a value below it",
         [] { return reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\sub\\leaf", "x", 2); },
         ERROR_ACCESS_DENIED},
        {"a new key below it",
         [] { return reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\New", "x", 2); },
         ERROR_ACCESS_DENIED},
        {"deleting below it",
         [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\Leaf"); },
         ERROR_ACCESS_DENIED},
        {"deleting a tree that holds it", [] { return reg::deleteTree(HKEY_LOCAL_MACHINE, kBase); },
         ERROR_ACCESS_DENIED},
        {"opening it to write", [] { return openFor(KEY_SET_VALUE, "Software\\Tarnet\\Sub"); },
         ERROR_ACCESS_DENIED},
        {"its parent", [] { return reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "Count", 8); },
         ERROR_SUCCESS},
        {"a sibling",
         [] { return reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\\xC4pfel", "x", 2); },
         ERROR_SUCCESS},
    };
    expectDenials(cases);
    // The refused deletion of the whole tree must not have removed a part of it first.
    EXPECT_TRUE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub\\Leaf"));
    ASSERT_EQ(regtest::unprotectKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Sub"), ERROR_SUCCESS);
    // The very call that was denied above now succeeds, so the protection was the only thing in
    // its way.
    EXPECT_EQ(reg::deleteTree(HKEY_LOCAL_MACHINE, kBase), ERROR_SUCCESS);
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, kBase));
}

TEST_F(RegistryMachine, PathHelpersReadWhatTheyWrite) {
    const BYTE blob[] = {1, 0, 2};
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, "Software\\P", "s", "Gr\xFC\xDF"),
              ERROR_SUCCESS);
    // An empty name is the key's unnamed value. With all bits set, the number must come back as a
    // result of its own and not be mistaken for a failed read.
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\P", "", 0xFFFFFFFFu), ERROR_SUCCESS);
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, "Software\\P", "b", blob), ERROR_SUCCESS);
    EXPECT_EQ(reg::readString(HKEY_LOCAL_MACHINE, "software\\p", "S"), "Gr\xFC\xDF");
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, "Software\\P", ""), 0xFFFFFFFFu);
    EXPECT_EQ(reg::readBinary(HKEY_LOCAL_MACHINE, "Software\\P", "b"),
              std::vector<BYTE>(blob, blob + 3));
    // A value of the wrong type and a missing key both read as nullopt, so a caller of the helpers
    // cannot tell the two apart.
    EXPECT_EQ(reg::readString(HKEY_LOCAL_MACHINE, "Software\\P", "b"), std::nullopt);
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, "Software\\Q", "x"), std::nullopt);
    // An empty path means the root itself, which is refused, while a path to a missing key gives
    // 2.
    EXPECT_EQ(reg::deleteTree(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg::deleteTree(HKEY_LOCAL_MACHINE, "Software\\Q"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryMachine, SwitchingMachineReachesTheStore) {
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "Where", 1), ERROR_SUCCESS);
    HKEY first = openKey(HKEY_LOCAL_MACHINE, kBase);
    const auto firstDir = dir_;
    // Lies inside the first machine's folder, so the fixture's teardown removes both.
    const auto secondDir = dir_ / "other";
    MachineEnv::use(secondDir, MachineSettings{});
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kBase, "Where"), std::nullopt);
    // A handle is only good for the machine it was opened on: after the switch it must not reach
    // the key of the same path in the new store.
    EXPECT_EQ(queryHere(first, "Where"), ERROR_INVALID_HANDLE);  // of the other machine
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "Where", 2), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(secondDir / "registry.db"));

    MachineEnv::use(firstDir);
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kBase, "Where"), 1u);
    // The result is not checked, so the test leaves open whether the handle is valid again once
    // its machine is back.
    RegCloseKey(first);
}

// Damaged files of several kinds: every call says 1009 and nothing crashes;
// once the file is gone the registry works again.
TEST_F(RegistryMachine, CorruptDatabaseGivesBadDb) {
    // The long text makes the file big enough to have pages behind the first ones, which the cases
    // below then damage.
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, kBase, "Name", std::string(20000, 'x')),
              ERROR_SUCCESS);
    // Has to come before the two removals: closing the last connection lets SQLite carry the
    // contents of its write-ahead log into the main file, which is then read as the sound copy.
    regtest::closeRegistry();
    std::filesystem::remove(dir_ / "registry.db-wal");
    std::filesystem::remove(dir_ / "registry.db-shm");
    std::string good;
    {
        std::ifstream in(database(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards the arithmetic below as well, since begin() + 4096 must not lie past the end of the
    // copy.
    ASSERT_GT(good.size(), 8192u);
    std::string zeroedTail = good;
    std::fill(zeroedTail.begin() + 4096, zeroedTail.end(), '\0');
    std::string scribbled = good;
    // Starts behind the 100 bytes of the SQLite file header, so the file still looks like a
    // database and the damage shows only when its pages are read.
    for (size_t i = 100; i < scribbled.size(); i += 7) scribbled[i] = static_cast<char>(0xA5);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a database", std::string(4096, 'Z')},
        {"scribbled pages", scribbled},
        {"pages zeroed", zeroedTail},
        {"cut short", good.substr(0, good.size() / 2)},
    };
    for (const auto& c : cases) {
        // Each case starts without an open connection and without a log, or content left from the
        // case before could hide the damaged bytes.
        regtest::closeRegistry();
        std::filesystem::remove(dir_ / "registry.db-wal");
        std::filesystem::remove(dir_ / "registry.db-shm");
        {
            std::ofstream out(database(), std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kBase, 0, KEY_READ, &h), ERROR_BADDB) << c.what;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &h, nullptr),
                  ERROR_BADDB)
            << c.what;
        EXPECT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "x", 1), ERROR_BADDB) << c.what;
        // All the opens and creates of this case failed, so none may have left a handle behind.
        EXPECT_EQ(h, nullptr);
    }
    // Without this the store could go on using the connection to the damaged file even after its
    // name is gone from the folder.
    regtest::closeRegistry();
    std::filesystem::remove(database());
    EXPECT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "x", 1), ERROR_SUCCESS);
}

TEST_F(RegistryMachine, ForeignSqliteDatabaseIsNotARegistry) {
    // A sound database with a table of the same name but another shape.
    regtest::closeRegistry();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    // SQLite itself finds nothing wrong with this file, so the error has to come from the registry
    // noticing that the table lacks the columns it needs.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE keys(a); PRAGMA user_version=1;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kBase, "x", 1), ERROR_BADDB);
    std::string text;
    // An export only reads, so it shows that the file is refused for reading as well as for the
    // write above.
    EXPECT_EQ(regeditExport("", text).error, ERROR_BADDB);
}

}  // namespace
