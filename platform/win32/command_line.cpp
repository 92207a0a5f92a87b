/*
 * Splitting walks the line once with a single index, first over the program name and then argument
 * by argument; joining writes the quoting that this walk undoes. The program name has its own,
 * simpler rule in both directions, as backslashes have no special meaning there.
 */
#include "platform/win32/command_line.h"

namespace win32 {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string quoteProgram(std::string_view name) {
    bool plain = !name.empty() && name[0] != '"';
    for (char c : name) plain = plain && !isBlank(c);
    if (plain) return std::string(name);
    std::string out = "\"";
    for (char c : name)
        if (c != '"') out += c;
    return out + '"';
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> argv;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && isBlank(line[i])) ++i;
    if (i == n) return argv;

    std::string program;
    if (line[i] == '"') {
        for (++i; i < n && line[i] != '"'; ++i) program += line[i];
        // Without a closing quote the name runs to the end of the line.
        if (i < n) ++i;
    } else {
        for (; i < n && !isBlank(line[i]); ++i) program += line[i];
    }
    argv.push_back(std::move(program));

    for (;;) {
        while (i < n && isBlank(line[i])) ++i;
        if (i == n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            size_t slashes = 0;
            while (i < n && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash, and the quote opens or closes a group.
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    // So "a""b c" splits into a"b and c, because the blank is no longer inside
                    // quotes.
                    quoted = false;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.append(slashes, '\\');
                if (i < n && (quoted || !isBlank(line[i]))) arg += line[i++];
            }
        }
        // Reached for "" as well, which gives an empty argument.
        argv.push_back(std::move(arg));
    }
    return argv;
}

std::string quoteArgument(std::string_view argument) {
    // An empty argument has to be quoted, or it would vanish when the line is split.
    bool plain = !argument.empty();
    for (char c : argument) plain = plain && !isBlank(c) && c != '"';
    if (plain) return std::string(argument);
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote, and before the closing one, double.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + '"';
}

std::string joinCommandLine(const std::vector<std::string>& argv) {
    std::string out;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) out += ' ';
        out += i == 0 ? quoteProgram(argv[0]) : quoteArgument(argv[i]);
    }
    return out;
}

}  // namespace win32
