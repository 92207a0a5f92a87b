// COM initialisation, the shell link object and the wide-text calls.
#include <cstring>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/ui/codepage.h"
#include "platform/ui/com.h"
#include "platform/ui/shell_link_file.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/find_files.h"
#include "platform/win32/last_error.h"

namespace win32 {

namespace {

// The address is the key, not the value, so this must stay one object with its own address.
const int comKey = 0;  // names the task's COM initialisation count

// The count is stored directly in the task's pointer slot, as an integer and not as a pointer to
// one. Nothing is allocated or freed, and a slot that is still null reads as a count of zero.
uintptr_t& initCount() {
    return reinterpret_cast<uintptr_t&>(sched::Scheduler::taskPointer(&comKey));
}

// A text that does not fit is cut and still reported as S_OK, always with a terminator: "notepad"
// into 5 bytes gives "note" and the zero.
HRESULT copyOut(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return E_INVALIDARG;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return S_OK;
}

std::string ansiPath(const OLECHAR* wide) {
    std::string out;
    for (; *wide; ++wide) out += ui::unicodeToAnsi(*wide).value_or('?');
    return out;
}

// One object behind two interfaces, sharing a single reference count. It starts with no
// references, so whoever creates it must go through QueryInterface to take the first one.
class ShellLink final : public IShellLinkA, public IPersistFile {
  public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown is reachable through both bases, so it is always answered with the IShellLinkA
        // side; COM compares IUnknown pointers to tell whether two interfaces belong to one
        // object. The casts matter because the two bases lie at different addresses.
        if (iid == IID_IUnknown || iid == IID_IShellLinkA)
            *out = static_cast<IShellLinkA*>(this);
        else if (iid == IID_IPersistFile)
            *out = static_cast<IPersistFile*>(this);
        else
            return E_NOINTERFACE;
        ++refs_;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Kept in a local because refs_ no longer exists once the object has deleted itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetPath(char* file, int size, WIN32_FIND_DATAA* data, DWORD) override {
        // The find data is cleared and not filled from the target, so callers get zeros there.
        if (data) std::memset(data, 0, sizeof *data);
        return copyOut(link_.target, file, size);
    }
    HRESULT GetDescription(char* text, int size) override {
        return copyOut(link_.description, text, size);
    }
    HRESULT SetDescription(const char* text) override { return set(link_.description, text); }
    HRESULT GetWorkingDirectory(char* dir, int size) override {
        return copyOut(link_.workingDirectory, dir, size);
    }
    HRESULT SetWorkingDirectory(const char* dir) override {
        return set(link_.workingDirectory, dir);
    }
    HRESULT GetArguments(char* args, int size) override {
        return copyOut(link_.arguments, args, size);
    }
    HRESULT SetArguments(const char* args) override { return set(link_.arguments, args); }
    HRESULT SetPath(const char* file) override { return set(link_.target, file); }

    // The link and its file name are replaced only after decoding succeeds, so a failed load
    // leaves the object as it was.
    HRESULT Load(const OLECHAR* fileName, DWORD) override {
        if (!fileName) return E_INVALIDARG;
        const std::string path = ansiPath(fileName);
        HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        std::vector<uint8_t> bytes;
        // With full chunks the loop ends after 256 reads, 256 * 4096 being the limit of 1048576
        // bytes.
        uint8_t chunk[4096];
        DWORD got = 0;
        // A link is small; a file far larger than any is no link.
        while (bytes.size() < (1u << 20) && ReadFile(h, chunk, sizeof chunk, &got, nullptr) &&
               got > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        CloseHandle(h);
        auto link = ui::decodeShellLink(bytes);
        if (!link) return E_FAIL;
        link_ = std::move(*link);
        file_ = path;
        return S_OK;
    }

    // A null name means the file of the last successful Load or remembered Save; with neither
    // there is nowhere to write and the call is refused.
    HRESULT Save(const OLECHAR* fileName, BOOL remember) override {
        const std::string path = fileName ? ansiPath(fileName) : file_;
        if (path.empty()) return E_INVALIDARG;
        const std::vector<uint8_t> bytes = ui::encodeShellLink(link_);
        HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        DWORD written = 0;
        const BOOL ok =
            WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        // Taken at once, since closing and deleting the file may change the last error.
        const DWORD error = ok ? 0 : GetLastError();
        // Closing has to come before the deletion: the file was opened without sharing, so
        // DeleteFile would fail while the handle is open.
        CloseHandle(h);
        if (!ok) {
            DeleteFile(path.c_str());  // no half-written link stays behind
            return HRESULT_FROM_WIN32(error);
        }
        // Saving a copy under another name without remember leaves later null-name saves going to
        // the earlier file.
        if (remember || !fileName) file_ = path;
        return S_OK;
    }

  private:
    // Null is refused and the field keeps its text; an empty string is accepted and clears it.
    static HRESULT set(std::string& field, const char* text) {
        if (!text) return E_INVALIDARG;
        field = text;
        return S_OK;
    }

    ULONG refs_ = 0;
    ui::ShellLinkData link_;
    std::string file_;
};

}  // namespace

// Calls nest: the first in a task gives S_OK, later ones S_FALSE. Both count, so each needs its
// own CoUninitialize.
HRESULT CoInitialize(void*) {
    return initCount()++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // The test keeps an extra call from wrapping the unsigned count below zero.
    if (initCount() > 0) --initCount();
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (initCount() == 0) return CO_E_NOTINITIALIZED;
    if (!(clsid == CLSID_ShellLink) || outer) return REGDB_E_CLASSNOTREG;
    auto* link = new ShellLink;
    const HRESULT hr = static_cast<IShellLinkA*>(link)->QueryInterface(iid, out);
    // A refused interface leaves the count at zero, so no Release will ever come and the object is
    // deleted here. On success the caller holds the single reference.
    if (FAILED(hr)) delete link;
    return hr;
}

// The code page and flags are ignored. A negative count means zero-terminated text and includes
// the terminator, so "abc" with -1 gives 4; an explicit count is converted as it is, with no
// terminator added. Size 0 only asks for the length needed.
int MultiByteToWideChar(UINT, DWORD, const char* text, int count, OLECHAR* out, int size) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = count < 0 ? std::strlen(text) + 1 : static_cast<size_t>(count);
    if (size == 0) return static_cast<int>(n);
    if (!out || n > static_cast<size_t>(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Each byte becomes exactly one wide character, which is why the length could be checked
    // before converting anything.
    for (size_t i = 0; i < n; ++i) out[i] = ui::ansiToUnicode(text[i]);
    return static_cast<int>(n);
}

int WideCharToMultiByte(UINT, DWORD, const OLECHAR* text, int count, char* out, int size,
                        const char* defaultChar, BOOL* usedDefault) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    // The increment happens before the test result is acted on, so the terminator is counted too:
    // "ab" gives 3.
    if (count < 0)
        while (text[n++]) {
        }
    else
        n = static_cast<size_t>(count);
    if (size == 0) return static_cast<int>(n);
    if (!out || n > static_cast<size_t>(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Cleared first, then set by any character that has no ANSI form, so it speaks for the whole
    // text and not just the last character.
    if (usedDefault) *usedDefault = FALSE;
    for (size_t i = 0; i < n; ++i) {
        const auto c = ui::unicodeToAnsi(text[i]);
        if (!c && usedDefault) *usedDefault = TRUE;
        out[i] = c.value_or(defaultChar ? *defaultChar : '?');
    }
    return static_cast<int>(n);
}

}  // namespace win32
