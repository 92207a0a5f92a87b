// The applet module loaded by its system-folder path on a whole machine:
// the host has entered the real driver and started the simulated RQ630s in
// the default air (Tarnet-AP-1, open, channel 3; Tarnet-AP-2, keyed,
// "tarnet-office", channel 11). QNKIV51B serves XP, QNKIV51 serves 98.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "adapter/lib/access_state.h"
#include "adapter/lib/driver_connection.h"
#include "adapter/shared/identifiers.h"
#include "adapter/shared/wep_record.h"
#include "applet/exports.h"
#include "machine/host/test_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"
#include "testing/simulated_adapter.h"
#include "tests/dialog_canceller.h"

namespace {

using namespace win32;

// Registry path below HKEY_LOCAL_MACHINE. storeProfile writes a slot value here and a subkey of
// the same name beneath it.
constexpr const char* kStore = "Software\\norvex wireless networking\\Driver";
// The words record 0xFD42 must hold once a card has joined tarnet-office, compared in the order in
// which the record stores them.
const std::vector<uint16_t> kAp2{0x5402, 0xAA4E, 0x0200};

// A base class, because bases are built before members: the variable is set before m_ exists. The
// final 0 keeps a value already in the environment.
struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

// The defaults give an XP administrator with one adapter and the matching module. The module is
// set apart from the edition, so a row can pair XP with the 98 file.
struct Setup {
    Edition edition = Edition::WinXP;
    const char* module = "QNKIV51B.CPL";
    int adapters = 1;
    bool admin = true;
};

machine::TestMachineOptions optionsOf(const Setup& s) {
    machine::TestMachineOptions o;
    o.edition = s.edition;
    o.adapters = s.adapters;
    o.admin = s.admin;
    return o;
}

// Owns one running machine with the applet loaded in it. Calls into the module go through m_.run,
// so that they execute as a program on that machine and not on the bare test thread.
class AppletOnMachine : private BinFolder {
  public:
    explicit AppletOnMachine(const Setup& s) : m_(optionsOf(s)) {
        // Answers each box at once, so that no command waits for a user. A style of 0x24 masked
        // with MB_YESNO (4) leaves 4 and presses No; 0x10 leaves 0 and presses OK.
        desk_.setMessageBoxResponder([](const ui::MessageBoxRecord& box) {
            return ui::Reply::press((box.style & MB_YESNO) == MB_YESNO ? IDNO : IDOK);
        });
        const machine::HostReport started = m_.start();
        EXPECT_TRUE(started.ok) << started.text();
        m_.runFor(sched::seconds(3));
        path_ = systemFolder(s.edition) + "\\" + s.module;
        m_.run([&] { module_ = LoadLibrary(path_.c_str()); });
        // A constructor can't use ASSERT, and going on would look up exports through a null
        // handle, so the whole test program stops here.
        if (!module_) {
            ADD_FAILURE() << "cannot load " << path_ << ": " << lastModuleLoadError();
            std::abort();
        }
    }
    // The module is freed while machine and desktop still exist. The last millisecond of machine
    // time lets tasks react to the desktop's shutdown before the members are destroyed.
    ~AppletOnMachine() {
        m_.run([&] { FreeLibrary(module_); });
        desk_.shutdown();
        m_.runFor(sched::ms(1));
    }

    // F is a plain function type such as int(uint32_t). The cast is unchecked, so F must match the
    // export's real signature.
    template <class F>
    F* fn(const char* name) {
        auto* p = reinterpret_cast<F*>(GetProcAddress(module_, name));
        if (!p) {
            ADD_FAILURE() << "no export " << name;
            std::abort();
        }
        return p;
    }
    // The canceller lives just as long as the call, so a profile editor opened by the command is
    // closed instead of blocking it. The result stays -1 if the call never finishes.
    int smConfigure(uint32_t code) {
        int r = -1;
        m_.run([&] {
            testing_support::DialogCanceller editorClosed;
            r = fn<int(uint32_t)>(kSMConfigureExport)(code);
        });
        return r;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : desk_.messageBoxes()) out.push_back(b.text);
        return out;
    }
    // Reads a number stored either way: a REG_DWORD of 2 and the text "2" both give 2. A missing
    // key or value gives nullopt, which differs from a stored 0.
    std::optional<uint32_t> number(const std::string& key, const char* name) {
        HKEY h = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return std::nullopt;
        // One byte is held back from the size, so text of up to 63 bytes still ends in a zero for
        // strtoul.
        char data[64] = {};
        DWORD size = sizeof data - 1, type = 0;
        const LONG r =
            RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(h);
        if (r != ERROR_SUCCESS) return std::nullopt;
        if (type == REG_DWORD) return *reinterpret_cast<uint32_t*>(data);
        return static_cast<uint32_t>(std::strtoul(data, nullptr, 10));
    }
    // Creates the key when it is absent. The size n is in bytes and, for REG_SZ, has to count the
    // terminating null, hence the size() + 1 in storeProfile.
    void setValue(const std::string& key, const char* name, DWORD type, const void* data, DWORD n) {
        HKEY h = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                       nullptr);
        RegSetValueEx(h, name, 0, type, static_cast<const BYTE*>(data), n);
        RegCloseKey(h);
    }
    // Profile 2 becomes the value "Config02" in the store and the subkey "Config02" with its
    // settings. Command 0x202 then selects it by the 2 in its low digits.
    void storeProfile(uint32_t n, const std::string& name, const std::string& ssid,
                      const std::string& keys) {
        char slot[16];
        std::snprintf(slot, sizeof slot, "Config%02u", n);
        const std::string sub = std::string(kStore) + "\\" + slot;
        setValue(kStore, slot, REG_SZ, name.c_str(), static_cast<DWORD>(name.size() + 1));
        setValue(sub, "ConfigName", REG_SZ, name.c_str(), static_cast<DWORD>(name.size() + 1));
        setValue(sub, "DesiredSSID", REG_SZ, ssid.c_str(), static_cast<DWORD>(ssid.size() + 1));
        setValue(sub, "Encryption", REG_SZ, keys.c_str(), static_cast<DWORD>(keys.size() + 1));
    }
    // Adapters count from 1. The record is copied out, and one the card does not hold gives
    // nullopt, so a comparison fails instead of reading through null.
    std::optional<std::vector<uint16_t>> card(uint16_t type, int adapter = 1) {
        const auto* d = m_.device(adapter).mac().records().data(type);
        if (!d) return std::nullopt;
        return *d;
    }

    // Declared before m_, so the desktop is there when the machine is built and outlives it on
    // destruction.
    ui::Desktop desk_;
    machine::TestMachine m_;
    std::string path_;
    HMODULE module_ = nullptr;
};

// One row: a machine, and what each code answers on it.
struct CommandRow {
    const char* name;
    Setup setup;
    bool holdDriver;
    // A map runs in ascending order of code, not in the order written in the row. That fixes which
    // command meets the state left by an earlier one, and the order of the boxes.
    std::map<uint32_t, int> answers;
    std::vector<std::string> boxes;  // the message texts, in order
};

const std::string k1329 = "The driver has the wrong version!\n\nPlease reinstall the driver.";
// The comparison is exact, so the spelling here has to stay as the applet shows it.
const std::string k2256 =
    "You do not have the privilages to perform this function.\nPlease contact your network "
    "administrator.";

// Shared by the rows whose module fits the edition; variant is the answer to 0x500. High bits
// matter: 0x10100 answers like 0x100, but 0x10400 does not answer like 0x400.
std::map<uint32_t, int> answersOneAdapter(int variant, int adapters) {
    return {{0x0FF, 0x8001}, {0x100, 0}, {0x10100, 0},      {0x10400, 0x8001}, {0x200, 0x8004},
            {0x264, 0x8004}, {0x400, 1}, {0x401, 1},        {0x500, variant},  {0x501, 7},
            {0x502, 64},     {0x600, 1}, {0x700, adapters}, {0x800, 0x8001}};
}

class CommandsOnMachine : public ::testing::TestWithParam<CommandRow> {};

TEST_P(CommandsOnMachine, AnswerFromTheTable) {
    const CommandRow& row = GetParam();
    AppletOnMachine a(row.setup);
    ScopedAccessState holder;
    if (row.holdDriver) a.m_.run([] { ASSERT_EQ(uil_connect("KIV"), 0u); });
    for (const auto& [code, expected] : row.answers)
        EXPECT_EQ(a.smConfigure(code), expected) << std::hex << code;
    EXPECT_EQ(a.boxTexts(), row.boxes);
    if (row.holdDriver) {
        // The holder's connection survived every refused try.
        std::array<uint16_t, 3> channels{2, 0xFD10, 0};
        // Starts at a value other than 0, so the check below fails if the call never stores its
        // result.
        uint32_t got = 99;
        a.m_.run([&] { got = uil_get_info(channels); });
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(channels[2], 0x1FFF);
        a.m_.run([] { uil_disconnect(); });
    }
}

// GoogleTest needs unique names made of letters and digits, which binds the name of each row.
std::string rowName(const ::testing::TestParamInfo<CommandRow>& info) {
    return info.param.name;
}

// In WrongIdentityXp 0x100, 0x202 and 0x800 are refused with a box each, hence three texts, while
// 0x500 and 0x600 still answer. In ReadOnlyXp the refused commands return 0, so the boxes alone
// show the refusal.
INSTANTIATE_TEST_SUITE_P(
    Machines, CommandsOnMachine,
    ::testing::Values(
        CommandRow{"NoAdapterXp",
                   {.adapters = 0},
                   false,
                   {{0x0FF, 0x8001}, {0x100, 0x8002}, {0x400, 0x8002}, {0x201, 0x8002}},
                   {}},
        CommandRow{"OneAdapterXp", {}, false, answersOneAdapter(2, 1), {}},
        CommandRow{"TwoAdaptersXp", {.adapters = 2}, false, answersOneAdapter(2, 2), {}},
        CommandRow{"OneAdapter98",
                   {.edition = Edition::Win98, .module = "QNKIV51.CPL"},
                   false,
                   answersOneAdapter(1, 1),
                   {}},
        CommandRow{"WrongIdentityXp",
                   {.module = "QNKIV51.CPL"},
                   false,
                   {{0x600, 1}, {0x500, 1}, {0x800, 0x8005}, {0x100, 0x8005}, {0x202, 0x8005}},
                   {k1329, k1329, k1329}},
        CommandRow{"ReadOnlyXp",
                   {.admin = false},
                   false,
                   {{0x202, 0}, {0x301, 0}, {0x600, 1}},
                   {k2256, k2256}},
        CommandRow{"DriverHeldXp", {}, true, {{0x700, 0}, {0x600, 1}, {0x0FF, 0x8001}}, {}}),
    rowName);

// A refused command also returns 0, so the test compares registry and radio instead. If ConfigType
// is absent beforehand, it must still be absent afterwards.
TEST(AppletOnXp, ReadOnlyChangesNothing) {
    AppletOnMachine a({.admin = false});
    const std::string key = a.m_.driverKey();
    const auto before = a.number(key, "ConfigType");
    EXPECT_EQ(a.smConfigure(0x202), 0);
    EXPECT_EQ(a.smConfigure(0x301), 0);
    EXPECT_EQ(a.number(key, "ConfigType"), before);
    EXPECT_EQ(a.number(key, "DriverEnable"), 1u);
    EXPECT_TRUE(a.m_.device().mac().portEnabled(0));
}

TEST(AppletOnXp, TarnetConfigureWithNullPointersReturnsZero) {
    AppletOnMachine a({});
    int r = -1;
    a.m_.run([&] {
        r = a.fn<int(int, const char* const*, const char**)>(kTarnetConfigureExport)(2, nullptr,
                                                                                     nullptr);
    });
    EXPECT_EQ(r, 0);
}

// The default record with its first key set to five bytes. The explicit length takes exactly
// kEncryptionTextChars characters, whether or not a terminator follows.
std::string officeKeys() {
    recEncryption r = defaultEncryptionRecord();
    r.enabled = 1;
    r.keys[0].length = 5;
    r.keys[0].bytes = {1, 2, 3, 4, 5};
    return std::string(encryptionText(r).data(), kEncryptionTextChars);
}

// Profile 1 is there so that joining the keyed network proves the choice of slot 2. The three
// seconds give the card time to associate before its record is read.
TEST(AppletOnXp, SelectedProfileJoinsItsAccessPoint) {
    AppletOnMachine a({});
    a.storeProfile(1, "open", "tarnet", std::string(defaultEncryptionText()));
    a.storeProfile(2, "office", "tarnet-office", officeKeys());
    EXPECT_EQ(a.smConfigure(0x202), 0);
    a.m_.runFor(sched::seconds(3));
    EXPECT_EQ(a.number(a.m_.driverKey(), "ConfigType"), 2u);
    EXPECT_EQ(a.number(kStore, "Cur_conf"), 2u);
    EXPECT_EQ(a.card(0xFD42), kAp2);
    EXPECT_EQ(a.smConfigure(0x600), 2);
}

TEST(AppletOn98, SelectWritesTheProfileAsText) {
    AppletOnMachine a({.edition = Edition::Win98, .module = "QNKIV51.CPL"});
    a.storeProfile(2, "office", "tarnet-office", officeKeys());
    EXPECT_EQ(a.smConfigure(0x202), 0);
    a.m_.runFor(sched::seconds(3));
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, a.m_.driverKey().c_str(), 0, KEY_READ, &h),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // number() accepts both kinds, so the type is asked for separately; a null data pointer
    // fetches type and size without the value.
    RegQueryValueEx(h, "ConfigType", nullptr, &type, nullptr, &size);
    RegCloseKey(h);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(a.number(a.m_.driverKey(), "ConfigType"), 2u);
    EXPECT_EQ(a.card(0xFD42), kAp2);
}

// Checks both the stored switch and the port of each card, since either could change without the
// other. 0x301 turns the radio off and 0x300 turns it on again.
TEST(AppletOnXp, RadioOffAndOnReachEveryAdapter) {
    AppletOnMachine a({.adapters = 2});
    EXPECT_EQ(a.smConfigure(0x301), 0);
    a.m_.runFor(sched::seconds(2));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(a.number(a.m_.driverKey(i), "DriverEnable"), 0u);
        EXPECT_FALSE(a.m_.device(i).mac().portEnabled(0)) << i;
    }
    EXPECT_EQ(a.smConfigure(0x300), 0);
    a.m_.runFor(sched::seconds(3));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(a.number(a.m_.driverKey(i), "DriverEnable"), 1u);
        EXPECT_TRUE(a.m_.device(i).mac().portEnabled(0)) << i;
    }
}

}  // namespace
