/*
 * Carries out the Win32 file calls with POSIX ones. A file name goes through mapPath first, and
 * the mapped path decides whether the request may go on before anything is created, emptied or
 * deleted. CreateFile then opens a descriptor and inserts it as a FileObject, which the calls on
 * handles look up again. The descriptor holds the file position, so ReadFile, WriteFile and
 * SetFilePointer on one handle share it.
 */
#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/last_error.h"
#include "platform/win32/paths.h"

namespace win32 {

namespace {

// Owns the descriptor and closes it when the last shared pointer goes, so a read under way keeps
// it open. canRead and canWrite hold what the caller asked for, which can be less than the
// descriptor allows.
class FileObject : public KernelObject {
  public:
    FileObject(int fd, bool canRead, bool canWrite)
        : fd(fd), canRead(canRead), canWrite(canWrite) {}
    ~FileObject() override { ::close(fd); }
    const int fd;
    const bool canRead;
    const bool canWrite;
};

// T is deduced from result, so a caller sets the error and returns its own failure value in one
// expression.
template <class T>
T fail(LONG error, T result) {
    SetLastError(static_cast<DWORD>(error));
    return result;
}

// The open file behind a handle, or null with the last error set (6 for no
// handle, 1 for a device).
std::shared_ptr<FileObject> fileOf(HANDLE handle) {
    auto object = lookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto file = std::dynamic_pointer_cast<FileObject>(object);
    if (!file) SetLastError(ERROR_INVALID_FUNCTION);
    return file;
}

// The file behind a handle for a read or write of count bytes, or null with
// the last error set.
std::shared_ptr<FileObject> fileFor(HANDLE handle, const void* buffer, DWORD count,
                                    OVERLAPPED* overlapped, bool writing) {
    auto file = fileOf(handle);
    if (!file) return nullptr;
    // The handle is judged first, then the arguments, then the access: a null buffer on a device
    // handle gives 1, not 87. A null buffer with count 0 passes.
    if (overlapped || (!buffer && count))
        return fail(ERROR_INVALID_PARAMETER, std::shared_ptr<FileObject>());
    if (!(writing ? file->canWrite : file->canRead))
        return fail(ERROR_ACCESS_DENIED, std::shared_ptr<FileObject>());
    return file;
}

// The mapped path of a name, or nothing with the last error set.
std::optional<MappedPath> mapped(const char* name) {
    if (!name) return fail(ERROR_INVALID_PARAMETER, std::optional<MappedPath>());
    PathResult r = mapPath(name);
    if (r.error) return fail(r.error, std::optional<MappedPath>());
    return std::move(r.path);
}

}  // namespace

HANDLE CreateFile(const char* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES*,
                  DWORD disposition, DWORD, HANDLE) {
    if (!name) return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // Device names leave before the disposition is checked, so for them neither it nor the path
    // mapping counts.
    if (auto device = devicePathName(name)) return openDevice(*device, access, share);
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const bool canRead = access & (GENERIC_READ | GENERIC_ALL);
    const bool canWrite = access & (GENERIC_WRITE | GENERIC_ALL);
    if (disposition == TRUNCATE_EXISTING && !canWrite)
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

    const auto mappedName = mapped(name);
    if (!mappedName) return INVALID_HANDLE_VALUE;
    const MappedPath& p = *mappedName;
    if (p.exists && p.directory) return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (p.exists && disposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    if (!p.exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING))
        return fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // CREATE_ALWAYS empties the file even when only reading was asked for, so a read-only file
    // refuses that too.
    if (p.readOnly && (canWrite || truncates))
        return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (!p.exists)
        if (const LONG e = prepareCreate(p)) return fail(e, INVALID_HANDLE_VALUE);

    // Truncating needs a writable descriptor, as O_TRUNC with O_RDONLY is undefined in POSIX.
    // Write access alone also opens O_RDWR; fileFor still refuses ReadFile then, by canRead.
    int flags = O_CLOEXEC | ((canWrite || truncates) ? O_RDWR : O_RDONLY);
    switch (disposition) {
        case CREATE_NEW:
            // O_EXCL makes the system refuse a file that appeared after the name was mapped.
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            break;
    }
    const int fd = ::open(p.host.c_str(), flags, 0666);
    if (fd < 0) return fail(win32ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
    HANDLE h = insertHandle(std::make_shared<FileObject>(fd, canRead, canWrite));
    if (h == INVALID_HANDLE_VALUE) return h;
    // p.exists still tells the state before the open, which by now may have created the file.
    const bool found = p.exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(found ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped) {
    if (read) *read = 0;
    auto file = fileFor(handle, buffer, count, overlapped, false);
    if (!file) return FALSE;
    DWORD done = 0;
    // read may give less than asked, so it is repeated until count is reached or the file ends.
    // With 7 bytes left and count 10 the rounds give 7 and 0, and the call succeeds with *read =
    // 7. Right at the end it is TRUE with 0.
    while (done < count) {
        const ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(win32ErrorFromErrno(errno), FALSE);
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written,
               OVERLAPPED* overlapped) {
    if (written) *written = 0;
    auto file = fileFor(handle, buffer, count, overlapped, true);
    if (!file) return FALSE;
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes could repeat for ever, so it ends as a full disk. *written
        // tells what went out before the failure.
        if (n <= 0) {
            if (written) *written = done;
            return fail(n < 0 ? win32ErrorFromErrno(errno) : ERROR_DISK_FULL, FALSE);
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
    auto file = fileOf(handle);
    if (!file) return INVALID_FILE_SIZE;
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return fail(win32ErrorFromErrno(errno), INVALID_FILE_SIZE);
    const auto size = static_cast<uint64_t>(st.st_size);
    if (high) *high = static_cast<DWORD>(size >> 32);
    const auto low = static_cast<DWORD>(size);
    // A file of 4294967295 bytes has the failure value as its low half; last error 0 lets the
    // caller tell the two apart.
    if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return low;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    auto file = fileOf(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    // With a high half, distance is the unsigned low half; going through uint32_t stops its sign
    // from filling the upper bits. High -1 with distance -10 joins to -10, high 0 with -10 to
    // 4294967286. With no high half, distance is signed by itself.
    const int64_t move =
        distanceHigh ? static_cast<int64_t>(
                           (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                           static_cast<uint32_t>(distance))
                     : static_cast<int64_t>(distance);
    int64_t base;
    switch (method) {
        case FILE_BEGIN:
            base = 0;
            break;
        case FILE_CURRENT:
            base = ::lseek(file->fd, 0, SEEK_CUR);
            break;
        case FILE_END: {
            struct stat st {};
            base = ::fstat(file->fd, &st) == 0 ? st.st_size : -1;
            break;
        }
        default:
            return fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
    }
    if (base < 0) return fail(win32ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
    // Refused before lseek, so the position stays. A place past the end passes; the file grows
    // only when something is written there.
    if (base + move < 0) return fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
    const int64_t at = ::lseek(file->fd, base + move, SEEK_SET);
    if (at < 0) return fail(win32ErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    const auto low = static_cast<DWORD>(at);
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL DeleteFile(const char* name) {
    const auto p = mapped(name);
    if (!p) return FALSE;
    if (!p->exists) return fail(ERROR_FILE_NOT_FOUND, FALSE);
    // Tested here because unlink goes by the folder's permissions: the file's own mode would not
    // stop it.
    if (p->directory || p->readOnly) return fail(ERROR_ACCESS_DENIED, FALSE);
    if (::unlink(p->host.c_str()) != 0) return fail(win32ErrorFromErrno(errno), FALSE);
    return TRUE;
}

DWORD GetFileAttributes(const char* name) {
    const auto p = mapped(name);
    if (!p) return INVALID_FILE_ATTRIBUTES;
    if (!p->exists) return fail(ERROR_FILE_NOT_FOUND, INVALID_FILE_ATTRIBUTES);
    // A folder reports this bit alone, even where readOnly is set.
    if (p->directory) return FILE_ATTRIBUTE_DIRECTORY;
    return FILE_ATTRIBUTE_ARCHIVE | (p->readOnly ? FILE_ATTRIBUTE_READONLY : 0);
}

BOOL CreateDirectory(const char* name, SECURITY_ATTRIBUTES*) {
    const auto p = mapped(name);
    if (!p) return FALSE;
    if (p->exists) return fail(ERROR_ALREADY_EXISTS, FALSE);
    if (const LONG e = prepareCreate(*p)) return fail(e, FALSE);
    if (::mkdir(p->host.c_str(), 0777) != 0) return fail(win32ErrorFromErrno(errno), FALSE);
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, char* buffer) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    // A working folder that cannot be read and one with no Windows path end alike: 0 and
    // ERROR_PATH_NOT_FOUND.
    const auto windows = ec ? std::nullopt : windowsPathOf(cwd);
    if (!windows) return fail(ERROR_PATH_NOT_FOUND, DWORD{0});
    return copyPathOut(*windows, buffer, size);
}

}  // namespace win32
