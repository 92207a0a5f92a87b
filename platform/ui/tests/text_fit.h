// Whether the texts of a window's controls fit them: measured with the
// view's font, in the room Windows leaves a text in a control of that kind
// and size (statics, push buttons, check boxes, radio buttons, group boxes,
// list-view headers), and in the room the view's widget leaves it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/snapshot.h"

namespace uitest {

struct TextFit {
    int id = 0;        // the control's
    std::string text;  // ANSI, as the model has it
    bool fitsWindowsRoom = false;
    bool fitsViewRoom = false;
};
// Every text of the window's controls at any depth, headers included.
std::vector<TextFit> textFitsOf(const ui::SnapWindow& window);

// "id: text" lines of the texts the view clips although Windows' room
// holds them; empty when there are none.
std::string clippedByTheView(const std::vector<TextFit>& fits);
// "id: text" lines of the texts even Windows' room cannot hold.
std::string tooLongForTheirControls(const std::vector<TextFit>& fits);

// Fails the test for each text of the window the view clips where Windows'
// room holds it, and prints those no room holds.
void expectTextsFit(const ui::Snapshot& snapshot, win32::HWND window);

}  // namespace uitest
