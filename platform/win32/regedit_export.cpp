// Writing key trees as REGEDIT4 text.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "base/bytes.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry_store.h"

namespace win32 {

namespace {

using regstore::KeyId;
using regstore::Tx;

// Walks key trees depth first and turns them into text, choosing for each value a notation that
// keeps its exact bytes. regeditExport runs the walk inside one read transaction: exportTree
// decides which key comes next, exportKey writes that key's section and hands its subkeys back,
// and appendValue picks the notation. The text gathers in one Sink, which passes it to the stream
// between sections once enough has piled up. Errors travel up as a RegeditResult, and text still
// waiting in the Sink is then dropped.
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
        // C:\x is written C:\\x. The importer accepts no escapes but these two.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// Text that reads back as the same REG_SZ: one terminating zero, no other
// zero and no line break.
bool quotable(const regstore::Value& v) {
    // A REG_SZ with no bytes at all fails here too: "" would read back as one zero byte, so it
    // goes out as hex(1): with an empty list. The bytes 61 00 pass and become "a"; a lone 61 does
    // not.
    if (v.data.empty() || v.data.back() != 0) return false;
    const std::string_view s(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
    return s.find('\0') == std::string_view::npos && !hasLineBreak(s);
}

// lineStart is the offset in out where the current line begins, so the value's name and prefix
// count towards the width. After "Blob"=hex: (11 characters) the first line takes 21 bytes: 11 +
// 21 * 3 = 74, and 3 more would pass 76. A continuation line starts with 2 blanks and takes 24.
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
        // The terminating zero is left off; the importer puts it back.
        appendQuoted(out, {reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1});
    } else if (v.type == REG_DWORD && v.data.size() == 4 && bytes::load32(v.data, 0, dword)) {
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", dword);
        out += text;
    } else {
        if (v.type == REG_BINARY) {
            out += "hex:";
        } else {
            // The type is in hexadecimal, as the importer reads it: type 16 becomes hex(10):.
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

// Text on its way out: written in pieces as the tree is walked, so that a
// large registry never stands whole in memory.
class Sink {
  public:
    explicit Sink(std::ostream& out) : out_(out) {}
    std::string& text() { return buffer_; }
    // False once the stream failed.
    bool flush(bool always = false) {
        // Tested once a whole section is in the buffer, so one key with large values can take it
        // well past this size.
        constexpr size_t kPiece = 64 * 1024;
        if (always || buffer_.size() >= kPiece) {
            out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
            buffer_.clear();
        }
        return out_.good();
    }

  private:
    std::ostream& out_;
    std::string buffer_;
};

RegeditResult unreadable(LONG rc) {
    return {rc, 0, "the registry could not be read"};
}

RegeditResult unwritableStream() {
    return {ERROR_CANTWRITE, 0, "the text could not be written"};
}

// One key's section; its subkeys come back in children.
RegeditResult exportKey(Tx& tx, KeyId key, const std::string& path,
                        std::vector<regstore::Child>& children, Sink& sink) {
    std::vector<regstore::Value> values;
    if (LONG rc = tx.values(key, values)) return unreadable(rc);
    std::string& out = sink.text();
    out += kEol;
    out += '[';
    out += path;
    out += ']';
    out += kEol;
    for (const auto& v : values) {
        // The importer cuts its text into lines before it looks at quotes, so no escape could hold
        // such a name together.
        if (hasLineBreak(v.name)) return unwritable(path);
        appendValue(out, v);
    }
    if (LONG rc = tx.children(key, children)) return unreadable(rc);
    if (!sink.flush()) return unwritableStream();
    return {};
}

// The key and its subtree, parents before children, each in creation order.
// One path grows and shrinks as the walk goes down and up, and each level
// keeps only its subkeys' names: the memory is that of the tree, not of its
// depth times its width.
RegeditResult exportTree(Tx& tx, KeyId top, const std::string& topPath, Sink& sink) {
    // A key whose section is written and whose subkeys are being walked. next indexes the subkey
    // to take up next; pathLength is the length of this key's own path within the shared one.
    struct Level {
        std::vector<regstore::Child> children;
        size_t next = 0;
        size_t pathLength = 0;
    };
    if (hasLineBreak(topPath)) return unwritable(topPath);
    std::string path = topPath;
    std::vector<Level> levels(1);
    if (RegeditResult r = exportKey(tx, top, path, levels.back().children, sink); !r.ok()) return r;
    levels.back().pathLength = path.size();
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children.size()) {
            levels.pop_back();
            continue;
        }
        const regstore::Child& child = level.children[level.next++];
        // Cuts off the sibling walked before and all below it. With pathLength 17,
        // HKEY_CURRENT_USER\A\B shrinks to HKEY_CURRENT_USER and then grows to
        // HKEY_CURRENT_USER\C.
        path.resize(level.pathLength);
        path += '\\';
        path += child.name;
        if (hasLineBreak(child.name)) return unwritable(path);
        std::vector<regstore::Child> below;
        if (RegeditResult r = exportKey(tx, child.id, path, below, sink); !r.ok()) return r;
        // push_back may move the levels in memory, so level must not be used after it; the next
        // round fetches it anew.
        levels.push_back({std::move(below), 0, path.size()});
    }
    return {};
}

}  // namespace

RegeditResult regeditExport(std::string_view keyPath, std::ostream& stream) {
    Sink sink(stream);
    sink.text() = kRegeditHeader;
    sink.text() += kEol;
    RegeditResult result;
    const LONG rc = regstore::readTx([&](Tx& tx) {
        if (keyPath.empty()) {
            // Root ids run from 1 to kLastRoot, and the first root that fails ends the loop with
            // its result kept.
            for (KeyId root = 1; root <= regstore::kLastRoot && result.ok(); ++root)
                result = exportTree(tx, root, std::string(regstore::rootName(root)), sink);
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
        // The section headings are built from the root and path the store gives for the opened
        // key, not from the caller's spelling in keyPath.
        if (rc == ERROR_SUCCESS) rc = tx.pathOf(key, keyRoot, path);
        if (rc) {
            result = {rc, 0,
                      std::string(keyPath) +
                          (rc == ERROR_FILE_NOT_FOUND ? ": no such key" : ": cannot be read")};
            return rc;
        }
        std::string full(regstore::rootName(keyRoot));
        if (!path.empty()) full += "\\" + path;
        result = exportTree(tx, key, full, sink);
        return result.error;
    });
    // An error with result still ok came from the transaction itself, not from the walk.
    if (rc && result.ok()) result = unreadable(rc);
    if (!result.ok()) return result;
    sink.text() += kEol;
    // Forced, because the last piece is usually below the size at which flush writes by itself.
    if (!sink.flush(true)) return unwritableStream();
    return result;
}

RegeditResult regeditExport(std::string_view keyPath, std::string& text) {
    // keyPath must not point into text, which is emptied before keyPath is read.
    text.clear();
    std::ostringstream out;
    RegeditResult result = regeditExport(keyPath, out);
    if (result.ok()) text = std::move(out).str();
    return result;
}

}  // namespace win32
