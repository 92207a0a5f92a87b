// COM as the programs use it: initialisation per thread and the shell link
// object with its IShellLinkA and IPersistFile interfaces.
//
// Rules the callers may rely on:
// - CoInitialize(NULL) gives S_OK on a thread's first call, S_FALSE on each
//   further one; CoUninitialize undoes one. Threads are the scheduler's tasks.
// - CoCreateInstance: CO_E_NOTINITIALIZED before CoInitialize on the
//   calling thread, REGDB_E_CLASSNOTREG for any class but CLSID_ShellLink,
//   E_NOINTERFACE for an interface the object lacks (IUnknown, IShellLinkA
//   and IPersistFile it has), E_POINTER for a null out pointer.
// - The shell link keeps the target, working directory, arguments and
//   description it is given (Get copies at most size - 1 bytes and a zero).
//   IPersistFile::Save writes the link (shell_link_file.h) to a wide path of
//   the machine; a failure gives the Win32 error as an HRESULT
//   (HRESULT_FROM_WIN32). Load reads one back: E_FAIL for a file that is no
//   link.
// - Nothing here waits on the scheduler.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace win32 {

struct WIN32_FIND_DATAA;

using HRESULT = int32_t;
using OLECHAR = char16_t;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
    bool operator==(const GUID&) const = default;
};
using IID = GUID;
using CLSID = GUID;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT HRESULT_FROM_WIN32(DWORD e) {
    return e == 0 ? S_OK : static_cast<HRESULT>((e & 0xFFFF) | 0x80070000u);
}
inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD STGM_READ = 0x0;

inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
  public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default;
};

class IShellLinkA : public IUnknown {
  public:
    virtual HRESULT GetPath(char* file, int size, WIN32_FIND_DATAA* data, DWORD flags) = 0;
    virtual HRESULT GetDescription(char* text, int size) = 0;
    virtual HRESULT SetDescription(const char* text) = 0;
    virtual HRESULT GetWorkingDirectory(char* dir, int size) = 0;
    virtual HRESULT SetWorkingDirectory(const char* dir) = 0;
    virtual HRESULT GetArguments(char* args, int size) = 0;
    virtual HRESULT SetArguments(const char* args) = 0;
    virtual HRESULT SetPath(const char* file) = 0;

  protected:
    ~IShellLinkA() = default;
};

class IPersistFile : public IUnknown {
  public:
    virtual HRESULT Load(const OLECHAR* fileName, DWORD mode) = 0;
    virtual HRESULT Save(const OLECHAR* fileName, BOOL remember) = 0;

  protected:
    ~IPersistFile() = default;
};

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** out);

// CP_ACP (Windows-1252) to UTF-16 and back, as the Windows calls do: with
// count -1 the zero is converted too; the result counts the units written
// (or needed, when size is 0); 0 with ERROR_INSUFFICIENT_BUFFER when they do
// not fit.
inline constexpr UINT CP_ACP = 0;
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int count, OLECHAR* out,
                        int size);
int WideCharToMultiByte(UINT codePage, DWORD flags, const OLECHAR* text, int count, char* out,
                        int size, const char* defaultChar, BOOL* usedDefault);

}  // namespace win32
