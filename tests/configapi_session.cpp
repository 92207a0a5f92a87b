/*
 * Loads the configuration library from the edition's system folder and runs one connect, read,
 * set, read, disconnect sequence on the channel setting. Results are gathered as text lines with
 * an exit value: 0 when the calls returned 0, 1 when one did not, 2 when the library or an export
 * could not be found.
 */
#include "tests/configapi_session.h"

#include <string>

#include "configapi/tests/export_signatures.h"
#include "platform/win32/folders.h"
#include "platform/win32/last_error.h"
#include "platform/win32/modules.h"

namespace crosstest {

namespace {

using Plain = uint32_t();
using configapitest::ValueGet;
using configapitest::ValueSet;

struct MissingExport {
    std::string name;
};

template <class F>
F* exportOf(win32::HMODULE module, const char* name) {
    auto* p = reinterpret_cast<F*>(reinterpret_cast<void*>(win32::GetProcAddress(module, name)));
    // Thrown rather than returned, so a missing export leaves the sequence at once and no null
    // pointer is called.
    if (!p) throw MissingExport{name};
    return p;
}

}  // namespace

LibrarySession runLibrarySession(win32::Edition edition, uint32_t channel) {
    LibrarySession s;
    const std::string path = win32::systemFolder(edition) + "\\QAKIV51.DLL";
    const win32::HMODULE module = win32::LoadLibrary(path.c_str());
    if (!module) {
        s.output = "cannot load " + path + ": " + std::to_string(win32::GetLastError()) + "\n";
        s.exit = 2;
        return s;
    }
    uint32_t failed = 0;
    const auto report = [&](const char* name, uint32_t result) {
        s.output += std::string(name) + ' ' + std::to_string(result) + '\n';
        // OR-ing keeps a failure visible to the end: 0, 9001, 0 leaves 9001. A failed call does
        // not stop the later ones.
        failed |= result;
    };
    try {
        auto* get = exportOf<ValueGet>(module, "QLChannelGet");
        const auto read = [&] {
            uint32_t value = 0;
            const uint32_t result = get(&value);
            s.output +=
                "QLChannelGet " + std::to_string(result) + ' ' + std::to_string(value) + '\n';
            failed |= result;
        };
        report("QLConnect", exportOf<Plain>(module, "QLConnect")());
        read();
        report("QLChannelSet", exportOf<ValueSet>(module, "QLChannelSet")(channel));
        read();
        report("QLDisconnect", exportOf<Plain>(module, "QLDisconnect")());
        s.exit = failed == 0 ? 0 : 1;
    } catch (const MissingExport& missing) {
        s.output += "no export " + missing.name + '\n';
        s.exit = 2;
    }
    // Reached after a missing export too, since the catch ends above.
    win32::FreeLibrary(module);
    return s;
}

}  // namespace crosstest
