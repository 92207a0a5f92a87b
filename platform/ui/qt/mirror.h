// One Qt widget per model window, kept in step with snapshots: the frame
// and caption of a top-level window drawn as the model has them, its menu
// bar, and a widget of the matching kind for each control.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/snapshot.h"
#include "platform/ui/user.h"

class QWidget;
class QImage;
class QMenu;
class QString;

namespace ui::qt {

// Where the widgets send what the user did: a function run on the model's
// CPU with the scripted user. Null for a mirror that only renders.
using InputSink = std::function<void(std::function<void(User&)>)>;

// Each window's widget carries its model handle in this property.
inline constexpr const char* kHandleProperty = "modelHandle";

QString fromAnsi(const std::string& text);
win32::HWND handleOf(uint32_t token);
QImage imageOf(const SnapImage& image);
// The menu's items, each chosen item's id given to `choose`.
void fillMenu(QMenu* menu, const std::vector<SnapMenuItem>& items,
              const std::function<void(uint32_t)>& choose);

class Mirror {
  public:
    explicit Mirror(InputSink sink);
    ~Mirror();
    Mirror(const Mirror&) = delete;
    Mirror& operator=(const Mirror&) = delete;

    // The frame widget of a top-level window, made or brought up to date.
    QWidget* sync(const SnapWindow& top);
    // Deletes the widgets of windows that are not in `alive`.
    void prune(const std::set<uint32_t>& alive);
    // After every top-level window was synced: the frames stacked in the
    // snapshot's order, minimized ones in a row at the screen's bottom left,
    // the model's active window given the keyboard when it changed, and the
    // model's focus drawn on its control.
    void arrange(const Snapshot& snapshot);

  private:
    struct Entry {
        QWidget* widget = nullptr;
        SnapKind kind = SnapKind::Window;
        bool top = false;
        // What the widget was last brought up to: only what differs from it
        // is applied again. Empty for a widget just made.
        std::optional<SnapWindowState> applied;
        // The user's inputs counted when it was applied: after a later one
        // the widget may show what the user did (a box checked, a list item
        // chosen) and not yet the model's answer.
        uint64_t inputs = 0;
        std::vector<uint32_t> order;  // the children, as last stacked
    };
    QWidget* node(const SnapWindow& s, QWidget* parent, uint32_t topHandle);
    QWidget* make(const SnapWindow& s, QWidget* parent, uint32_t topHandle);
    QWidget* makeFrame(uint32_t handle);
    void update(Entry& e, const SnapWindow& s);
    void updateFrame(Entry& e, const SnapWindow& s, const SnapWindowState* was,
                     const SnapWindowState* state);
    void updateControl(Entry& e, const SnapWindow& s, const SnapWindowState* was,
                       const SnapWindowState* state);
    void post(std::function<void(User&)> action);
    std::function<void(int, bool)> listClicksTo(win32::HWND list);
    QWidget* widgetOf(uint32_t handle) const;
    void restack(const Snapshot& snapshot);
    void placeMinimized(const Snapshot& snapshot);
    void followActive(const Snapshot& snapshot);
    void markFocus(const Snapshot& snapshot);

    InputSink sink_;
    uint64_t inputs_ = 0;  // the user's inputs sent to the model so far
    uint64_t made_ = 0;    // the widgets made so far
    std::map<uint32_t, Entry> entries_;
    std::vector<uint32_t> stacked_;  // the frames' order last applied
    uint32_t active_ = 0;            // the model's active window last followed
    QPointer<QWidget> focusMark_;
    std::optional<SnapWindowState> focusPlaced_;  // the control as the mark was placed on it
};

}  // namespace ui::qt
