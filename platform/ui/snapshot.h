// A picture of the model in plain data, taken on the simulated CPU and then
// read anywhere (the view's thread, a screenshot). Texts are 1252 bytes;
// images are 0xAARRGGBB, row by row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace ui {

struct SnapImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const SnapImage&) const = default;
};

struct SnapMenuItem {
    std::string text;
    uint32_t id = 0;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool radio = false;
    bool isDefault = false;
    std::vector<SnapMenuItem> children;  // a popup when not empty or `popup`
    bool popup = false;
    bool operator==(const SnapMenuItem&) const = default;
};

enum class SnapKind {
    Window,
    Dialog,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Label,
    Icon,
    Frame,
    Edit,
    ComboBox,
    ListBox,
    ListView,
    Progress,
    ScrollBar,
    Tab,
    PopupMenu
};

struct SnapColumn {
    std::string title;
    int width = 0;
    int format = 0;  // 0 left, 1 right, 2 centre
    bool operator==(const SnapColumn&) const = default;
};

// What a window shows of itself, its children apart: what the view compares
// to learn whether a widget must be brought up to date.
struct SnapWindowState {
    uint32_t handle = 0;
    SnapKind kind = SnapKind::Window;
    std::string className;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int id = 0;
    win32::RECT rect;    // the window, relative to the parent's client area (screen for top level)
    win32::RECT client;  // the client area, relative to the window's own top left corner
    std::string text;
    bool visible = false;
    bool enabled = true;
    bool focused = false;
    bool minimized = false;
    bool defaultButton = false;
    bool sunken = false;
    int alignment = 0;  // 0 left, 1 centre, 2 right
    // Control state.
    int check = 0;
    std::vector<std::string> items;
    int current = -1;
    bool dropped = false;
    bool editable = false;
    int rangeLow = 0, rangeHigh = 0, position = 0;
    std::vector<SnapColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> rowSelected;
    SnapImage icon;    // a static's icon, or the window's big icon
    SnapImage raster;  // what was drawn with GDI, when anything was
    std::vector<SnapMenuItem> menuBar;
    std::vector<SnapMenuItem> systemMenu;  // a top-level window with WS_SYSMENU
    bool operator==(const SnapWindowState&) const = default;
};

struct SnapWindow : SnapWindowState {
    std::vector<SnapWindow> children;
    bool operator==(const SnapWindow&) const = default;
};

// A top-level window as a list of windows names it: far less than its
// picture, which holds its children and images.
struct WindowOutline {
    uint32_t handle = 0;
    std::string text;
    std::string className;
    bool visible = false;
    win32::RECT rect{};  // on the screen
};

struct SnapTrayIcon {
    uint32_t owner = 0;
    uint32_t id = 0;
    std::string tip;
    SnapImage icon;
    bool operator==(const SnapTrayIcon&) const = default;
};

struct Snapshot {
    int screenWidth = 1024;
    int screenHeight = 768;
    uint64_t version = 0;             // grows with every change of the model
    std::vector<SnapWindow> windows;  // top level, bottom to top
    uint32_t active = 0;              // the active top-level window, 0 for none
    uint32_t focus = 0;               // the window with the keyboard focus, 0 for none
    std::vector<SnapTrayIcon> tray;
    struct Popup {
        uint32_t owner = 0;
        uint32_t tracker = 0;
        int x = 0, y = 0;
        std::vector<SnapMenuItem> items;
        bool operator==(const Popup&) const = default;
    };
    std::optional<Popup> popup;

    // The window with this handle anywhere in the tree, or nullptr.
    const SnapWindow* find(uint32_t handle) const;
    // The same picture, whatever the versions.
    bool showsTheSame(const Snapshot& other) const;
};

}  // namespace ui
