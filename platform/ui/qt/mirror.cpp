#include "platform/ui/qt/mirror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
#include <cstring>

#include "platform/ui/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/user32.h"

namespace ui::qt {

using namespace win32;

QString fromAnsi(const std::string& text) {
    return QString::fromStdString(ansiToUtf8(text));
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

HWND handleOf(uint32_t token) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(token));
}

// A static shows "&x" as an underlined x and "&&" as "&"; a label shows what it gets.
QString labelText(const std::string& ansi) {
    std::string t;
    for (size_t i = 0; i < ansi.size(); ++i) {
        if (ansi[i] == '&') {
            if (i + 1 < ansi.size() && ansi[i + 1] == '&') t += '&', ++i;
            continue;
        }
        if (ansi[i] == '\r') continue;
        if (ansi[i] == '\t') {
            t += "    ";
            continue;
        }
        t += ansi[i];
    }
    return fromAnsi(t);
}

// Item texts with their tab (an accelerator column) shown as spaces.
QString menuText(const std::string& ansi) {
    QString s = fromAnsi(ansi);
    s.replace('\t', "    ");
    return s;
}

// The frame of a top-level window: border and caption as the model has them.
class FrameWidget : public QWidget {
  public:
    FrameWidget(QWidget* parent, std::function<void()> onClose,
                std::function<void(int, bool)> onKey)
        : QWidget(parent), onClose_(std::move(onClose)), onKey_(std::move(onKey)) {
        setFocusPolicy(Qt::StrongFocus);
    }
    QString caption;
    QImage icon;
    bool hasCaption = false;
    bool hasFrame = false;
    bool active = true;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor face(212, 208, 200);
        p.fillRect(rect(), face);
        if (hasFrame) {
            p.setPen(QColor(255, 255, 255));
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(QColor(64, 64, 64));
            p.drawLine(width() - 1, 0, width() - 1, height() - 1);
            p.drawLine(0, height() - 1, width() - 1, height() - 1);
        }
        if (!hasCaption) return;
        const QRect bar(3, 3, width() - 6, 18);
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, active ? QColor(10, 36, 106) : QColor(128, 128, 128));
        g.setColorAt(1, active ? QColor(166, 202, 240) : QColor(192, 192, 192));
        p.fillRect(bar, g);
        int x = bar.left() + 2;
        if (!icon.isNull()) {
            p.drawImage(QRect(x, bar.top() + 1, 16, 16), icon);
            x += 18;
        }
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(x, bar.top(), bar.width() - x - 20, bar.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, caption);
        const QRect close(bar.right() - 16, bar.top() + 2, 14, 14);
        p.fillRect(close, face);
        p.setPen(Qt::black);
        p.drawLine(close.left() + 3, close.top() + 3, close.right() - 3, close.bottom() - 3);
        p.drawLine(close.left() + 3, close.bottom() - 3, close.right() - 3, close.top() + 3);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (hasCaption && e->position().y() < 21 && e->position().x() > width() - 22 && onClose_)
            onClose_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (onKey_) onKey_(e->key(), (e->modifiers() & Qt::ShiftModifier) != 0);
    }

  private:
    std::function<void()> onClose_;
    std::function<void(int, bool)> onKey_;
};

// An edit whose text stays the model's: keys go to the model, which answers
// with the new text in the next snapshot.
class ForwardingEdit : public QLineEdit {
  public:
    ForwardingEdit(QWidget* parent, std::function<void(QKeyEvent*)> onKey,
                   std::function<void()> onClick)
        : QLineEdit(parent), onKey_(std::move(onKey)), onClick_(std::move(onClick)) {
        setReadOnly(true);
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (onKey_) onKey_(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        QLineEdit::mousePressEvent(e);
        if (onClick_) onClick_();
    }

  private:
    std::function<void(QKeyEvent*)> onKey_;
    std::function<void()> onClick_;
};

WPARAM virtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_F1:
            return VK_F1;
        case Qt::Key_F4:
            return VK_F4;
        default:
            return 0;
    }
}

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

std::string fingerprint(const std::vector<SnapMenuItem>& items) {
    std::string f;
    for (const SnapMenuItem& it : items)
        f += it.text + '|' + std::to_string(it.id) + (it.grayed ? "g" : "") +
             (it.checked ? "c" : "") + (it.separator ? "s" : "") + "{" + fingerprint(it.children) +
             "}";
    return f;
}

std::string itemsFingerprint(const SnapWindow& s) {
    std::string f;
    for (const auto& i : s.items) f += i + '\x1F';
    for (const auto& c : s.columns) f += c.title + std::to_string(c.width) + '\x1E';
    for (size_t r = 0; r < s.rows.size(); ++r) {
        for (const auto& cell : s.rows[r]) f += cell + '\x1F';
        f += s.rowSelected[r] ? "*\x1D" : "\x1D";
    }
    return f + fingerprint(s.menuBar);
}

QRect geometryOf(const win32::RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

Mirror::Mirror(InputSink sink) : sink_(std::move(sink)) {}

Mirror::~Mirror() {
    for (auto& [h, e] : entries_)
        if (e.top) delete e.widget;
}

void Mirror::post(std::function<void(User&)> action) {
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
        e.kind = s.kind;
        e.top = parent == nullptr;
        it = entries_.emplace(s.handle, e).first;
    }
    update(it->second, s, topHandle);
    QWidget* container = it->second.widget;
    if (it->second.top)
        container = container->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
    // Later children lie below earlier ones, as the model's order has them.
    for (auto c = s.children.rbegin(); c != s.children.rend(); ++c)
        if (QWidget* w = node(*c, container, topHandle)) w->raise();
    return it->second.widget;
}

QWidget* Mirror::make(const SnapWindow& s, QWidget* parent, uint32_t topHandle) {
    const HWND h = handleOf(s.handle);
    const HWND top = handleOf(topHandle);
    if (!parent) {
        auto* frame = new FrameWidget(
            nullptr, [this, h] { post([h](User& u) { u.close(h); }); },
            [this](int key, bool shift) {
                if (WPARAM vk = virtualKey(key)) post([vk, shift](User& u) { u.key(vk, shift); });
            });
        frame->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        auto* client = new QWidget(frame);
        client->setObjectName("client");
        return frame;
    }
    switch (s.kind) {
        case SnapKind::PushButton: {
            auto* b = new QPushButton(parent);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QPushButton::clicked, b,
                             [this, h] { post([h](User& u) { u.click(h); }); });
            return b;
        }
        case SnapKind::CheckBox: {
            auto* b = new QCheckBox(parent);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QCheckBox::clicked, b,
                             [this, h] { post([h](User& u) { u.click(h); }); });
            return b;
        }
        case SnapKind::RadioButton: {
            auto* b = new QRadioButton(parent);
            b->setAutoExclusive(false);
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QRadioButton::clicked, b,
                             [this, h] { post([h](User& u) { u.click(h); }); });
            return b;
        }
        case SnapKind::GroupBox:
            return new QGroupBox(parent);
        case SnapKind::Label:
        case SnapKind::Icon:
        case SnapKind::Frame:
            return new QLabel(parent);
        case SnapKind::Edit:
            return new ForwardingEdit(
                parent,
                [this, h](QKeyEvent* e) {
                    const WPARAM vk = virtualKey(e->key());
                    const std::string text = utf8ToAnsi(e->text().toStdString()).value_or("");
                    post([h, vk, text, shift = (e->modifiers() & Qt::ShiftModifier) != 0](User& u) {
                        win32::SetFocus(h);
                        if (vk)
                            u.key(vk, shift);
                        else if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20)
                            u.type(text);
                    });
                },
                [this, h] { post([h](User& u) { u.click(h); }); });
        case SnapKind::ComboBox: {
            auto* c = new QComboBox(parent);
            c->setFocusPolicy(Qt::NoFocus);
            QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this, h](int i) {
                post([h, i](User& u) { u.chooseComboItem(h, i); });
            });
            return c;
        }
        case SnapKind::ListBox: {
            auto* l = new QListWidget(parent);
            QObject::connect(l, &QListWidget::itemClicked, l, [this, h, l](QListWidgetItem* item) {
                const int row = l->row(item);
                post([h, row](User& u) { u.clickAt(h, 5, row * 13 + 6); });
            });
            return l;
        }
        case SnapKind::ListView: {
            auto* t = new QTreeWidget(parent);
            t->setRootIsDecorated(false);
            t->setSelectionMode(QAbstractItemView::NoSelection);
            QObject::connect(t, &QTreeWidget::itemClicked, t, [this, h, t](QTreeWidgetItem* item) {
                const int row = t->indexOfTopLevelItem(item);
                post([h, row](User& u) { u.clickListItem(h, row); });
            });
            QObject::connect(t, &QTreeWidget::itemDoubleClicked, t,
                             [this, h, t](QTreeWidgetItem* item) {
                                 const int row = t->indexOfTopLevelItem(item);
                                 post([h, row](User& u) { u.doubleClickListItem(h, row); });
                             });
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

void Mirror::update(Entry& e, const SnapWindow& s, uint32_t topHandle) {
    QWidget* w = e.widget;
    const QSignalBlocker block(w);
    if (e.top) {
        auto* frame = static_cast<FrameWidget*>(w);
        frame->caption = fromAnsi(s.text);
        frame->hasCaption = (s.style & WS_CAPTION) == WS_CAPTION;
        frame->hasFrame =
            frame->hasCaption || (s.style & (WS_DLGFRAME | WS_THICKFRAME | WS_BORDER));
        frame->icon = imageOf(s.icon);
        frame->setGeometry(geometryOf(s.rect));
        frame->setWindowTitle(frame->caption);
        QWidget* client = frame->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
        client->setGeometry(geometryOf(s.client));
        const std::string print = fingerprint(s.menuBar);
        auto* bar = frame->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (s.menuBar.empty()) {
            delete bar;
        } else if (!bar || e.fingerprint != print) {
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
            e.fingerprint = print;
        }
        if (bar) {
            bar->setGeometry(s.client.left, s.client.top - 19, s.client.right - s.client.left, 19);
            bar->show();
        }
        frame->setVisible(s.visible && !s.minimized && s.rect.right > s.rect.left &&
                          s.rect.bottom > s.rect.top);
        frame->update();
        return;
    }
    w->setGeometry(geometryOf(s.rect));
    w->setVisible(s.visible);
    w->setEnabled(s.enabled);
    const QString text = fromAnsi(s.text);
    switch (s.kind) {
        case SnapKind::PushButton: {
            auto* b = static_cast<QPushButton*>(w);
            b->setText(text);
            b->setDefault(s.defaultButton);
            break;
        }
        case SnapKind::CheckBox:
            static_cast<QCheckBox*>(w)->setText(text);
            static_cast<QCheckBox*>(w)->setChecked(s.check == BST_CHECKED);
            break;
        case SnapKind::RadioButton:
            static_cast<QRadioButton*>(w)->setText(text);
            static_cast<QRadioButton*>(w)->setChecked(s.check == BST_CHECKED);
            break;
        case SnapKind::GroupBox:
            static_cast<QGroupBox*>(w)->setTitle(text);
            break;
        case SnapKind::Label:
        case SnapKind::Icon:
        case SnapKind::Frame: {
            auto* l = static_cast<QLabel*>(w);
            if (!s.raster.empty()) {
                l->setPixmap(QPixmap::fromImage(imageOf(s.raster)));
            } else if (s.kind == SnapKind::Icon) {
                l->setPixmap(QPixmap::fromImage(imageOf(s.icon)));
            } else {
                l->setText(labelText(s.text));
                l->setWordWrap(s.text.find('\n') == std::string::npos &&
                               s.rect.bottom - s.rect.top > 20);
                l->setAlignment((s.alignment == 1   ? Qt::AlignHCenter
                                 : s.alignment == 2 ? Qt::AlignRight
                                                    : Qt::AlignLeft) |
                                Qt::AlignTop);
            }
            l->setFrameStyle(s.sunken || s.kind == SnapKind::Frame
                                 ? (QFrame::Panel | QFrame::Sunken)
                                 : QFrame::NoFrame);
            break;
        }
        case SnapKind::Edit:
            static_cast<QLineEdit*>(w)->setText(text);
            break;
        case SnapKind::ComboBox: {
            auto* c = static_cast<QComboBox*>(w);
            const std::string print = itemsFingerprint(s);
            if (print != e.fingerprint) {
                c->clear();
                for (const auto& i : s.items) c->addItem(fromAnsi(i));
                e.fingerprint = print;
            }
            c->setCurrentIndex(s.current);
            // An editable combo shows the model's edit text; typing goes to the model.
            if (s.editable) {
                if (!c->isEditable()) {
                    c->setEditable(true);
                    c->lineEdit()->setReadOnly(true);
                }
                c->setEditText(fromAnsi(s.text));
            }
            // A drop-down list is as high as its edit; the model's height is the list's.
            c->setGeometry(s.rect.left, s.rect.top, s.rect.right - s.rect.left,
                           std::min<int>(s.rect.bottom - s.rect.top, 21));
            break;
        }
        case SnapKind::ListBox: {
            auto* l = static_cast<QListWidget*>(w);
            const std::string print = itemsFingerprint(s);
            if (print != e.fingerprint) {
                l->clear();
                for (const auto& i : s.items) l->addItem(fromAnsi(i));
                e.fingerprint = print;
            }
            l->setCurrentRow(s.current);
            break;
        }
        case SnapKind::ListView: {
            auto* t = static_cast<QTreeWidget*>(w);
            const std::string print = itemsFingerprint(s);
            if (print == e.fingerprint) break;
            e.fingerprint = print;
            t->clear();
            QStringList titles;
            for (const auto& c : s.columns) titles << fromAnsi(c.title);
            t->setColumnCount(static_cast<int>(std::max<size_t>(1, s.columns.size())));
            t->setHeaderLabels(titles);
            for (size_t i = 0; i < s.columns.size(); ++i)
                t->setColumnWidth(static_cast<int>(i), s.columns[i].width);
            for (size_t r = 0; r < s.rows.size(); ++r) {
                auto* item = new QTreeWidgetItem(t);
                for (size_t c = 0; c < s.rows[r].size(); ++c)
                    item->setText(static_cast<int>(c), fromAnsi(s.rows[r][c]));
                for (size_t c = 0; c < s.columns.size(); ++c) {
                    const int f = s.columns[c].format;
                    item->setTextAlignment(static_cast<int>(c), f == 1   ? Qt::AlignRight
                                                                : f == 2 ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft);
                }
                if (s.rowSelected[r])
                    item->setBackground(0, QColor(10, 36, 106)), item->setForeground(0, Qt::white);
            }
            break;
        }
        case SnapKind::Progress: {
            auto* p = static_cast<QProgressBar*>(w);
            p->setRange(s.rangeLow, s.rangeHigh);
            p->setValue(s.position);
            break;
        }
        case SnapKind::ScrollBar: {
            auto* b = static_cast<QScrollBar*>(w);
            b->setRange(s.rangeLow, s.rangeHigh);
            b->setValue(s.position);
            break;
        }
        case SnapKind::Tab: {
            auto* t = static_cast<QTabBar*>(w);
            const std::string print = itemsFingerprint(s);
            if (print != e.fingerprint) {
                while (t->count()) t->removeTab(0);
                for (const auto& i : s.items) t->addTab(fromAnsi(i));
                e.fingerprint = print;
            }
            t->setCurrentIndex(s.current);
            t->setGeometry(s.rect.left, s.rect.top, s.rect.right - s.rect.left, 22);
            break;
        }
        default:
            if (!s.raster.empty()) {
                w->setAutoFillBackground(true);
                QPalette pal = w->palette();
                pal.setBrush(QPalette::Window, QPixmap::fromImage(imageOf(s.raster)));
                w->setPalette(pal);
            }
            break;
    }
    (void)topHandle;
}

}  // namespace ui::qt
