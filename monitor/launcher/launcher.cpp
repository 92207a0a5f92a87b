/*
 * Turns a numeric command into a call to a control-panel applet and gives back a result or an
 * error code. Candidate file names come from the driver's reported name or from a template, and
 * the first one that loads from the system folder is used. The command then goes straight to the
 * module's export, or through a registry value that is polled while the control program runs the
 * applet. A refused version handshake is remembered in the object and changes how later commands
 * travel. The main window's timer is stopped before loading and started again on every way out
 * after that.
 */
#include "monitor/launcher/launcher.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "adapter/lib/applet_exports.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "base/words.h"
#include "monitor/display.h"
#include "monitor/main_window.h"
#include "monitor/poll.h"
#include "monitor/texts.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/handles.h"
#include "platform/win32/modules.h"
#include "platform/win32/processes.h"
#include "platform/win32/registry.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

// Equal to the error bit, so a caller that tests that bit also catches a command that never
// reached an applet.
constexpr uint32_t kNotDelivered = 0x8000;
constexpr uint32_t kErrorBit = 0x8000;
constexpr uint32_t kRefusedCommand = 0x8001, kRefusedProfile = 0x8004;
constexpr uint32_t kMailboxTaken = 0xFF00;
// Counted in polls of 100 ms: 300 reads wait 30 seconds, 3000 reads wait 300 seconds.
constexpr int kMailboxReads = 300, kEditorReads = 3000;
constexpr win32::DWORD kMailboxPollMs = 100;
constexpr size_t kDriverNameBytes = 8;
constexpr unsigned kLoadFailedText = 1616, kBusyText = 1617, kNoDriverText = 2097,
                   kMailboxDeadText = 1714;
constexpr const char* kNameSeparator = " : ";
constexpr const char* kResultFormat = "- %04lX";
constexpr const char* kIncompatible = "- Incompatible";
constexpr const char* kTemplate = "qn$oem$xx.cpl";
constexpr const char* kMailboxValue = "Cpl_cmd";
constexpr const char* kControlProgram = "control.exe";

// These codes get the long mailbox limit, and running out of time on them is no failure.
bool editorCode(uint32_t code) {
    return code >= 0x100 && code <= 0x1FF;
}
// The answers of these two are data for the caller, so an error in them is returned without a
// message box.
bool quietCode(uint32_t code) {
    return code == SMC_QUERY_CURRENT_PROFILE || code == SMC_QUERY_ADAPTER_COUNT;
}
bool ntFamily(uint32_t os) {
    return os == OS_WIN2000 || os == OS_WINXP;
}

// The driver's file name in the first data bytes of DRVInfo: no terminator
// is promised, so it ends at 8 bytes or the first byte no file name holds.
std::string driverFileName(const CardStatus& c) {
    std::array<uint8_t, kDriverNameBytes> raw{};
    // The name starts at the third word, and four words fill the eight bytes. The array is zeroed,
    // and a zero byte ends the name.
    bytes::unpackWords(std::span(c.drvInfo).subspan(2), raw);
    std::string name;
    for (const uint8_t ch : raw) {
        if (!std::isalnum(ch) && ch != '_') break;
        name += static_cast<char>(ch);
    }
    return name;
}

std::string folderOf(bool windowsFolder) {
    char buffer[260] = {};
    if (windowsFolder)
        win32::GetWindowsDirectory(buffer, sizeof buffer);
    else
        win32::GetSystemDirectory(buffer, sizeof buffer);
    return buffer;
}

// A code that is missing or present but empty falls back to the text table.
std::string currentProductCode(const LauncherHost& host) {
    if (const auto code = host.productCodeInUse(); code && !code->empty()) return *code;
    return host.Text(sid::ProductCode);
}

}  // namespace

std::string ProfileStoreKey(const LauncherHost& host) {
    return host.Text(host.driverKeyIdInUse().value_or(sid::ProfileStoreKey));
}

AppletNames AppletFileNames(const LauncherHost& host) {
    AppletNames names;
    const uint32_t os = host.osType();
    if (std::string driver = driverFileName(host.card()); !driver.empty()) {
        names.fromDriver = true;
        // The second letter is replaced whatever it was: "QLKIV51B" becomes "QNKIV51B".
        if (driver.size() > 1) driver[1] = 'N';
        if (ntFamily(os)) {
            // Seven characters leave room for the B: "QNKIV51B" gives "QNKIV51B.CPL", then
            // "QNKIV51.CPL".
            const std::string stem = driver.substr(0, 7);
            names.files = {stem + "B.CPL", stem + ".CPL"};
        } else {
            names.files = {driver + ".CPL"};
        }
        return names;
    }
    // The order is the order of trial, so on Windows 2000 and XP the files with the b come before
    // the plain ones.
    std::vector<const char*> systems;
    if (os == OS_WIN95)
        systems = {"41"};
    else if (os == OS_NT4)
        systems = {"52"};
    else if (ntFamily(os))
        systems = {"48b", "51b", "48", "51"};
    else
        systems = {"48", "51"};
    std::string oem = currentProductCode(host);
    for (char& ch : oem) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* system : systems) {
        // With the code "kiv" and the system "48b" the template becomes "qnkiv48b.cpl".
        std::string file = kTemplate;
        ReplaceInBuffer(file, kUnbounded, "$oem$", oem);
        ReplaceInBuffer(file, kUnbounded, "xx", system);
        names.files.push_back(file);
    }
    return names;
}

// Has no destructor: whoever holds it last must free the module. The error text stays empty for
// template names, and the path is still needed after the module is freed.
struct Launcher::Loaded {
    win32::HMODULE module = nullptr;
    std::string path;
    std::string errorText;
    SMConfigureProc configure = nullptr;
};

void Launcher::stopTimer() {
    if (win32::HWND main = host_.mainWindowHandle()) win32::KillTimer(main, kTimerId);
}

// Setting the same id again replaces a running timer instead of adding one. Without a main window
// nothing happens.
void Launcher::restartTimer() {
    if (win32::HWND main = host_.mainWindowHandle()) win32::SetTimer(main, kTimerId, 1000, nullptr);
}

void Launcher::show(const std::string& text, unsigned icon) {
    win32::MessageBox(host_.mainWindowHandle(), text.c_str(), host_.appName().c_str(),
                      win32::MB_OK | icon);
}

void Launcher::showResult(const Loaded& applet, const char* what) {
    show(applet.errorText + what, win32::MB_ICONSTOP);
}

void Launcher::showResult(const Loaded& applet, uint32_t r) {
    // The error text may hold a file name: never part of the format.
    char number[32];
    std::snprintf(number, sizeof number, kResultFormat, static_cast<unsigned long>(r));
    showResult(applet, number);
}

// Loads the applet, picks the export or the mailbox, and undoes the busy flag and the stopped
// timer on each path. A call made while another is in the applet is turned away before it touches
// either.
uint32_t Launcher::SendAppletCommand(uint32_t code) {
    // One applet call at a time.
    if (launcherBusy_) {
        show(host_.Text(kBusyText), win32::MB_ICONEXCLAMATION);
        return kNotDelivered;
    }
    launcherBusy_ = true;
    // Message boxes and applet dialogs pump messages, so a running timer would keep firing in the
    // middle of the call.
    stopTimer();
    // The driver serves one connection: the applet's own requests need it.
    host_.session().AbortSession();
    // The applet from the system folder, by its full name.
    const AppletNames names = AppletFileNames(host_);
    const std::string folder = folderOf(false);
    Loaded applet;
    for (const std::string& file : names.files) {
        // Overwritten in each round, so after a complete failure it names the last file tried.
        if (names.fromDriver)
            applet.errorText = host_.Text(kLoadFailedText) + kNameSeparator + file;
        applet.path = folder + "\\" + file;
        applet.module = win32::LoadLibrary(applet.path.c_str());
        if (applet.module) break;
    }
    if (!applet.module) {
        show(names.fromDriver ? applet.errorText : host_.Text(kNoDriverText), win32::MB_ICONSTOP);
        restartTimer();
        launcherBusy_ = false;
        return kNotDelivered;
    }
    applet.configure =
        reinterpret_cast<SMConfigureProc>(win32::GetProcAddress(applet.module, kSMConfigureExport));
    // The mailbox path takes over the cleanup as well: it frees the module, clears the flag and
    // restarts the timer itself.
    if (!applet.configure || (handshakeOff_ && code == SMC_EDIT_PROFILES))
        return viaMailbox(applet, code);
    // The handshake and the command; the module goes again at once.
    const uint32_t r = viaExport(applet, code);
    win32::FreeLibrary(applet.module);
    restartTimer();
    launcherBusy_ = false;
    return r;
}

// Asks for the applet's version range, checks it against the monitor's and only then sends the
// command. It returns from every branch without cleaning up, which is left to the caller.
uint32_t Launcher::viaExport(Loaded& applet, uint32_t code) {
    auto call = [&](uint32_t c) { return static_cast<uint32_t>(applet.configure(c)); };
    if (!handshakeOff_) {
        uint32_t r = call(SMC_QUERY_RANGE_BOTTOM);
        if (r & kErrorBit) {
            // Only these two codes mean that the applet doesn't know the handshake. Another error
            // is shown and returned at once, even when the command itself is a quiet one.
            if (r != kRefusedCommand && r != kRefusedProfile) {
                showResult(applet, r);
                return r;
            }
            // Stays set for the life of this object, so later commands skip both range queries.
            handshakeOff_ = true;
        } else {
            const uint32_t bottom = r;
            uint32_t top = bottom;
            // When the caller wants the bottom itself, the top is not queried and the range
            // checked is a single value.
            if (code != SMC_QUERY_RANGE_BOTTOM) {
                top = call(SMC_QUERY_RANGE_TOP);
                if (top & kErrorBit) {
                    showResult(applet, top);
                    return top;
                }
                if (code == SMC_QUERY_RANGE_TOP) return top;
            }
            const SupplierRange supplier = {
                5, 0, 0, 0, 1, static_cast<uint16_t>(bottom), static_cast<uint16_t>(top)};
            if (CheckCompatibility(supplier, host_.appletRange()) != 1) {
                showResult(applet, kIncompatible);
                return kNotDelivered;
            }
            r = call(code);
            if ((r & kErrorBit) && !quietCode(code)) showResult(applet, r);
            return r;
        }
    }
    // Reached only without a handshake. Success of an ordinary command is flattened to 0 here,
    // while a query keeps its number.
    uint32_t r = call(code);
    if (r & kErrorBit) {
        if (!quietCode(code)) showResult(applet, r);
    } else if (!quietCode(code)) {
        r = 0;
    }
    return r;
}

uint32_t Launcher::viaMailbox(Loaded& applet, uint32_t code) {
    // The control program loads the applet in its own process, so this copy is not needed; only
    // its path is.
    win32::FreeLibrary(applet.module);
    launcherBusy_ = false;
    const std::string store = ProfileStoreKey(host_);
    auto fail = [&](const std::string& text, unsigned icon) {
        show(text, icon);
        restartTimer();
        return kNotDelivered;
    };
    // Written before the program starts, so the command is already waiting when the applet looks
    // for it.
    if (!WriteRegDword(win32::HKEY_LOCAL_MACHINE, store, kMailboxValue, code))
        return fail(applet.errorText, win32::MB_ICONSTOP);
    const bool windows9x = host_.osType() == OS_WIN95 || host_.osType() == OS_WIN98;
    const std::string control = folderOf(windows9x) + "\\" + kControlProgram;
    // Both paths are quoted because either may contain blanks.
    std::string commandLine = "\"" + control + "\" \"" + applet.path + "\"";
    win32::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    win32::PROCESS_INFORMATION started{};
    if (win32::CreateProcess(control.c_str(), commandLine.data(), nullptr, nullptr, win32::FALSE, 0,
                             nullptr, nullptr, &startup, &started)) {
        // Closing the handles doesn't end the process; progress is followed through the registry
        // value alone.
        win32::CloseHandle(started.hThread);
        win32::CloseHandle(started.hProcess);
    }
    if (!host_.editorThenQuit()) {
        auto read = [&] {
            uint32_t value = 0;
            ReadRegDword(win32::HKEY_LOCAL_MACHINE, store, kMailboxValue, value);
            return value;
        };
        auto clear = [&] { WriteRegDword(win32::HKEY_LOCAL_MACHINE, store, kMailboxValue, 0); };
        uint32_t value = read();
        // First wait: the value must change from the command to the taken mark or straight to 0. A
        // program that never started also ends here, after 30 seconds.
        for (int n = 0; value != 0 && value != kMailboxTaken; value = read()) {
            if (++n > kMailboxReads) {
                clear();
                return fail(host_.Text(kMailboxDeadText), win32::MB_ICONEXCLAMATION);
            }
            win32::Sleep(kMailboxPollMs);
        }
        const int limit = editorCode(code) ? kEditorReads : kMailboxReads;
        // Second wait: a taken command is finished when the value is 0. If the first wait already
        // saw 0, this loop doesn't run.
        for (int n = 0; value != 0; value = read()) {
            if (++n > limit) {
                clear();
                // An editor may stay open longer than the limit, so this ends as a success without
                // a box.
                if (editorCode(code)) break;
                return fail(applet.errorText, win32::MB_ICONSTOP);
            }
            win32::Sleep(kMailboxPollMs);
        }
    }
    restartTimer();
    return 0;
}

uint32_t Launcher::GetCurrentProfile() {
    const int state = host_.card().state;
    // Starts as an error, so the states that skip the applet fall through to the stored number.
    uint32_t r = kErrorBit;
    if (state != 0 && state != 1 && state != 3) r = SendAppletCommand(SMC_QUERY_CURRENT_PROFILE);
    if (!(r & kErrorBit)) return r;
    uint32_t stored = 1;
    if (!ReadRegDword(win32::HKEY_LOCAL_MACHINE, ProfileStoreKey(host_), kCurConf, stored))
        stored = 1;
    return stored;
}

// Returns -1 when the applet is not asked at all and -2 when it answers with an error; 0xFFFFFFFB,
// for example, becomes -2.
int Launcher::GetAdapterCount() {
    const int state = host_.card().state;
    if (state == 0 || state == 1 || state == 3 || host_.osType() == OS_WINXP) return -1;
    const uint32_t r = SendAppletCommand(SMC_QUERY_ADAPTER_COUNT);
    return (r & kErrorBit) ? -2 : static_cast<int>(r);
}

}  // namespace monitor
