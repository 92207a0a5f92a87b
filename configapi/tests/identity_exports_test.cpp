// Identities, compatibility ranges, the download record and the supported
// rates through the built library, and the compatibility of each build of
// the library with each build of the driver and each registered identity.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "configapi/ql_codes.h"
#include "configapi/tests/library_machine.h"
#include "configapi/tests/typed_buffer_testing.h"
#include "platform/win32/registry_path.h"
#include "testing/case_names.h"

using namespace configapitest;

namespace {

using IdentityGet = uint32_t(IdentityBuffer*);
using RangeGet = uint32_t(CompatibilityRangeBuffer*);
using Compatibility = uint32_t(CompatibilityRangeBuffer*, uint32_t);

// Plugs the driver in before the test body runs. A test shapes the answers through driver_ and
// then calls an export that fills one typed buffer.
class IdentityExports : public LibraryMachine {
  protected:
    IdentityExports() { plugDriver(); }

    // Calls the export inside run and returns its code. F, the function type of the export, can't
    // be deduced from the arguments, so callers spell out both B and F.
    template <class B, class F>
    uint32_t get(const char* name, B& buffer) {
        uint32_t result = 0;
        run([&] { result = fn<F>(name)(&buffer); });
        return result;
    }
};

}  // namespace

TEST_F(IdentityExports, IdentitiesOfTheCardTheDriverAndTheLibraryReadBack) {
    struct Case {
        const char* name;
        IdentityBuffer expected;  // component, variant, major, minor
    };
    const auto id = [](uint32_t c, uint32_t v, uint32_t ma, uint32_t mi) {
        auto b = typedBuffer<IdentityBuffer>(IdentityBufferType);
        b.Component = c, b.Variant = v, b.Major = ma, b.Minor = mi;
        return b;
    };
    // The QLDRVIdentityGet row repeats the default KeepingDriver::identity, {51, 2, 7, 64}. The
    // QLDAIIdentityGet row differs from it in the variant alone, 1 against 2.
    const Case cases[] = {
        {"QLPRIIdentityGet", id(21, 1, 1, 3)},  {"QLNICIdentityGet", id(30, 1, 1, 0)},
        {"QLSTAIdentityGet", id(31, 2, 8, 40)}, {"QLDRVIdentityGet", id(51, 2, 7, 64)},
        {"QLDAIIdentityGet", id(51, 1, 7, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 0xEE fill makes a field that the export leaves unwritten show up in the memcmp over
        // the whole buffer.
        auto b = typedBuffer<IdentityBuffer>(IdentityBufferType, 0xEE);
        EXPECT_EQ((get<IdentityBuffer, IdentityGet>(c.name, b)), QL_SUCCESS);
        EXPECT_EQ(std::memcmp(&b, &c.expected, sizeof b), 0)
            << b.Component << " " << b.Variant << " " << b.Major << " " << b.Minor;
        EXPECT_EQ(returnString(), std::string("\n<<< function <") + c.name +
                                      "> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n");
    }
    auto d = typedBuffer<DownloadBuffer>(DownloadBufferType);
    EXPECT_EQ((get<DownloadBuffer, uint32_t(DownloadBuffer*)>("QLDownloadGet", d)), QL_SUCCESS);
    EXPECT_EQ(std::vector<uint32_t>(d.Word, d.Word + 3),
              (std::vector<uint32_t>{0x0000, 0x0080, 1024}));
}

TEST_F(IdentityExports, RangesOfEveryPartReadBack) {
    struct Case {
        const char* name;
        uint32_t role, id;
        VariantBottomTop triple;
    };
    // For QLDRVSupRangeGet the numbers are the words KeepingDriver::get builds for record 0x0827:
    // 0, 5, 51, 7, 7, read as role 0, id 5 and the single triple {51, 7, 7}.
    const Case cases[] = {
        {"QLPRISupRangeGet", 0, 3, {2, 1, 1}},     {"QLCFIActRangesPRIGet", 1, 2, {1, 1, 1}},
        {"QLMFISupRangeGet", 0, 1, {1, 1, 1}},     {"QLCFISupRangeGet", 0, 2, {1, 1, 1}},
        {"QLSTASupRangeGet", 0, 4, {1, 8, 8}},     {"QLMFIActRangesGet", 1, 1, {1, 1, 1}},
        {"QLCFIActRangesSTAGet", 1, 2, {1, 1, 1}}, {"QLDRVSupRangeGet", 0, 5, {51, 7, 7}},
        {"QLHSISupRangeGet", 0, 6, {1, 1, 1}},     {"QLDAISupRangeGet", 0, 7, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType);
        EXPECT_EQ((get<CompatibilityRangeBuffer, RangeGet>(c.name, b)), QL_SUCCESS);
        EXPECT_EQ(b.Role, c.role);
        EXPECT_EQ(b.Id, c.id);
        EXPECT_EQ(b.Num, 1u);
        EXPECT_EQ(b.Vbt[0].Variant, c.triple.Variant);
        EXPECT_EQ(b.Vbt[0].Bottom, c.triple.Bottom);
        EXPECT_EQ(b.Vbt[0].Top, c.triple.Top);
    }
}

// Num follows from the record's length: after role and id, three words make one triple. So 62
// words give (62 - 2) / 3 = 20, which is accepted, 65 give 21 and are refused, and a bare role and
// id give 0. A refused record still leaves its Num in the buffer, so num is checked in those rows
// as well.
TEST_F(IdentityExports, ARangeRecordIsTakenOnlyWhenEveryFieldIsInRange) {
    struct Case {
        std::vector<uint16_t> record;  // role, id, triples
        uint32_t result;
        uint32_t num;
        const char* text;
    };
    std::vector<uint16_t> twenty{0, 3}, twentyOne{0, 3};
    for (int i = 0; i < 20; ++i) twenty.insert(twenty.end(), {uint16_t(i), 1, 2});
    twentyOne = twenty;
    twentyOne.insert(twentyOne.end(), {7, 1, 2});
    // Each refused row breaks one rule and keeps the others, so the text tells which check fired.
    // {0, 3, 2, 5, 3} has bottom 5 and top 3 both within 1 to 255, and it's the comparison of the
    // two that turns it down.
    const Case cases[] = {
        {{0, 3, 2, 1, 1}, QL_SUCCESS, 1, "NORMAL RETURN"},
        {twenty, QL_SUCCESS, 20, "NORMAL RETURN"},
        {twentyOne, QL_INVALID_PARAMETER, 21, "!INTERVAL (1, <=, Val->Num, <=, MAX_NUM_VARIANTS)"},
        {{0, 3}, QL_INVALID_PARAMETER, 0, "!INTERVAL (1, <=, Val->Num, <=, MAX_NUM_VARIANTS)"},
        {{0, 3, 2, 5, 3}, QL_INVALID_PARAMETER, 1, "!(Vbt->Top >= Vbt->Bottom)"},
        {{0, 3, 100, 1, 1}, QL_INVALID_PARAMETER, 1, "!INTERVAL (0, <=, Vbt->Variant, <=, 99)"},
        {{0, 3, 2, 0, 1}, QL_INVALID_PARAMETER, 1, "!INTERVAL (1, <=, Vbt->Bottom, <=, 255)"},
        {{0, 3, 2, 1, 256}, QL_INVALID_PARAMETER, 1, "!INTERVAL (1, <=, Vbt->Top, <=, 255)"},
        {{2, 3, 2, 1, 1},
         QL_INVALID_PARAMETER,
         1,
         "!((Val->Role == COMP_ROLE_SUPL) || (Val->Role == COMP_ROLE_ACT))"},
    };
    createLogFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.size());
        // setCard writes straight to the card's store, past the access and length checks cardPut
        // makes for a put, so a record that breaks the rules can be planted.
        driver_.setCard(0xFD03, c.record);
        auto b = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType);
        EXPECT_EQ((get<CompatibilityRangeBuffer, RangeGet>("QLPRISupRangeGet", b)), c.result);
        EXPECT_EQ(b.Num, c.num);
        EXPECT_NE(logContent().find(std::string("returned [") + c.text + "]"), std::string::npos);
    }
    // With getStatus set the driver answers with an error status and no value words, so there is
    // nothing to decode and the 0x5A pattern must survive byte for byte.
    driver_.faults.getStatus = UIL_ERR_TIME_OUT;
    auto untouched = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType, 0x5A);
    const auto before = untouched;
    EXPECT_EQ((get<CompatibilityRangeBuffer, RangeGet>("QLPRISupRangeGet", untouched)),
              QL_DATA_NOT_AVAILABLE);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
}

TEST_F(IdentityExports, ABufferOfAnotherTypeOrSizeIsRefusedUntouched) {
    struct Case {
        int32_t type, size;
        const char* text;
    };
    // The wrong type comes with the right size, and the wrong sizes, one byte under and one over
    // 24, come with the right type, so each row trips one check.
    const Case cases[] = {
        {IdentityBufferType + 1, 24, "Val->TS.Type != IdentityBufferType"},
        {IdentityBufferType, 23, "Val->TS.Size != sizeof (IdentityBuffer)"},
        {IdentityBufferType, 25, "Val->TS.Size != sizeof (IdentityBuffer)"},
    };
    for (const auto& c : cases) {
        auto b = typedBuffer<IdentityBuffer>(c.type, 0x77);
        b.TS.Size = c.size;
        const auto before = b;
        // Taken before the call to show that the refusal comes before anything is sent: a bad
        // buffer costs the driver no request.
        const size_t requests = driver_.requests.size();
        EXPECT_EQ((get<IdentityBuffer, IdentityGet>("QLSTAIdentityGet", b)), QL_INVALID_PARAMETER);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
        EXPECT_EQ(driver_.requests.size(), requests);
        EXPECT_NE(returnString().find(std::string("[") + c.text + "]"), std::string::npos)
            << c.text;
    }
    uint32_t result = 0;
    run([&] { result = fn<IdentityGet>("QLDRVIdentityGet")(nullptr); });
    EXPECT_EQ(result, QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[Val == NULL]"), std::string::npos);
}

TEST_F(IdentityExports, SupportedRatesGiveTheirBasicFlagsAndMegabits) {
    struct Case {
        std::vector<uint16_t> record;  // count, rate bytes
        std::vector<std::pair<uint32_t, double>> rates;
    };
    // Bit 7 of a rate byte is the basic flag, the rest counts steps of 0.5 Mbit/s, and the low
    // byte of a word comes first. 0x8482 gives 0x82, basic and 2 * 0.5 = 1.0, then 0x84, basic and
    // 2.0; 0x160B gives 0x0B, 11 * 0.5 = 5.5, then 0x16, 22 * 0.5 = 11.0, both without the flag.
    const Case cases[] = {
        {{4, 0x8482, 0x160B, 0, 0}, {{1, 1.0}, {1, 2.0}, {0, 5.5}, {0, 11.0}}},
        {{0, 0, 0, 0, 0}, {}},
        // More than the buffer holds, or than the record brings: no more
        // than are there.
        {{12, 0x8482, 0x160B, 0x0202, 0x0404},
         {{1, 1}, {1, 2}, {0, 5.5}, {0, 11}, {0, 1}, {0, 1}, {0, 2}, {0, 2}}},
        {{3, 0x8482}, {{1, 1.0}, {1, 2.0}}},
    };
    for (const auto& c : cases) {
        driver_.setCard(0xFDC6, c.record);
        auto b = typedBuffer<SupportedDataRateBuffer>(SupportedDataRateBufferType);
        EXPECT_EQ((get<SupportedDataRateBuffer, uint32_t(SupportedDataRateBuffer*)>(
                      "QLSupportedDataRatesGet", b)),
                  QL_SUCCESS);
        ASSERT_EQ(b.Num, c.rates.size());
        for (size_t i = 0; i < c.rates.size(); ++i) {
            EXPECT_EQ(b.Rate[i].Basic, c.rates[i].first) << i;
            // Plain equality works on these floating values because steps of one half are exact in
            // binary.
            EXPECT_EQ(b.Rate[i].Mbps, c.rates[i].second) << i;
        }
    }
}

namespace {

// One state of driver, registry and caller's range with the verdict it must get. An empty registry
// means the three identity values are absent. The strings in mismatches must follow the order
// mode, actor, driver, registry, because the test joins them and compares them with lines
// collected in that order.
struct CompatibilityCase {
    const char* module;
    uint16_t driverVariant;
    std::optional<std::array<uint32_t, 3>> registry;  // variant, major, minor
    VariantBottomTop actor;
    uint32_t mode;
    uint32_t result;
    std::vector<std::string> mismatches;
};

class CompatibilityOfTheBuilds : public LibraryMachine,
                                 public ::testing::WithParamInterface<const char*> {
  protected:
    CompatibilityOfTheBuilds() : LibraryMachine(win32::Edition::WinXP, GetParam()) {}
};

const std::string kDriver = "DAI: Dll - Driver mismatch\n";
const std::string kRegistry = "DAI: Dll - Registry mismatch\n";
const std::string kActor = "DAI: Actor - Supplier mismatch\n";
const std::string kMode = "DAI: Compilation mode mismatch\n";
const std::array<uint32_t, 3> k764{1, 7, 64};
const std::array<uint32_t, 3> k766{1, 7, 66};

// QAKIV51.DLL accepts 1, 7, 64 from driver and registry; QAKIV51B.DLL accepts 1, 7, 66 in the
// registry. The test changes just the driver's variant, so its minor stays 64 and the B rows
// report a driver mismatch even with k766 stored. Actor range {1, 2, 3} fails because the library
// supplies 1 to 1, which 2 to 3 doesn't overlap. The row with four strings shows that one mismatch
// doesn't stop the other checks.
const CompatibilityCase kCompatibility[] = {
    {"QAKIV51.DLL", 1, k764, {1, 1, 1}, 0, QL_COMPATIBLE, {}},
    {"QAKIV51.DLL", 2, k764, {1, 1, 1}, 0, QL_INCOMPATIBLE, {kDriver}},
    {"QAKIV51.DLL",
     1,
     std::array<uint32_t, 3>{2, 7, 64},
     {1, 1, 1},
     0,
     QL_INCOMPATIBLE,
     {kRegistry}},
    {"QAKIV51.DLL", 1, std::nullopt, {1, 1, 1}, 0, QL_INCOMPATIBLE, {kRegistry}},
    {"QAKIV51.DLL", 1, k764, {2, 1, 1}, 0, QL_INCOMPATIBLE, {kActor}},
    {"QAKIV51.DLL", 1, k764, {1, 2, 3}, 0, QL_INCOMPATIBLE, {kActor}},
    {"QAKIV51.DLL", 1, k764, {1, 1, 1}, 1, QL_INCOMPATIBLE, {kMode}},
    {"QAKIV51.DLL", 2, k766, {2, 1, 1}, 1, QL_INCOMPATIBLE, {kMode, kActor, kDriver, kRegistry}},
    {"QAKIV51B.DLL", 1, k764, {1, 1, 1}, 0, QL_INCOMPATIBLE, {kDriver, kRegistry}},
    {"QAKIV51B.DLL", 1, k766, {1, 1, 1}, 0, QL_INCOMPATIBLE, {kDriver}},
    {"QAKIV51B.DLL", 2, k766, {1, 1, 1}, 0, QL_INCOMPATIBLE, {kDriver}},
};

}  // namespace

TEST_P(CompatibilityOfTheBuilds, EachBuildAgainstEachDriverAndRegisteredIdentity) {
    plugDriver();
    const std::string driverKey = installAdapter();
    createLogFile();
    for (const auto& c : kCompatibility) {
        if (std::string(c.module) != GetParam()) continue;
        SCOPED_TRACE(testing::Message()
                     << "driver " << c.driverVariant << ", actor variant " << c.actor.Variant << " "
                     << c.actor.Bottom << "-" << c.actor.Top << ", mode " << c.mode);
        driver_.identity[1] = c.driverVariant;
        // The previous row's values are removed first, so that a row without a registry identity
        // really finds none.
        for (const char* name : {"DriverVariant", "DriverMajor", "DriverMinor"})
            win32::reg::deleteValue(win32::HKEY_LOCAL_MACHINE, driverKey, name);
        if (c.registry) {
            win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey, "DriverVariant",
                                   (*c.registry)[0]);
            win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey, "DriverMajor",
                                   (*c.registry)[1]);
            win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey, "DriverMinor",
                                   (*c.registry)[2]);
        }
        // Each check starts from a profile store without the last case's
        // identity.
        fn<void()>("QLTestResetState")();
        // Id 7 is the one QLDAISupRangeGet reports for the library's supplier range, so actor and
        // supplier speak of the same id.
        auto actor = rangeBuffer(COMP_ROLE_ACT, 7, c.actor);
        const size_t logged = logContent().size();
        uint32_t result = 0;
        run([&] { result = fn<Compatibility>("QLDAICompatibilityGet")(&actor, c.mode); });
        EXPECT_EQ(result, c.result);
        const std::string log = logContent().substr(logged);
        std::string found;
        // Collects the mismatch lines in a fixed order, whatever order the library logs them in. A
        // missing line and one too many both make found differ from expected.
        for (const std::string& line : {kMode, kActor, kDriver, kRegistry})
            if (log.find(line) != std::string::npos) found += line;
        std::string expected;
        for (const auto& line : c.mismatches) expected += line;
        EXPECT_EQ(found, expected);
        EXPECT_NE(log.find(std::string("DAI Compatibility: ") + std::string(CodeName(c.result))),
                  std::string::npos);
    }
}

// Test names in gtest may hold just letters, digits and underscores, while the module names
// contain a dot, so caseName supplies the suffix.
INSTANTIATE_TEST_SUITE_P(Builds, CompatibilityOfTheBuilds,
                         ::testing::Values("QAKIV51.DLL", "QAKIV51B.DLL"),
                         [](const auto& info) { return tarnet::testing::caseName(info.param); });

// With the driver at variant 2 and the library at 51, 1, 7, 64, the component matches and the
// variant is the field QLIdentityCheck names. Once the device call itself fails there is no driver
// identity to compare, and the result is QL_DATA_NOT_AVAILABLE, not QL_INCOMPATIBLE.
TEST_F(IdentityExports, AnIdentityOfAnotherVariantNamesTheFieldAndTheCheckEndsEarlyWithoutADriver) {
    driver_.identity[1] = 2;
    createLogFile();
    auto actor = rangeBuffer(COMP_ROLE_ACT, 7, {1, 1, 1});
    uint32_t result = 0;
    run([&] { result = fn<Compatibility>("QLDAICompatibilityGet")(&actor, 0); });
    EXPECT_EQ(result, QL_INCOMPATIBLE);
    EXPECT_NE(logContent().find(
                  "<QLIdentityCheck> returned [Id1->Variant != Id2->Variant] (QL_INCOMPATIBLE"),
              std::string::npos);
    EXPECT_NE(logContent().find("DAI Identity: (C, V, M, m) = (51, 1, 7, 64)\n"),
              std::string::npos);
    EXPECT_NE(logContent().find("DAI Sup Range:\nRole 0, Id 7\n1: Variant 1, Bottom 1, Top 1\n"),
              std::string::npos);

    // getStatus would not do here: KeepingDriver::get answers the driver's identity before it
    // looks at that fault.
    driver_.faults.failCalls = true;
    run([&] { result = fn<Compatibility>("QLDAICompatibilityGet")(&actor, 0); });
    EXPECT_EQ(result, QL_DATA_NOT_AVAILABLE);
    EXPECT_EQ(returnString(),
              "\n<<< function <QLDAICompatibilityGet> returned [QLDRVIdentityGet (&DRV) != "
              "QL_SUCCESS] (QL_DATA_NOT_AVAILABLE, 0x232d, 9005)\n");
}
