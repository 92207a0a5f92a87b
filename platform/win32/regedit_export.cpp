// Writing key trees as REGEDIT4 text.
#include <algorithm>
#include <cstdio>

#include "base/bytes.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry_store.h"

namespace win32 {

namespace {

using regstore::KeyId;
using regstore::Tx;

constexpr std::string_view kEol = "\r\n";
// regedit keeps hex lists within 80 columns, continuing with "\" and an
// indent of two.
constexpr size_t kHexWidth = 76;

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// Text that reads back as the same REG_SZ: one terminating zero, no other
// zero and no line break.
bool quotable(const regstore::Value& v) {
    if (v.data.empty() || v.data.back() != 0) return false;
    const std::string_view s(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
    return s.find('\0') == std::string_view::npos && !hasLineBreak(s);
}

void appendHex(std::string& out, size_t lineStart, const std::vector<BYTE>& data) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            out += ',';
            if (out.size() - lineStart + 3 > kHexWidth) {
                out += '\\';
                out += kEol;
                lineStart = out.size();
                out += "  ";
            }
        }
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
}

void appendValue(std::string& out, const regstore::Value& v) {
    const size_t lineStart = out.size();
    if (v.name.empty())
        out += '@';
    else
        appendQuoted(out, v.name);
    out += '=';
    DWORD dword = 0;
    if (v.type == REG_SZ && quotable(v)) {
        appendQuoted(out, {reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1});
    } else if (v.type == REG_DWORD && v.data.size() == 4 && bytes::load32(v.data, 0, dword)) {
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", dword);
        out += text;
    } else {
        if (v.type == REG_BINARY) {
            out += "hex:";
        } else {
            char text[16];
            std::snprintf(text, sizeof text, "hex(%x):", v.type);
            out += text;
        }
        appendHex(out, lineStart, v.data);
    }
    out += kEol;
}

RegeditResult unwritable(const std::string& path) {
    return {ERROR_INVALID_DATA, 0, path + ": a name with a line break cannot be written as text"};
}

// The key and its subtree, parents before children, each in creation order.
RegeditResult exportTree(Tx& tx, KeyId top, const std::string& topPath, std::string& out) {
    struct Pending {
        KeyId id;
        std::string path;
    };
    std::vector<Pending> stack{{top, topPath}};
    std::vector<regstore::Child> children;
    std::vector<regstore::Value> values;
    while (!stack.empty()) {
        Pending key = std::move(stack.back());
        stack.pop_back();
        if (hasLineBreak(key.path)) return unwritable(key.path);
        if (LONG rc = tx.values(key.id, values)) return {rc, 0, "the registry could not be read"};
        out += kEol;
        out += '[' + key.path + ']';
        out += kEol;
        for (const auto& v : values) {
            if (hasLineBreak(v.name)) return unwritable(key.path);
            appendValue(out, v);
        }
        if (LONG rc = tx.children(key.id, children))
            return {rc, 0, "the registry could not be read"};
        // Reversed onto the stack so that they come off in order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({it->id, key.path + "\\" + it->name});
    }
    return {};
}

}  // namespace

RegeditResult regeditExport(std::string_view keyPath, std::string& text) {
    text.clear();
    std::string out(kRegeditHeader);
    out += kEol;
    RegeditResult result;
    const LONG rc = regstore::readTx([&](Tx& tx) {
        if (keyPath.empty()) {
            for (KeyId root = 1; root <= regstore::kLastRoot && result.ok(); ++root)
                result = exportTree(tx, root, std::string(regstore::rootName(root)), out);
            return result.error;
        }
        KeyId root = 0;
        std::string_view rest;
        if (!regstore::splitFullPath(keyPath, root, rest)) {
            result = {ERROR_INVALID_PARAMETER, 0, std::string(keyPath) + ": not a registry root"};
            return result.error;
        }
        KeyId key = 0;
        KeyId keyRoot = 0;
        std::string path;
        LONG rc = tx.open(root, rest, key);
        if (rc == ERROR_SUCCESS) rc = tx.pathOf(key, keyRoot, path);
        if (rc) {
            result = {rc, 0,
                      std::string(keyPath) +
                          (rc == ERROR_FILE_NOT_FOUND ? ": no such key" : ": cannot be read")};
            return rc;
        }
        std::string full(regstore::rootName(keyRoot));
        if (!path.empty()) full += "\\" + path;
        result = exportTree(tx, key, full, out);
        return result.error;
    });
    if (rc && result.ok()) result = {rc, 0, "the registry could not be read"};
    if (!result.ok()) return result;
    out += kEol;
    text = std::move(out);
    return result;
}

}  // namespace win32
