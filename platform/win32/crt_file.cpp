#include "platform/win32/crt_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/paths.h"

namespace win32 {

namespace {

namespace fs = std::filesystem;

struct Mode {
    char kind = 0;  // 'r', 'w' or 'a'
    bool plus = false;
    bool binary = false;
};

bool parseMode(const char* text, Mode& m) {
    if (!text || !*text || !std::strchr("rwa", text[0])) return false;
    m.kind = text[0];
    for (const char* c = text + 1; *c; ++c) {
        switch (*c) {
            case '+':
                m.plus = true;
                break;
            case 'b':
                m.binary = true;
                break;
            case 't':
                m.binary = false;
                break;
            default:
                return false;
        }
    }
    return true;
}

int errnoFromWin32(LONG error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_DISK_FULL:
            return ENOSPC;
        default:
            return EINVAL;
    }
}

// Text-mode translation over a file descriptor.
struct TextFile {
    int fd = -1;
    std::string ready;    // read and translated, not yet handed out
    bool heldCr = false;  // a "\r" at the end of what was read, waiting for what follows
};

ssize_t textRead(void* cookie, char* out, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
    char raw[4096];
    while (f->ready.empty()) {
        const ssize_t n = ::read(f->fd, raw, sizeof raw);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) {
            if (f->heldCr) f->ready.push_back('\r');
            f->heldCr = false;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = raw[i];
            if (f->heldCr) {
                f->heldCr = false;
                if (c == '\n') {
                    f->ready += '\n';
                    continue;
                }
                f->ready += '\r';
            }
            if (c == '\r')
                f->heldCr = true;
            else
                f->ready += c;
        }
    }
    const size_t k = size < f->ready.size() ? size : f->ready.size();
    std::memcpy(out, f->ready.data(), k);
    f->ready.erase(0, k);
    return static_cast<ssize_t>(k);
}

ssize_t textWrite(void* cookie, const char* in, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
    std::string raw;
    raw.reserve(size + size / 8);
    for (size_t i = 0; i < size; ++i) {
        if (in[i] == '\n') raw += '\r';
        raw += in[i];
    }
    size_t done = 0;
    while (done < raw.size()) {
        const ssize_t n = ::write(f->fd, raw.data() + done, raw.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int textSeek(void* cookie, off64_t* offset, int whence) {
    auto* f = static_cast<TextFile*>(cookie);
    const off64_t at = ::lseek64(f->fd, *offset, whence);
    if (at < 0) return -1;
    f->ready.clear();
    f->heldCr = false;
    *offset = at;
    return 0;
}

int textClose(void* cookie) {
    auto* f = static_cast<TextFile*>(cookie);
    const int r = ::close(f->fd);
    delete f;
    return r;
}

constexpr int kNotRegular = -2;

// The machine directory and the bin folder with every link in them
// followed, worked out again only when either changes.
struct Roots {
    fs::path dir, bin, realDir, realBin;
};

const Roots& currentRoots() {
    thread_local Roots roots;
    const fs::path& dir = MachineEnv::current().dir();
    const fs::path bin = binDir();
    if (roots.dir != dir || roots.bin != bin || roots.realDir.empty()) {
        std::error_code ec;
        roots = {dir, bin, fs::canonical(dir, ec), {}};
        roots.realBin = fs::canonical(bin, ec);
    }
    return roots;
}

// The folder the entry lies in, opened, when it lies inside the machine (or
// in the bin folder the machine shows) once every link on the way is
// followed; kNotRegular when it lies elsewhere, -1 with errno when it cannot
// be opened. A path outside the machine (a working folder the user chose)
// is taken as it is.
int openFolderOf(const MappedPath& p) {
    const int dir = ::open(p.host.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || p.windows.empty()) return dir;
    std::error_code ec;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(dir), ec);
    auto within = [&](const fs::path& top) {
        if (top.empty() || real.empty()) return false;
        const fs::path rel = real.lexically_relative(top);
        return !rel.empty() && *rel.begin() != "..";
    };
    const Roots& roots = currentRoots();
    if (within(roots.realDir) || within(roots.realBin)) return dir;
    ::close(dir);
    return kNotRegular;
}

// Opens only a regular file of the machine: a pipe or a device under a data file's name
// would hang the program or never end, and a link, or a folder on the way
// that leads out of the machine, would aim its reads and writes at a file of
// someone else's choosing. kNotRegular for such an entry, which is neither
// read, written nor truncated; -1 with errno for any other failure.
int openRegularFile(const MappedPath& p, int flags) {
    const int dir = openFolderOf(p);
    if (dir < 0) return dir;
    const int fd = ::openat(dir, p.host.filename().c_str(), flags | O_NOFOLLOW | O_NONBLOCK, 0666);
    const int openError = errno;
    ::close(dir);
    if (fd < 0) {
        errno = openError;
        return openError == ELOOP || openError == ENXIO ? kNotRegular : -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

FILE* openCrtFile(const char* path, const char* modeText) {
    Mode mode;
    if (!path || !parseMode(modeText, mode)) {
        errno = EINVAL;
        return nullptr;
    }
    const PathResult r = mapPath(path);
    if (r.error) {
        errno = errnoFromWin32(r.error);
        return nullptr;
    }
    const MappedPath& p = r.path;
    const bool writes = mode.kind != 'r' || mode.plus;
    if (p.exists && p.directory) {
        errno = EISDIR;
        return nullptr;
    }
    if (p.readOnly && writes) {
        errno = EACCES;
        return nullptr;
    }
    if (!p.exists && mode.kind == 'r') {
        errno = ENOENT;
        return nullptr;
    }
    if (!p.exists)
        if (const LONG e = prepareCreate(p)) {
            errno = errnoFromWin32(e);
            return nullptr;
        }
    int flags = O_CLOEXEC;
    switch (mode.kind) {
        case 'r':
            flags |= mode.plus ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags |= (mode.plus ? O_RDWR : O_WRONLY) | O_CREAT;
            break;
        default:
            flags |= (mode.plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
    }
    const int fd = openRegularFile(p, flags);
    if (fd == kNotRegular) {
        errno = writes ? EACCES : ENOENT;
        return nullptr;
    }
    if (fd < 0) return nullptr;
    // Emptied only now that it is known to be a file of the machine.
    if (mode.kind == 'w' && ::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return nullptr;
    }
    const char hostMode[] = {mode.kind, mode.plus ? '+' : '\0', '\0'};
    if (mode.binary) {
        FILE* f = ::fdopen(fd, hostMode);
        if (!f) ::close(fd);
        return f;
    }
    auto* cookie = new TextFile;
    cookie->fd = fd;
    FILE* f = ::fopencookie(cookie, hostMode, {textRead, textWrite, textSeek, textClose});
    if (!f) {
        ::close(fd);
        delete cookie;
    }
    return f;
}

}  // namespace win32
