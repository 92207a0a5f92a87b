// GetVersionEx: which Windows the machine is, by its edition
// (machine_env.h).
//
//   edition  platform                      version  build        service pack
//   95       VER_PLATFORM_WIN32_WINDOWS 1  4.00     0x040003B6   ""
//   98       VER_PLATFORM_WIN32_WINDOWS 1  4.10     0x040A08AE   " A "
//   me       VER_PLATFORM_WIN32_WINDOWS 1  4.90     0x045A0BB8   ""
//   nt4      VER_PLATFORM_WIN32_NT 2       4.0      1381         "Service Pack 6"
//   2000     VER_PLATFORM_WIN32_NT 2       5.0      2195         "Service Pack 4"
//   xp       VER_PLATFORM_WIN32_NT 2       5.1      2600         "Service Pack 2"
//
// On the 95 family the build number carries major and minor in its high
// word, as those systems report it; readers that want the build take the
// low 16 bits.
//
// Rules the callers may rely on:
// - GetVersionEx fills the structure and returns TRUE. It fails (FALSE,
//   last error ERROR_INSUFFICIENT_BUFFER 122) when dwOSVersionInfoSize is
//   not sizeof(OSVERSIONINFO), and with ERROR_INVALID_PARAMETER 87 for a
//   null pointer. It does not block.
// - A test may replace the answer for the whole process (ScopedVersionAnswer):
//   any platform and version, or a failure with a chosen error.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/machine_env.h"
#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFO) == 148);

BOOL GetVersionEx(OSVERSIONINFO* info);

// What GetVersionEx answers. servicePack is cut to 127 bytes.
struct VersionAnswer {
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    DWORD major = 5;
    DWORD minor = 1;
    DWORD build = 2600;
    std::string servicePack;
};

// The answer for an edition (the table above).
VersionAnswer editionVersion(Edition edition);

// For tests: while it lives, GetVersionEx answers this instead of the
// machine's edition, or fails with the given error. Overrides nest; the
// innermost holds. Not for concurrent use from several threads.
class ScopedVersionAnswer {
  public:
    explicit ScopedVersionAnswer(VersionAnswer answer);
    static ScopedVersionAnswer failing(DWORD error);
    ~ScopedVersionAnswer();
    ScopedVersionAnswer(const ScopedVersionAnswer&) = delete;
    ScopedVersionAnswer& operator=(const ScopedVersionAnswer&) = delete;

  private:
    struct Failure {
        DWORD error;
    };
    explicit ScopedVersionAnswer(Failure failure);
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace win32
