// Registered messages across the processes of a machine.
#include "platform/ui/machine_messages.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/tests/temp_folder.h"
#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

// The folder is declared first because path refers into it, and members are initialised in the
// order of declaration.
struct TempDir {
    win32::testing::TempFolder folder{"ui-machine"};
    const std::filesystem::path& path = folder.path();
};

// Waits, in real time, for what another thread delivers.
template <class F>
bool eventually(F done) {
    // Up to 2000 waits of 1 ms, ending early once the condition holds. The last call decides the
    // result, so done() may run again after it has succeeded and has to bear that.
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(MachineMessages, NamesGetOneNumberOnTheMachineWhateverTheirCase) {
    TempDir dir;
    const uint32_t a = ui::machineMessageNumber(dir.path, "SMKIV.EXE");
    const uint32_t b = ui::machineMessageNumber(dir.path, "Other");
    // Registered messages begin at 0xC000, and a new folder hands them out in the order in which
    // names are first asked for. 0 means the name was refused.
    EXPECT_EQ(a, 0xC000u);
    EXPECT_EQ(b, 0xC001u);
    EXPECT_EQ(ui::machineMessageNumber(dir.path, "smkiv.exe"), a);
    EXPECT_EQ(ui::machineMessageNumber(dir.path, ""), 0u);
    EXPECT_EQ(ui::machineMessageNumber(dir.path, "bad\nname"), 0u);
}

TEST(MachineMessages, ABroadcastReachesTheOtherBusesButNotItsSender) {
    TempDir dir;
    // Atomic because the buses call back on another thread.
    std::atomic<int> atA{0}, atB{0};
    std::atomic<uint32_t> seen{0};
    auto a = ui::BroadcastBus::join(dir.path, [&](uint32_t, uint32_t, uint32_t) { ++atA; });
    auto b = ui::BroadcastBus::join(dir.path, [&](uint32_t m, uint32_t w, uint32_t l) {
        // Folds the three arguments into one value. It is stored before the counter is raised, so
        // once the test sees atB at 1 the value is there.
        seen = m ^ w ^ l;
        ++atB;
    });
    ASSERT_TRUE(a && b);
    // send() returns how many other buses it reached: one here, and none after b has left.
    EXPECT_EQ(a->send(0xC005, 6484, 3), 1);
    EXPECT_TRUE(eventually([&] { return atB.load() == 1; }));
    EXPECT_EQ(seen.load(), 0xC005u ^ 6484u ^ 3u);
    EXPECT_EQ(atA.load(), 0);
    EXPECT_EQ(a->send(WM_USER, 0, 0), 0);  // only registered messages travel
    b.reset();
    EXPECT_EQ(a->send(0xC005, 0, 0), 0);
}

TEST_F(UiTest, AJoinedDesktopGetsTheBroadcastsOfTheMachinesOtherProcesses) {
    TempDir dir;
    // Joining comes before the registration, so that the number comes from the machine's folder
    // and matches what other processes get.
    ASSERT_TRUE(desk.joinMachine(dir.path));
    const UINT id = RegisterWindowMessage("SMKIV.EXE");
    EXPECT_EQ(id, ui::machineMessageNumber(dir.path, "smkiv.exe"));
    std::atomic<int> got{0};
    LPARAM command = 0;
    runUi([&] {
        makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == id && wp == 6484) {
                command = lp;
                ++got;
            }
            return DefWindowProc(h, m, wp, lp);
        });
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    settle();
    // The second start of a program, in a process of its own.
    auto other = ui::BroadcastBus::join(dir.path, [](uint32_t, uint32_t, uint32_t) {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->send(id, 6484, 3), 1);
    // Settling is part of the condition: the broadcast comes in from another thread, and the
    // window sees it only when the program's loop runs again.
    EXPECT_TRUE(eventually([&] {
        settle();
        return got.load() == 1;
    }));
    EXPECT_EQ(command, 3);
    PostQuitMessage(0);
    settle();
}

}  // namespace
}  // namespace uitest
