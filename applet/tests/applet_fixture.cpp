/*
 * Builds the surroundings of an applet test and reads back what the applet did to them. The
 * constructor clears the applet's state, registers its resources and starts a new area log, so
 * that no test sees these as an earlier one left them. A test then installs adapters and stores
 * profiles by direct registry writes, calls the applet through run, and checks the registry, the
 * message boxes, the recorded requests and the log.
 */
#include "applet/tests/applet_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "applet/applet_state.h"
#include "applet/exports.h"
#include "applet/resources.h"
#include "applet/store/adapter_list.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"

namespace applettest {

using namespace win32;

namespace {

// The last two hex digits carry i, so each adapter gets its own GUID: i = 10 ends in 0A.
std::string guidOf(int i) {
    char text[64];
    std::snprintf(text, sizeof text, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8%02X}", i);
    return text;
}

}  // namespace

// The resources are registered for the null module and resourceInstance is set to null as well, so
// the applet's lookups find this table. The responder reads yesNoAnswer_ when a box appears, so a
// test can change the answer at any time before that.
AppletTest::AppletTest(Edition edition) : AccessMachine(edition) {
    applet::resetAppletState();
    registerModuleResources(nullptr, &TarnetModuleResources);
    applet::appletState().resourceInstance = nullptr;
    areaLog() = AreaLog{};
    desk_.setMessageBoxResponder([this](const ui::MessageBoxRecord& box) {
        return ui::Reply::press((box.style & MB_YESNO) == MB_YESNO ? yesNoAnswer_ : IDOK);
    });
}

// The CPU runs for one more simulated millisecond after the desktop's shutdown, while the members
// still exist.
AppletTest::~AppletTest() {
    applet::resetAppletState();
    registerModuleResources(nullptr, nullptr);
    desk_.shutdown();
    cpu_.runFor(sched::ms(1));
}

// For i = 3 the instance is "3" and the class index "0003". The device name answered for the key
// is the adapter's own GUID, so the two must stay the same. A fresh adapter lacks "APMode", and an
// empty configType leaves "ConfigType" out.
std::string AppletTest::addAdapter(int i, const AdapterSetup& setup) {
    accesstest::InstalledAdapter a = accesstest::adapterOf(accesstest::usbId(), guidOf(i));
    a.instance = std::to_string(i);
    char index[8];
    std::snprintf(index, sizeof index, "%04d", i);
    a.classIndex = index;
    const std::string key = accesstest::installAdapter(a);
    setDword(key, "DriverVariant", setup.variant);
    setDword(key, "DriverMajor", setup.major);
    setDword(key, "DriverMinor", setup.minor);
    setDword(key, "Configured", 1);
    if (!setup.fresh) setDword(key, "APMode", 0);
    if (setup.configType) setDword(key, "ConfigType", *setup.configType);
    requests_.answersFor(key).deviceName = guidOf(i);
    return key;
}

// The identity is the same as AdapterSetup's defaults: 2, 7 and 64.
std::string AppletTest::installNt4Adapter() {
    const std::string key = accesstest::installNt4Service(1);
    setDword(key, "DriverVariant", 2);
    setDword(key, "DriverMajor", 7);
    setDword(key, "DriverMinor", 64);
    setDword(key, "APMode", 0);
    return key;
}

void AppletTest::run(const std::function<void()>& body) {
    runTool(body);
}

// The result stays -1 if the body never gets to set it.
int AppletTest::smConfigure(uint32_t code) {
    int result = -1;
    run([&] { result = SMConfigure(code); });
    return result;
}

// The record belongs to the list and must not be kept after body returns. A failed ASSERT inside
// body leaves only body, so the list is still freed.
void AppletTest::withList(const std::function<void(applet::AdapterRecord*)>& body) {
    run([&] {
        applet::BuildAdapterList(kStore, "KIV");
        body(applet::CurrentAdapter());
        applet::FreeAdapterList();
    });
}

// The name is stored twice: for n = 2 as the value "Config02" of the store key, and as
// "ConfigName" in the subkey Config02.
void AppletTest::storeProfile(uint32_t n, const std::string& name,
                              const std::vector<std::pair<std::string, uint32_t>>& numbers,
                              const std::vector<std::pair<std::string, std::string>>& texts) {
    char slot[16];
    std::snprintf(slot, sizeof slot, "Config%02u", n);
    const std::string sub = std::string(kStore) + "\\" + slot;
    setText(kStore, slot, name);
    setText(sub, "ConfigName", name);
    for (const auto& [k, v] : numbers) setDword(sub, k, v);
    for (const auto& [k, v] : texts) setText(sub, k, v);
}

namespace {

struct StoredValue {
    DWORD type = 0;
    std::string data;
};

// Returns the raw bytes, which for a text include its stored terminator. Data longer than 1023
// bytes makes the query fail, which looks the same as a missing value.
std::optional<StoredValue> queryValue(const std::string& key, const std::string& name) {
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::nullopt;
    char data[1024] = {};
    DWORD size = sizeof data - 1, type = 0;
    const LONG r =
        RegQueryValueEx(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS) return std::nullopt;
    return StoredValue{type, std::string(data, size)};
}

}  // namespace

// Going through c_str cuts the text at its terminator, so it compares equal to a plain literal.
std::optional<std::string> AppletTest::text(const std::string& key, const std::string& name) {
    const auto v = queryValue(key, name);
    if (!v || v->type != REG_SZ) return std::nullopt;
    return std::string(v->data.c_str());
}

// Accepts a number stored as a DWORD or as decimal text, so a test that cares about the stored
// form must also check typeOf.
std::optional<uint32_t> AppletTest::number(const std::string& key, const std::string& name) {
    const auto v = queryValue(key, name);
    if (v && v->type == REG_DWORD && v->data.size() == 4) {
        uint32_t n = 0;
        std::memcpy(&n, v->data.data(), 4);
        return n;
    }
    if (v && v->type == REG_SZ)
        return static_cast<uint32_t>(std::strtoul(v->data.c_str(), nullptr, 10));
    return std::nullopt;
}

std::optional<uint32_t> AppletTest::typeOf(const std::string& key, const std::string& name) {
    const auto v = queryValue(key, name);
    if (!v) return std::nullopt;
    return v->type;
}

bool AppletTest::keyExists(const std::string& key) {
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

void AppletTest::setText(const std::string& key, const std::string& name, const std::string& v) {
    HKEY h = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                   nullptr);
    // The size counts the terminator, as REG_SZ data should.
    RegSetValueEx(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                  static_cast<DWORD>(v.size() + 1));
    RegCloseKey(h);
}

void AppletTest::setDword(const std::string& key, const std::string& name, uint32_t v) {
    HKEY h = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                   nullptr);
    RegSetValueEx(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(h);
}

std::vector<std::string> AppletTest::boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : desk_.messageBoxes()) out.push_back(b.text);
    return out;
}

}  // namespace applettest
