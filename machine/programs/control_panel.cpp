/*
 * Hosts control-panel applets in two ways that share one module wrapper. AppletModule loads a
 * module, asks it for its applets and keeps what each one answered, since later calls must hand
 * that data back. With a file argument the first applet is opened directly; without one a list
 * window runs a message loop, and its window procedure reaches the module through the session
 * pointer. In both cases open comes first and end last, because end stops the applets before the
 * module is unloaded.
 */
#include "machine/programs/control_panel.h"

#include <cstring>
#include <memory>

#include "machine/programs/main_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/cpl.h"
#include "platform/ui/messages.h"
#include "platform/ui/user32.h"
#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/modules.h"
#include "platform/win32/paths.h"

namespace machine {

namespace {

using namespace win32;

// What the module told about one applet. lData is the module's own value: it is not interpreted
// here, only passed back with CPL_DBLCLK and CPL_STOP.
struct Applet {
    std::string name;
    HICON icon = nullptr;
    uint32_t lData = 0;
};

// One applet module, loaded and initialised, until end().
class AppletModule {
  public:
    // False (with a line on err) when it cannot be used; it is freed then.
    bool open(const std::string& path, HWND parent, std::ostream& err) {
        parent_ = parent;
        module_ = LoadLibrary(path.c_str());
        if (!module_) {
            err << "control: " << path << " cannot be loaded (error " << GetLastError() << ")\n";
            return false;
        }
        proc_ = reinterpret_cast<APPLET_PROC>(GetProcAddress(module_, "CPlApplet"));
        if (!proc_) {
            err << "control: " << path << " has no CPlApplet\n";
            free();
            return false;
        }
        // Zero means refusal. The module is then freed without CPL_STOP or CPL_EXIT, as it was
        // never initialised.
        if (proc_(parent_, CPL_INIT, 0, 0) == 0) {
            err << "control: " << path << " refused CPL_INIT\n";
            free();
            return false;
        }
        // At most 64 applets are taken, however many the module claims; a count of zero or less
        // leaves the list empty.
        const LONG count = proc_(parent_, CPL_GETCOUNT, 0, 0);
        for (LONG i = 0; i < count && i < 64; ++i) applets.push_back(inquire(i));
        return true;
    }

    // The range check covers a double click beside the items, which arrives as index -1, and a
    // module that has no applets.
    void doubleClick(int index, HWND parent) {
        if (index >= 0 && index < static_cast<int>(applets.size()))
            proc_(parent, CPL_DBLCLK, index, applets[index].lData);
    }

    // Does nothing after a failed open or an earlier end, since free clears proc_. The order
    // matters: every applet is stopped before CPL_EXIT, and the library goes last because proc_
    // points into it.
    void end() {
        if (!proc_) return;
        for (size_t i = 0; i < applets.size(); ++i)
            proc_(parent_, CPL_STOP, static_cast<LPARAM>(i), applets[i].lData);
        proc_(parent_, CPL_EXIT, 0, 0);
        free();
    }

    std::vector<Applet> applets;

  private:
    // Asks in two steps: CPL_INQUIRE gives resource numbers, and only where one of them is dynamic
    // does CPL_NEWINQUIRE supply the text or icon itself. A module may mix both, for example a
    // fixed icon with a dynamic name.
    Applet inquire(LONG i) {
        Applet a;
        CPLINFO info{};
        proc_(parent_, CPL_INQUIRE, i, reinterpret_cast<LPARAM>(&info));
        a.lData = info.lData;
        if (info.idName != CPL_DYNAMIC_RES) {
            char text[64] = {};
            LoadString(module_, static_cast<UINT>(info.idName), text, sizeof text);
            a.name = text;
        }
        if (info.idIcon != CPL_DYNAMIC_RES)
            a.icon = LoadIcon(module_, MAKEINTRESOURCE(static_cast<WORD>(info.idIcon)));
        if (info.idName == CPL_DYNAMIC_RES || info.idIcon == CPL_DYNAMIC_RES) {
            NEWCPLINFOA n{};
            n.dwSize = sizeof n;
            proc_(parent_, CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&n));
            // The answer is used only if the size still matches this structure. Otherwise the name
            // or icon stays empty and lData keeps its value from CPL_INQUIRE.
            if (n.dwSize == sizeof n) {
                // The name may fill its array without a closing zero, so its length is bounded by
                // the array.
                if (info.idName == CPL_DYNAMIC_RES)
                    a.name.assign(n.szName, strnlen(n.szName, sizeof n.szName));
                if (info.idIcon == CPL_DYNAMIC_RES) a.icon = iconFromToken(n.hIcon);
                // The newer answer's value replaces the first one even if only the name or only
                // the icon was dynamic.
                a.lData = n.lData;
            }
        }
        return a;
    }

    void free() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        proc_ = nullptr;
    }

    HMODULE module_ = nullptr;
    APPLET_PROC proc_ = nullptr;
    HWND parent_ = nullptr;
};

constexpr const char* kHostClass = "CplHost";
constexpr UINT_PTR kListId = 1;

struct Session {
    AppletModule module;
    HWND list = nullptr;
};
// The window procedure's way to the module. It is set only while listApplets runs, so the hidden
// window of openOne ignores list notifications.
Session* session = nullptr;

LRESULT hostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
            // The sender and code are checked before the cast, because only such a notification is
            // known to carry an NMITEMACTIVATE.
            if (session && hdr && hdr->idFrom == kListId && hdr->code == NM_DBLCLK)
                session->module.doubleClick(reinterpret_cast<const NMITEMACTIVATE*>(lp)->iItem, h);
            return 0;
        }
    }
    return mainWindowProc(h, msg, wp, lp);
}

HWND hostWindow(const char* caption, bool visible) {
    WNDCLASSA wc;
    wc.lpfnWndProc = hostProc;
    wc.lpszClassName = kHostClass;
    RegisterClass(&wc);  // a second run in one process finds it registered
    return CreateWindowEx(0, kHostClass, caption, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                          40, 40, 360, 240, nullptr, nullptr, nullptr, nullptr);
}

std::string installedApplet() {
    const Edition e = MachineEnv::current().settings().edition;
    const bool b = e == Edition::Win2000 || e == Edition::WinXP;
    return systemFolder(e) + (b ? "\\QNKIV51B.CPL" : "\\QNKIV51.CPL");
}

// Needs no message loop of its own: the applet runs inside the CPL_DBLCLK call, and the module is
// ended once that returns. After a failed open there is nothing to end, but the parent window is
// still destroyed.
int openOne(const std::string& file, std::ostream& err) {
    const std::string path =
        isFullWindowsPath(file)
            ? file
            : systemFolder(MachineEnv::current().settings().edition) + "\\" + file;
    HWND parent = hostWindow(kControlPanelCaption, false);
    AppletModule module;
    const bool ok = module.open(path, parent, err);
    if (ok) {
        module.doubleClick(0, parent);
        module.end();
    }
    DestroyWindow(parent);
    return ok ? 0 : 1;
}

int listApplets(std::ostream& err) {
    Session s;
    // Set before the window exists, so messages sent during its creation already find the session.
    session = &s;
    HWND window = hostWindow(kControlPanelCaption, true);
    // For a child window the menu argument is its identifier, the one hostProc compares with
    // idFrom.
    s.list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_SINGLESEL, 0, 0, 344,
                            200, window, reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
    // A module that cannot be used leaves the list empty, as the shell shows it.
    s.module.open(installedApplet(), window, err);
    HIMAGELIST icons = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 1);
    for (size_t i = 0; i < s.module.applets.size(); ++i) {
        const Applet& a = s.module.applets[i];
        LVITEMA item;
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        // The item's position is the applet's index, and doubleClick depends on this: sorting or
        // filtering the list would open the wrong applet.
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(a.name.c_str());
        // An applet without an icon gets index -1 and appears with its name alone.
        item.iImage = a.icon ? ImageList_AddIcon(icons, a.icon) : -1;
        ListView_InsertItem(s.list, &item);
    }
    ListView_SetImageList(s.list, icons, LVSIL_NORMAL);
    runMessageLoop();
    // The applets are stopped only after the message loop has ended, so no double click can reach
    // a module that is already unloaded.
    s.module.end();
    ImageList_Destroy(icons);
    // The session lives on this function's stack, so the pointer must not outlast it.
    session = nullptr;
    return 0;
}

}  // namespace

int runControlPanel(const std::vector<std::string>& args, std::ostream& err) {
    return args.empty() ? listApplets(err) : openOne(args[0], err);
}

}  // namespace machine
