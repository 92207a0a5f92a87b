// Connection, initialization with its compatibility checks, controls, ports
// and the puts that the layer keeps or refuses.
#include <optional>

#include "adapter/shared/record_types.h"
#include "driver/tests/cxf_fixture.h"

namespace {

using Words = std::vector<uint16_t>;

// The fixture has already connected once with handle 0, so this is a second connect on the same
// context: busy reading 1, not 2, shows that connect starts the count afresh.
TEST_F(CxfTest, ConnectSetsItsFieldsAndRaisesTheBusyCount) {
    // Nonzero beforehand, so the zeros checked below prove that connect clears both fields.
    ifb.f.status = 0xFFFF;
    ifb.f.errors = 3;
    CXFConnect(ifb, 0x1234);
    EXPECT_EQ(ifb.f.handle, 0x1234);
    EXPECT_EQ(ifb.f.word64, 64);
    EXPECT_EQ(ifb.f.byte9, 9);
    EXPECT_EQ(ifb.f.versionMajor << 8 | ifb.f.versionMinor, 0x0415);
    EXPECT_EQ(ifb.f.flags, 0x40000u);
    EXPECT_EQ(ifb.f.signature, 0x7D37);
    EXPECT_EQ(ifb.f.busy, 1);
    EXPECT_EQ(ifb.f.status, 0);
    EXPECT_EQ(ifb.f.errors, 0);
    EXPECT_TRUE(adapter.log.empty());
}

TEST_F(CxfTest, EnableStartThenControl16GiveTheStartUpExchange) {
    // The first enable: a fresh context knows no adapter yet, so the mode-2
    // check cannot reach the supplier records; control 16 then finds it.
    EXPECT_EQ(CXFInitialize(ifb, CXF_INIT_ENABLE_START), CXF_ERR_INCOMP_PRI);
    EXPECT_EQ(adapter.chipCommands(), Words{CHIP_INITIALIZE_MODE2});
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);

    // Only type and direction are compared, in order. The log spans both calls: the enable's chip
    // command comes first, then control 16 puts the mode and its own chip command and makes five
    // gets.
    std::vector<std::pair<uint16_t, bool>> wire;
    for (const auto& r : adapter.log) wire.emplace_back(r.type, r.get);
    const std::vector<std::pair<uint16_t, bool>> expected{
        {RID_CHIP_COMMAND, false}, {RID_ADAPTER_MODE, false}, {RID_CHIP_COMMAND, false},
        {RID_HSI_SUP_RANGE, true}, {RID_PRI_SUP_RANGE, true}, {RID_STA_IDENTITY, true},
        {RID_DOWNLOAD, true},      {RID_STA_SUP_RANGE, true}};
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(adapter.requestsOf(RID_ADAPTER_MODE).at(0).data, Words{16});
    EXPECT_EQ(adapter.requestsOf(RID_CHIP_COMMAND).at(1).data, (Words{0, 0, 0, 0}));

    EXPECT_EQ(ifb.f.status, IFB_STATUS_PRESENT);
    EXPECT_TRUE(ifb.readyForDiag());
    // The last two words of the station identity, 8 and 40, packed as 8 << 8 | 40.
    EXPECT_EQ(ifb.stationVersion(), 0x0828);  // 8.40
    EXPECT_EQ(ifb.downloadChunkBytes(), 256);
    // Top of the range in the high byte, bottom in the low one; the adapter's station range here
    // is 8 to 8.
    EXPECT_EQ(ifb.compat(Compat::Station), 0x0808);
    EXPECT_EQ(ifb.compat(Compat::UsbBoard), 0x0101);
}

// One altered record and its outcome. The other records keep the values of a fresh FakeAdapter,
// which pass the checks, so a refusal comes from this record alone.
struct CompatCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    uint16_t type;               // adapter record, or a board record
    std::optional<Words> value;  // nullopt: the adapter does not have it
    bool apMode;
    // Expected from the initialization and, when nonzero, from a later CXFEnablePort too: 9 goes
    // with the primary bit, 10 with the station bit.
    uint16_t result;
    uint16_t statusBit;
};

class CompatTest : public CxfTest, public ::testing::WithParamInterface<CompatCase> {};

TEST_P(CompatTest, InitializeChecksEachComponentRange) {
    const CompatCase& c = GetParam();
    // Board records live in the descriptor bytes and not in the records map, so they have to be
    // changed through setBoardRecord. The test by range relies on the board types lying between
    // these two.
    const bool board = c.type >= RID_USB_BOARD_IDENTITY && c.type <= RID_USB_LOADER_ACT_RANGES;
    if (board)
        adapter.setBoardRecord(c.type, c.value.value_or(Words{}));
    else if (c.value)
        adapter.records[c.type] = *c.value;
    else
        adapter.records.erase(c.type);
    // The first result is not checked, because a station range of 13 to 14 is refused while the
    // flag is off. The flag is kept in the layer, so it can be put after that refusal, and the
    // full initialization then accepts the same range.
    if (c.apMode) {
        // As the enable path has it: the mode is put after control 16.
        CXFControl(ifb, CXF_CTL_INITIALIZE);
        put(RID_AP_FLAG, {1});
        EXPECT_EQ(CXFInitialize(ifb, CXF_INIT_FULL), c.result);
    } else {
        EXPECT_EQ(CXFControl(ifb, CXF_CTL_INITIALIZE), c.result);
    }
    // Masked to the two refusal bits, so the present bit of an accepted adapter does not disturb
    // the comparison.
    EXPECT_EQ(ifb.f.status & (IFB_STATUS_INCOMP_PRI | IFB_STATUS_INCOMP_STA), c.statusBit);
    EXPECT_EQ(ifb.readyForDiag(), c.result == CXF_SUCCESS);
    if (c.result == CXF_SUCCESS) return;
    // Until the next control 16: no port, and no ordinary put reaches the adapter.
    adapter.log.clear();
    EXPECT_EQ(CXFEnablePort(ifb, 0), c.result);
    // The port call repeats the code of the failed check, but a put gives this one code whichever
    // component was refused.
    EXPECT_EQ(put(0xFC03, {6}), CXF_ERR_INCOMP_FEATURE);
    EXPECT_TRUE(adapter.log.empty());
}

// The last three words of a range are variant, bottom and top, and they must meet a range the
// driver lists for that variant. For the primary it lists 1 to 1 under variant 2, so 2 to 3 is too
// new; for the station 8 to 12, so 9 to 10 passes and 13 to 14 does not. A missing hardware
// interface range is accepted, while a missing primary or board range is refused.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CompatTest,
    ::testing::Values(
        CompatCase{"HardwareInterfaceVariant", RID_HSI_SUP_RANGE, Words{0, 6, 4, 1, 1}, false, 9,
                   IFB_STATUS_INCOMP_PRI},
        CompatCase{"HardwareInterfaceSilent", RID_HSI_SUP_RANGE, std::nullopt, false, 0, 0},
        CompatCase{"PrimaryTooNew", RID_PRI_SUP_RANGE, Words{0, 3, 2, 2, 3}, false, 9,
                   IFB_STATUS_INCOMP_PRI},
        CompatCase{"PrimaryMissing", RID_PRI_SUP_RANGE, std::nullopt, false, 9,
                   IFB_STATUS_INCOMP_PRI},
        CompatCase{"UsbBoardVariant", RID_USB_BOARD_SUP_RANGE, Words{0, 25, 4, 1, 1}, false, 9,
                   IFB_STATUS_INCOMP_PRI},
        CompatCase{"UsbBoardMissing", RID_USB_BOARD_SUP_RANGE, std::nullopt, false, 9,
                   IFB_STATUS_INCOMP_PRI},
        CompatCase{"UsbLoaderTooNew", RID_USB_LOADER_SUP_RANGE, Words{0, 26, 1, 2, 2}, false, 9,
                   IFB_STATUS_INCOMP_PRI},
        CompatCase{"StationInRange", RID_STA_SUP_RANGE, Words{0, 4, 1, 9, 10}, false, 0, 0},
        CompatCase{"StationTooNew", RID_STA_SUP_RANGE, Words{0, 4, 1, 13, 14}, false, 10,
                   IFB_STATUS_INCOMP_STA},
        CompatCase{"StationTooNewInAccessPointMode", RID_STA_SUP_RANGE, Words{0, 4, 1, 13, 14},
                   true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CxfTest, StationRangeValueIsSuppliersTopAndBottom) {
    adapter.records[RID_STA_SUP_RANGE] = {0, 4, 1, 9, 10};
    EXPECT_EQ(CXFCheckRange(ifb, RID_DRV_ACT_RANGES_STA, RID_STA_SUP_RANGE), 0);  // not yet present
    initialize();
    // Top 10 and bottom 9 give 10 << 8 | 9. These are the adapter's own limits, not the driver's 8
    // to 12.
    EXPECT_EQ(ifb.compat(Compat::Station), 0x0A09);
}

TEST_F(CxfTest, SilentAdapterFailsInitializationWithItsTimeOut) {
    // Forces this result on every chip command; control 16 must hand it to the caller unchanged.
    adapter.failures[RID_CHIP_COMMAND] = CXF_ERR_TIME_OUT;
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_INITIALIZE), CXF_ERR_TIME_OUT);
    EXPECT_FALSE(ifb.readyForDiag());
}

TEST_F(CxfTest, FeatureWarningBlocksPortsUntilNextInitialize) {
    initialize();
    // Control 16 does not read this record, so changing it after initialize() still counts: it is
    // looked up when the switch is put.
    adapter.records[RID_CARD_PROFILE] = {0, 0, 0};  // no encryption on this card
    // The put succeeds and is stored by the adapter all the same; the warning holds back only the
    // ports.
    EXPECT_EQ(put(RID_ENCRYPTION_SWITCH, {1}), CXF_SUCCESS);
    EXPECT_EQ(adapter.records[RID_ENCRYPTION_SWITCH], Words{1});
    EXPECT_EQ(get(RID_WARNING, 3), (LTV{RID_WARNING, {IFB_WARN_ENCRYPTION_ABSENT, 0}}));
    EXPECT_EQ(CXFEnablePort(ifb, 0), CXF_ERR_INCOMP_FEATURE);

    EXPECT_EQ(put(RID_ENCRYPTION_SWITCH, {0}), CXF_SUCCESS);
    // Switching encryption off withdraws the warning itself, which is why the refusal on the next
    // line can only come from the status.
    EXPECT_EQ(ifb.f.warnings, 0);
    EXPECT_EQ(CXFEnablePort(ifb, 0), CXF_ERR_INCOMP_FEATURE);  // the status bit holds
    initialize();
    EXPECT_EQ(CXFEnablePort(ifb, 0), CXF_SUCCESS);
}

TEST_F(CxfTest, OldStationFirmwareWarnsOfPowerManagementAndEncryption) {
    // A station range the driver does not accept has the value 0, below both limits.
    adapter.records[RID_STA_SUP_RANGE] = {0, 4, 1, 1, 2};
    // Refused, since 1 to 2 lies below the driver's 8 to 12. The puts below therefore fail, yet
    // each still records its warning.
    CXFControl(ifb, CXF_CTL_INITIALIZE);
    EXPECT_EQ(put(RID_POWER_MANAGEMENT, {1}), CXF_ERR_INCOMP_FEATURE);
    EXPECT_EQ(put(RID_ENCRYPTION_SWITCH, {1}), CXF_ERR_INCOMP_FEATURE);
    // The card profile still reports encryption, so the warning is the version one and not the
    // absent one.
    EXPECT_EQ(ifb.f.warnings, IFB_WARN_POWER_MANAGEMENT | IFB_WARN_ENCRYPTION_VERSION);
    EXPECT_TRUE(ifb.f.status & IFB_STATUS_FEATURE_WARNING);
    // Putting 0 takes back only this record's own warning, even though the put is refused.
    put(RID_POWER_MANAGEMENT, {0});
    EXPECT_EQ(ifb.f.warnings, IFB_WARN_ENCRYPTION_VERSION);
}

TEST_F(CxfTest, PortsAreEnabledOnceAndDisabledWhileMarked) {
    initialize();
    // The port number sits in the high byte: 0x0300 is port 3 and marks bit 3, so together with
    // port 0 the mask becomes 0x0008 | 0x0001 = 0x0009.
    EXPECT_EQ(CXFEnablePort(ifb, 0x0300), CXF_SUCCESS);
    EXPECT_EQ(CXFEnablePort(ifb, 0x0300), CXF_SUCCESS);
    EXPECT_EQ(CXFEnablePort(ifb, 0x0000), CXF_SUCCESS);
    EXPECT_EQ(ifb.f.portMask, 0x0009);
    EXPECT_TRUE(ifb.f.status & IFB_STATUS_PORT_ENABLED);
    EXPECT_EQ(CXFDisablePort(ifb, 0x0300), CXF_SUCCESS);
    EXPECT_EQ(CXFDisablePort(ifb, 0x0300), CXF_SUCCESS);
    // Port 0 is still marked, and the status bit drops only with the last port.
    EXPECT_TRUE(ifb.f.status & IFB_STATUS_PORT_ENABLED);
    EXPECT_EQ(CXFDisablePort(ifb, 0x0000), CXF_SUCCESS);
    EXPECT_FALSE(ifb.f.status & IFB_STATUS_PORT_ENABLED);
    // Six successful calls but four commands: a repeated enable or disable succeeds without
    // sending anything. Each command is the port word with 1 or 2 in its low byte.
    EXPECT_EQ(adapter.chipCommands(), (Words{0x0301, 0x0001, 0x0302, 0x0002}));
    EXPECT_EQ(CXFEnablePort(ifb, 0x0800), CXF_ERR_BAD_ARG);
}

TEST_F(CxfTest, PortOfAbsentAdapterIsNotMarkedSoALaterEnableReachesIt) {
    EXPECT_EQ(CXFEnablePort(ifb, 0), CXF_ERR_NO_NIC);
    // Had the failed call marked the port, the enable after initialize() would count as a repeat
    // and send nothing.
    EXPECT_EQ(ifb.f.portMask, 0);
    EXPECT_FALSE(ifb.f.status & IFB_STATUS_PORT_ENABLED);
    initialize();
    EXPECT_EQ(CXFEnablePort(ifb, 0), CXF_SUCCESS);
    EXPECT_EQ(adapter.chipCommands(), Words{CHIP_ENABLE_PORT});
}

// Expected traffic of one control; an empty list means that no request of that type may be sent.
struct ControlCase {
    uint16_t code;
    uint16_t result;
    Words chip;  // ChipCommand words sent
    Words mode;  // 0x0702 words sent
};

TEST_F(CxfTest, ControlsSendTheirCommands) {
    // Both scan codes send the same inquiry, and a code the layer does not know, 99, returns 0 and
    // sends nothing.
    const ControlCase cases[] = {
        {CXF_CTL_TALLIES, 0, {CHIP_INQUIRE, RID_TALLIES, 0, 0}, {}},
        {CXF_CTL_SCAN, 0, {CHIP_INQUIRE, RID_SCAN_RESULTS, 0, 0}, {}},
        {CXF_CTL_SCAN_2, 0, {CHIP_INQUIRE, RID_SCAN_RESULTS, 0, 0}, {}},
        {CXF_CTL_18, 0, {}, {18}},
        {99, 0, {}, {}},
    };
    initialize();
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, so that entry 0 below belongs to this control and not to an
        // earlier one.
        adapter.log.clear();
        EXPECT_EQ(CXFControl(ifb, c.code), c.result);
        const auto chip = adapter.requestsOf(RID_CHIP_COMMAND);
        const auto mode = adapter.requestsOf(RID_ADAPTER_MODE);
        EXPECT_EQ(chip.empty() ? Words{} : chip.at(0).data, c.chip);
        EXPECT_EQ(mode.empty() ? Words{} : mode.at(0).data, c.mode);
    }
    // Set by control 18 and still there after the unknown code that followed it.
    EXPECT_TRUE(ifb.f.status & IFB_STATUS_CONTROL_18);
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_KEEP_PORT_BITS), 0);
    // No port is enabled here, so no bit survives. The present bit goes too, which is what
    // silences the next control.
    EXPECT_EQ(ifb.f.status, 0);
    adapter.log.clear();
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_TALLIES), 0);  // not present now: nothing sent
    EXPECT_TRUE(adapter.log.empty());
}

TEST_F(CxfTest, BusyCountControls) {
    EXPECT_EQ(ifb.f.busy, 1);  // connect raised it
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_BUSY_UP), 0);
    // The 1 is not a failure: connect and the control above raised the count twice, and one raise
    // is still standing.
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_BUSY_DOWN), 1);
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_BUSY_CLEAR), 0);
    EXPECT_EQ(ifb.f.busy, 0);
}

TEST_F(CxfTest, SelfTestLeavesAdapterUnreadyForDiagnosticFrames) {
    initialize();
    EXPECT_EQ(CXFControl(ifb, CXF_CTL_SELF_TEST), CXF_SUCCESS);
    const auto chip = adapter.requestsOf(RID_CHIP_COMMAND);
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(chip.size(), 2u);
    EXPECT_EQ(chip[0].data, (Words{CHIP_INITIALIZE, 0, 0, 0}));
    EXPECT_EQ(chip[1].data, (Words{CHIP_SELF_TEST, 0xDC23, 0x23DC, 0}));
    EXPECT_TRUE(adapter.requestsOf(RID_STA_SUP_RANGE).empty());  // no station check in mode 1
    // It was ready after initialize(), so the self-test has taken that away; another control 16 is
    // needed before diagnostic frames.
    EXPECT_FALSE(ifb.readyForDiag());
}

TEST_F(CxfTest, KeptRecordsAndRegistrationsArePutHereOnly) {
    EXPECT_EQ(put(RID_ERROR_BITS, {0, 0x000A}), 0);
    // A first word of 0 sets the given bits and 1 removes them: 0x000A without 0x0002 leaves
    // 0x0008.
    EXPECT_EQ(put(RID_ERROR_BITS, {1, 0x0002}), 0);
    EXPECT_EQ(ifb.f.errors, 0x0008);
    EXPECT_EQ(put(RID_AP_FLAG, {1}), 0);
    EXPECT_TRUE(ifb.apMode());
    EXPECT_EQ(put(RID_AP_FLAG, {0}), 0);
    EXPECT_FALSE(ifb.apMode());
    EXPECT_EQ(put(RID_KEPT_0836, {7, 8}), 0);
    EXPECT_EQ(put(RID_PORT_STATE, {}), 0);
    // Buffers by address: never from a record.
    EXPECT_EQ(put(RID_RING_REGISTER, {0x1000, 0, 1024}), CXF_ERR_BAD_ARG);
    EXPECT_EQ(put(RID_FILTER_REGISTER, {0x1000, 0}), CXF_ERR_BAD_ARG);
    // Covers all the puts so far: the layer kept or refused them without a request, and none
    // needed a present adapter.
    EXPECT_TRUE(adapter.log.empty());
    // Ordinary records need a present adapter; the download's go as they are.
    EXPECT_EQ(put(0xFC03, {6}), CXF_ERR_NO_NIC);
    EXPECT_EQ(put(RID_DL_START, {0x0000, 0x0010}), CXF_SUCCESS);
    EXPECT_EQ(adapter.requestsOf(RID_DL_START).size(), 1u);
    initialize();
    // The same put that gave CXF_ERR_NO_NIC above; only the control 16 in between makes the
    // difference.
    EXPECT_EQ(put(0xFC03, {6}), CXF_SUCCESS);
    EXPECT_EQ(adapter.records[0xFC03], Words{6});
}

TEST_F(CxfTest, DiagnosticMessageGoesToTheAdapterAsIs) {
    const std::vector<uint8_t> frame{1, 2, 3, 4, 5};
    // No control 16 has run, and the message still goes out. The odd length must arrive unpadded,
    // and the 7 does not appear among the bytes.
    EXPECT_EQ(CXFSendDiagMsg(ifb, 7, frame), CXF_SUCCESS);
    ASSERT_EQ(adapter.diagFrames.size(), 1u);
    EXPECT_EQ(adapter.diagFrames[0], frame);
}

}  // namespace
