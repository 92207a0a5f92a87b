#include "platform/ui/qt/mirror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>

#include "platform/ui/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/qt/focus_mark.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/group_box.h"
#include "platform/ui/qt/keys.h"
#include "platform/ui/qt/static_widget.h"
#include "platform/ui/qt/view_style.h"
#include "platform/ui/user32.h"

namespace ui::qt {

using namespace win32;

QString fromAnsi(const std::string& text) {
    return QString::fromStdString(ansiToUtf8(text));
}

HWND handleOf(uint32_t token) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(token));
}

QImage imageOf(const SnapImage& image) {
    if (image.empty()) return {};
    // The format's pixels are 0xAARRGGBB words, as the picture's: row by row.
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    const size_t row = static_cast<size_t>(image.width);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.argb.data() + static_cast<size_t>(y) * row,
                    row * sizeof(uint32_t));
    return out;
}

namespace {

// Item texts with their tab (an accelerator column) shown as spaces.
QString menuText(const std::string& ansi) {
    QString s = fromAnsi(ansi);
    s.replace('\t', "    ");
    return s;
}

// An edit whose text stays the model's: a click goes to the model, keys
// reach it through the window (the model's focus takes them), and the
// model answers with the new text in the next snapshot.
template <class Base>
class Forwarding : public Base {
  public:
    Forwarding(QWidget* parent, std::function<void()> onClick)
        : Base(parent), onClick_(std::move(onClick)) {
        this->setReadOnly(true);
        this->setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        Base::mousePressEvent(e);
        if (onClick_) onClick_();
    }

  private:
    std::function<void()> onClick_;
};
using ForwardingEdit = Forwarding<QLineEdit>;
using ForwardingTextEdit = Forwarding<QPlainTextEdit>;

// A multi-line edit shows the lines its CR LF pairs end.
QString editLines(const std::string& ansi) {
    QString text = fromAnsi(ansi);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A check box or radio button takes a click anywhere in its rectangle, as
// on Windows, not only on its box and text.
template <class Base>
class WholeButton : public Base {
  public:
    using Base::Base;

  protected:
    bool hitButton(const QPoint& at) const override { return this->rect().contains(at); }
};

// A drop-down list the model opens and closes: a click drops it, an item
// chosen is picked, and a list closed without a choice is cancelled.
class ForwardingCombo : public QComboBox {
  public:
    ForwardingCombo(QWidget* parent, std::function<void()> onDrop, std::function<void(int)> onPick,
                    std::function<void()> onCancel)
        : QComboBox(parent), onDrop_(std::move(onDrop)), onCancel_(std::move(onCancel)) {
        QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this,
                         [this, onPick = std::move(onPick)](int i) {
                             picked_ = true;
                             onPick(i);
                         });
    }
    void showPopup() override {
        picked_ = false;
        onDrop_();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // The choice, if any, comes right after the list closes.
        QTimer::singleShot(0, this, [this] {
            if (!picked_) onCancel_();
        });
    }

  private:
    std::function<void()> onDrop_;
    std::function<void()> onCancel_;
    bool picked_ = false;
};

// Clicks on a list's viewport as the model's clicks: the row under the
// mouse or -1 below the rows; a double click's second press as one more
// (its release is part of it).
class ListClicks : public QObject {
  public:
    ListClicks(QAbstractItemView* view, std::function<void(int, bool)> onClick)
        : QObject(view), view_(view), onClick_(std::move(onClick)) {
        view->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        const bool twice = e->type() == QEvent::MouseButtonDblClick;
        if (!twice && e->type() != QEvent::MouseButtonRelease) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        if (std::exchange(afterDouble_, twice) && !twice) return false;
        const QModelIndex at = view_->indexAt(m->position().toPoint());
        onClick_(at.isValid() ? at.row() : -1, twice);
        return false;
    }

  private:
    QAbstractItemView* view_;
    std::function<void(int, bool)> onClick_;
    bool afterDouble_ = false;
};

// Whether a field differs from what the widget was last brought up to (all
// do for a widget that shows nothing of the model yet).
template <class T>
bool changed(const SnapWindowState* was, const SnapWindowState& now, T SnapWindowState::*field) {
    return !was || was->*field != now.*field;
}

Qt::Alignment columnAlignment(int format) {
    return format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// A multi-line edit shows its lines; either keeps its scroll position while
// its text stays the same.
void mirrorEdit(QWidget* w, const SnapWindow& s) {
    if (auto* lines = dynamic_cast<QPlainTextEdit*>(w)) {
        const QString text = editLines(s.text);
        if (lines->toPlainText() != text) lines->setPlainText(text);
    } else if (auto* line = dynamic_cast<QLineEdit*>(w)) {
        const QString text = fromAnsi(s.text);
        if (line->text() != text) line->setText(text);
    }
}

// A list view's columns and rows, made anew.
void fillListView(QTreeWidget* t, const SnapWindow& s) {
    t->clear();
    QStringList titles;
    // A title wider than its column ends in "...", as Windows' header draws it.
    for (const auto& c : s.columns)
        titles << t->fontMetrics().elidedText(fromAnsi(c.title), Qt::ElideRight,
                                              c.width - 2 * kHeaderPadding);
    t->setColumnCount(static_cast<int>(std::max<size_t>(1, s.columns.size())));
    t->setHeaderLabels(titles);
    for (size_t i = 0; i < s.columns.size(); ++i) {
        t->setColumnWidth(static_cast<int>(i), s.columns[i].width);
        t->headerItem()->setTextAlignment(static_cast<int>(i),
                                          columnAlignment(s.columns[i].format) | Qt::AlignVCenter);
    }
    for (size_t r = 0; r < s.rows.size(); ++r) {
        auto* item = new QTreeWidgetItem(t);
        for (size_t c = 0; c < s.rows[r].size(); ++c)
            item->setText(static_cast<int>(c), fromAnsi(s.rows[r][c]));
        for (size_t c = 0; c < s.columns.size(); ++c) {
            item->setTextAlignment(static_cast<int>(c), columnAlignment(s.columns[c].format));
            // A selected row is marked across all its columns.
            if (s.rowSelected[r]) {
                item->setBackground(static_cast<int>(c), QColor(10, 36, 106));
                item->setForeground(static_cast<int>(c), Qt::white);
            }
        }
    }
}

QRect geometryOf(const win32::RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void fillMenu(QMenu* menu, const std::vector<SnapMenuItem>& items,
              const std::function<void(uint32_t)>& choose) {
    for (const SnapMenuItem& it : items) {
        if (it.separator) {
            menu->addSeparator();
            continue;
        }
        if (it.popup) {
            QMenu* sub = menu->addMenu(menuText(it.text));
            sub->setEnabled(!it.grayed);
            fillMenu(sub, it.children, choose);
            continue;
        }
        QAction* a = menu->addAction(menuText(it.text));
        a->setEnabled(!it.grayed);
        a->setCheckable(it.checked);
        a->setChecked(it.checked);
        const uint32_t id = it.id;
        QObject::connect(a, &QAction::triggered, menu, [choose, id] { choose(id); });
    }
}

Mirror::Mirror(InputSink sink) : sink_(std::move(sink)) {}

Mirror::~Mirror() {
    for (auto& [h, e] : entries_)
        if (e.top) delete e.widget;
}

void Mirror::post(std::function<void(User&)> action) {
    ++inputs_;
    if (sink_) sink_(std::move(action));
}

QWidget* Mirror::sync(const SnapWindow& top) {
    return node(top, nullptr, top.handle);
}

void Mirror::prune(const std::set<uint32_t>& alive) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        // Children go with their parent widget: forget them without deleting twice.
        QWidget* w = it->second.widget;
        const bool top = it->second.top;
        it = entries_.erase(it);
        if (!w) continue;  // went with a parent already
        for (auto& [h, e] : entries_)
            if (e.widget && w->isAncestorOf(e.widget)) e.widget = nullptr;
        if (top)
            delete w;
        else
            w->deleteLater();
    }
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.widget ? std::next(it) : entries_.erase(it);
}

QWidget* Mirror::node(const SnapWindow& s, QWidget* parent, uint32_t topHandle) {
    auto it = entries_.find(s.handle);
    if (it != entries_.end() && it->second.kind != s.kind) {
        prune([&] {
            std::set<uint32_t> all;
            for (auto& [h, e] : entries_)
                if (h != s.handle) all.insert(h);
            return all;
        }());
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry e;
        e.widget = make(s, parent, topHandle);
        ++made_;
        e.widget->setProperty(kHandleProperty, s.handle);
        // The model owns the keyboard focus: no control takes Qt's.
        if (parent) e.widget->setFocusPolicy(Qt::NoFocus);
        e.kind = s.kind;
        e.top = parent == nullptr;
        it = entries_.emplace(s.handle, e).first;
    }
    Entry& e = it->second;
    update(e, s);
    QWidget* container = e.widget;
    if (e.top) container = container->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
    const uint64_t made = made_;
    std::vector<uint32_t> order;
    order.reserve(s.children.size());
    for (const SnapWindow& c : s.children)
        if (node(c, container, topHandle)) order.push_back(c.handle);
    // Later children lie below earlier ones, as the model's order has them;
    // restacking repaints, so only a new order or a new widget restacks.
    if (order != e.order || made_ != made) {
        for (auto h = order.rbegin(); h != order.rend(); ++h) widgetOf(*h)->raise();
        e.order = std::move(order);
    }
    return e.widget;
}

// Clicks in a list: on a row, or on the empty space below the rows (-1).
std::function<void(int, bool)> Mirror::listClicksTo(HWND h) {
    return [this, h](int row, bool twice) {
        post([h, row, twice](User& u) {
            if (twice)
                u.doubleClickListItem(h, row);
            else
                u.clickListItem(h, row);
        });
    };
}

QWidget* Mirror::make(const SnapWindow& s, QWidget* parent, uint32_t topHandle) {
    const HWND h = handleOf(s.handle);
    const HWND top = handleOf(topHandle);
    if (!parent) return makeFrame(s.handle);
    switch (s.kind) {
        case SnapKind::PushButton: {
            auto* b = new QPushButton(parent);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QPushButton::clicked, b,
                             [this, h] { post([h](User& u) { u.click(h); }); });
            return b;
        }
        case SnapKind::CheckBox: {
            auto* b = new WholeButton<QCheckBox>(parent);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QCheckBox::clicked, b,
                             [this, h] { post([h](User& u) { u.click(h); }); });
            return b;
        }
        case SnapKind::RadioButton: {
            auto* b = new WholeButton<QRadioButton>(parent);
            b->setAutoExclusive(false);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QRadioButton::clicked, b,
                             [this, h] { post([h](User& u) { u.click(h); }); });
            return b;
        }
        case SnapKind::GroupBox: {
            // Windows' hit test passes through a group box to the controls in it.
            auto* g = new GroupBoxWidget(parent);
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            return g;
        }
        case SnapKind::Label:
        case SnapKind::Icon:
        case SnapKind::Frame:
            return new StaticWidget(parent, [this, h] { post([h](User& u) { u.click(h); }); });
        case SnapKind::Edit:
            if (s.style & ES_MULTILINE) {
                auto* lines = new ForwardingTextEdit(
                    parent, [this, h] { post([h](User& u) { u.click(h); }); });
                // An edit's tab stops lie every 32 dialog units.
                lines->setTabStopDistance(tabStopOf(lines->fontMetrics()));
                return lines;
            }
            return new ForwardingEdit(parent, [this, h] { post([h](User& u) { u.click(h); }); });
        case SnapKind::ComboBox: {
            auto* c = new ForwardingCombo(
                parent, [this, h] { post([h](User& u) { u.click(h); }); },
                [this, h](int i) { post([h, i](User& u) { u.chooseComboItem(h, i); }); },
                [this, h] { post([h](User& u) { u.cancelComboList(h); }); });
            c->setFocusPolicy(Qt::NoFocus);
            return c;
        }
        case SnapKind::ListBox: {
            auto* l = new QListWidget(parent);
            new ListClicks(l, listClicksTo(h));
            return l;
        }
        case SnapKind::ListView: {
            auto* t = new QTreeWidget(parent);
            t->setRootIsDecorated(false);
            t->setSelectionMode(QAbstractItemView::NoSelection);
            new ListClicks(t, listClicksTo(h));
            return t;
        }
        case SnapKind::Progress:
            return new QProgressBar(parent);
        case SnapKind::ScrollBar: {
            auto* b = new QScrollBar((s.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
            QObject::connect(b, &QScrollBar::actionTriggered, b, [this, h, b](int action) {
                WORD code = SB_ENDSCROLL;
                if (action == QAbstractSlider::SliderSingleStepSub) code = SB_LINEUP;
                if (action == QAbstractSlider::SliderSingleStepAdd) code = SB_LINEDOWN;
                if (action == QAbstractSlider::SliderPageStepSub) code = SB_PAGEUP;
                if (action == QAbstractSlider::SliderPageStepAdd) code = SB_PAGEDOWN;
                if (action == QAbstractSlider::SliderMove) code = SB_THUMBPOSITION;
                const int pos = b->sliderPosition();
                post([h, code, pos](User& u) { u.scroll(h, code, pos); });
            });
            return b;
        }
        case SnapKind::Tab: {
            auto* t = new QTabBar(parent);
            t->setExpanding(false);
            t->setUsesScrollButtons(false);
            t->setElideMode(Qt::ElideNone);
            QObject::connect(t, &QTabBar::tabBarClicked, t,
                             [this, h](int i) { post([h, i](User& u) { u.clickTab(h, i); }); });
            return t;
        }
        default: {
            (void)top;
            return new QWidget(parent);
        }
    }
}

void Mirror::update(Entry& e, const SnapWindow& s) {
    // Since a later input of the user the widget may show what the user did
    // rather than the model: what a user can change is applied again.
    const bool unsure = e.inputs != inputs_;
    const SnapWindowState* was = e.applied ? &*e.applied : nullptr;
    if (was && !unsure && *was == s) return;
    const SnapWindowState* state = unsure ? nullptr : was;
    const QSignalBlocker block(e.widget);
    if (e.top)
        updateFrame(e, s, was, state);
    else
        updateControl(e, s, was, state);
    e.applied = static_cast<const SnapWindowState&>(s);
    e.inputs = inputs_;
}

// `was` is what the widget was last brought up to, `state` the same for
// what a user can change in the widget (null where it must be applied).
void Mirror::updateFrame(Entry& e, const SnapWindow& s, const SnapWindowState* was,
                         const SnapWindowState* state) {
    using S = SnapWindowState;
    auto* frame = static_cast<FrameWidget*>(e.widget);
    const bool looks = changed(was, s, &S::text) || changed(was, s, &S::style) ||
                       changed(was, s, &S::icon) || changed(was, s, &S::minimized);
    if (looks) {
        frame->caption = fromAnsi(s.text);
        frame->hasCaption = (s.style & WS_CAPTION) == WS_CAPTION;
        frame->hasFrame =
            frame->hasCaption || (s.style & (WS_DLGFRAME | WS_THICKFRAME | WS_BORDER));
        frame->icon = imageOf(s.icon);
        frame->style = s.style;
        frame->minimized = s.minimized;
        frame->setWindowTitle(frame->caption);
    }
    if (changed(was, s, &S::systemMenu)) frame->systemMenu = s.systemMenu;
    // A minimized window's caption lies where arrange() puts it.
    if ((changed(state, s, &S::rect) || changed(was, s, &S::minimized)) && !s.minimized &&
        !frame->dragging())
        frame->setGeometry(geometryOf(s.rect));
    QWidget* client = frame->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
    if (changed(was, s, &S::client)) client->setGeometry(geometryOf(s.client));
    if (changed(was, s, &S::minimized)) client->setVisible(!s.minimized);
    auto* bar = frame->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    bool placeBar = changed(was, s, &S::client) || changed(was, s, &S::minimized);
    if (s.menuBar.empty()) {
        delete bar;
        bar = nullptr;
    } else if (!bar || changed(was, s, &S::menuBar)) {
        placeBar = true;
        delete bar;
        bar = new QMenuBar(frame);
        const HWND h = handleOf(s.handle);
        auto choose = [this, h](uint32_t id) {
            post([h, id](User& u) { u.chooseMenuItem(h, id); });
        };
        for (const SnapMenuItem& it : s.menuBar) {
            if (!it.popup) continue;
            QMenu* m = bar->addMenu(menuText(it.text));
            m->setEnabled(!it.grayed);
            fillMenu(m, it.children, choose);
        }
    }
    if (bar && placeBar) {
        bar->setGeometry(s.client.left, s.client.top - 19, s.client.right - s.client.left, 19);
        bar->setVisible(!s.minimized);
    }
    frame->setVisible(s.visible &&
                      (s.minimized || (s.rect.right > s.rect.left && s.rect.bottom > s.rect.top)));
    if (looks) frame->update();
}

void Mirror::updateControl(Entry& e, const SnapWindow& s, const SnapWindowState* was,
                           const SnapWindowState* state) {
    using S = SnapWindowState;
    QWidget* w = e.widget;
    const bool moved = changed(was, s, &S::rect);
    const bool items = changed(was, s, &S::items);
    // A combo box and a tab control take a geometry of their own below.
    if (moved && s.kind != SnapKind::ComboBox && s.kind != SnapKind::Tab)
        w->setGeometry(geometryOf(s.rect));
    if (changed(was, s, &S::visible)) w->setVisible(s.visible);
    if (changed(was, s, &S::enabled)) w->setEnabled(s.enabled);
    const bool text = changed(was, s, &S::text);
    switch (s.kind) {
        case SnapKind::PushButton: {
            auto* b = static_cast<QPushButton*>(w);
            if (text) b->setText(fromAnsi(s.text));
            if (changed(was, s, &S::defaultButton)) b->setDefault(s.defaultButton);
            break;
        }
        case SnapKind::CheckBox:
        case SnapKind::RadioButton: {
            auto* b = static_cast<QAbstractButton*>(w);
            if (text) b->setText(fromAnsi(s.text));
            if (changed(state, s, &S::check)) b->setChecked(s.check == BST_CHECKED);
            break;
        }
        case SnapKind::GroupBox:
            if (text) static_cast<QGroupBox*>(w)->setTitle(fromAnsi(s.text));
            break;
        case SnapKind::Label:
        case SnapKind::Icon:
        case SnapKind::Frame:
            // Only a new look repaints the static.
            if (moved || text || changed(was, s, &S::raster) || changed(was, s, &S::icon) ||
                changed(was, s, &S::style) || changed(was, s, &S::sunken) ||
                changed(was, s, &S::alignment))
                static_cast<StaticWidget*>(w)->mirror(s);
            break;
        case SnapKind::Edit:
            if (text) mirrorEdit(w, s);
            break;
        case SnapKind::ComboBox: {
            auto* c = static_cast<QComboBox*>(w);
            if (items) {
                c->clear();
                for (const auto& i : s.items) c->addItem(fromAnsi(i));
            }
            const bool current = items || changed(state, s, &S::current);
            if (current) c->setCurrentIndex(s.current);
            // An editable combo shows the model's edit text; typing goes to the model.
            if (s.editable && (!c->isEditable() || text || current)) {
                if (!c->isEditable()) {
                    const HWND h = handleOf(s.handle);
                    c->setEditable(true);
                    c->setLineEdit(new ForwardingEdit(
                        c, [this, h] { post([h](User&) { win32::SetFocus(h); }); }));
                }
                c->setEditText(fromAnsi(s.text));
            }
            // A drop-down list is as high as its edit; the model's height is the list's.
            if (moved)
                c->setGeometry(s.rect.left, s.rect.top, s.rect.right - s.rect.left,
                               std::min<int>(s.rect.bottom - s.rect.top, 21));
            break;
        }
        case SnapKind::ListBox: {
            auto* l = static_cast<QListWidget*>(w);
            if (items) {
                l->clear();
                for (const auto& i : s.items) l->addItem(fromAnsi(i));
            }
            if (items || changed(state, s, &S::current)) l->setCurrentRow(s.current);
            break;
        }
        case SnapKind::ListView:
            if (changed(was, s, &S::columns) || changed(was, s, &S::rows) ||
                changed(was, s, &S::rowSelected))
                fillListView(static_cast<QTreeWidget*>(w), s);
            break;
        case SnapKind::Progress: {
            auto* p = static_cast<QProgressBar*>(w);
            const bool range = changed(was, s, &S::rangeLow) || changed(was, s, &S::rangeHigh);
            if (range) p->setRange(s.rangeLow, s.rangeHigh);
            if (range || changed(was, s, &S::position)) p->setValue(s.position);
            break;
        }
        case SnapKind::ScrollBar: {
            auto* b = static_cast<QScrollBar*>(w);
            const bool range = changed(was, s, &S::rangeLow) || changed(was, s, &S::rangeHigh);
            if (range) b->setRange(s.rangeLow, s.rangeHigh);
            if (range || changed(state, s, &S::position)) b->setValue(s.position);
            break;
        }
        case SnapKind::Tab: {
            auto* t = static_cast<QTabBar*>(w);
            if (items) {
                while (t->count()) t->removeTab(0);
                for (const auto& i : s.items) t->addTab(fromAnsi(i));
            }
            if (items || changed(state, s, &S::current)) t->setCurrentIndex(s.current);
            // Only the tabs take room: beside them lies what the dialog puts there.
            if (moved || items)
                t->setGeometry(s.rect.left, s.rect.top,
                               std::min(s.rect.right - s.rect.left, t->sizeHint().width()), 22);
            break;
        }
        default:
            if (!s.raster.empty() && changed(was, s, &S::raster)) {
                w->setAutoFillBackground(true);
                QPalette pal = w->palette();
                pal.setBrush(QPalette::Window, QPixmap::fromImage(imageOf(s.raster)));
                w->setPalette(pal);
            }
            break;
    }
}

}  // namespace ui::qt
