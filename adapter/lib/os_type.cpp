/*
 * Turns Windows' version answer into an OS_ constant and a description, both kept in the shared
 * access state. GetOSType asks anew on each call and then marks the state known; the two getters
 * call it only while that mark is unset, and read the state afterwards.
 */
#include "adapter/lib/os_type.h"

#include <cstdio>
#include <cstring>

#include "adapter/lib/access_state.h"
#include "adapter/lib/texts.h"
#include "platform/win32/version.h"

using namespace win32;

namespace {

std::string describe(const char* format, const OSVERSIONINFO& v) {
    // The extra byte keeps the service pack text terminated even when it fills its field.
    char servicePack[sizeof v.szCSDVersion + 1] = {};
    std::memcpy(servicePack, v.szCSDVersion, sizeof v.szCSDVersion);
    char text[kOsTextMax + 1];
    // Only the low 16 bits are the build number on 95, 98 and ME, which put the version in the
    // upper half.
    std::snprintf(text, sizeof text, format, static_cast<long>(v.dwMajorVersion),
                  static_cast<long>(v.dwMinorVersion), servicePack, v.dwBuildNumber & 0xFFFFu);
    return text;
}

}  // namespace

uint32_t GetOSType(std::string* text) {
    AccessState& s = accessState();
    OSVERSIONINFO v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionEx(&v)) {
        s.osType = OS_UNKNOWN;
        s.osText = kOsDescriptionUnknown;
    } else if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        // 4.0 is 95; 4.10 (98) and 4.90 (ME) pass the test.
        const bool win98 = v.dwMajorVersion > 4 || (v.dwMajorVersion == 4 && v.dwMinorVersion > 9);
        s.osType = win98 ? OS_WIN98 : OS_WIN95;
        s.osText = describe(win98 ? kOsDescriptionWin98 : kOsDescriptionWin95, v);
    } else if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (v.dwMajorVersion > 4) {
            s.osType = v.dwMinorVersion == 0 ? OS_WIN2000 : OS_WINXP;
            s.osText =
                describe(v.dwMinorVersion == 0 ? kOsDescriptionWin2000 : kOsDescriptionWinXp, v);
        } else {
            s.osType = OS_NT4;
            s.osText = describe(kOsDescriptionNt4, v);
        }
    } else {
        s.osType = OS_UNKNOWN;  // the text stays as it was
    }
    s.osKnown = true;
    if (text) *text = s.osText;
    return s.osType;
}

uint32_t libraryOsType() {
    if (!accessState().osKnown) GetOSType();
    return accessState().osType;
}

const std::string& libraryOsText() {
    if (!accessState().osKnown) GetOSType();
    return accessState().osText;
}
