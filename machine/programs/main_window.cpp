/*
 * Gives a main window its common message handling and the loop that feeds it: closing destroys the
 * window, destroying posts the quit, and the quit ends the loop.
 */
#include "machine/programs/main_window.h"

#include <cstdio>

#include "platform/ui/messages.h"

namespace machine {

using namespace win32;

LRESULT mainWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CLOSE:
            DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_POWERBROADCAST:
            // Each program logs its work on its console.
            std::fprintf(stderr, "power event %lu\n", static_cast<unsigned long>(wp));
            return TRUE;
    }
    return DefWindowProc(h, msg, wp, lp);
}

void runMessageLoop() {
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop on
    // both.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace machine
