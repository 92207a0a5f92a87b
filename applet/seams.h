// The two pieces of the applet that live elsewhere: the profile dialog
// (dialog 1200 and its wizard) and the IP address renewal. Each is one
// function in a file of its own, so that a test links its own.
#pragma once

#include "applet/profile_record.h"
#include "platform/ui/types.h"

namespace applet {

// Runs dialog 1200 modally with owner (the active window when null); its
// result: IDOK 1 after OK, IDCANCEL 2, 3 when it was open already, or the
// dialog call's failure value.
win32::INT_PTR RunProfileDialog(win32::HWND owner);
// An entry made while dialog 1200 is open brings it to the front.
void BringProfileDialogToFront();

// Renews the IP address of the adapter's interface; 1 when a renewal ran.
int RenewIpAddress(AdapterRecord* adapter);

}  // namespace applet
