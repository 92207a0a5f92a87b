// Arbitrary Settings trees into the applet's provisioning import, on an XP
// machine with one installed adapter whose driver is not running. The input
// is lines "subkey<TAB>name<TAB>kind<TAB>value" below the Settings key
// (kind s text, d number, b bytes). Nothing may crash or read past a field,
// and the key is gone afterwards. Each input starts from the registry as the
// installation left it.
//
// Speed: far below 1,000 inputs a second (about 150 under the sanitizers).
// An input runs the applet's whole import, which reads every field of every
// numbered profile it looks for: some 480 registry reads and 100 writes on
// the machine's database, each write a transaction of its own (the reads
// mostly find what the registry kept of earlier ones). Nothing of that is
// the target's to cut.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/lib/access_state.h"
#include "adapter/tests/access_fixture.h"
#include "applet/applet_state.h"
#include "applet/exports.h"
#include "applet/status/status_objects.h"
#include "applet/store/profile_store.h"
#include "applet/tests/cancelled_editor.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/registry_snapshot.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/registry.h"

namespace applet {
namespace {
class NoRenewal final : public AddressRenewal {
  public:
    int renew(AdapterRecord*) override { return 0; }
};
}  // namespace
AppletAreas& appletAreas() {
    static RegistryProfileStore store;
    static applettest::CancelledEditor editor;
    static NoRenewal renewal;
    static AdapterStatusObjects status;
    static AppletAreas areas{store, editor, renewal, status};
    return areas;
}
}  // namespace applet

namespace {

using namespace win32;

constexpr const char* kSettings = "Software\\norvex wireless networking\\Settings";

struct Fixture {
    ScratchMachine temp;
    sched::Scheduler cpu{sched::Scheduler::Clock::Simulated};
    // The registry with the adapter installed: an import writes the chosen
    // profile into the adapter's driver key and the applet's own store, and
    // each input starts without what the one before wrote.
    std::optional<RegistrySnapshot> installed;
    Fixture() {
        accesstest::installAdapter(accesstest::adapterOf(accesstest::usbId()));
        installed.emplace();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void setValue(const std::string& subkey, const std::string& name, char kind,
              std::string_view value) {
    const std::string key = subkey.empty() ? kSettings : std::string(kSettings) + "\\" + subkey;
    HKEY h = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                       nullptr) != ERROR_SUCCESS)
        return;
    if (kind == 'd') {
        const auto n = static_cast<uint32_t>(std::strtoul(std::string(value).c_str(), nullptr, 0));
        RegSetValueEx(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
    } else {
        const std::string text(value);
        RegSetValueEx(h, name.c_str(), 0, kind == 'b' ? REG_BINARY : REG_SZ,
                      reinterpret_cast<const BYTE*>(text.data()),
                      static_cast<DWORD>(text.size() + (kind == 'b' ? 0 : 1)));
    }
    RegCloseKey(h);
}

void buildTree(std::string_view input) {
    setValue("", "Silent", 'd', "0");
    while (!input.empty()) {
        const size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        std::string_view fields[4];
        for (int i = 0; i < 4; ++i) {
            const size_t tab = i < 3 ? line.find('\t') : std::string_view::npos;
            fields[i] = line.substr(0, tab);
            line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        }
        if (fields[2].size() != 1) continue;
        setValue(std::string(fields[0]), std::string(fields[1]), fields[2][0], fields[3]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    f.installed->restore();
    buildTree({reinterpret_cast<const char*>(data), size});
    f.cpu.spawn([] {
        ScopedAccessState own;
        applet::resetAppletState();
        const int current = SMConfigure(0x600);
        if (current < 1 || current > 100) std::abort();
    });
    f.cpu.run();
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_READ, &h) == ERROR_SUCCESS) std::abort();
    return 0;
}
