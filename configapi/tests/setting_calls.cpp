/*
 * Turns a row of the setting table into a real call. The row's family picks the signature, the
 * export is looked up by the row's name, and the arguments are shaped to fit. Getter output of
 * every form comes back as plain bytes, so one comparison serves numbers, addresses and texts.
 * When no call is made, the result is kNoExport.
 */
#include "configapi/tests/setting_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "configapi/tests/export_signatures.h"

namespace configapitest {

namespace {

constexpr uint32_t kNoExport = 0xFFFFFFFF;

// F is the bare function type. A missing name records a test failure but does not stop the test,
// so callers must check for null before calling.
template <class F>
F* exportNamed(win32::HMODULE library, const char* name) {
    void* p = reinterpret_cast<void*>(win32::GetProcAddress(library, name));
    if (!p) ADD_FAILURE() << "no export " << name;
    return reinterpret_cast<F*>(p);
}

}  // namespace

std::vector<uint8_t> callGetter(win32::HMODULE library, const SettingRow& row, uint32_t& result) {
    result = kNoExport;
    std::vector<uint8_t> out;
    switch (row.family) {
        case SettingFamily::Value:
        case SettingFamily::RadioStatus: {
            auto* get = exportNamed<ValueGet>(library, row.getName);
            if (!get) break;
            // A getter that reports success without writing leaves EF BE AD DE in the bytes, not a
            // believable zero.
            uint32_t v = 0xDEADBEEF;
            result = get(&v);
            // Low byte first: 0x1201 becomes 01 12 00 00.
            out = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            break;
        }
        case SettingFamily::Address: {
            auto* get = exportNamed<AddressGet>(library, row.getName);
            if (!get) break;
            std::array<uint8_t, 6> a{};
            result = get(a.data());
            out.assign(a.begin(), a.end());
            break;
        }
        case SettingFamily::String:
        case SettingFamily::ByteList: {
            // Text and byte-list getters share the signature's shape.
            auto* get = exportNamed<BytesGet>(library, row.getName);
            if (!get) break;
            std::vector<uint8_t> b(1024);
            uint32_t size = static_cast<uint32_t>(b.size());
            result = get(b.data(), &size);
            // The size is what the getter claims. Capping it at the buffer's 1024 bytes keeps a
            // larger claim from reading past the end.
            out.assign(b.begin(), b.begin() + std::min<size_t>(size, b.size()));
            break;
        }
        case SettingFamily::Encryption:
            break;
    }
    return out;
}

uint32_t callSetter(win32::HMODULE library, const SettingRow& row, std::span<const uint8_t> bytes,
                    uint32_t number) {
    switch (row.family) {
        case SettingFamily::Value:
        case SettingFamily::RadioStatus:
            if (auto* set = exportNamed<ValueSet>(library, row.setName)) return set(number);
            break;
        case SettingFamily::Address:
            if (auto* set = exportNamed<AddressSet>(library, row.setName)) return set(bytes.data());
            break;
        case SettingFamily::String:
            if (auto* set = exportNamed<TextSet>(library, row.setName)) {
                // The span has no closing zero. The copy supplies one, and the size passed does
                // not count it.
                const std::string text(bytes.begin(), bytes.end());
                return set(text.c_str(), static_cast<uint32_t>(text.size()));
            }
            break;
        case SettingFamily::ByteList:
        case SettingFamily::Encryption:
            if (auto* set = exportNamed<BytesSet>(library, row.setName))
                return set(bytes.data(), static_cast<uint32_t>(bytes.size()));
            break;
    }
    return kNoExport;
}

std::string normalReturnLine(const SettingRow& getter) {
    return std::string("\n<<< function <") +
           (getter.getLogName ? getter.getLogName : getter.getName) +
           "> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n";
}

}  // namespace configapitest
