/*
 * Shows one text file in an edit control inside a main window. runNotepad builds the file name
 * from the arguments, reads the text, reports the outcome on err and creates the windows, then
 * stays in the message loop until mainWindowProc posts the quit. A file that can't be opened
 * doesn't stop it: the window comes up with empty text.
 */
#include "machine/programs/notepad.h"

#include <string>

#include "machine/programs/main_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/user32.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"

namespace machine {

namespace {

using namespace win32;

constexpr const char* kClass = "Notepad";
constexpr size_t kMaxText = 1u << 20;  // what the editor of the time took at most

bool readText(const std::string& file, std::string& text) {
    HANDLE h =
        CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Returns before any other call, so that the caller's GetLastError still gives CreateFile's
    // error.
    if (h == INVALID_HANDLE_VALUE) return false;
    char chunk[4096];
    DWORD got = 0;
    // The limit is tested before each read, not within it: full chunks stop at exactly 256 * 4096
    // bytes, short ones can end up to 4095 bytes above it.
    while (text.size() < kMaxText && ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(h);
    return true;
}

}  // namespace

std::string notepadCaption(const std::string& file) {
    // Either slash ends the folder part: "C:\TEMP\a.txt" gives "a.txt - Editor". A name without a
    // folder is taken from position 0.
    const size_t slash = file.find_last_of("\\/");
    const std::string name =
        file.empty() ? "Unbenannt" : file.substr(slash == std::string::npos ? 0 : slash + 1);
    return name + " - Editor";
}

int runNotepad(const std::vector<std::string>& args, std::ostream& err) {
    // Notepad takes the rest of its command line as one name.
    std::string file;
    // The words "my" and "notes.txt" become "my notes.txt", so a name with a space needs no
    // quotes.
    for (const std::string& a : args) file += (file.empty() ? "" : " ") + a;
    std::string text;
    if (!file.empty() && !readText(file, text))
        err << "notepad: " << file << " cannot be opened (error " << GetLastError() << ")\n";
    else if (!file.empty())
        err << "notepad: showing " << file << " (" << text.size() << " bytes)\n";
    WNDCLASSA wc;
    wc.lpfnWndProc = mainWindowProc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    HWND window =
        CreateWindowEx(0, kClass, notepadCaption(file).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                       60, 60, 480, 320, nullptr, nullptr, nullptr, nullptr);
    CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0,
                   0, 464, 280, window, reinterpret_cast<HMENU>(static_cast<uintptr_t>(15)),
                   nullptr, nullptr);
    runMessageLoop();
    return 0;
}

}  // namespace machine
