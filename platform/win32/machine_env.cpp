/*
 * Reads and writes a machine's settings file and keeps the one MachineEnv the process works with.
 * current() builds it on first use from defaultDir(), with default settings when loadSettings
 * gives none; use() builds another and puts it in place of the old one. envMutex guards the
 * pointer, not the object behind it, so a reference from current() is good only until the next
 * use(). switches counts those replacements and is read without the lock.
 */
#include "platform/win32/machine_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "base/whole_file.h"

namespace win32 {

namespace {
struct EditionName {
    Edition edition;
    std::string_view name;
};
constexpr EditionName kEditions[] = {
    {Edition::Win95, "95"}, {Edition::Win98, "98"},     {Edition::WinME, "me"},
    {Edition::NT4, "nt4"},  {Edition::Win2000, "2000"}, {Edition::WinXP, "xp"},
};

std::mutex envMutex;
std::unique_ptr<MachineEnv> env;
std::atomic<uint64_t> switches{0};
}  // namespace

std::string_view editionName(Edition e) {
    for (const auto& n : kEditions)
        if (n.edition == e) return n.name;
    return "?";
}

std::optional<Edition> parseEdition(std::string_view text) {
    for (const auto& n : kEditions)
        if (n.name == text) return n.edition;
    return std::nullopt;
}

bool isNtFamily(Edition e) {
    return e == Edition::NT4 || e == Edition::Win2000 || e == Edition::WinXP;
}

// nullopt means that the file would not open or that a known key has a value out of its range: one
// bad value refuses the whole file. Unknown keys are passed over, and settings the file does not
// name keep their defaults.
std::optional<MachineSettings> loadSettings(const std::filesystem::path& dir) {
    std::ifstream in(dir / kSettingsFile);
    if (!in) return std::nullopt;
    MachineSettings s;
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so a value may hold more of them.
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "edition") {
            auto e = parseEdition(value);
            if (!e) return std::nullopt;
            s.edition = *e;
        } else if (key == "cpus") {
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            // Without digits end stays at the start, and "4x" leaves it on the x; both are
            // refused.
            if (end == value.c_str() || *end || n < 1 || n > 64) return std::nullopt;
            s.cpus = static_cast<int>(n);
        } else if (key == "user") {
            if (value != "admin" && value != "user") return std::nullopt;
            s.admin = value == "admin";
        } else if (key == "computername") {
            s.computerName = value;
        } else if (key == "subnet") {
            unsigned a = 0, b = 0, c = 0, d = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 ||
                a != 127 || b > 255 || c > 255 || d != 0)
                return std::nullopt;
            s.subnet = (a << 24) | (b << 16) | (c << 8);
        } else if (key == "wired") {
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end || n < 0 || n > 4) return std::nullopt;
            s.wired = static_cast<int>(n);
        } else if (key == "winsock2") {
            if (value != "0" && value != "1") return std::nullopt;
            s.winsock2 = value == "1";
        } else if (key == "without") {
            // Adds to the list, so several such lines add up.
            std::istringstream names(value);
            for (std::string name; names >> name;) s.without.push_back(name);
        }
    }
    return s;
}

bool createMachineDir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) == 0) return true;
    // Another process may have made it since the check above; that counts as success when it is a
    // directory.
    return errno == EEXIST && std::filesystem::is_directory(dir, ec);
}

bool createOwnerOnlyFile(const std::filesystem::path& path) {
    // O_EXCL makes the check and the creation one step, and a link in the last place counts as
    // existing instead of being followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

bool saveSettings(const std::filesystem::path& dir, const MachineSettings& s) {
    createMachineDir(dir);
    std::ostringstream out;
    out << "edition=" << editionName(s.edition) << "\n"
        << "cpus=" << s.cpus << "\n"
        << "user=" << (s.admin ? "admin" : "user") << "\n"
        << "computername=" << s.computerName << "\n";
    // From here on zero, false and empty values are left out, as loading gives the same defaults.
    if (s.subnet)
        out << "subnet=" << (s.subnet >> 24) << "." << ((s.subnet >> 16) & 0xFF) << "."
            << ((s.subnet >> 8) & 0xFF) << ".0\n";
    if (s.wired) out << "wired=" << s.wired << "\n";
    if (s.winsock2) out << "winsock2=1\n";
    if (!s.without.empty()) {
        out << "without=";
        for (size_t i = 0; i < s.without.size(); ++i) out << (i ? " " : "") << s.without[i];
        out << "\n";
    }
    return base::writeWholeFile(dir / kSettingsFile, out.str());
}

std::filesystem::path MachineEnv::defaultDir() {
    // A variable that is set but empty counts as unset, here and in the next step.
    if (const char* m = std::getenv("TARNET_MACHINE"); m && *m) return m;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x)
        return std::filesystem::path(x) / "tarnet" / "machine";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".local" / "state" / "tarnet" / "machine";
}

MachineEnv& MachineEnv::current() {
    std::lock_guard<std::mutex> lock(envMutex);
    if (!env) {
        env = std::make_unique<MachineEnv>();
        env->dir_ = defaultDir();
        if (auto s = loadSettings(env->dir_)) env->settings_ = *s;
    }
    return *env;
}

void MachineEnv::use(const std::filesystem::path& dir, std::optional<MachineSettings> settings) {
    // The settings are read and written before the lock is taken, so current() does not wait for
    // the disk here.
    auto next = std::make_unique<MachineEnv>();
    next->dir_ = dir;
    if (auto s = loadSettings(dir)) {
        next->settings_ = *s;
    } else if (settings) {
        next->settings_ = *settings;
        saveSettings(dir, *settings);
    }
    std::lock_guard<std::mutex> lock(envMutex);
    env = std::move(next);
    // Counted after the swap: whoever sees the new number gets the new machine from current().
    switches.fetch_add(1);
}

uint64_t MachineEnv::generation() {
    return switches.load();
}

void MachineEnv::setSettings(const MachineSettings& s, bool persist) {
    settings_ = s;
    if (persist) saveSettings(dir_, s);
}

}  // namespace win32
