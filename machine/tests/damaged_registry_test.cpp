// A machine whose registry database was damaged: every command says so and
// fails, and none of them writes into it. A new machine is its owner's alone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/tests/run_tool.h"
#include "machine/tests/temp_machine_dir.h"
#include "platform/win32/registry_testing.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error raised, so a caller that
// needs real contents has to check for emptiness first.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole contents, so that a shorter damage leaves no tail of the old database. The
// stream closes on return, which puts the bytes in the file before a tool run opens it.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Damage {
    const char* name;
    std::string (*apply)(const std::string& database);
};

const Damage kDamages[] = {
    {"truncated", [](const std::string& db) { return db.substr(0, db.size() / 2); }},
    {"random bytes",
     [](const std::string& db) {
         std::string noise(db.size(), '\0');
         uint32_t x = 12345;
         // The fixed seed gives the same noise in each run. Bits 16 to 23 are taken because the
         // low bits of such a generator repeat after short periods. The first state is 3554416254,
         // whose byte there is 0xDC, so the file no longer starts with SQLite's own header.
         for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
         return noise;
     }},
    {"empty", [](const std::string&) { return std::string(); }},
};

class DamagedRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(tool({"create", "--os", "xp"}).code, 0);
        win32::regtest::closeRegistry();  // the last connection folds the journal in
        database = dir.dir() / "registry.db";
        importFile = dir.root() / "x.reg";
        writeFile(importFile,
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\X]\r\n\"a\"=\"b\"\r\n");
    }
    void TearDown() override { win32::regtest::closeRegistry(); }

    // Every command on the machine as it is now fails, says why, and leaves
    // the database as it found it.
    void expectEveryCommandRefuses(const std::string& what) {
        const std::string before = readFile(database);
        const std::vector<std::vector<std::string>> commands = {
            {"show"}, {"start"}, {"run"}, {"reg", "export"}, {"reg", "import", importFile.string()},
            {"atoms"}};
        for (const auto& c : commands) {
            const ToolRun r = tool(c);
            EXPECT_NE(r.code, 0) << what << ": " << c[0];
            EXPECT_NE(r.err.find("registry of the machine"), std::string::npos)
                << what << ": " << r.err;
            EXPECT_NE(r.err.find("damaged"), std::string::npos) << what << ": " << r.err;
            EXPECT_EQ(r.out, "") << what << ": " << c[0];
            // Closed before the file is read again, since a change could still sit in the journal
            // beside it. The next command then opens the damaged file anew.
            win32::regtest::closeRegistry();
            EXPECT_EQ(readFile(database), before) << what << ": " << c[0] << " wrote into it";
        }
    }

    TempMachineDir dir;
    fs::path database;
    fs::path importFile;
};

TEST_F(DamagedRegistry, IsSaidAsSuchByEveryCommandAndNotWrittenInto) {
    const std::string good = readFile(database);
    ASSERT_FALSE(good.empty());
    for (const Damage& d : kDamages) {
        writeFile(database, d.apply(good));
        expectEveryCommandRefuses(d.name);
    }
}

TEST_F(DamagedRegistry, ADatabaseWithoutItsTablesIsNotOurs) {
    // The keys are there, their values are gone.
    ASSERT_EQ(tool({"reg", "export"}).code, 0);
    win32::regtest::closeRegistry();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE vals", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closing the last connection brings the change into the main file, before its bytes are taken
    // as the reference.
    sqlite3_close(db);
    expectEveryCommandRefuses("dropped table");
}

TEST_F(DamagedRegistry, StopNeedsNoRegistry) {
    writeFile(database, "");
    const ToolRun r = tool({"stop"});
    // The exit code is left unchecked: with no host to stop, the command fails anyway, but for a
    // reason other than the registry.
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
}

TEST(MachineFolder, IsMadeForItsOwnerAloneWhateverTheUmask) {
    TempMachineDir dir;
    // With this mask an ordinary 0777 request would end as 0755, so the 0700 expected below shows
    // that the tool narrows the mode itself. The old mask returns before the assertions, which
    // could leave the test early.
    const mode_t old = ::umask(022);
    const ToolRun r = tool({"create", "--os", "xp"});
    ::umask(old);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(tool({"show"}).code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* f : {"registry.db", "registry.db-wal", "registry.db-shm"}) {
        if (::stat((dir.dir() / f).c_str(), &st) != 0) continue;  // folded in already
        EXPECT_EQ(st.st_mode & 0077, 0u) << f;
    }
    win32::regtest::closeRegistry();
}

}  // namespace
}  // namespace machine
