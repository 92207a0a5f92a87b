#include "platform/ui/qt/view.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/qt/mirror.h"
#include "platform/ui/qt/view_style.h"
#include "platform/win32/machine_env.h"

namespace ui::qt {

namespace {

// Where there is no system tray: the icons in a small window of their own,
// in the screen's bottom right corner, where a notification area is. Their
// tips show on hover although the window is never the active one.
class TrayWindow : public QWidget {
  public:
    TrayWindow() {
        setWindowTitle(QString::fromUtf8("Infobereich"));
        setAttribute(Qt::WA_AlwaysShowToolTips);
        new QHBoxLayout(this);
    }
    void placeInCorner() {
        adjustSize();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(area.right() + 1 - outer.width(), area.bottom() + 1 - outer.height());
    }
};

class TrayButton : public QToolButton {
  public:
    TrayButton() { setAttribute(Qt::WA_AlwaysShowToolTips); }
    std::function<void(bool right, QPoint at)> onClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QToolButton::mouseReleaseEvent(e);
        if (onClick) onClick(e->button() == Qt::RightButton, e->globalPosition().toPoint());
    }
};

// The click on a tray icon at the screen point, as the model's cursor has it.
std::function<void(User&)> trayClick(uint32_t ownerToken, uint32_t id, bool right, QPoint at) {
    const HWND owner = handleOf(ownerToken);
    return [owner, id, right, at](User& u) {
        u.clickTray(owner, id, right, win32::POINT{at.x(), at.y()});
    };
}

}  // namespace

// What the CPU's side shares with the view: it may outlive the view, since
// the desktop keeps its listener and tasks run whenever the CPU gets to them.
struct Shared {
    Desktop* desk = nullptr;
    bool dirty = false;  // a picture is due; on the CPU only
    // A burst of changes makes one picture, taken this long after its first.
    sched::Timer settle;
    // Where pictures go on the Qt thread, null once the view is gone.
    std::mutex receiverMu;
    QObject* receiver = nullptr;
    std::function<void(Snapshot)> deliver;

    // On the CPU: the picture after the changes of the coming moments.
    void changed() {
        if (std::exchange(dirty, true)) return;
        settle.set(
            sched::ms(30),
            [this] {
                dirty = false;
                send(desk->snapshot());
            },
            sched::Level::Passive, 0, "view snapshot");
    }
    void send(Snapshot s) {
        std::lock_guard<std::mutex> lock(receiverMu);
        if (!receiver) return;
        QMetaObject::invokeMethod(
            receiver, [this, s = std::move(s)]() mutable { deliver(std::move(s)); },
            Qt::QueuedConnection);
    }
};

struct View::Impl {
    sched::Scheduler& cpu;
    Desktop& desk;
    Mirror mirror;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    QObject mailbox;                // where the CPU's pictures arrive
    std::optional<Snapshot> shown;  // the picture last mirrored
    uint64_t newest = 0;            // the version of the newest picture shown
    std::map<std::pair<uint32_t, uint32_t>, QSystemTrayIcon*> trayIcons;
    std::map<std::pair<uint32_t, uint32_t>, TrayButton*> trayButtons;
    std::map<std::pair<uint32_t, uint32_t>, SnapTrayIcon> trayShown;  // as last shown
    std::unique_ptr<TrayWindow> trayWindow;
    bool placed = false;  // the tray window in its corner for the icons it holds
    QMenu* popup = nullptr;
    uint32_t popupTracker = 0;
    bool popupChosen = false;

    Impl(sched::Scheduler& c, Desktop& d)
        : cpu(c),
          desk(d),
          mirror([this](std::function<void(User&)> action) { input(std::move(action)); }) {}

    void input(std::function<void(User&)> action) {
        // The widgets may show the user's act before the model has judged
        // it: the next picture is mirrored even when it is the last one.
        shown.reset();
        cpu.post([action = std::move(action)] {
            User user;
            action(user);
        });
    }

    void tray(const Snapshot& s) {
        // TARNET_UI_TRAY=window keeps the icons in our own window, beside a
        // desktop tray too, where a script or a screenshot can see them.
        const char* place = std::getenv("TARNET_UI_TRAY");
        const bool system =
            QSystemTrayIcon::isSystemTrayAvailable() && !(place && std::string(place) == "window");
        std::set<std::pair<uint32_t, uint32_t>> seen;
        for (const SnapTrayIcon& t : s.tray) {
            const auto key = std::make_pair(t.owner, t.id);
            seen.insert(key);
            // An icon shown anew repaints: only a new picture or tip is shown.
            const bool same = trayShown.count(key) && trayShown[key] == t;
            trayShown[key] = t;
            if (same && (trayIcons.count(key) || trayButtons.count(key))) continue;
            const QIcon icon(QPixmap::fromImage(imageOf(t.icon)));
            if (system) {
                QSystemTrayIcon*& ti = trayIcons[key];
                if (!ti) {
                    ti = new QSystemTrayIcon();
                    QObject::connect(
                        ti, &QSystemTrayIcon::activated, ti,
                        [this, key](QSystemTrayIcon::ActivationReason r) {
                            const bool right = r == QSystemTrayIcon::Context;
                            input(trayClick(key.first, key.second, right, QCursor::pos()));
                        });
                    ti->show();
                }
                ti->setIcon(icon);
                ti->setToolTip(fromAnsi(t.tip));
                continue;
            }
            if (!trayWindow) trayWindow = std::make_unique<TrayWindow>();
            TrayButton*& b = trayButtons[key];
            if (!b) {
                b = new TrayButton();
                b->setIconSize(QSize(32, 32));
                b->onClick = [this, key](bool right, QPoint at) {
                    input(trayClick(key.first, key.second, right, at));
                };
                trayWindow->layout()->addWidget(b);
                placed = false;
            }
            b->setIcon(icon);
            b->setToolTip(fromAnsi(t.tip));
        }
        std::erase_if(trayShown, [&](const auto& shown) { return !seen.count(shown.first); });
        for (auto it = trayIcons.begin(); it != trayIcons.end();)
            if (!seen.count(it->first)) {
                delete it->second;
                it = trayIcons.erase(it);
            } else {
                ++it;
            }
        for (auto it = trayButtons.begin(); it != trayButtons.end();)
            if (!seen.count(it->first)) {
                delete it->second;
                it = trayButtons.erase(it);
                placed = false;
            } else {
                ++it;
            }
        if (!trayWindow) return;
        trayWindow->setVisible(!trayButtons.empty());
        if (!placed && trayWindow->isVisible()) {
            trayWindow->placeInCorner();
            placed = true;
        }
    }

    void popupMenu(const Snapshot& s) {
        if (!s.popup) {
            if (popup) popup->deleteLater();
            popup = nullptr;
            popupTracker = 0;
            return;
        }
        if (popup && popupTracker == s.popup->tracker) return;
        popup = new QMenu();
        popupTracker = s.popup->tracker;
        popupChosen = false;
        fillMenu(popup, s.popup->items, [this](uint32_t id) {
            popupChosen = true;
            input([id](User& u) { u.choosePopupItem(id); });
        });
        QObject::connect(popup, &QMenu::aboutToHide, popup, [this] {
            QTimer::singleShot(0, [this] {
                if (!popupChosen) input([](User& u) { u.dismissPopup(); });
            });
        });
        popup->popup(QPoint(s.popup->x, s.popup->y));
    }
};

View::View(sched::Scheduler& cpu, Desktop& desk) : impl_(std::make_unique<Impl>(cpu, desk)) {
    Impl* impl = impl_.get();
    std::shared_ptr<Shared> shared = impl->shared;
    shared->desk = &desk;
    View* self = this;
    shared->receiver = &impl->mailbox;
    shared->deliver = [impl, self](Snapshot s) {
        // One taken before a picture shown since, or one that looks as the
        // last one did, costs no painting.
        if (s.version < impl->newest || (impl->shown && s.showsTheSame(*impl->shown))) return;
        self->show(s);
        impl->shown = std::move(s);
    };
    // The listener runs on the CPU, and so does the picture it asks for: the
    // view's thread wakes only when one arrives.
    cpu.post([shared] {
        shared->desk->setChangeListener([shared] { shared->changed(); });
        shared->changed();
    });
}

View::~View() {
    {
        std::lock_guard<std::mutex> lock(impl_->shared->receiverMu);
        impl_->shared->receiver = nullptr;
    }
    for (auto& [k, t] : impl_->trayIcons) delete t;
    delete impl_->popup;
}

void View::show(const Snapshot& s) {
    impl_->newest = std::max(impl_->newest, s.version);
    std::set<uint32_t> alive;
    std::function<void(const SnapWindow&)> collect = [&](const SnapWindow& w) {
        alive.insert(w.handle);
        for (const auto& c : w.children) collect(c);
    };
    for (const SnapWindow& w : s.windows) collect(w);
    impl_->mirror.prune(alive);
    for (const SnapWindow& w : s.windows) impl_->mirror.sync(w);
    impl_->mirror.arrange(s);
    impl_->tray(s);
    impl_->popupMenu(s);
}

void takeScreenSize(Desktop& desk) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desk.setScreenSize(screen->geometry().width(), screen->geometry().height());
}

int runWithView(int argc, char** argv, sched::Scheduler& cpu, Desktop& desk,
                std::function<int()> program) {
    QApplication app(argc, argv);
    useViewStyle();
    takeScreenSize(desk);
    // A second start of a program reaches this one through the machine.
    desk.joinMachine(win32::MachineEnv::current().dir());
    int result = 0;
    std::atomic<bool> finished{false};
    cpu.post([&] {
        result = program();
        finished = true;
        QMetaObject::invokeMethod(
            &app, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    std::thread driver([&] { cpu.runUntil([&] { return finished.load(); }); });
    int rc = 0;
    {
        View view(cpu, desk);
        rc = app.exec();
        if (!finished) cpu.post([&desk] { desk.shutdown(); });
    }
    cpu.stop();
    driver.join();
    return finished ? result : rc;
}

}  // namespace ui::qt
