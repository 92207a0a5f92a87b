// Reading REGEDIT4 text into the registry: the whole text is parsed first,
// then applied in one transaction.
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/hex_digits.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry_store.h"

namespace win32 {

namespace {

using regstore::KeyId;
using regstore::Tx;

// Turns the text into a list of steps and then carries them out in order inside one write
// transaction. Parser checks the whole text first, so malformed text is refused before the
// registry is opened for writing. A key line yields a step that opens or deletes a key, and a
// value line yields a step that acts on the key opened last; the parser refuses values that have
// no such key. Each step keeps its own copies of names and data, and the number of its line, so
// that a failure in the store can still be reported against the text.
struct Step {
    enum Kind { OpenKey, DeleteKey, SetValue, DeleteValue } kind = OpenKey;
    size_t line = 0;
    KeyId root = 0;
    std::string path;  // below the root, for the key steps
    std::string name;  // for the value steps
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Line {
    // Counted from 1 over all lines, blank ones included, so that messages match what an editor
    // shows.
    size_t number;
    // A view into the text given to regeditImport, which must stay alive while the parser works.
    std::string_view text;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t number = 1;
    while (!text.empty()) {
        // Without a further line feed, end is npos and substr takes all that is left, so a last
        // line needs no line ending. A text that does end in a line feed gets no extra empty line
        // after it.
        const size_t end = text.find('\n');
        lines.push_back({number++, trim(text.substr(0, end))});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// 1 to maxDigits hexadecimal digits, the whole of s.
std::optional<uint32_t> parseHex(std::string_view s, size_t maxDigits) {
    // The callers' limits of 2 and 8 digits keep the result within a byte or within 32 bits, so
    // the shift below loses nothing. "1f" gives 1, then 1 * 16 + 15 = 31.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        const int d = bytes::hexDigitValue(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
}

// Used for the data prefixes, so DWORD: and Hex: are accepted as well. The REGEDIT4 line is
// compared exactly.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           regstore::foldName(s.substr(0, prefix.size())) == regstore::foldName(prefix);
}

class Parser {
  public:
    explicit Parser(std::string_view text) : lines_(splitLines(text)) {}

    RegeditResult parse(std::vector<Step>& steps) {
        size_t i = 0;
        while (i < lines_.size() && lines_[i].text.empty()) ++i;
        if (i == lines_.size() || lines_[i].text != kRegeditHeader)
            return error(i < lines_.size() ? lines_[i].number : 1,
                         "the text does not begin with REGEDIT4");
        // value() may move i over the continuation lines of a hex list, so the loop resumes after
        // them.
        for (++i; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            if (line.text.empty() || line.text.front() == ';') continue;
            RegeditResult r;
            if (line.text.front() == '[')
                r = section(line, steps);
            else if (line.text.front() == '"' || line.text.front() == '@')
                r = value(i, steps);
            else
                r = error(line.number, "not a key, a value or a comment");
            if (!r.ok()) return r;
        }
        return {};
    }

  private:
    static RegeditResult error(size_t line, std::string_view what) {
        return {ERROR_INVALID_DATA, line,
                "line " + std::to_string(line) + ": " + std::string(what)};
    }

    RegeditResult section(const Line& line, std::vector<Step>& steps) {
        // This also catches a lone "[", whose last character is the bracket itself, so the text
        // has at least 2 characters when the next line takes 2 off.
        if (line.text.back() != ']') return error(line.number, "a key line must end with ]");
        std::string_view inner = line.text.substr(1, line.text.size() - 2);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        Step step;
        step.kind = remove ? Step::DeleteKey : Step::OpenKey;
        step.line = line.number;
        std::string_view rest;
        // Names end at a zero byte wherever the system passes them on.
        if (inner.find('\0') != std::string_view::npos)
            return error(line.number, "the key holds a zero byte");
        if (!regstore::splitFullPath(inner, step.root, rest))
            return error(line.number, "the key does not begin with a registry root");
        // The same checks as the store's, so that a bad name is the text's fault.
        if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
        size_t depth = 0;
        // Counts the names in rest while checking each. For Software\x (10 characters) the names
        // end at 8 and 10, start becomes 11, and depth is 2. The test is <= so that a backslash
        // still at the end gives one more, empty name: of two trailing backslashes one was removed
        // above, and the other is refused here.
        for (size_t start = 0; start <= rest.size() && !rest.empty(); ++depth) {
            size_t end = rest.find('\\', start);
            if (end == std::string_view::npos) end = rest.size();
            if (end == start) return error(line.number, "the key path has an empty name");
            if (end - start > regstore::kMaxKeyName)
                return error(line.number, "a key name is longer than 255 characters");
            start = end + 1;
        }
        // A deeper key that the registry holds from before the limit may
        // still be deleted.
        if (!remove && depth > regstore::kMaxDepth)
            return error(line.number, "the key lies deeper than " +
                                          std::to_string(regstore::kMaxDepth) +
                                          " levels below its root");
        // Tested after the trailing backslash is gone, so a root written with one is refused too.
        if (remove && rest.empty()) return error(line.number, "a root key cannot be deleted");
        step.path = std::string(rest);
        // A deleted key takes no values: value lines are errors until the next key line that opens
        // one. sawKey_ only chooses the wording of that error.
        inKey_ = !remove;
        sawKey_ = true;
        steps.push_back(std::move(step));
        return {};
    }

    // A quoted string at s[pos]; pos ends past the closing quote.
    static std::optional<std::string> quoted(std::string_view s, size_t& pos) {
        // pos must be on the opening quote at entry. From "a\"b" (6 characters with its quotes)
        // the result is a"b and pos ends at 6. Without a closing quote the result is empty and pos
        // is of no use.
        std::string out;
        for (++pos; pos < s.size(); ++pos) {
            const char c = s[pos];
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c == '\\') {
                // A backslash before any other character, or at the very end, makes the whole
                // string invalid rather than standing for itself.
                if (pos + 1 >= s.size() || (s[pos + 1] != '\\' && s[pos + 1] != '"'))
                    return std::nullopt;
                ++pos;
            }
            out += s[pos];
        }
        return std::nullopt;
    }

    // The value line at lines_[i]; a hex list may take the lines after it,
    // and i is left on the last line used.
    RegeditResult value(size_t& i, std::vector<Step>& steps) {
        // Stays valid while hexValue moves i, because lines_ does not change during parsing.
        const Line& line = lines_[i];
        if (!inKey_)
            return error(line.number,
                         sawKey_ ? "a value under a deleted key" : "a value before the first key");
        const std::string_view s = line.text;
        Step step;
        step.kind = Step::SetValue;
        step.line = line.number;
        size_t pos = 0;
        // step.name stays empty, which is how the store names the default value. A line that
        // begins with "" gives the same name.
        if (s[0] == '@') {
            pos = 1;
        } else {
            auto name = quoted(s, pos);
            if (!name) return error(line.number, "the value name is not a proper quoted string");
            if (name->find('\0') != std::string::npos)
                return error(line.number, "the value name holds a zero byte");
            step.name = std::move(*name);
        }
        while (pos < s.size() && isBlank(s[pos])) ++pos;
        if (pos >= s.size() || s[pos] != '=')
            return error(line.number, "= is missing after the value name");
        ++pos;
        while (pos < s.size() && isBlank(s[pos])) ++pos;
        const std::string_view data = s.substr(pos);
        if (data == "-") {
            step.kind = Step::DeleteValue;
        } else if (!data.empty() && data.front() == '"') {
            // end starts on the opening quote and must finish at the end of the data, so anything
            // after the closing quote is refused. Blanks at the end of the line were trimmed
            // before.
            size_t end = 0;
            auto text = quoted(data, end);
            if (!text || end != data.size())
                return error(line.number, "the text is not a proper quoted string");
            // A text ends at its first zero byte: what followed would be lost.
            // Such a value is written as hex(1): instead, as the export does.
            if (text->find('\0') != std::string::npos)
                return error(line.number,
                             "the text holds a zero byte (hex(1): keeps such a value)");
            step.type = REG_SZ;
            step.data.assign(text->begin(), text->end());
            // The terminating zero belongs to the stored data: "ab" becomes the 3 bytes 61 62 00.
            step.data.push_back(0);
        } else if (startsWithNoCase(data, "dword:")) {
            auto v = parseHex(data.substr(6), 8);
            if (!v) return error(line.number, "a dword needs 1 to 8 hexadecimal digits");
            step.type = REG_DWORD;
            bytes::Builder b;
            b.u32(*v);
            step.data = b.take();
        } else if (startsWithNoCase(data, "hex")) {
            if (RegeditResult r = hexValue(i, data.substr(3), step); !r.ok()) return r;
        } else {
            return error(line.number, "the value's data is not text, dword:, hex: or -");
        }
        if (step.name.size() > regstore::kMaxValueName)
            return error(line.number, "the value name is too long");
        steps.push_back(std::move(step));
        return {};
    }

    // After "hex": ":" or "(N):", then the byte list.
    RegeditResult hexValue(size_t& i, std::string_view s, Step& step) {
        // Errors in the list name the line on which the value begins, even when the fault is on a
        // continuation line.
        const size_t first = lines_[i].number;
        step.type = REG_BINARY;
        if (!s.empty() && s.front() == '(') {
            const size_t close = s.find(')');
            // A missing ) and empty brackets both give no type and end in the same error. For (7)
            // close is 2, so one digit is read.
            auto type = close == std::string_view::npos ? std::nullopt
                                                        : parseHex(s.substr(1, close - 1), 8);
            if (!type) return error(first, "hex( needs a hexadecimal type and )");
            step.type = *type;
            s.remove_prefix(close + 1);
        }
        if (s.empty() || s.front() != ':') return error(first, "hex needs a : before its bytes");
        s.remove_prefix(1);
        std::string list(s);
        // Joins the lines into one list before any byte is read. Nothing is skipped here: a line
        // beginning with ; becomes part of the list and fails as a byte, and a blank line ends the
        // list, which is an error if a comma came before it.
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (++i >= lines_.size())
                return error(first, "the hex list continues past the end of the text");
            list += lines_[i].text;
        }
        std::string_view rest = list;
        // An empty list is accepted and gives a value with no bytes, the form in which the export
        // writes one.
        while (!trim(rest).empty()) {
            const size_t comma = rest.find(',');
            auto byte = parseHex(trim(rest.substr(0, comma)), 2);
            if (!byte) return error(first, "the hex list holds something that is not a byte");
            step.data.push_back(static_cast<BYTE>(*byte));
            // From "61,00" the first round takes 61 and moves past the comma; the second finds no
            // comma, takes 00 and stops here. Two commas in a row leave an empty piece, which
            // parseHex refuses.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
            if (trim(rest).empty()) return error(first, "the hex list ends with a comma");
        }
        return {};
    }

    std::vector<Line> lines_;
    bool inKey_ = false;
    bool sawKey_ = false;
};

std::string describeKey(const Step& step) {
    std::string s(regstore::rootName(step.root));
    if (!step.path.empty()) s += "\\" + step.path;
    return s;
}

// Words an error of the store for the line that asked for the change. rc is kept as the result's
// code, and key appears only when access was denied.
RegeditResult failure(const Step& step, LONG rc, const std::string& key) {
    std::string what;
    switch (rc) {
        case ERROR_ACCESS_DENIED:
            what = "access to " + key + " is denied";
            break;
        case ERROR_BADDB:
            what = "the registry database is damaged";
            break;
        default:
            what = "the registry refused the change (error " + std::to_string(rc) + ")";
    }
    return {rc, step.line, "line " + std::to_string(step.line) + ": " + what};
}

}  // namespace

RegeditResult regeditImport(std::string_view text) {
    std::vector<Step> steps;
    Parser parser(text);
    if (RegeditResult r = parser.parse(steps); !r.ok()) return r;

    RegeditResult result;
    const LONG rc = regstore::writeTx([&](Tx& tx) {
        // Carries the opened key from an OpenKey step to the value steps after it. A DeleteKey
        // step leaves it alone, which does no harm: the parser lets no value step follow until
        // another key is opened.
        KeyId current = 0;
        std::string currentName;
        for (const Step& step : steps) {
            LONG rc = ERROR_SUCCESS;
            switch (step.kind) {
                case Step::OpenKey: {
                    bool created = false;
                    // Set before create, so that a refusal of the key itself is reported by name,
                    // as is one of a value under it.
                    currentName = describeKey(step);
                    rc = tx.create(step.root, step.path, current, created);
                    break;
                }
                case Step::DeleteKey: {
                    KeyId key = 0;
                    rc = tx.open(step.root, step.path, key);
                    // The key is already absent, so the step is done; break leaves the switch with
                    // rc cleared.
                    if (rc == ERROR_FILE_NOT_FOUND) {
                        rc = ERROR_SUCCESS;
                        break;
                    }
                    if (rc == ERROR_SUCCESS) rc = tx.mayWrite(key, true);
                    if (rc == ERROR_SUCCESS) rc = tx.removeTree(key);
                    // Built only for the message, when the deletion has failed.
                    if (rc) currentName = describeKey(step);
                    break;
                }
                case Step::SetValue:
                    rc = tx.mayWrite(current);
                    if (rc == ERROR_SUCCESS)
                        rc = tx.setValue(current, step.name, step.type, step.data);
                    break;
                case Step::DeleteValue:
                    rc = tx.mayWrite(current);
                    if (rc == ERROR_SUCCESS) rc = tx.removeValue(current, step.name);
                    // Covers a value that was not there; a refusal by mayWrite keeps its own code.
                    if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
                    break;
            }
            if (rc) {
                // The message has to be made here, while the step is at hand; the returned rc then
                // makes the transaction fail as a whole.
                result = failure(step, rc, currentName);
                return rc;
            }
        }
        return ERROR_SUCCESS;
    });
    // No step set a result, so the transaction itself failed and there is no line to name.
    if (rc && result.ok())
        result = {rc, 0, "the registry could not be opened (error " + std::to_string(rc) + ")"};
    return result;
}

}  // namespace win32
