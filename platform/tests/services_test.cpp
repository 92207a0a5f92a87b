/*
 * Drives the service manager calls on a simulated machine and checks the states the WZCSVC service
 * passes through, the errors that refused calls leave, and which editions have a manager or the
 * service at all. The fixture installs the services on an XP machine and starts the automatic ones
 * in a scheduler task, so a test body begins with the service running. Starting and stopping take
 * 500 ms of simulated time, which is why bodies that sleep go through run().
 */
#include "platform/win32/services.h"

#include <gtest/gtest.h>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry_path.h"

namespace win32 {
namespace {

class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_.setEdition(Edition::WinXP);
        ASSERT_EQ(services::installServices(), 0);
        run([] { services::startAutomaticServices(); });
    }
    void TearDown() override { services::testing::clear(); }
    // Returns once the body has ended, so bodies may capture the test's locals by reference.
    void run(std::function<void()> body) { sched_.runTask(std::move(body)); }

    // The service's state as a second opener sees it.
    DWORD stateNow() {
        // Fresh handles with the least rights that a query needs, so the answer comes from the
        // machine's state and not from the handles under test.
        SC_HANDLE m = OpenSCManager(nullptr, "ServicesActive", SC_MANAGER_CONNECT);
        SC_HANDLE s = OpenService(m, "WZCSVC", SERVICE_QUERY_STATUS);
        SERVICE_STATUS st{};
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // Should the query fail, the zeroed status gives 0, which is no service state and so fails
        // the caller's comparison too.
        EXPECT_TRUE(QueryServiceStatus(s, &st));
        CloseServiceHandle(s);
        CloseServiceHandle(m);
        return st.dwCurrentState;
    }

    // Declared before the scheduler and therefore destroyed after it, so the machine outlives the
    // scheduler.
    testing::TempMachine machine_;
    sched::Scheduler sched_{sched::Scheduler::Clock::Simulated};
};

TEST_F(Services, StopAndStartPassThroughTheirPendingStates) {
    run([&] {
        SC_HANDLE m = OpenSCManager(nullptr, "ServicesActive", SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(m, nullptr);
        SC_HANDLE s = OpenService(m, "wzcsvc", SERVICE_ALL_ACCESS);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(stateNow(), SERVICE_RUNNING);
        EXPECT_FALSE(StartService(s, 0, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_ALREADY_RUNNING));

        SERVICE_STATUS st{};
        ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
        EXPECT_EQ(st.dwCurrentState, SERVICE_STOP_PENDING);
        // A second stop meets a different error in each phase: while the stop is pending the
        // service cannot accept it, and once stopped it is not active.
        EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &st));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
        // 499 ms is the last moment of the pending state and one more completes the 500, which
        // pins the length of the change exactly.
        sched::Scheduler::sleep(sched::ms(499));
        EXPECT_EQ(stateNow(), SERVICE_STOP_PENDING);
        sched::Scheduler::sleep(sched::ms(1));
        EXPECT_EQ(stateNow(), SERVICE_STOPPED);
        EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &st));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NOT_ACTIVE));

        ASSERT_TRUE(StartService(s, 0, nullptr));
        EXPECT_EQ(stateNow(), SERVICE_START_PENDING);
        sched::Scheduler::sleep(sched::ms(500));
        EXPECT_EQ(stateNow(), SERVICE_RUNNING);
        // The service is running again, so the refusal is for the code 0x10 and not for the state.
        EXPECT_FALSE(ControlService(s, 0x10, &st));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SERVICE_CONTROL));
        EXPECT_TRUE(CloseServiceHandle(s));
        EXPECT_TRUE(CloseServiceHandle(m));
        // Closing made the handle invalid, so a second close is refused.
        EXPECT_FALSE(CloseServiceHandle(s));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    });
}

TEST_F(Services, RefusalsTable) {
    // One refused call: it returns true if it succeeded against expectation, and error is what it
    // must leave behind.
    struct Case {
        const char* what;
        std::function<bool()> call;
        LONG error;
    };
    auto open = [](DWORD access) {
        return OpenService(OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT), "WZCSVC", access);
    };
    // Stops the service and sleeps out the 500 ms, so that a StartService that follows meets a
    // stopped service and not a pending one.
    auto stopped = [&] {
        SERVICE_STATUS st;
        ControlService(open(SERVICE_ALL_ACCESS), SERVICE_CONTROL_STOP, &st);
        sched::Scheduler::sleep(sched::ms(500));
    };
    const std::vector<Case> cases = {
        {"other database",
         [] { return OpenSCManager(nullptr, "ServicesFailed", SC_MANAGER_CONNECT) != nullptr; },
         ERROR_DATABASE_DOES_NOT_EXIST},
        {"no such service",
         [] {
             return OpenService(OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT), "Spooler",
                                SERVICE_QUERY_STATUS) != nullptr;
         },
         ERROR_SERVICE_DOES_NOT_EXIST},
        {"start disabled",
         [&] {
             stopped();
             // Start type 4 is disabled. StartService must go by the registry value at the time of
             // the call, as the service was installed and started before this write.
             reg::writeDword(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\WZCSVC",
                             "Start", 4);
             return StartService(open(SERVICE_ALL_ACCESS), 0, nullptr) != FALSE;
         },
         ERROR_SERVICE_DISABLED},
        {"start fails",
         [&] {
             stopped();
             services::testing::failNextStart("WZCSVC");
             return StartService(open(SERVICE_ALL_ACCESS), 0, nullptr) != FALSE;
         },
         ERROR_SERVICE_REQUEST_TIMEOUT},
        {"stop refused",
         [&] {
             services::testing::refuseNextStop("wzcsvc");
             SERVICE_STATUS st;
             return ControlService(open(SERVICE_ALL_ACCESS), SERVICE_CONTROL_STOP, &st) != FALSE;
         },
         ERROR_INVALID_SERVICE_CONTROL},
        {"start without the right",
         [&] {
             // The service is stopped and could be started, so only the handle's missing start
             // right can cause the refusal.
             stopped();
             return StartService(open(SERVICE_QUERY_STATUS), 0, nullptr) != FALSE;
         },
         ERROR_ACCESS_DENIED},
        {"full access as a user",
         [&] {
             // Without admin rights full access is refused while a plain connect still works. The
             // loop reads the last error only after this returns, so the successful open and the
             // restored settings must leave the refusal's error in place.
             auto s = MachineEnv::current().settings();
             s.admin = false;
             MachineEnv::current().setSettings(s, false);
             const bool got =
                 OpenSCManager(nullptr, "ServicesActive", SC_MANAGER_ALL_ACCESS) != nullptr;
             EXPECT_NE(OpenSCManager(nullptr, "ServicesActive", SC_MANAGER_CONNECT), nullptr);
             s.admin = true;
             MachineEnv::current().setSettings(s, false);
             return got;
         },
         ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run([&] {
            // Earlier rows leave the service stopped or disabled. Automatic start (2) is put back
            // and the service started, so that rows such as the refused stop find it running.
            reg::writeDword(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\WZCSVC",
                            "Start", 2);
            services::startAutomaticServices();
            // Cleared so that an error left by the setup cannot pass for the one expected.
            SetLastError(0);
            EXPECT_FALSE(c.call());
            EXPECT_EQ(GetLastError(), DWORD(c.error));
        });
    }
}

TEST_F(Services, OnlyXpHasTheServiceAnd9xHasNoManager) {
    struct Case {
        Edition edition;
        LONG managerError;
        LONG serviceError;
    };
    // A managerError of 0 means that the manager opens and the service lookup is what fails;
    // otherwise serviceError is not looked at.
    const Case cases[] = {
        {Edition::Win95, ERROR_CALL_NOT_IMPLEMENTED, 0},
        {Edition::Win98, ERROR_CALL_NOT_IMPLEMENTED, 0},
        {Edition::WinME, ERROR_CALL_NOT_IMPLEMENTED, 0},
        {Edition::NT4, 0, ERROR_SERVICE_DOES_NOT_EXIST},
        {Edition::Win2000, 0, ERROR_SERVICE_DOES_NOT_EXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(editionName(c.edition)));
        // The services were installed under XP in SetUp, yet after the switch the list must be
        // empty: it follows the current edition.
        machine_.setEdition(c.edition);
        EXPECT_TRUE(services::machineServices().empty());
        SC_HANDLE m = OpenSCManager(nullptr, "ServicesActive", SC_MANAGER_CONNECT);
        if (c.managerError) {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(GetLastError(), DWORD(c.managerError));
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(OpenService(m, "WZCSVC", SERVICE_QUERY_STATUS), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(c.serviceError));
        CloseServiceHandle(m);
    }
}

}  // namespace
}  // namespace win32
