/*
 * Answers GetVersionEx from a table indexed by the machine's edition, unless a ScopedVersionAnswer
 * has put an override in the process-wide variable current. An override holds either a replacement
 * answer or an error to fail with. Each scope object saves the previous override and puts it back
 * when destroyed, so nested scopes must end in reverse order.
 */
#include "platform/win32/version.h"

#include <cstring>
#include <variant>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace win32 {

namespace {

struct EditionVersion {
    Edition edition;
    DWORD platformId, major, minor, build;
    const char* servicePack;
};
constexpr EditionVersion kEditionVersions[] = {
    {Edition::Win95, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x040003B6, ""},
    {Edition::Win98, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A "},
    {Edition::WinME, VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8, ""},
    {Edition::NT4, VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6"},
    {Edition::Win2000, VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Service Pack 4"},
    {Edition::WinXP, VER_PLATFORM_WIN32_NT, 5, 1, 2600, "Service Pack 2"},
};

using Override = std::variant<std::monostate, VersionAnswer, DWORD>;
// monostate means no override, and a DWORD is the error to fail with.
Override current;

}  // namespace

struct ScopedVersionAnswer::Saved {
    Override previous;
};

VersionAnswer editionVersion(Edition edition) {
    for (const auto& v : kEditionVersions)
        if (v.edition == edition) return {v.platformId, v.major, v.minor, v.build, v.servicePack};
    // An edition without a row gets VersionAnswer's defaults: NT 5.1 build 2600 with no service
    // pack.
    return {};
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Looked up after the argument checks, so a bad pointer or size reports its own error even
    // under a forced failure.
    if (const DWORD* error = std::get_if<DWORD>(&current)) {
        SetLastError(*error);
        return FALSE;
    }
    const VersionAnswer* forced = std::get_if<VersionAnswer>(&current);
    const VersionAnswer answer =
        forced ? *forced : editionVersion(MachineEnv::current().settings().edition);
    info->dwMajorVersion = answer.major;
    info->dwMinorVersion = answer.minor;
    info->dwBuildNumber = answer.build;
    info->dwPlatformId = answer.platformId;
    // Clearing the field and copying at most 127 bytes keeps the text zero-terminated.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    answer.servicePack.copy(info->szCSDVersion, sizeof info->szCSDVersion - 1);
    return TRUE;
}

// The old override is copied into saved_ before current is replaced; the destructor depends on
// that order.
ScopedVersionAnswer::ScopedVersionAnswer(VersionAnswer answer)
    : saved_(std::make_unique<Saved>(Saved{current})) {
    current = std::move(answer);
}

ScopedVersionAnswer::ScopedVersionAnswer(Failure failure)
    : saved_(std::make_unique<Saved>(Saved{current})) {
    current = failure.error;
}

ScopedVersionAnswer ScopedVersionAnswer::failing(DWORD error) {
    // Built directly in the caller's object, as the class cannot be copied; a temporary's
    // destructor would undo the override at once.
    return ScopedVersionAnswer(Failure{error});
}

ScopedVersionAnswer::~ScopedVersionAnswer() {
    current = std::move(saved_->previous);
}

}  // namespace win32
