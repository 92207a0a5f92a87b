/*
 * Turns Windows path text into host paths and back, and lists folders with two layers merged, the
 * machine directory over the bin folder. Text is split, its dots are applied to a base that may
 * come from the working directory, and the resulting AbsolutePath is walked first through the
 * drive's host folder and then, below a mapped folder, through the bin folder. Listing merges in
 * the same order, so the machine's own entries win in both. Nothing is cached: settings, working
 * directory and folders are read on each call. Mapping creates nothing, so a caller about to
 * create an entry passes the result to prepareCreate first.
 */
#include "platform/win32/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/win32/ansi_case.h"
#include "platform/win32/edition_files.h"
#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/machine_programs.h"

namespace win32 {

namespace fs = std::filesystem;

namespace {

using Components = std::vector<std::string>;

// Components hold no separators and no "." or ".."; an empty list is the drive's root.
struct AbsolutePath {
    char drive = 'C';  // upper case
    Components components;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upperDrive(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

bool validComponent(std::string_view c) {
    for (const char ch : c) {
        // The cast keeps letters from 0x80 up valid where char is signed. This test also has to
        // come before strchr, which would find a zero byte at the end of its list.
        if (static_cast<unsigned char>(ch) < 0x20) return false;
        if (std::strchr("<>:\"|?*", ch)) return false;
    }
    return true;
}

// Splits on both separators; false when a component is no valid name.
bool split(std::string_view text, Components& out) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !isSeparator(text[j])) ++j;
        // Nothing lies between i and j only when separators end the text, so "a//b\" gives a and
        // b.
        if (j > i) {
            const std::string_view c = text.substr(i, j - i);
            if (c != "." && c != ".." && !validComponent(c)) return false;
            out.emplace_back(c);
        }
        i = j;
    }
    return true;
}

// Applies "." and ".." by name; ".." at the root stays there. Returns how
// many ".." went above the root (for paths outside the machine).
size_t applyDots(const Components& in, Components& base) {
    // Base is changed in place: {a} with "..", "..", "b" becomes {b} and the result is 1.
    size_t above = 0;
    for (const auto& c : in) {
        if (c == ".") continue;
        if (c == "..") {
            if (base.empty())
                ++above;
            else
                base.pop_back();
            continue;
        }
        base.push_back(c);
    }
    return above;
}

std::string windowsText(const AbsolutePath& p) {
    std::string s{p.drive, ':', '\\'};
    // Separators go between components only, so a root keeps its backslash ("C:\") and other paths
    // end without one.
    for (size_t i = 0; i < p.components.size(); ++i) {
        if (i) s += '\\';
        s += p.components[i];
    }
    return s;
}

std::optional<AbsolutePath> parseAbsolute(std::string_view text) {
    if (text.size() < 3 || !isDriveLetter(text[0]) || text[1] != ':' || !isSeparator(text[2]))
        return std::nullopt;
    AbsolutePath p{upperDrive(text[0]), {}};
    Components parts;
    // The text from offset 2 still starts with its separator, which split skips. The count from
    // applyDots is dropped, as ".." stops at the root: "c:/a/../../b" gives C and {b}.
    if (!split(text.substr(2), parts)) return std::nullopt;
    applyDots(parts, p.components);
    return p;
}

// A link is not followed, so one whose target is missing still counts as an entry and its name as
// taken.
bool existsNoFollow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Links are followed here: a link to a folder is a folder. An error answers false.
bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// The entry of dir that name means: itself, else the first that matches
// ignoring case, in byte order.
std::optional<fs::path> findEntry(const fs::path& dir, const std::string& name) {
    if (existsNoFollow(dir / name)) return dir / name;
    std::optional<std::string> best;
    std::error_code ec;
    // The host lists entries in no fixed order, so the scan runs to the end and keeps the smallest
    // name: of "ReadMe" and "README", "readme" means "README".
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equalsIgnoreCaseAnsi(entry, name) && (!best || entry < *best)) best = entry;
    }
    if (!best) return std::nullopt;
    return dir / *best;
}

struct Walk {
    fs::path host;
    size_t resolved = 0;   // components found, from the first
    bool blocked = false;  // a file stands where a folder is needed
};

// Looks components up from index from on, until one is missing; the rest are appended as given.
// With only "a" on the host, {A, b, c} gives base/a/b/c and resolved 1. Callers compare resolved
// with the number of components after from.
Walk walk(const fs::path& base, const Components& components, size_t from = 0) {
    Walk w{base};
    bool present = isDirectory(base);
    for (size_t i = from; i < components.size(); ++i) {
        if (present) {
            if (auto entry = findEntry(w.host, components[i])) {
                w.host = *entry;
                ++w.resolved;
                // The last component may be a file, an earlier one may not. The file itself is
                // counted in resolved, so {file, x} looks like a folder with one missing entry;
                // callers must test blocked before they take resolved + 1 as creatable.
                if (i + 1 < components.size() && !isDirectory(w.host)) {
                    w.blocked = true;
                    present = false;
                }
                continue;
            }
            present = false;
        }
        w.host /= components[i];
    }
    return w;
}

bool prefixMatches(const Components& path, const Components& of, size_t count) {
    if (path.size() < count || of.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!equalsIgnoreCaseAnsi(path[i], of[i])) return false;
    return true;
}

// The folders that show the bin folder, the Windows folder first, so that the
// system folder below it is the one a path inside both is in.
std::vector<AbsolutePath> mappedFolders() {
    const Edition e = MachineEnv::current().settings().edition;
    std::vector<AbsolutePath> out;
    // The order matters: resolveAbsolute keeps the last folder that matches.
    for (const std::string& f : {windowsFolder(e), systemFolder(e), std::string(kProgramFolder)})
        if (auto p = parseAbsolute(f)) out.push_back(*p);
    return out;
}

// Whether the mapped folder shows the built entry name: the machine's own
// programs only at their places, the system modules only on the editions
// that have them, everything else in the system and program folders.
bool shows(const AbsolutePath& folder, std::string_view name) {
    const Edition e = MachineEnv::current().settings().edition;
    // Equal lengths make the prefix test a comparison of whole paths, ignoring case.
    auto is = [&](const std::string& text) {
        const auto p = parseAbsolute(text);
        return p && p->drive == folder.drive && p->components.size() == folder.components.size() &&
               prefixMatches(p->components, folder.components, folder.components.size());
    };
    // A machine program is decided here alone and never reaches the module test below, which would
    // show it in other folders.
    if (isMachineProgram(name)) {
        const unsigned places = machineProgramPlaces(name, MachineEnv::current().settings());
        return (is(windowsFolder(e)) && (places & kInWindowsFolder)) ||
               (is(systemFolder(e)) && (places & kInSystemFolder));
    }
    return !is(windowsFolder(e)) && moduleShown(name, MachineEnv::current().settings());
}

MappedPath fromHost(const fs::path& host, std::string windows) {
    MappedPath m;
    m.host = host;
    m.windows = std::move(windows);
    m.exists = existsNoFollow(host);
    m.directory = m.exists && isDirectory(host);
    return m;
}

PathResult resolveAbsolute(const AbsolutePath& path) {
    // Drive letters are upper case in AbsolutePath and lower case on the host: 'C' + 0x20 is 'c'.
    const fs::path drive =
        MachineEnv::current().dir() / std::string(1, static_cast<char>(path.drive + 0x20));
    const auto folders = mappedFolders();
    const Components& c = path.components;
    const size_t n = c.size();
    const std::string windows = windowsText(path);

    // Drive roots and the folders on the way to a mapped folder always exist.
    auto implicit = [&](size_t count) {
        if (count == 0) return true;
        // For a mapped C:\A\B this holds for C:\A and C:\A\B, but not for C:\A\B\x or C:\X.
        for (const auto& f : folders)
            if (f.drive == path.drive && count <= f.components.size() &&
                prefixMatches(c, f.components, count))
                return true;
        return false;
    };
    bool driveExists = path.drive == 'C' || isDirectory(drive);
    // A drive that carries a mapped folder exists without a host folder too.
    for (const auto& f : folders) driveExists = driveExists || f.drive == path.drive;
    if (!driveExists) return {ERROR_PATH_NOT_FOUND, {}};

    const Walk upper = walk(drive, c);
    // At a root both counts are 0 even when the drive has no host folder, hence the extra test;
    // such a root is answered as an implicit folder below.
    if (upper.resolved == n && (n > 0 || isDirectory(drive)))
        return {0, fromHost(upper.host, windows)};

    const AbsolutePath* mapped = nullptr;
    // No break: the last match wins, which is the system folder for a path inside both it and the
    // Windows folder. The pointer is into folders, which must outlive it.
    for (const auto& f : folders)
        if (f.drive == path.drive && prefixMatches(c, f.components, f.components.size()))
            mapped = &f;
    Walk lower;
    bool walked = false;
    // The mapped folder itself is the machine's own, so that what is created
    // there lands in the machine; the built modules show only below it.
    if (mapped && n > mapped->components.size() && shows(*mapped, c[mapped->components.size()])) {
        const size_t skip = mapped->components.size();
        // The components that name the mapped folder are skipped, as the bin folder stands in
        // their place.
        lower = walk(binDir(), c, skip);
        walked = true;
        if (!lower.blocked && lower.resolved == n - skip) {
            MappedPath m = fromHost(lower.host, windows);
            // Only the bin folder's own files are the built modules; a folder
            // below it (a tool's working folder, say) is an ordinary one.
            m.readOnly = n - skip == 1 && !m.directory;
            return {0, m};
        }
    }

    // Neither layer has the entry. The host path now says where it would be created, in the
    // machine's layer unless a folder below the bin folder takes it.
    MappedPath m;
    m.host = upper.host;
    m.windows = windows;
    if (implicit(n)) {
        m.exists = m.directory = m.implicitFolder = true;
        return {0, m};
    }
    if (upper.blocked) return {ERROR_PATH_NOT_FOUND, {}};
    // n is at least 1 here, since implicit(0) has returned above. This must come before the
    // resolved + 1 test: for C:\new.txt without a host folder "c", that test would hold too (0 + 1
    // == 1) and the missing folder would not be flagged for creation.
    if (implicit(n - 1)) {
        m.createParent = true;
        return {0, m};
    }
    // Only the last component is missing, and its parent is a real folder because blocked was
    // ruled out.
    if (upper.resolved + 1 == n) return {0, m};
    // For C:\A\sub\new with C:\A mapped and "sub" in the bin folder, 1 + 1 == 2 holds. An entry
    // directly in the mapped folder has returned above, so new ones do not land in the bin folder
    // itself.
    if (walked && !lower.blocked && lower.resolved + 1 == n - mapped->components.size()) {
        m.host = lower.host;  // a new entry in a folder below the bin folder
        return {0, m};
    }
    return {ERROR_PATH_NOT_FOUND, {}};
}

// A relative path from a working directory that lies outside the machine.
PathResult resolveOnHost(fs::path base, const Components& relative) {
    Components rest;
    // Each ".." left over climbs one host folder: from /home/u, "..\..\f" is /f. The parent of "/"
    // is "/", so climbing stops there.
    for (size_t up = applyDots(relative, rest); up > 0; --up) base = base.parent_path();
    const Walk w = walk(base, rest);
    // An empty rest, as from ".", resolves to the base itself.
    if (w.resolved == rest.size()) return {0, fromHost(w.host, {})};
    if (w.blocked || w.resolved + 1 != rest.size()) return {ERROR_PATH_NOT_FOUND, {}};
    MappedPath m;
    m.host = w.host;
    return {0, m};
}

// Falls back to "/" when the host cannot tell the directory, for example because it was removed.
fs::path workingDirectory() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? fs::path("/") : p;
}

void addEntries(const fs::path& dir, bool readOnly, std::vector<FolderEntry>& out,
                const AbsolutePath* mapped = nullptr) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (mapped && !shows(*mapped, name)) continue;
        bool known = false;
        // A name already in out hides a later one, so callers add the layer that should win first.
        for (const FolderEntry& e : out) known = known || equalsIgnoreCaseAnsi(e.name, name);
        if (!known) out.push_back({name, it->path(), isDirectory(it->path()), readOnly});
    }
}

}  // namespace

LONG listFolder(std::string_view windowsFolder, std::vector<FolderEntry>& entries) {
    entries.clear();
    const PathResult r = mapPath(windowsFolder);
    if (r.error) return r.error;
    if (!r.path.exists || !r.path.directory) return ERROR_PATH_NOT_FOUND;
    // An implicit folder without a host folder adds nothing here; its entries come from the loop
    // below.
    addEntries(r.path.host, r.path.readOnly, entries);
    if (const auto here = r.path.windows.empty() ? std::nullopt : parseAbsolute(r.path.windows)) {
        const Components& c = here->components;
        for (const auto& f : mappedFolders()) {
            if (f.drive != here->drive) continue;
            const size_t skip = f.components.size();
            if (c.size() < skip && prefixMatches(f.components, c, c.size())) {
                bool known = false;
                for (const FolderEntry& e : entries)
                    known = known || equalsIgnoreCaseAnsi(e.name, f.components[c.size()]);
                if (!known) entries.push_back({f.components[c.size()], {}, true, false});
            } else if (c.size() >= skip && prefixMatches(c, f.components, skip) &&
                       !r.path.readOnly) {
                // At the mapped folder itself no components are left and the walk ends at the bin
                // folder. Deeper down, the first component below the mapped folder must be shown
                // there, as in resolveAbsolute.
                const Walk lower = walk(binDir(), c, skip);
                if (c.size() == skip)
                    addEntries(lower.host, true, entries, &f);
                else if (!lower.blocked && lower.resolved == c.size() - skip &&
                         isDirectory(lower.host) && shows(f, c[skip]))
                    addEntries(lower.host, true, entries);
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return upperAnsi(a.name) < upperAnsi(b.name);
    });
    return 0;
}

// Tests the start only; mapPath may still refuse such a path for a bad character.
bool isFullWindowsPath(std::string_view p) {
    return p.size() >= 3 && isDriveLetter(p[0]) && p[1] == ':' && isSeparator(p[2]);
}

std::optional<std::string> devicePathName(std::string_view path) {
    // More than four characters are required, so "\\.\" without a name gives nothing. The name is
    // returned unchecked.
    if (path.size() > 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == '.' &&
        isSeparator(path[3]))
        return std::string(path.substr(4));
    return std::nullopt;
}

PathResult mapPath(std::string_view text) {
    if (text.empty()) return {ERROR_PATH_NOT_FOUND, {}};
    // Two leading separators must be caught before split, which would fold them into one and take
    // "\\server\x" for a rooted path.
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        if (text.size() >= 3 && (text[2] == '.' || text[2] == '?')) return {ERROR_INVALID_NAME, {}};
        return {ERROR_BAD_NETPATH, {}};
    }
    std::optional<char> drive;
    std::string_view rest = text;
    if (text.size() >= 2 && isDriveLetter(text[0]) && text[1] == ':') {
        drive = upperDrive(text[0]);
        rest = text.substr(2);
    }
    const bool rooted = !rest.empty() && isSeparator(rest[0]);
    Components parts;
    if (!split(rest, parts)) return {ERROR_INVALID_NAME, {}};

    const fs::path cwd = workingDirectory();
    std::optional<AbsolutePath> here;
    if (auto w = windowsPathOf(cwd)) here = parseAbsolute(*w);

    // With C:\A as working directory, "D:\x" and "D:x" give D:\x, "C:x" and "x" give C:\A\x, and
    // "\x" gives C:\x. "C:" alone is the working directory itself.
    AbsolutePath base;
    if (drive && rooted)
        base.drive = *drive;
    else if (drive)
        base = here && here->drive == *drive ? *here : AbsolutePath{*drive, {}};
    else if (rooted)
        base.drive = here ? here->drive : 'C';
    else if (here)
        base = *here;
    else
        return resolveOnHost(cwd, parts);
    // Dots are applied on top of the base, so ".." can climb out of the working directory.
    applyDots(parts, base.components);
    return resolveAbsolute(base);
}

std::optional<std::string> windowsPathOf(const fs::path& host) {
    std::error_code ec;
    // Both sides are made canonical, or a link in either would make an inside path look outside.
    // The tail need not exist. On failure h is empty and no root matches.
    const fs::path h = fs::weakly_canonical(fs::absolute(host, ec), ec);
    auto below = [&](const fs::path& root) -> std::optional<Components> {
        std::error_code e;
        const fs::path r = fs::weakly_canonical(root, e);
        if (e || r.empty()) return std::nullopt;
        // Compared by whole components: for root /m, /m/c/a gives {c, a}, /m gives an empty list,
        // and /m2 starts with ".." and gives nothing.
        const fs::path rel = h.lexically_relative(r);
        if (rel.empty()) return std::nullopt;
        Components out;
        for (const auto& part : rel) {
            const std::string s = part.string();
            if (s == "..") return std::nullopt;
            if (s != "." && !s.empty()) out.push_back(s);
        }
        return out;
    };
    if (auto rel = below(MachineEnv::current().dir()); rel && !rel->empty()) {
        const std::string& letter = rel->front();
        // Other folders of the machine directory, such as "mutexes", are no drives and get no
        // Windows path.
        if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z') {
            AbsolutePath p{upperDrive(letter[0]), Components(rel->begin() + 1, rel->end())};
            return windowsText(p);
        }
    }
    // The bin folder itself gives the program folder, though its entries may show in the system
    // folder too.
    if (auto rel = below(binDir())) {
        std::string s = kProgramFolder;
        for (const auto& c : *rel) s += "\\" + c;
        return s;
    }
    return std::nullopt;
}

LONG prepareCreate(const MappedPath& path) {
    // Without the flag the parent was found on the host. With it the parent may exist as well,
    // which create_directories accepts.
    if (!path.createParent) return 0;
    std::error_code ec;
    fs::create_directories(path.host.parent_path(), ec);
    return ec ? win32ErrorFromErrno(ec.value()) : 0;
}

LONG win32ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        // An errno without a case of its own still gives a nonzero error, so a failure cannot pass
        // for success.
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace win32
