// The Qt Widgets view of the user-interface model: every model window
// mirrored on screen at its own geometry (frame, caption and menu bar drawn
// as the model has them), the user's clicks and keys turned into the
// model's input, the notification-area icons shown with QSystemTrayIcon
// (or in a small window of their own where there is no tray), and any
// window rendered to a PNG file, on the offscreen platform too.
//
// Rules the callers may rely on:
// - The model never depends on the view. The view reads it only through
//   snapshots taken on the simulated CPU, and writes it only through
//   ui::User calls posted to the CPU.
// - Everything here runs on the Qt thread (the one that made the
//   QApplication).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/snapshot.h"

namespace ui::qt {

class View {
  public:
    // A view of desk, whose model runs on cpu (its driving thread is not
    // this one: input and snapshots travel with cpu.post).
    View(sched::Scheduler& cpu, Desktop& desk);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Shows the model as this snapshot has it.
    void show(const Snapshot& snapshot);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Renders one top-level window of the snapshot (frame, caption, menu bar and
// controls) to a PNG file. Needs a QApplication; works on the offscreen
// platform. False when the window is not in the snapshot or the file could
// not be written.
bool renderToPng(const Snapshot& snapshot, win32::HWND window, const std::string& path);
// Renders the snapshot's notification-area icons with their tips, as the
// view's own "Infobereich" window holds them. False without icons.
bool renderTrayToPng(const Snapshot& snapshot, const std::string& path);

// The model's screen becomes the display's (its primary screen), so that
// what the programs centre lies in the middle of what the user sees. Call
// it with a QApplication, before the model runs.
void takeScreenSize(Desktop& desk);

// Runs a program with the view: a QApplication on this thread, the
// scheduler (real clock) on a thread of its own, and `program` as the
// user-interface task. Returns the program's result when it has ended.
int runWithView(int argc, char** argv, sched::Scheduler& cpu, Desktop& desk,
                std::function<int()> program);

}  // namespace ui::qt
