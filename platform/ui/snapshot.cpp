// The model as plain data for the view and for screenshots.
#include "platform/ui/snapshot.h"

#include "platform/ui/model.h"

namespace ui {

namespace {

// The pixels are copied, so the picture outlives the icon. A handle with no icon object gives an
// image of size zero, which empty() reports.
SnapImage imageOf(HICON h) {
    SnapImage img;
    if (IconObject* i = model().icon(h)) {
        img.width = i->width;
        img.height = i->height;
        img.argb = i->argb;
    }
    return img;
}

// Copies a menu with its submenus. The depth limit ends the recursion for a menu that contains
// itself: levels 0 to 16 are filled, anything deeper comes out empty.
std::vector<SnapMenuItem> itemsOf(HMENU h, int depth = 0) {
    std::vector<SnapMenuItem> out;
    Menu* m = model().menu(h);
    if (!m || depth > 16) return out;
    for (const MenuItem& it : m->items) {
        SnapMenuItem s;
        s.text = it.text;
        s.id = it.id;
        s.separator = (it.flags & MF_SEPARATOR) != 0;
        s.grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        s.checked = (it.flags & MF_CHECKED) != 0;
        s.radio = (it.flags & MFT_RADIOCHECK) != 0;
        s.isDefault = (it.flags & MF_DEFAULT) != 0;
        // Noted apart from the children, since a submenu with no items, or one past the depth
        // limit, would otherwise look like a plain command.
        s.popup = it.popup != nullptr;
        if (it.popup) s.children = itemsOf(it.popup, depth + 1);
        out.push_back(std::move(s));
    }
    return out;
}

// The window's system menu, or the one it would get on first use.
std::vector<SnapMenuItem> systemMenuOf(const Window& w) {
    std::vector<SnapMenuItem> out;
    if (w.sysMenu) {
        out = itemsOf(w.sysMenu);
    } else {
        // The default entries are read straight from the table and no menu is made, so taking a
        // picture does not change the window.
        for (const SystemMenuItem& it : defaultSystemMenu()) {
            SnapMenuItem s;
            s.separator = (it.flags & MF_SEPARATOR) != 0;
            s.id = static_cast<uint32_t>(it.command);
            s.text = it.text ? it.text : "";
            out.push_back(std::move(s));
        }
    }
    // Runs over both sources, because what applies depends on the window's present state. It only
    // adds graying and never lifts it, and it looks at the top level of the menu alone.
    for (SnapMenuItem& it : out)
        if (!it.separator && !it.popup && !systemCommandApplies(w, it.id)) it.grayed = true;
    return out;
}

// Chooses the kind from the built-in class and, for buttons and statics, from the style. Classes
// without a case of their own are shown as plain windows.
SnapKind kindOf(const Window& w) {
    switch (w.kind) {
        case Builtin::Dialog:
            return SnapKind::Dialog;
        case Builtin::Button:
            // The button type is a number in the low bits, not a set of flags. BS_GROUPBOX is 7
            // and contains the bits of BS_CHECKBOX, 2, so the masked value must be compared whole.
            switch (w.style & BS_TYPEMASK) {
                case BS_CHECKBOX:
                case BS_AUTOCHECKBOX:
                case BS_3STATE:
                case BS_AUTO3STATE:
                    return SnapKind::CheckBox;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    return SnapKind::RadioButton;
                case BS_GROUPBOX:
                    return SnapKind::GroupBox;
                // Includes BS_DEFPUSHBUTTON; snap records that difference in defaultButton.
                default:
                    return SnapKind::PushButton;
            }
        case Builtin::Static:
            if ((w.style & SS_TYPEMASK) == SS_ICON) return SnapKind::Icon;
            if ((w.style & SS_TYPEMASK) == SS_ETCHEDFRAME ||
                (w.style & SS_TYPEMASK) == SS_BLACKRECT)
                return SnapKind::Frame;
            return SnapKind::Label;
        case Builtin::Edit:
            return SnapKind::Edit;
        case Builtin::ComboBox:
            return SnapKind::ComboBox;
        case Builtin::ListBox:
            return SnapKind::ListBox;
        case Builtin::ListView:
            return SnapKind::ListView;
        case Builtin::Progress:
            return SnapKind::Progress;
        case Builtin::ScrollBar:
            return SnapKind::ScrollBar;
        case Builtin::Tab:
            return SnapKind::Tab;
        case Builtin::MenuTracker:
            return SnapKind::PopupMenu;
        default:
            return SnapKind::Window;
    }
}

// Copies one window and, by recursion, its children. It does not test whether w itself is being
// destroyed: the loop over children and forEachShownTopLevel do so before calling.
SnapWindow snap(const Window& w) {
    auto& m = model();
    SnapWindow s;
    s.handle = tokenOf(w.handle);
    s.kind = kindOf(w);
    s.className = w.className;
    s.style = w.style;
    s.exStyle = w.exStyle;
    s.id = w.id;
    s.rect = w.rect;
    s.client = clientRectOf(w);
    s.text = w.text;
    s.visible = (w.style & WS_VISIBLE) != 0;
    s.enabled = !(w.style & WS_DISABLED);
    s.focused = m.focus == w.handle;
    s.minimized = w.minimized;
    s.sunken = (w.style & SS_SUNKEN) || (w.exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE));
    if (w.kind == Builtin::Static)
        s.alignment = (w.style & SS_TYPEMASK) == SS_CENTER  ? 1
                      : (w.style & SS_TYPEMASK) == SS_RIGHT ? 2
                                                            : 0;
    if (w.kind == Builtin::Button) s.defaultButton = (w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // The control's state is a variant holding one type at a time. Each branch is compiled only
    // for the type that has the members it reads, and fields belonging to other controls keep
    // their defaults. A new state type would compile without a branch here but show nothing of
    // itself.
    std::visit(
        [&](const auto& st) {
            using T = std::decay_t<decltype(st)>;
            if constexpr (std::is_same_v<T, ButtonState>) s.check = static_cast<int>(st.check);
            if constexpr (std::is_same_v<T, StaticState>) s.icon = imageOf(st.icon);
            if constexpr (std::is_same_v<T, ComboState> || std::is_same_v<T, ListBoxState>) {
                for (const auto& i : st.items) s.items.push_back(i.text);
                s.current = st.current;
            }
            if constexpr (std::is_same_v<T, ComboState>) {
                s.dropped = st.dropped;
                // Of the combo box types only the drop-down list has no edit field to type in.
                s.editable = (w.style & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
            }
            if constexpr (std::is_same_v<T, ListViewState>) {
                for (const auto& c : st.columns)
                    s.columns.push_back(SnapColumn{c.text, c.width, c.format});
                for (const auto& i : st.items) {
                    // One entry goes into each list for every item, so a row and its selection
                    // share an index.
                    s.rows.push_back(i.texts);
                    s.rowSelected.push_back((i.state & LVIS_SELECTED) != 0);
                }
            }
            if constexpr (std::is_same_v<T, RangeState>) {
                s.rangeLow = st.low;
                s.rangeHigh = st.high;
                s.position = st.pos;
            }
            if constexpr (std::is_same_v<T, TabState>) {
                s.items = st.items;
                s.current = st.current;
            }
        },
        w.control);
    // Child windows are left out so that the icon a child static got from its state above is not
    // overwritten. Top-level windows use the big icon and fall back to the small one.
    if (!(w.style & WS_CHILD)) {
        s.icon = imageOf(w.bigIcon ? w.bigIcon : w.smallIcon);
        if (w.menu) s.menuBar = itemsOf(w.menu);
        if (w.style & WS_SYSMENU) s.systemMenu = systemMenuOf(w);
    }
    // Without painting the raster stays empty, which tells the view that nothing was drawn with
    // GDI.
    if (w.painted && w.raster) {
        s.raster.width = w.raster->width;
        s.raster.height = w.raster->height;
        s.raster.argb.reserve(w.raster->pixels.size());
        // A COLORREF holds red in its lowest byte, the picture wants it in the third, and alpha is
        // set to opaque. Pure red, 0x000000FF, becomes 0xFFFF0000.
        for (COLORREF c : w.raster->pixels)
            s.raster.argb.push_back(0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
                                    (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c));
    }
    // Reserved: a window's picture is large, and a growing list would move
    // those made so far each time it grows.
    s.children.reserve(w.children.size());
    // A handle whose window is gone or going is skipped, so there may be fewer children than
    // reserved. The order of the others is kept.
    for (HWND c : w.children)
        if (Window* cw = m.window(c); cw && !cw->destroying) s.children.push_back(snap(*cw));
    return s;
}

// The top-level windows a picture shows, bottom to top: not one being
// destroyed, nor a menu's tracker.
template <class F>
void forEachShownTopLevel(const Desktop::Impl& m, F&& f) {
    for (HWND h : m.topLevel) {
        // The list may name a handle that has no window entry, so the lookup is tested before use.
        // Hidden windows are passed on too; WS_VISIBLE plays no part here.
        auto it = m.windows.find(tokenOf(h));
        if (it == m.windows.end() || it->second->destroying ||
            it->second->kind == Builtin::MenuTracker)
            continue;
        f(*it->second);
    }
}

// Searches depth first: each window, then everything below it, then its next sibling. The pointer
// leads into the given list and is good only while that list lives unchanged.
const SnapWindow* findIn(const std::vector<SnapWindow>& list, uint32_t h) {
    for (const SnapWindow& w : list) {
        if (w.handle == h) return &w;
        if (const SnapWindow* f = findIn(w.children, h)) return f;
    }
    return nullptr;
}

}  // namespace

// The result belongs to this snapshot and must not be kept beyond it.
const SnapWindow* Snapshot::find(uint32_t handle) const {
    return findIn(windows, handle);
}

bool Snapshot::showsTheSame(const Snapshot& o) const {
    // The cheap size comparison stands before the window trees, whose comparison may go through
    // every pixel of their images. The version is left out because it can grow without a visible
    // difference.
    return screenWidth == o.screenWidth && screenHeight == o.screenHeight && windows == o.windows &&
           active == o.active && focus == o.focus && tray == o.tray && popup == o.popup;
}

// Comparing this with the version in an earlier Snapshot tells whether the model has changed,
// without the cost of taking a new one.
uint64_t Desktop::version() const {
    return impl_->version;
}

// Uses the same selection and order as snapshot(), so both name the same windows for the same
// model, but copies no children or images. Hidden windows are listed with visible false.
std::vector<WindowOutline> Desktop::topLevelOutlines() const {
    std::vector<WindowOutline> out;
    forEachShownTopLevel(*impl_, [&](const Window& w) {
        out.push_back(WindowOutline{tokenOf(w.handle), w.text, w.className,
                                    (w.style & WS_VISIBLE) != 0, w.rect});
    });
    return out;
}

// The lists come from impl_, while snap, itemsOf and imageOf look handles up through model(). The
// picture is consistent only when both are the same desktop and nothing changes it during the
// copy.
Snapshot Desktop::snapshot() const {
    Snapshot s;
    const Impl& m = *impl_;
    s.screenWidth = m.screenW;
    s.screenHeight = m.screenH;
    s.version = m.version;
    s.active = tokenOf(m.active);
    s.focus = tokenOf(m.focus);
    // Room for every top-level window, though some may be skipped, so that finished pictures are
    // not moved while the list grows.
    s.windows.reserve(m.topLevel.size());
    forEachShownTopLevel(m, [&](const Window& w) { s.windows.push_back(snap(w)); });
    for (const TrayIcon& t : m.tray)
        s.tray.push_back(SnapTrayIcon{tokenOf(t.owner), t.id, t.tip, imageOf(t.icon)});
    // An open popup menu appears only here, since its tracker window is kept out of the window
    // list. With no menu being tracked, popup stays without a value.
    if (m.tracking) {
        Snapshot::Popup p;
        p.owner = tokenOf(m.tracking->owner);
        p.tracker = tokenOf(m.tracking->tracker);
        p.x = m.tracking->x;
        p.y = m.tracking->y;
        p.items = itemsOf(m.tracking->menu);
        s.popup = std::move(p);
    }
    return s;
}

}  // namespace ui
