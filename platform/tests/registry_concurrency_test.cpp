// Several processes, threads and tasks of one machine use the registry at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/tests/registry_machine.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_path.h"

using namespace win32;

namespace {

constexpr int kWriters = 4;
constexpr int kValuesEach = 100;
constexpr int kBatchValues = 20;
constexpr size_t kBlobSize = 8192;
constexpr const char* kShared = "Software\\Shared";

std::string batchText(int writer, int round) {
    std::string text = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Shared\\Batch]\r\n";
    char line[64];
    for (int v = 0; v < kBatchValues; ++v) {
        std::snprintf(line, sizeof line, "\"b%d\"=dword:%08x\r\n", v, writer << 16 | round);
        text += line;
    }
    return text;
}

// A writer's own key and values, the shared blob filled with its number, and
// batches of values imported at once into one shared key.
int writer(int id) {
    int failures = 0;
    HKEY own = nullptr;
    const std::string path = std::string(kShared) + "\\Writer" + std::to_string(id);
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &own, nullptr))
        return 1;
    const std::vector<BYTE> blob(kBlobSize, static_cast<BYTE>(id));
    for (int j = 0; j < kValuesEach; ++j) {
        const DWORD v = static_cast<DWORD>(id * 1000 + j);
        const std::string name = "v" + std::to_string(j);
        const BYTE le[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        failures += RegSetValueEx(own, name.c_str(), 0, REG_DWORD, le, 4) != ERROR_SUCCESS;
        if (j % 10 == 0) {
            failures +=
                reg::writeBinary(HKEY_LOCAL_MACHINE, kShared, "Blob", blob) != ERROR_SUCCESS;
            failures += !regeditImport(batchText(id, j)).ok();
        }
    }
    RegCloseKey(own);
    return failures;
}

// True when the blob holds one writer's bytes only.
bool blobWhole(const std::optional<std::vector<BYTE>>& blob) {
    if (!blob || blob->size() != kBlobSize) return false;
    for (BYTE b : *blob)
        if (b != blob->front()) return false;
    return true;
}

// True when every value of the batch (read in one transaction) comes from
// the same import.
bool batchWhole() {
    std::string text;
    if (!regeditExport("HKEY_LOCAL_MACHINE\\Software\\Shared\\Batch", text).ok()) return false;
    std::vector<std::string> dwords;
    for (size_t at = 0; (at = text.find("dword:", at)) != std::string::npos; at += 6)
        dwords.push_back(text.substr(at + 6, 8));
    if (dwords.size() != kBatchValues) return false;
    for (const auto& d : dwords)
        if (d != dwords.front()) return false;
    return true;
}

int reader() {
    int torn = 0;
    for (int i = 0; i < 200; ++i) {
        torn += !blobWhole(reg::readBinary(HKEY_LOCAL_MACHINE, kShared, "Blob"));
        torn += !batchWhole();
    }
    return torn;
}

TEST_F(RegistryMachine, ProcessesWritingAtOnceTearAndLoseNothing) {
    ASSERT_EQ(
        reg::writeBinary(HKEY_LOCAL_MACHINE, kShared, "Blob", std::vector<BYTE>(kBlobSize, 0xEE)),
        0);
    ASSERT_TRUE(regeditImport(batchText(0xEE, 0)).ok());
    // Each child opens the database for itself.
    regtest::closeRegistry();

    std::vector<pid_t> children;
    for (int id = 0; id <= kWriters; ++id) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) _exit(std::min(id < kWriters ? writer(id) : reader(), 100));
        children.push_back(pid);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << (i < kWriters ? "writer " : "reader ") << i;
    }

    for (int id = 0; id < kWriters; ++id) {
        const std::string path = std::string(kShared) + "\\Writer" + std::to_string(id);
        for (int j = 0; j < kValuesEach; ++j)
            EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, path, "v" + std::to_string(j)),
                      static_cast<DWORD>(id * 1000 + j));
    }
    EXPECT_TRUE(blobWhole(reg::readBinary(HKEY_LOCAL_MACHINE, kShared, "Blob")));
    EXPECT_TRUE(batchWhole());
}

// Plain threads and a task of the simulated CPU, each with handles of its
// own, in one process.
TEST_F(RegistryMachine, ThreadsAndTasksShareTheStore) {
    auto work = [](int id) {
        int failures = 0;
        for (int j = 0; j < 50; ++j) {
            HKEY h = nullptr;
            const std::string path = "Software\\T" + std::to_string(id) + "\\K" + std::to_string(j);
            failures += RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                       KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS;
            const BYTE b = static_cast<BYTE>(j);
            failures += RegSetValueEx(h, "v", 0, REG_BINARY, &b, 1) != ERROR_SUCCESS;
            failures += RegCloseKey(h) != ERROR_SUCCESS;
        }
        return failures;
    };
    std::vector<std::thread> threads;
    int failures[3] = {};
    for (int id = 0; id < 3; ++id) threads.emplace_back([&, id] { failures[id] = work(id); });
    int taskFailures = -1;
    sched::Scheduler cpu;
    cpu.runTask([&] { taskFailures = work(3); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(taskFailures, 0);
    for (int f : failures) EXPECT_EQ(f, 0);
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(
            reg::readBinary(HKEY_LOCAL_MACHINE, "Software\\T" + std::to_string(id) + "\\K49", "v"),
            std::vector<BYTE>{49});
}

}  // namespace

namespace {

// Another process of the machine runs work, which must succeed, and ends.
void inAnotherProcess(const std::function<bool()>& work) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(work() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

// Another process of the machine sets the value, and ends.
void otherProcessWrites(DWORD value) {
    inAnotherProcess(
        [value] { return reg::writeDword(HKEY_LOCAL_MACHINE, kShared, "v", value) == 0; });
}

}  // namespace

// A scope's reads see one state of the registry; this process's write ends
// that state, and once the scope is over another process's write is seen.
TEST_F(RegistryMachine, ReadsInAScopeShareOneStateThatAWriteOrTheScopesEndRenews) {
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kShared, "v", 1), 0);
    {
        const RegistryReadScope reads;
        EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kShared, "v"), 1u);
        otherProcessWrites(2);
        {
            const RegistryReadScope nested;
            EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kShared, "v"), 1u);
        }
        EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kShared, "v"), 1u);
        ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kShared, "w", 7), 0);
        EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kShared, "v"), 2u);
        EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kShared, "w"), 7u);
        otherProcessWrites(3);
    }
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, kShared, "v"), 3u);
}

namespace {

bool keyOpens(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool makeKey(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

// Keys looked up in a scope: one this process makes or deletes is found or
// missing at once, one made again is a new key, and one another process
// makes is found once the scope is over.
TEST_F(RegistryMachine, KeysLookedUpInAScopeFollowThisProcessAtOnceAndOthersAfterIt) {
    const std::string sub = std::string(kShared) + "\\Sub",
                      other = std::string(kShared) + "\\Other";
    ASSERT_TRUE(makeKey(kShared));
    {
        const RegistryReadScope reads;
        EXPECT_FALSE(keyOpens(sub));
        ASSERT_TRUE(makeKey(sub));
        EXPECT_TRUE(keyOpens(sub));
        ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, sub.c_str()), ERROR_SUCCESS);
        EXPECT_FALSE(keyOpens(sub));
        ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, sub, "again", 5), 0);
        EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, sub, "again"), 5u);
        EXPECT_FALSE(keyOpens(other));
        inAnotherProcess([&] { return makeKey(other); });
        EXPECT_FALSE(keyOpens(other));
    }
    EXPECT_TRUE(keyOpens(other));
}

namespace {

// What a reader learns of kShared: its value, whether Shared\\New opens, its
// second subkey, and what a handle opened to Shared\\Gone reads.
struct SharedSeen {
    std::optional<DWORD> value;
    bool newOpens = false;
    std::string second;
    LONG goneRead = ERROR_SUCCESS;
};

SharedSeen readShared(HKEY gone) {
    SharedSeen seen;
    seen.value = reg::readDword(HKEY_LOCAL_MACHINE, kShared, "v");
    seen.newOpens = keyOpens(std::string(kShared) + "\\New");
    HKEY shared = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kShared, 0, KEY_READ, &shared) == ERROR_SUCCESS) {
        char name[64];
        DWORD size = sizeof name;
        if (RegEnumKeyEx(shared, 1, name, &size, nullptr, nullptr, nullptr, nullptr) == 0)
            seen.second.assign(name, size);
        RegCloseKey(shared);
    }
    DWORD data = 0, size = sizeof data;
    seen.goneRead =
        RegQueryValueEx(gone, "g", nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    return seen;
}

SharedSeen readSharedIn(bool scope, HKEY gone) {
    if (!scope) return readShared(gone);
    const RegistryReadScope reads;
    return readShared(gone);
}

class RegistryRereads : public RegistryMachine, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Reads of a registry that has not changed are answered from what earlier
// ones found; another process's change (a value, a key made, a key deleted)
// is seen by the first read after it, in a scope or not.
TEST_P(RegistryRereads, AnotherProcesssChangeBetweenReadsIsSeenByTheNextOne) {
    const bool scope = GetParam();
    const std::string gonePath = std::string(kShared) + "\\Gone";
    ASSERT_TRUE(makeKey(std::string(kShared) + "\\A"));
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, gonePath, "g", 9), 0);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, kShared, "v", 1), 0);
    HKEY gone = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, gonePath.c_str(), 0, KEY_READ, &gone), 0);

    for (int twice = 0; twice < 2; ++twice) {
        const SharedSeen before = readSharedIn(scope, gone);
        EXPECT_EQ(before.value, 1u);
        EXPECT_FALSE(before.newOpens);
        EXPECT_EQ(before.second, "Gone");
        EXPECT_EQ(before.goneRead, ERROR_SUCCESS);
    }
    inAnotherProcess([&] {
        return reg::writeDword(HKEY_LOCAL_MACHINE, kShared, "v", 2) == 0 &&
               reg::deleteTree(HKEY_LOCAL_MACHINE, gonePath) == 0 &&
               makeKey(std::string(kShared) + "\\New");
    });
    const SharedSeen after = readSharedIn(scope, gone);
    EXPECT_EQ(after.value, 2u);
    EXPECT_TRUE(after.newOpens);
    EXPECT_EQ(after.second, "New");
    EXPECT_EQ(after.goneRead, ERROR_BADKEY);
    RegCloseKey(gone);
}

INSTANTIATE_TEST_SUITE_P(InAScopeOrNot, RegistryRereads, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InAScope" : "Plain"; });
