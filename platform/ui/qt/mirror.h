// One Qt widget per model window, kept in step with snapshots: the frame
// and caption of a top-level window drawn as the model has them, its menu
// bar, and a widget of the matching kind for each control.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "platform/ui/snapshot.h"
#include "platform/ui/user.h"

class QWidget;
class QImage;
class QString;
class QKeyEvent;

namespace ui::qt {

// Where the widgets send what the user did: a function run on the model's
// CPU with the scripted user. Null for a mirror that only renders.
using InputSink = std::function<void(std::function<void(User&)>)>;

// Each window's widget carries its model handle in this property.
inline constexpr const char* kHandleProperty = "modelHandle";

QString fromAnsi(const std::string& text);
QImage imageOf(const SnapImage& image);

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

  private:
    struct Entry {
        QWidget* widget = nullptr;
        SnapKind kind = SnapKind::Window;
        bool top = false;
        std::string fingerprint;  // of the items a rebuild depends on
    };
    QWidget* node(const SnapWindow& s, QWidget* parent, uint32_t topHandle);
    QWidget* make(const SnapWindow& s, QWidget* parent, uint32_t topHandle);
    void update(Entry& e, const SnapWindow& s, uint32_t topHandle);
    void post(std::function<void(User&)> action);
    std::function<void(QKeyEvent*)> keysTo(win32::HWND control);
    std::function<void(int, bool)> listClicksTo(win32::HWND list);

    InputSink sink_;
    std::map<uint32_t, Entry> entries_;
};

}  // namespace ui::qt
