// The frame of the built library: its hold on the connection, the record
// core with its apply rule, the result texts, and the trace of a call.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "adapter/lib/access_state.h"
#include "adapter/lib/driver_connection.h"
#include "adapter/shared/uil_codes.h"
#include "adapter/shared/wep_record.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/library_machine.h"
#include "platform/win32/folders.h"
#include "platform/win32/registry_path.h"
#include "platform/win32/version_resource.h"

using configapitest::LibraryMachine;
using namespace win32;

namespace {

using Plain = uint32_t();
using Generic = uint32_t(uint16_t*);
using Action = uint32_t(uint32_t);
using Diag = uint32_t(const void*, uint32_t);
using TextGet = uint32_t(char*, uint32_t*);
using TextSet = uint32_t(const char*, uint32_t);
using ValueGet = uint32_t(uint32_t*);
using ValueSet = uint32_t(uint32_t);

// Looks exports up by name in the loaded library and calls them inside run. The result leaves the
// lambda through a reference, so r must outlive the call. It starts at 0, the value of QL_SUCCESS,
// so a test that expects success can't tell a skipped call from a good one.
class Frame : public LibraryMachine {
  protected:
    uint32_t call(const char* name) {
        uint32_t r = 0;
        run([&] { r = fn<Plain>(name)(); });
        return r;
    }
    // The record's first word counts the words behind it, and the second is the record type. {2,
    // 0xFC03, 0} is thus three words long: the count 2, then the type and one value word. The
    // array must really hold count + 1 words.
    uint32_t generic(const char* name, uint16_t* record) {
        uint32_t r = 0;
        run([&] { r = fn<Generic>(name)(record); });
        return r;
    }
};

// Plugs the driver in before the test body starts. Tests on plain Frame run without one, and their
// requests fail with UIL_ERR_NO_NIC.
class FrameWithDriver : public Frame {
  protected:
    FrameWithDriver() { plugDriver(); }
};

}  // namespace

// The count of 2 comes from the first QLConnect alone: one connect for the driver check and one
// for the connection that is kept. The second QLConnect and the get add none, so a third would
// mean that the held connection was not reused.
TEST_F(FrameWithDriver, ConnectTwiceSendsOneConnectAndRequestsUseTheHeldConnection) {
    EXPECT_EQ(call("QLConnect"), QL_SUCCESS);
    EXPECT_EQ(call("QLConnect"), QL_SUCCESS);
    std::array<uint16_t, 3> channel{2, 0xFC03, 0};
    EXPECT_EQ(generic("QLGenericGet", channel.data()), QL_SUCCESS);
    EXPECT_EQ(driver_.count(UIL_FUNC_CONNECT), 2);  // the driver check's handshake and ours
    EXPECT_TRUE(driver_.connected());
    EXPECT_EQ(call("QLDisconnect"), QL_SUCCESS);
    EXPECT_FALSE(driver_.connected());
    // Disconnecting twice is an error and not a silent success: the second call finds no held
    // connection.
    EXPECT_EQ(call("QLDisconnect"), QL_NOT_CONNECTED);
    EXPECT_EQ(
        returnString(),
        "\n<<< function <QLDisconnect> returned [!Connected] (QL_NOT_CONNECTED, 0x2330, 9008)\n");
}

TEST_F(FrameWithDriver, WhileTheLibraryHoldsTheConnectionOtherToolsAreRefused) {
    // Another tool of the machine, with its own copy of the access library.
    auto otherTool = [&] {
        // ScopedAccessState gives this block an access state of its own, so uil_connect competes
        // with the library instead of sharing its connection. The disconnect follows even a
        // refused connect and must leave the library's hold alone, which the successful
        // QLDisconnect below confirms.
        uint32_t result = 0;
        run([&] {
            ScopedAccessState own;
            result = uil_connect("kiv");
            uil_disconnect();
        });
        return result;
    };
    ASSERT_EQ(call("QLConnect"), QL_SUCCESS);
    EXPECT_EQ(otherTool(), UIL_ERR_IN_USE);
    EXPECT_EQ(call("QLDisconnect"), QL_SUCCESS);
    EXPECT_EQ(otherTool(), UIL_SUCCESS);
}

TEST_F(Frame, WithoutADriverAGetFailsWithTheAccessLibrarysCode) {
    std::array<uint16_t, 3> channel{2, 0xFC03, 0};
    // One cause, three results: with no adapter the get reports QL_DATA_NOT_AVAILABLE, the apply
    // QL_GENERAL_ERROR and the set QL_DATA_NOT_WRITEABLE. The low-level code behind them is found
    // in the general error string.
    EXPECT_EQ(generic("QLGenericGet", channel.data()), QL_DATA_NOT_AVAILABLE);
    EXPECT_EQ(generalErrorString(), "low level error code [UIL_ERR_NO_NIC] (0x5, 5)");
    EXPECT_EQ(call("QLDisconnect"), QL_NOT_CONNECTED);  // nothing was left connected
    EXPECT_EQ(call("QLApply"), QL_GENERAL_ERROR);
    EXPECT_EQ(generic("QLGenericSet", channel.data()), QL_DATA_NOT_WRITEABLE);
}

TEST_F(FrameWithDriver, ADriverOfAnotherVariantIsIncompatibleAndLeftFree) {
    // The driver answers but reports a variant the library does not accept. The connect must then
    // let go of the driver again, so both the driver's own state and QLDisconnect are checked.
    driver_.faults.variant = 50;
    EXPECT_EQ(call("QLConnect"), QL_INCOMPATIBLE);
    EXPECT_EQ(generalErrorString(), "low level error code [UIL_ERR_INCOMP_DRV] (0x41, 65)");
    EXPECT_FALSE(driver_.connected());
    EXPECT_EQ(call("QLDisconnect"), QL_NOT_CONNECTED);
}

TEST_F(FrameWithDriver, APutIsFollowedByAnApplyExactlyWhereTheRuleSays) {
    struct Case {
        uint16_t type;
        bool apply;
    };
    // The cases sit on both sides of the rule's edges: 0xFC7F is applied and 0xFC80 is not, 0x0900
    // is not and 0x0901 is. 0xFC02 is an exception between the applied 0xFC00 and 0xFC03.
    const Case cases[] = {{0xFC00, true},  {0xFC03, true},  {0xFC02, false}, {0xFC7F, true},
                          {0xFC80, false}, {0xFC81, false}, {0x0900, false}, {0x0901, true},
                          {0x0902, true},  {0xFFF6, false}, {0xFD40, false}};
    // The connection is held for the whole loop. Without it each set would connect by itself, and
    // the sequence would begin with the driver check, "get 0827".
    ASSERT_EQ(call("QLConnect"), QL_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::array<uint16_t, 3> record{2, c.type, 1};
        // Marks where this case starts in the driver's request list, so that sequence(before)
        // leaves out the requests of earlier cases.
        const size_t before = driver_.requests.size();
        generic("QLGenericSet", record.data());
        char put[16];
        std::snprintf(put, sizeof put, "put %04X", c.type);
        EXPECT_EQ(driver_.sequence(before), std::string(put) + (c.apply ? ", apply" : ""));
    }
}

TEST_F(FrameWithDriver, APutOrApplyThatFailsIsReportedAndTheApplyIsStillSent) {
    struct Case {
        const char* what;
        // An empty optional injects no fault for that step. In the cases that fail, one of the two
        // steps succeeds, so the error text shows that the failing step's code is kept whichever
        // came first.
        std::optional<uint16_t> put, apply;
        uint32_t result;
        const char* error;
    };
    const Case cases[] = {
        {"both succeed", {}, {}, QL_SUCCESS, ""},
        {"the put fails",
         UIL_ERR_TIME_OUT,
         {},
         QL_DATA_NOT_WRITEABLE,
         "low level error code [UIL_ERR_TIME_OUT] (0x4, 4)"},
        {"the apply fails",
         {},
         UIL_ERR_BUSY,
         QL_DATA_NOT_WRITEABLE,
         "low level error code [UIL_ERR_BUSY] (0x6, 6)"},
        {"the put fails with a control-layer code",
         uint16_t{136},
         {},
         QL_DATA_NOT_WRITEABLE,
         "low level error code [CXF_ERR_DEFUNCT_FREEZE] (0x88, 136)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both faults are assigned on each pass, empty ones too, so that a failure set by one case
        // does not carry over into the next.
        driver_.faults.putStatus = c.put;
        driver_.faults.applyStatus = c.apply;
        std::array<uint16_t, 3> record{2, 0xFC03, 5};
        const size_t before = driver_.requests.size();
        EXPECT_EQ(generic("QLGenericSet", record.data()), c.result);
        // The automatic connection checks the driver first.
        EXPECT_EQ(driver_.sequence(before), "get 0827, put FC03, apply");
        if (*c.error) {
            EXPECT_EQ(generalErrorString(), c.error);
        }
    }
}

TEST_F(FrameWithDriver, AnAnswerWithoutAValueIsNotAvailable) {
    driver_.faults.emptyAnswers = true;
    // 0x7777 stands in the value word beforehand. A get that looked just at the record would take
    // this leftover for the answer, so the result has to come from the driver's empty reply.
    std::array<uint16_t, 3> record{2, 0xFC03, 0x7777};
    EXPECT_EQ(generic("QLGenericGet", record.data()), QL_DATA_NOT_AVAILABLE);
    // 99 lies outside the channel setting's range of 0 to 14, so it can't be mistaken for a value
    // that was read. It must survive both ways to fail: an answer without a value, and a request
    // that times out.
    uint32_t channel = 99, result = 0;
    run([&] { result = fn<ValueGet>("QLChannelGet")(&channel); });
    EXPECT_EQ(result, QL_DATA_NOT_AVAILABLE);
    EXPECT_EQ(channel, 99u);  // untouched
    driver_.faults.emptyAnswers = false;
    driver_.faults.getStatus = UIL_ERR_TIME_OUT;
    run([&] { result = fn<ValueGet>("QLChannelGet")(&channel); });
    EXPECT_EQ(result, QL_DATA_NOT_AVAILABLE);
    EXPECT_EQ(channel, 99u);
}

TEST_F(FrameWithDriver, ActionsAndDiagnosticMessagesNeedTheCallersConnection) {
    const uint8_t frame[78] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t result = 0;
    // Unlike gets and sets, actions and diagnostic messages do not connect by themselves. The
    // empty request list below shows that not even a driver check was sent.
    run([&] { result = fn<Action>("QLGenericAction")(UIL_ACT_SCAN); });
    EXPECT_EQ(result, QL_NOT_CONNECTED);
    run([&] { result = fn<Diag>("QLGenericSendDiagMsg")(frame, sizeof frame); });
    EXPECT_EQ(result, QL_NOT_CONNECTED);
    // There is still no connection here, yet the result is QL_INVALID_PARAMETER: the null pointer
    // is reported ahead of the missing connection.
    run([&] { result = fn<Diag>("QLGenericSendDiagMsg")(nullptr, sizeof frame); });
    EXPECT_EQ(result, QL_INVALID_PARAMETER);
    EXPECT_TRUE(driver_.requests.empty());

    ASSERT_EQ(call("QLConnect"), QL_SUCCESS);
    const size_t before = driver_.requests.size();
    run([&] { result = fn<Action>("QLGenericAction")(UIL_ACT_SCAN); });
    EXPECT_EQ(result, QL_SUCCESS);
    run([&] { result = fn<Diag>("QLGenericSendDiagMsg")(frame, sizeof frame); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(driver_.sequence(before), "action 0006, diag 0000");
    EXPECT_EQ(driver_.requests.back().length, sizeof frame);
    // An action code no driver knows is not sent, nor one that only its
    // low bits would make known.
    run([&] { result = fn<Action>("QLGenericAction")(0x10080); });
    // Cut to 16 bits, 0x10080 would become 0x0080. The sequence still holds just the two earlier
    // requests, so the code was refused before anything was sent.
    EXPECT_EQ(result, QL_GENERAL_ERROR);
    EXPECT_EQ(driver_.sequence(before), "action 0006, diag 0000");
}

TEST_F(FrameWithDriver, NoFrameExportFailsOnANullPointerOrAnExtremeSize) {
    const uint8_t frame[16] = {};
    uint32_t result = 0;
    run([&] { result = fn<Generic>("QLGenericGet")(nullptr); });
    EXPECT_EQ(result, QL_INVALID_PARAMETER);
    run([&] { result = fn<Generic>("QLGenericSet")(nullptr); });
    EXPECT_EQ(result, QL_INVALID_PARAMETER);
    ASSERT_EQ(call("QLConnect"), QL_SUCCESS);
    // The frame has 16 bytes, so the size must be refused before anything is copied. The limit is
    // 8192 bytes, and the return string names the failed check. A size of 0 is accepted.
    run([&] { result = fn<Diag>("QLGenericSendDiagMsg")(frame, 0xFFFFFFFF); });
    EXPECT_EQ(result, QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[Size > 8192]"), std::string::npos);
    run([&] { result = fn<Diag>("QLGenericSendDiagMsg")(frame, 0); });
    EXPECT_EQ(result, QL_SUCCESS);
    // With a count of 0 there is no type word, and the array ends right after the count. Reading a
    // type would run past it. The get and the set report this with different codes.
    std::array<uint16_t, 1> empty{0};  // a record of no words at all
    EXPECT_EQ(generic("QLGenericGet", empty.data()), QL_DATA_NOT_AVAILABLE);
    EXPECT_EQ(generic("QLGenericSet", empty.data()), QL_INVALID_PARAMETER);
}

TEST_F(FrameWithDriver, TheResultTextsNeedRoomForTheirZero) {
    EXPECT_EQ(call("QLConnect"), QL_SUCCESS);
    const std::string previous =
        "\n<<< function <QLConnect> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n";
    char text[256];
    // The size passed in must cover the text and its closing zero, so the bare length of the text
    // is one too few.
    uint32_t size = static_cast<uint32_t>(previous.size());  // one short
    uint32_t result = 0;
    run([&] { result = fn<TextGet>("QLReturnStringGet")(text, &size); });
    EXPECT_EQ(result, QL_INPUT_BUFFER_INSUFFICIENT);
    // Reading the return string is itself a traced call. The first read delivers the failure of
    // the call above and then leaves its own success behind, which is what the second read finds.
    // The order of these two checks therefore matters.
    EXPECT_EQ(returnString(),
              "\n<<< function <QLReturnStringGet> returned [*Size < (strlen (ReturnString) + 1)] "
              "(QL_INPUT_BUFFER_INSUFFICIENT, 0x232c, 9004)\n");
    EXPECT_EQ(returnString(),
              "\n<<< function <QLReturnStringGet> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n");
    for (const char* name : {"QLReturnStringGet", "QLGeneralErrorStringGet"}) {
        run([&] { result = fn<TextGet>(name)(text, nullptr); });
        EXPECT_EQ(result, QL_INVALID_PARAMETER);
        run([&] { result = fn<TextGet>(name)(nullptr, &size); });
        EXPECT_EQ(result, QL_INVALID_PARAMETER);
        // Size 0 is refused even for the general error string, which is still empty here: its
        // closing zero alone needs one byte.
        size = 0;
        run([&] { result = fn<TextGet>(name)(text, &size); });
        EXPECT_EQ(result, QL_INPUT_BUFFER_INSUFFICIENT);
    }
    // On entry the size is the buffer's room, 256 bytes; on return it is the text's length without
    // the zero, hence 0 for an empty text.
    size = sizeof text;
    run([&] { result = fn<TextGet>("QLGeneralErrorStringGet")(text, &size); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(size, 0u);  // no request has failed yet
}

TEST_F(FrameWithDriver, TheLogShowsEachStepOfACallWithItsAutomaticConnection) {
    createLogFile();
    driver_.setCard(0xFC03, {5});
    uint32_t channel = 0;
    run([&] { fn<ValueGet>("QLChannelGet")(&channel); });
    // The calls nest: the getter enters, connects, reads and disconnects, and the value is logged
    // after the disconnect, just before the getter's own exit line. The value 5 is shown in
    // decimal, in hex and as 32 bits in groups of four, ending in 0101.
    EXPECT_EQ(logContent(),
              "\n *** logfile opened *** \n"
              ">>> CompilationMode = 0, 0/1 = ANSI/UNICODE, DAI COMPATIBILITY is "
              "QL_COMPATIBILITY_UNCHECKED\n"
              "\n>>> entering QLChannelGet ***\n"
              "\n>>> entering QLConnect ***\n"
              "uil <uil_connect> returned (0x0, 0)\n"
              "\n<<< function <QLConnect> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n"
              "uil <uil_get_info> returned (0x0, 0)\n"
              "\n>>> entering QLDisconnect ***\n"
              "uil <uil_disconnect> returned (0x0, 0)\n"
              "\n<<< function <QLDisconnect> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n"
              "Int has value <5> (0x00000005) [0000 0000 0000 0000 0000 0000 0000 0101]\n"
              "\n<<< function <QLChannelGet> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n");
}

TEST_F(FrameWithDriver, TheKeyTextNeverReachesTheLog) {
    createLogFile();
    const std::string key(defaultEncryptionText());
    uint32_t result = 0;
    // The size 103 counts the text's 102 characters and its closing zero. The log replaces each
    // counted byte with an x, so it shows the size and nothing of the text. Looking for the first
    // eight characters is enough to find a full copy.
    run([&] { result = fn<TextSet>("QLEncryptionSet")(key.c_str(), 103); });
    EXPECT_EQ(result, QL_SUCCESS);
    const std::string log = logContent();
    EXPECT_EQ(log.find(key.substr(0, 8)), std::string::npos);
    EXPECT_NE(log.find("String of size <103> has value <" + std::string(103, 'x') + ">"),
              std::string::npos);
    EXPECT_EQ(driver_.count(UIL_FUNC_PUT_INFO, 0x0900), 1);
    // The 102 characters alone, with nothing behind them to read.
    const std::vector<char> exact(key.begin(), key.end());
    run([&] { result = fn<TextSet>("QLEncryptionSet")(exact.data(), 102); });
    EXPECT_EQ(result, QL_SUCCESS);
    // The count covers the whole test: one put from the call with the zero and one from the call
    // without it. Both sizes are accepted.
    EXPECT_EQ(driver_.count(UIL_FUNC_PUT_INFO, 0x0900), 2);
}

// Uses the fixture without a driver on purpose: loading profiles has to work from the registry
// alone. The first handle is 1, and the load also leaves Cur_conf at 1.
TEST_F(Frame, ProfilesLoadThroughTheLoadedLibraryWithoutAnAdapter) {
    uint32_t first = 0, result = 0;
    EXPECT_EQ(call("QLInitializeProfiles"), QL_SUCCESS);
    run([&] { result = fn<ValueGet>("QLFirstProfileHandleGet")(&first); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, configapitest::kStoreKey, "Cur_conf"), 1u);
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, "System"));
}

namespace {
// Runs the library on the Windows 98 edition, where requests reach the driver through a relay
// device.
class Frame98 : public LibraryMachine {
  protected:
    Frame98() : LibraryMachine(Edition::Win98) { plugDriver(); }
};
// Loads the second build, QAKIV51B.DLL, in the same surroundings, so that the shared helpers call
// its exports.
class VariantTwo : public LibraryMachine {
  protected:
    VariantTwo() : LibraryMachine(Edition::WinXP, "QAKIV51B.DLL") { plugDriver(); }
};
}  // namespace

TEST_F(Frame98, SettingsAndProfilesWorkThroughTheRelayOnWindows98) {
    uint32_t result = 0, channel = 0;
    // Neither call is preceded by QLConnect, so the set and the get each open and close a
    // connection of their own. Reading back 11 shows that the value outlives the connection that
    // wrote it.
    run([&] { result = fn<ValueSet>("QLChannelSet")(11); });
    EXPECT_EQ(result, QL_SUCCESS);
    run([&] { result = fn<ValueGet>("QLChannelGet")(&channel); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(channel, 11u);
    run([&] { result = fn<Plain>("QLInitializeProfiles")(); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, configapitest::kStoreKey, "Cur_conf"), 1u);
    // A relay without a driver registered fails every request.
    devices_->addRelay("QUKIV51.VXD", nullptr);
    run([&] { result = fn<ValueGet>("QLChannelGet")(&channel); });
    EXPECT_EQ(result, QL_DATA_NOT_AVAILABLE);
    // A relay with no driver behind it gives UIL_ERR_NO_DRV (66), not the UIL_ERR_NO_NIC (5) of a
    // machine without an adapter. The getter's result is the same for both, so the error string is
    // what tells them apart.
    EXPECT_EQ(generalErrorString(), "low level error code [UIL_ERR_NO_DRV] (0x42, 66)");
}

TEST_F(VariantTwo, TheSecondBuildCarriesItsOwnVersionAndWorksAlike) {
    const std::string path = systemFolder(Edition::WinXP) + "\\QAKIV51B.DLL";
    std::vector<uint8_t> info(GetFileVersionInfoSize(path.c_str(), nullptr));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfo(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    void* fixed = nullptr;
    UINT length = 0;
    // The root block "\\" is the fixed version information. The pointer leads into info's buffer,
    // so info must stay alive and unchanged while it is used.
    ASSERT_TRUE(VerQueryValue(info.data(), "\\", &fixed, &length));
    // The upper word holds the major version and the lower word the minor one: (7 << 16) | 66 is
    // 7.66.
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS, (7u << 16) | 66u);
    uint32_t result = 0, channel = 0;
    driver_.setCard(0xFC03, {4});
    run([&] { result = fn<ValueGet>("QLChannelGet")(&channel); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(channel, 4u);
}
