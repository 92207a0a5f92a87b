#pragma once

namespace applet {

// Asks the user to restart Windows now, and on Yes asks Windows to; on the
// NT family the shutdown privilege is enabled first.
void RestartWindows();

}  // namespace applet
