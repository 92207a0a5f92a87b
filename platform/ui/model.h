// Inside the model: the window objects, the message queue and the tables
// of handles. Only platform/ui's own sources include this.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/gdi.h"
#include "platform/ui/machine_messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/user32.h"

namespace ui {

using namespace win32;

// Messages the model posts to itself as input; they travel through the
// window procedures like any message, in a range Windows leaves unused.
inline constexpr UINT UIM_COMBOPICK = 0x03E0;  // wParam: item index
inline constexpr UINT UIM_COMBOCANCEL = 0x03E1;
inline constexpr UINT UIM_MENUCHOOSE = 0x03E2;  // wParam: command id
inline constexpr UINT UIM_MENUCANCEL = 0x03E3;
inline constexpr UINT UIM_MENUBAR = 0x03E4;       // wParam: command id
inline constexpr UINT UIM_TABPICK = 0x03E5;       // wParam: tab index
inline constexpr UINT UIM_SCROLL = 0x03E6;        // wParam: scroll code, lParam: position
inline constexpr UINT UIM_TRAY = 0x03E7;          // wParam: icon id, lParam: mouse message
inline constexpr UINT UIM_FILECHOICE = 0x03E8;    // to a file dialog: lParam std::string* or 0
inline constexpr UINT UIM_LISTACTIVATE = 0x03E9;  // list view: wParam item, lParam 1 double
// To a top-level window, as its frame gets them: activate and raise it; move
// its top left corner to the screen point (lParam x, y); choose the item of
// its system menu (wParam command).
inline constexpr UINT UIM_ACTIVATE = 0x03EA;
inline constexpr UINT UIM_MOVE = 0x03EB;
inline constexpr UINT UIM_SYSMENU = 0x03EC;

// The stand-in's keyboard marks a key pressed with Shift in this bit of lParam.
inline constexpr uintptr_t kShiftBit = uintptr_t{1} << 25;

// Pixels of the fixed dialog-unit conversion and the frame metrics.
inline constexpr int kDuX = 6, kDuXDiv = 4, kDuY = 13, kDuYDiv = 8;
inline constexpr int kFrame = 3, kCaption = 19, kMenuBar = 19, kBorder = 1;
inline constexpr int kListHeader = 18, kListRow = 16;
// A list box's rows (no header).
inline constexpr int kListBoxRow = 13;

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    void resize(int w, int h, COLORREF fill);
    COLORREF get(int x, int y) const;
    void set(int x, int y, COLORREF c);
    void fill(RECT r, COLORREF c);
};

struct ListItem {
    std::string text;
    LPARAM data = 0;
};
struct ButtonState {
    UINT check = BST_UNCHECKED;
};
struct StaticState {
    HICON icon = nullptr;
};
struct EditState {
    int limit = 30000;
    bool modified = false;
    int caret = 0;  // the selection runs from anchor to caret
    int anchor = 0;
};
struct ComboState {
    std::vector<ListItem> items;
    int current = -1;
    bool dropped = false;
};
struct ListBoxState {
    std::vector<ListItem> items;
    int current = -1;
};
struct ListViewState {
    struct Column {
        std::string text;
        int format = 0;
        int width = 0;
    };
    struct Item {
        std::vector<std::string> texts;  // [0] the item, then the sub-items
        LPARAM data = 0;
        UINT state = 0;
        int image = 0;
    };
    std::vector<Column> columns;
    std::vector<Item> items;
    HIMAGELIST normal = nullptr, small = nullptr;
    DWORD exStyle = 0;
};
struct RangeState {  // progress bars and scroll bars
    int low = 0, high = 100, pos = 0, step = 10;
};
struct TabState {
    std::vector<std::string> items;
    int current = -1;
};
using ControlState = std::variant<std::monostate, ButtonState, StaticState, EditState, ComboState,
                                  ListBoxState, ListViewState, RangeState, TabState>;

enum class Builtin {
    None,
    Dialog,
    Button,
    Static,
    Edit,
    ComboBox,
    ListBox,
    ListView,
    Progress,
    ScrollBar,
    Tab,
    MenuTracker
};

struct DialogState {
    DLGPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int defId = IDOK;
    HWND lastFocus = nullptr;
};

struct SheetState;  // propsheet.cpp

struct Window {
    HWND handle = nullptr;
    std::string className;
    Builtin kind = Builtin::None;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // other windows
    std::vector<HWND> children;
    RECT rect;  // parent client coordinates (children) or screen
    RECT restore;
    bool minimized = false;
    std::string text;
    int id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    HFONT font = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HMENU menu = nullptr;
    HMENU sysMenu = nullptr;
    bool invalid = false;
    bool erase = false;
    bool destroying = false;
    bool painted = false;
    std::unique_ptr<Raster> raster;
    std::unique_ptr<DialogState> dialog;
    std::shared_ptr<SheetState> sheet;
    ControlState control;
    void* object = nullptr;  // a framework object bound to the handle
};

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_DEFAULT,
                     // MF_HILITE, MFT_RADIOCHECK
    HMENU popup = nullptr;
};
struct Menu {
    bool bar = false;
    std::vector<MenuItem> items;
};

struct GdiObject {
    enum class Kind { Pen, Brush, Font } kind = Kind::Pen;
    int style = PS_SOLID;  // pens
    COLORREF color = 0;
    bool null = false;  // NULL_PEN, NULL_BRUSH
    int height = 13;    // fonts
    std::string face;
    bool stock = false;
};

struct DeviceContext {
    HWND window = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT pos;
    bool paint = false;
};

struct IconObject {
    int width = 32, height = 32;
    std::vector<uint32_t> argb;  // 0xAARRGGBB
    bool shared = false;
};

struct ImageList {
    int width = 16, height = 16;
    std::vector<HICON> icons;  // own copies
};

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    bool due = false;
    uint64_t dueOrder = 0;
    uint64_t serial = 0;
    std::unique_ptr<sched::Timer> timer;
};

struct Desktop::Impl {
    Desktop* self = nullptr;
    int screenW = 1024, screenH = 768;
    bool shutdown = false;

    // Handles: one token counter for every kind and every desktop of the
    // process, so that a handle is never mistaken for another, nor reused.
    static uint32_t processTokens;
    std::map<uint32_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;
    std::map<uint32_t, Menu> menus;
    std::map<uint32_t, GdiObject> gdi;
    std::map<uint32_t, DeviceContext> dcs;
    std::map<uint32_t, IconObject> icons;
    std::map<uint32_t, ImageList> imageLists;
    std::map<std::pair<HINSTANCE, WORD>, HICON> iconCache;
    std::map<std::string, WNDCLASSA> classes;  // lower-cased name
    std::map<std::string, UINT> registeredMessages;
    std::optional<std::filesystem::path> machineDir;
    std::unique_ptr<BroadcastBus> bus;
    UINT nextRegisteredMessage = 0xC000;

    // The queue.
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<std::unique_ptr<TimerEntry>> timers;
    uint64_t dueCounter = 0;
    uint64_t timerSerial = 0;
    UINT_PTR nextThreadTimer = 0x7FF0;
    sched::Event queueEvent{sched::Event::Kind::AutoReset};
    DWORD lastMessageTime = 0;
    bool timersFail = false;

    HWND focus = nullptr;
    HWND active = nullptr;
    POINT cursor{512, 384};
    std::vector<HWND> modalStack;

    // Menu tracking.
    struct Tracking {
        HMENU menu = nullptr;
        HWND owner = nullptr;
        HWND tracker = nullptr;
        bool done = false;
        UINT chosen = 0;
        int x = 0, y = 0;
    };
    std::optional<Tracking> tracking;

    std::vector<TrayIcon> tray;
    std::vector<MessageBoxRecord> boxes;
    std::vector<FileDialogRecord> files;
    std::vector<PopupMenuRecord> popups;
    std::vector<HelpCall> help;
    std::vector<ShellCall> shell;
    std::vector<UINT> beeps;
    uint64_t refused = 0;
    bool helpOk = true;
    std::optional<int> shellResult;  // a test's fixed answer
    std::function<Reply(const MessageBoxRecord&)> boxResponder;
    std::function<Reply(const PopupMenuRecord&)> menuResponder;
    std::function<FileReply(const FileDialogRecord&)> fileResponder;
    std::vector<std::unique_ptr<sched::Timer>> pendingReplies;

    uint64_t version = 0;
    std::function<void()> listener;
    std::vector<std::function<void()>> watchers;

    // -- handles
    uint32_t newToken() { return processTokens++; }
    Window* window(HWND h);
    Window* liveWindow(HWND h);  // not being destroyed
    Menu* menu(HMENU h);
    GdiObject* gdiObject(HGDIOBJ h);
    IconObject* icon(HICON h);

    // -- queue
    void post(MSG m, bool isInput);
    void wake() { queueEvent.set(); }
    bool take(MSG* out, HWND filter, UINT first, UINT last, bool remove);
    bool getMessage(MSG* out, HWND filter, UINT first, UINT last);
    // Runs a modal loop until done() holds; false when a quit (or shutdown)
    // ended it, the quit then being posted again. onIdle runs each time the
    // queue is found empty.
    bool modalLoop(const std::function<bool()>& done, const std::function<void()>& onIdle = {});
    void changed();
    void scheduleReply(sched::Nanos after, std::function<void()> act);
};

Desktop::Impl& model();
inline HWND toHwnd(uint32_t t) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(t));
}
inline uint32_t tokenOf(const void* h) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}
template <class H>
H toHandle(uint32_t t) {
    return reinterpret_cast<H>(static_cast<uintptr_t>(t));
}

// Geometry helpers (window.cpp).
RECT clientRectOf(const Window& w);  // the client area within the window rect, window-relative
POINT clientOriginOnScreen(const Window& w);
RECT windowRectOnScreen(const Window& w);
int duToPxX(int v);
int duToPxY(int v);

// Helpers shared between the parts of the model.
void setWindowError(DWORD code);            // what GetLastError then reads
void notifyParent(Window& w, WORD code);    // WM_COMMAND (id, code) to the parent
LRESULT sendNotify(HWND from, NMHDR& hdr);  // WM_NOTIFY to the parent
bool inputAllowed(HWND h);  // visible and enabled with every ancestor, not blocked by a modal
HWND topLevelOf(HWND h);    // the window itself when it is no child
// As a click on it: the top-level window goes above the others (the windows
// it owns staying above it) and is activated.
void raiseAndActivate(HWND top);
// The active window went (hidden, minimized or destroyed): its owner, else
// the topmost window a user can work with, becomes the active one.
void activateAfter(HWND leaving, HWND owner);
// What a top-level window's frame takes (UIM_ACTIVATE, UIM_MOVE, UIM_SYSMENU).
LRESULT frameInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// The items a system menu starts with.
struct SystemMenuItem {
    UINT flags;
    WPARAM command;
    const char* text;
};
const std::vector<SystemMenuItem>& defaultSystemMenu();
// Whether the system menu's command applies to the window now (restore to a
// minimized one, minimize to one with a minimize box); others always do.
bool systemCommandApplies(const Window& w, WPARAM command);
void setControlText(Window& w, const std::string& text);
HFONT defaultFont();
HICON makeIcon(const IconImage& image, bool shared);
HICON systemIcon(WORD id);
HICON scaledIconCopy(HICON source, int cx, int cy);  // an own copy, cx x cy
HMENU menuFromTemplate(const MenuTemplate& t, bool bar);
Raster& rasterOf(Window& w);
COLORREF windowBackground(const Window& w);

// The shell's window of the wireless connection's properties, naming the
// adapter (wireless_properties.cpp); an open one is brought up instead.
void showWirelessProperties(const std::string& adapter);

// Built-in window procedures.
LRESULT buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT progressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT tabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT trackerProc(HWND, UINT, WPARAM, LPARAM);

// Dialog building (dialog.cpp).
HWND createDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                  LPARAM param, bool child, bool modal = false);
// Moves the focus to the dialog's first tab stop as its Tab key would;
// false when it has none.
bool focusFirstTabStop(HWND dialog);
// Runs the loop of a dialog made modal; re-enables ownerTop at the end when asked.
INT_PTR runModalDialog(HWND dialog, HWND ownerTop, bool reenable);

}  // namespace ui
