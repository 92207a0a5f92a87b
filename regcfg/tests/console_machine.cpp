/*
 * Builds a machine for an edition, runs the console utility on it and turns the outcome into
 * values that tests can compare. ConsoleMachine writes the profiles, plugs in a test driver and
 * makes itself the process's environment; runConsole() then runs the utility as a task and catches
 * its output. driverTranscript() and appliedRadio() read the driver's request log, while
 * registryImage() before and after a run feeds registryChanges(). regText(), regDword() and
 * placeKey() spell expectations the way that image does. The environment is process-wide, so the
 * machine meant must be the active one.
 */
#include "regcfg/tests/console_machine.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "adapter/lib/access_state.h"
#include "adapter/shared/identifiers.h"
#include "machine/create_machine.h"
#include "machine/edition_layout.h"
#include "platform/win32/atoms.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry_path.h"
#include "regcfg/console_utility.h"
#include "regcfg/driver_session.h"

using namespace win32;

namespace regcfgtest {

namespace {

// The first word of the identity record that the test driver answers with.
constexpr uint16_t kDriverComponent = 51;
constexpr uint16_t kSupplierRange = 0x0827;

bool win9x(Edition e) {
    return e == Edition::Win95 || e == Edition::Win98 || e == Edition::WinME;
}

// Copies without a bounds check, so the list must fit in EncryptionKey's byte array; the same
// holds for the text form below.
EncryptionKey key(std::initializer_list<uint8_t> bytes) {
    EncryptionKey k;
    k.length = static_cast<uint16_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), k.bytes.begin());
    return k;
}

EncryptionKey key(std::string_view text) {
    EncryptionKey k;
    k.length = static_cast<uint16_t>(text.size());
    std::copy(text.begin(), text.end(), k.bytes.begin());
    return k;
}

std::vector<uint16_t> words(std::span<const uint8_t> bytes) {
    return ltvFromBytes(0, bytes).words;
}

// A number as the edition's tools store it: text on 95, 98 and ME.
void writeNumber(Edition e, const std::string& key, const char* name, uint32_t value) {
    // On 98 Cur_conf becomes the text "1", on XP the dword 1.
    if (win9x(e))
        reg::writeString(HKEY_LOCAL_MACHINE, key, name, std::to_string(value));
    else
        reg::writeDword(HKEY_LOCAL_MACHINE, key, name, value);
}

void writeProfile(int n, const char* name, const std::string& text, const char* ssid) {
    char value[16];
    std::snprintf(value, sizeof value, "Config%02d", n);
    const std::string store(kStoreKeyPath);
    const std::string sub = store + "\\" + value;
    // The same ConfigNN names both a value in the store key, holding the profile's name, and the
    // subkey with its settings. A profile without a name gets the subkey alone, which is how
    // Config03 comes about.
    if (*name) reg::writeString(HKEY_LOCAL_MACHINE, store, value, name);
    reg::writeString(HKEY_LOCAL_MACHINE, sub, "ConfigName", name);
    if (!text.empty()) reg::writeString(HKEY_LOCAL_MACHINE, sub, "Encryption", text);
    reg::writeString(HKEY_LOCAL_MACHINE, sub, "DesiredSSID", ssid);
}

std::string hex4(uint16_t v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04X", v);
    return t;
}

// The name of a regedit value line, up to its closing quote; npos when the
// line is no value line.
size_t valueNameEnd(const std::string& line) {
    if (!line.empty() && line[0] == '@') return 0;
    if (line.empty() || line[0] != '"') return std::string::npos;
    // A backslash hides the character after it, so an escaped quote does not end the name: in
    // "a\"b"= the result is 5, the index of the last quote.
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return i;
    }
    return std::string::npos;
}

}  // namespace

void writeProfileFixture(Edition e, const std::string& driverKey) {
    recEncryption broken = homeRecord();
    // Clears the tag before the text is made, so Config04 holds a record that is otherwise Home's.
    broken.tag = 0;
    writeProfile(1, "Home", textOf(homeRecord()), kHomeSsid);
    writeProfile(2, "Office", textOf(officeRecord()), kOfficeSsid);
    writeProfile(3, "", textOf(officeRecord()), "Nameless");
    writeProfile(4, "Broken", textOf(broken), "BrokenNet");
    writeNumber(e, kStoreKeyPath, "Cur_conf", 1);
    // Without an adapter there is no driver key, and the store alone is written.
    if (driverKey.empty()) return;
    writeNumber(e, driverKey, "ConfigType", 1);
    // Repeats Config01's record and network name, so the active profile and the driver key agree
    // at the outset.
    reg::writeString(HKEY_LOCAL_MACHINE, driverKey, "Encryption", textOf(homeRecord()));
    reg::writeString(HKEY_LOCAL_MACHINE, driverKey, "DesiredSSID", kHomeSsid);
}

recEncryption homeRecord() {
    recEncryption r = defaultEncryptionRecord();
    r.transmitKey = 1;
    r.enabled = 1;
    // Covers a short key, a 13-byte key, a key of raw bytes and an empty slot. transmitKey 1
    // selects the 13-byte one.
    r.keys = {key("HOME1"), key("0123456789abc"), key({0xDE, 0xAD, 0xBE, 0xEF, 0x01}), {}};
    return r;
}

recEncryption officeRecord() {
    recEncryption r = defaultEncryptionRecord();
    r.transmitKey = 2;
    // Here the empty slot is the second and the long key the third, which transmitKey 2 selects,
    // so Office differs from Home in every slot.
    r.keys = {key("offc1"),
              {},
              key({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C}),
              key("four4")};
    return r;
}

std::string textOf(const recEncryption& record) {
    // The returned string is copied before the temporary that data() points into goes away.
    return encryptionText(record).data();
}

// Works on its own copy. Besides the key it selects slot 0 and turns encryption on; the other
// three keys stay, so Home with "abcde" still holds its 13-byte second key.
recEncryption withKeyOne(recEncryption record, std::string_view keyBytes) {
    record.transmitKey = 0;
    record.enabled = 1;
    record.keys[0] = key(keyBytes);
    return record;
}

ConsoleMachine::ConsoleMachine(const std::filesystem::path& dir, const MachineSetup& setup)
    : dir_(dir), setup_(setup), devices_(std::make_shared<fakedriver::Devices>()) {
    machine::CreateOptions options;
    options.edition = setup.edition;
    options.adapters = setup.adapters;
    const auto created = machine::createMachine(dir, options);
    // No test can go on without a machine, and a constructor has no result to report, so the
    // process ends here.
    if (!created.ok) {
        std::fprintf(stderr, "cannot create the machine: %s\n", created.error.c_str());
        std::abort();
    }
    if (setup.adapters > 0) driverKey_ = machine::adapterKeys(setup.edition, 1).driverKey;
    if (setup.profiles) writeProfileFixture(setup.edition, driverKey_);
    if (setup.driverRunning && setup.adapters > 0) {
        driver_ = std::make_unique<accesstest::TestDriver>();
        // NT-family editions after NT4 answer with variant 2, the others with 1.
        const uint16_t variant = isNtFamily(setup.edition) && setup.edition != Edition::NT4 ? 2 : 1;
        driver_->records[RID_DRV_IDENTITY] = {kDriverComponent, variant, 7, setup.runningMinor};
        driver_->records[RID_OWN_MAC_ADDRESS] = words(kAdapterMac);
        std::vector<uint8_t> ssid(32, 0);
        const std::string_view name = kAdapterSsid;
        std::copy(name.begin(), name.end(), ssid.begin());
        std::vector<uint16_t> value = words(ssid);
        // The count goes in front as a word of its own after the padded name was turned into
        // words: 14 for "Airport Lounge", then the 32 bytes.
        value.insert(value.begin(), static_cast<uint16_t>(name.size()));
        driver_->records[RID_DESIRED_SSID] = value;
        // The driver has to be plugged in where the edition's utility looks for it: a VxD relay on
        // 95, 98 and ME, a named kernel device on NT4, and the adapter's instance id on 2000 and
        // XP.
        switch (setup.edition) {
            case Edition::Win95:
            case Edition::Win98:
            case Edition::WinME:
                devices_->addRelay("QUKIV51.VXD", driver_.get());
                break;
            case Edition::NT4:
                devices_->addKernelDevice("\\Device\\QLKIV521", driver_.get());
                break;
            case Edition::Win2000:
            case Edition::WinXP:
                devices_->addNdisDevice(machine::adapterKeys(setup.edition, 1).netCfgInstanceId,
                                        driver_.get());
                break;
        }
    }
    activate();
}

ConsoleMachine::~ConsoleMachine() {
    // The devices hold plain pointers to driver_, so they must leave the process's namespace
    // before it is destroyed. If another machine was activated since, its devices stay in place.
    if (deviceNamespace() == devices_) setDeviceNamespace(nullptr);
}

void ConsoleMachine::activate() {
    MachineEnv::use(dir_);
    setDeviceNamespace(devices_);
}

ConsoleRun runConsole(sched::Scheduler& cpu, const regcfg::Variant& variant,
                      const std::vector<std::string>& args) {
    // Stands in for the program name, so the caller's arguments start at index 1.
    std::vector<std::string> argv{variant.variant == 2 ? "QCKIV51B" : "QCKIV52"};
    argv.insert(argv.end(), args.begin(), args.end());
    ConsoleRun run;
    std::ostringstream out;
    cpu.runTask([&] {
        // Declared ahead of the utility's call so that it spans the whole run and ends with the
        // task.
        ScopedAccessState own;
        run.code = regcfg::runConsoleUtility(variant, argv, out);
    });
    run.out = out.str();
    return run;
}

std::vector<std::string> driverTranscript(const accesstest::TestDriver& driver) {
    std::vector<std::string> steps;
    for (const UilRequest& r : driver.received) {
        switch (r.function) {
            case UIL_FUNC_GET_INFO:
                if (r.type != kSupplierRange) steps.push_back("get " + hex4(r.type));
                break;
            case UIL_FUNC_PUT_INFO: {
                std::string step = "put " + hex4(r.type);
                // length counts words and includes the type word, so 2 means two data bytes. The
                // test for more than 1 keeps a length of 0 from wrapping round in the subtraction.
                const size_t n = r.length > 1 ? 2u * (r.length - 1u) : 0;
                if (r.type == RID_KEY_TEXT)
                    step += " " +
                            std::string(r.data.begin(), r.data.begin() + static_cast<ptrdiff_t>(n));
                else if (n >= 2)
                    step += " " + std::to_string(r.data[0] | r.data[1] << 8);
                steps.push_back(step);
                break;
            }
            case UIL_FUNC_ACTION:
                steps.push_back("action " + hex4(r.type));
                break;
            case UIL_FUNC_SEND_DIAG_MSG:
                steps.push_back("diag");
                break;
            default:
                break;
        }
    }
    return steps;
}

// A put is merely kept until an apply takes it over: put 1, apply, put 0 gives 1. Without an apply
// after a put the result is empty.
std::optional<uint16_t> appliedRadio(const accesstest::TestDriver& driver) {
    std::optional<uint16_t> kept;
    std::optional<uint16_t> applied;
    for (const UilRequest& r : driver.received) {
        if (r.function == UIL_FUNC_PUT_INFO && r.type == RID_DRIVER_ENABLE && r.length >= 2)
            kept = static_cast<uint16_t>(r.data[0] | r.data[1] << 8);
        if (r.function == UIL_FUNC_ACTION && r.type == UIL_ACT_APPLY && kept) applied = kept;
    }
    return applied;
}

RegistryImage registryImage() {
    std::string text;
    if (!regeditExport("HKEY_LOCAL_MACHINE", text).ok()) std::abort();
    RegistryImage image;
    std::istringstream in(text);
    std::string line;
    std::string key;
    std::string* continued = nullptr;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line end, which would hide a closing
        // bracket or a trailing backslash.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A long hex value runs over several lines, each but the last ending in a backslash. The
        // pieces are joined with backslashes and indentation kept, which does no harm as both
        // images are built alike.
        if (continued) {
            *continued += line;
            if (line.empty() || line.back() != '\\') continued = nullptr;
            continue;
        }
        if (!line.empty() && line[0] == '[') {
            key = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t end = valueNameEnd(line);
        // Passes over the export's heading and blank lines. A key without values therefore leaves
        // no entry in the image.
        if (end == std::string::npos || end + 1 >= line.size() || line[end + 1] != '=') continue;
        const std::string name = line[0] == '@' ? "@" : line.substr(1, end - 1);
        // continued may point at this entry across later lines; references into a std::map stay
        // valid when others are added.
        std::string& value = image[key + "\\" + name];
        value = line.substr(end + 2);
        if (value.rfind("hex", 0) == 0 && !value.empty() && value.back() == '\\')
            continued = &value;
    }
    return image;
}

std::map<std::string, std::string> registryChanges(const RegistryImage& before,
                                                   const RegistryImage& after) {
    std::map<std::string, std::string> changes;
    for (const auto& [name, value] : after) {
        auto it = before.find(name);
        // Catches new values as well as altered ones; the loop after it finds those that went.
        if (it == before.end() || it->second != value) changes[name] = value;
    }
    for (const auto& [name, value] : before)
        if (!after.count(name)) changes[name] = "-";
    return changes;
}

std::string regText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // regedit escapes backslashes and quotes, so a"b becomes "a\"b" here too.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string regDword(uint32_t value) {
    char t[24];
    // Eight lowercase digits, as in the export: 64 gives dword:00000040.
    std::snprintf(t, sizeof t, "dword:%08x", value);
    return t;
}

std::string placeKey(const std::string& driverKey, int place) {
    std::string key = "HKEY_LOCAL_MACHINE\\";
    // 0 and -1 are taken by the driver key and the store key, so profile numbers start at 1; place
    // 2 gives the store key followed by \Config02.
    if (place == kDriverKey) return key + driverKey;
    key += kStoreKeyPath;
    if (place == kStoreKey) return key;
    char sub[16];
    std::snprintf(sub, sizeof sub, "\\Config%02d", place);
    return key + sub;
}

std::vector<Change> stored(const std::string& text, std::initializer_list<int> places) {
    std::vector<Change> changes;
    for (int p : places) changes.push_back({p, "Encryption", regText(text)});
    return changes;
}

std::vector<std::string> atomNames() {
    std::vector<std::string> names;
    for (const auto& a : listGlobalAtoms()) names.push_back(a.name);
    return names;
}

}  // namespace regcfgtest
