// NDIS configuration reading: the adapter's driver key through its source.
#include <algorithm>
#include <cstring>

#include "platform/kernel/ndis_host.h"
#include "platform/win32/ansi_case.h"

namespace kern {

namespace {
// Answers a miniport's reads of its adapter's driver key. Opening a configuration yields a handle
// that is listed on the adapter. Each read checks the handle against those lists, fetches a raw
// value from the adapter's ConfigSource and converts it to the form the caller gets. The handle
// owns what the reads hand out, so parameters, strings and address bytes stay valid until the
// handle is closed. Open works only while the adapter is initializing; an in-memory source for
// tests supplies values in the same raw byte form.
constexpr ULONG kRegSz = 1, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7;

bool sameName(const std::string& a, const std::string& b) {
    return win32::equalsIgnoreCaseAnsi(a, b);
}

// Windows-1252 bytes 0x80 to 0x9F as Unicode; unassigned ones keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F differ between Windows-1252 and Unicode: 0x80 becomes 0x20AC, while 0xE9
// passes through as 0x00E9.
char16_t widen1252(uint8_t c) {
    return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c);
}

// Owns each result through its own heap object. The miniport keeps raw pointers into them, so
// growth of these vectors must not move the contents; a short u16string held directly would carry
// its characters along when moved.
struct ConfigHandle {
    NdisAdapter* adapter;
    std::vector<std::unique_ptr<NDIS_CONFIGURATION_PARAMETER>> params;
    std::vector<std::unique_ptr<std::u16string>> strings;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> blobs;
};

// The 8-bit text of a REG_SZ, without its terminator.
std::string textOf(const ConfigValue& v) {
    std::string s(v.data.begin(), v.data.end());
    const size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    return s;
}

// Skips leading spaces, takes an optional 0x when hex is set, and stops at the first space after
// the digits, so "12 34" gives 12. Empty text, a sign, another stray character or a value above 32
// bits fails and leaves *out untouched.
bool parseNumber(const std::string& text, bool hex, ULONG* out) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (hex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c == ' ')
            break;
        else
            return false;
        v = v * (hex ? 16 : 10) + uint64_t(d);
        // Checked after every digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // the 64-bit sum cannot wrap.
        if (v > 0xFFFFFFFFull) return false;
    }
    *out = ULONG(v);
    return true;
}

// Compares the pointer with the open handles of every adapter before anything dereferences it, so
// a closed or foreign handle raises a kernel fault and yields null.
ConfigHandle* handleOf(NDIS_HANDLE h) {
    Ndis& n = Ndis::current();
    for (NdisAdapter* a : n.adapters())
        for (void* c : a->configs_)
            if (c == h) return static_cast<ConfigHandle*>(h);
    n.kernel().fault("configuration handle that is not open");
    return nullptr;
}
}  // namespace

void MapConfigSource::setDword(const std::string& name, uint32_t v) {
    // Least significant byte first, as NdisReadConfiguration reassembles it: 0x12345678 is stored
    // as 78 56 34 12.
    ConfigValue c{kRegDword, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
    erase(name);
    values_.push_back({name, std::move(c)});
}

void MapConfigSource::setString(const std::string& name, const std::string& text) {
    ConfigValue c{kRegSz, std::vector<uint8_t>(text.begin(), text.end())};
    // The stored data includes the terminator, as registry strings usually do; textOf cuts it off
    // again.
    c.data.push_back(0);
    erase(name);
    values_.push_back({name, std::move(c)});
}

// Removes the first match only. That is enough because both setters erase before they add, which
// keeps names unique regardless of case.
void MapConfigSource::erase(const std::string& name) {
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (sameName(it->first, name)) {
            values_.erase(it);
            return;
        }
}

std::optional<ConfigValue> MapConfigSource::read(const std::string& name) {
    for (auto& [n, v] : values_)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

void NdisOpenConfiguration(PNDIS_STATUS status, PNDIS_HANDLE handle, NDIS_HANDLE context) {
    Ndis& n = Ndis::current();
    *handle = nullptr;
    NdisAdapter* a = n.adapterOf(context);
    // A handle is given out only during Initialize; a call at another time, or with an unknown
    // context, is a driver error and faults.
    if (!a || a->state() != NdisAdapter::State::Initializing) {
        n.kernel().fault("NdisOpenConfiguration outside Initialize");
        *status = NDIS_STATUS_FAILURE;
        return;
    }
    // An adapter without a source fails quietly. The reads rely on this check when they use config
    // without testing it.
    if (!a->setup().config) {
        *status = NDIS_STATUS_FAILURE;
        return;
    }
    auto* h = new ConfigHandle{a, {}, {}, {}};
    a->configs_.push_back(h);
    *handle = h;
    *status = NDIS_STATUS_SUCCESS;
}

// Takes the handle off the adapter's list before freeing it, so handleOf no longer finds it. Every
// pointer obtained from reads through this handle dies here.
void NdisCloseConfiguration(NDIS_HANDLE handle) {
    ConfigHandle* h = handleOf(handle);
    if (!h) return;
    auto& list = h->adapter->configs_;
    list.erase(std::remove(list.begin(), list.end(), static_cast<void*>(h)), list.end());
    delete h;
}

void NdisReadConfiguration(PNDIS_STATUS status, PNDIS_CONFIGURATION_PARAMETER* value,
                           NDIS_HANDLE handle, PNDIS_STRING keyword, NDIS_PARAMETER_TYPE type) {
    *status = NDIS_STATUS_FAILURE;
    *value = nullptr;
    ConfigHandle* h = handleOf(handle);
    if (!h || !keyword || !keyword->Buffer) return;
    std::string name;
    // Length counts bytes, hence the halving. Names are looked up as 8-bit text, so a zero or a
    // unit above 0xFF fails the read.
    for (size_t i = 0; i < keyword->Length / 2u; ++i) {
        const char16_t c = keyword->Buffer[i];
        if (c == 0 || c > 0xFF) return;
        name.push_back(char(c));
    }
    std::optional<ConfigValue> v = h->adapter->setup().config->read(name);
    if (!v) return;
    auto p = std::make_unique<NDIS_CONFIGURATION_PARAMETER>();
    *p = {};
    const bool nt = Ndis::current().kernel().ntFamily();
    // A stored DWORD comes back as an integer whatever type the caller asked for. The bytes 10 27
    // 00 00 give 10000.
    if (v->type == kRegDword) {
        if (v->data.size() < 4) return;
        p->ParameterType = NdisParameterInteger;
        p->ParameterData.IntegerData = ULONG(v->data[0]) | ULONG(v->data[1]) << 8 |
                                       ULONG(v->data[2]) << 16 | ULONG(v->data[3]) << 24;
    } else if (v->type == kRegSz &&
               (type == NdisParameterInteger || type == NdisParameterHexInteger)) {
        ULONG n = 0;
        // Text that is no number fails the read instead of falling back to a string.
        if (!parseNumber(textOf(*v), type == NdisParameterHexInteger, &n)) return;
        p->ParameterType = type;
        p->ParameterData.IntegerData = n;
    } else if (v->type == kRegSz || v->type == kRegMultiSz) {
        // A multi-string keeps all its bytes, since the zeros inside it separate the entries.
        const std::string text =
            v->type == kRegSz ? textOf(*v) : std::string(v->data.begin(), v->data.end());
        auto s = std::make_unique<std::u16string>();
        if (nt) {
            for (char c : text) s->push_back(widen1252(uint8_t(c)));
            // Length excludes the zero added below and MaximumLength includes it: "eth0" gives 8
            // and 10. The cap keeps both within a USHORT and even.
            p->ParameterData.StringData.Length = USHORT(std::min<size_t>(s->size() * 2, 0xFFFE));
        } else {
            // 8-bit text in the same buffer, Length in bytes.
            s->assign((text.size() + 2) / 2, u'\0');
            std::memcpy(s->data(), text.data(), text.size());
            p->ParameterData.StringData.Length = USHORT(std::min<size_t>(text.size(), 0xFFFE));
        }
        s->push_back(u'\0');
        p->ParameterType = v->type == kRegSz ? NdisParameterString : NdisParameterMultiString;
        p->ParameterData.StringData.MaximumLength = USHORT(std::min<size_t>(s->size() * 2, 0xFFFE));
        // Taken after the last push_back, which may reallocate the text.
        p->ParameterData.StringData.Buffer = s->data();
        h->strings.push_back(std::move(s));
    } else if (v->type == kRegBinary) {
        auto b = std::make_unique<std::vector<uint8_t>>(v->data);
        // Rounds the storage up to whole WCHARs; Length keeps the true count, so 5 bytes occupy 6
        // but report 5.
        b->resize((b->size() + 1) & ~size_t(1));
        p->ParameterType = NdisParameterBinary;
        p->ParameterData.StringData.Length = USHORT(std::min<size_t>(v->data.size(), 0xFFFE));
        p->ParameterData.StringData.MaximumLength = p->ParameterData.StringData.Length;
        p->ParameterData.StringData.Buffer = reinterpret_cast<WCHAR*>(b->data());
        h->blobs.push_back(std::move(b));
    } else {
        return;
    }
    *value = p.get();
    h->params.push_back(std::move(p));
    *status = NDIS_STATUS_SUCCESS;
}

void NdisReadNetworkAddress(PNDIS_STATUS status, PVOID* address, UINT* length, NDIS_HANDLE handle) {
    *status = NDIS_STATUS_FAILURE;
    *address = nullptr;
    *length = 0;
    ConfigHandle* h = handleOf(handle);
    if (!h) return;
    std::optional<ConfigValue> v = h->adapter->setup().config->read("NetworkAddress");
    if (!v || v->type != kRegSz) return;
    const std::string text = textOf(*v);
    // Two hex digits per byte, at most 16 bytes: "001122AABBCC" gives 6. An address written with
    // dashes has 17 characters and fails as odd.
    if (text.empty() || text.size() % 2 || text.size() > 32) return;
    auto b = std::make_unique<std::vector<uint8_t>>();
    for (size_t i = 0; i < text.size(); i += 2) {
        ULONG byte = 0;
        if (!parseNumber(text.substr(i, 2), true, &byte)) return;
        b->push_back(uint8_t(byte));
    }
    *address = b->data();
    *length = UINT(b->size());
    h->blobs.push_back(std::move(b));
    *status = NDIS_STATUS_SUCCESS;
}

}  // namespace kern
