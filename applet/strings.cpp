// The applet's own string table, English as the product shipped it; a
// language library replaces it. Texts are kept as the product had them.
#include "applet/resources.h"
#include "applet/string_ids.h"

namespace applet {

using win32::ansi;

// Pairs the string ids with their English texts in the form that the resource lookup takes. The
// array's length is fixed by kAppletStringCount, so a new entry needs the count raised with it:
// one entry too many does not compile, and one too few leaves a zero-filled entry at the end.
// IDS_RENEW_UPDATING has two %s places, so its caller must pass two strings in that order. The
// tests compare several of these texts letter by letter, line breaks included.
const win32::StringEntry kAppletStrings[kAppletStringCount] = {
    {IDS_WRONG_DRIVER_VERSION,
     ansi<"The driver has the wrong version!\n\nPlease reinstall the driver.">},
    {IDS_ERROR_CAPTION, ansi<"Error">},
    {IDS_CARD_NOT_REACHED,
     ansi<"Can not access your Wireless Card.\nPlease remove and re-insert PC Card to activate "
          "settings.">},
    {IDS_CARD_ERROR_CAPTION, ansi<"Error">},
    {IDS_NO_PRIVILEGE,
     ansi<"You do not have the privilages to perform this function.\nPlease contact your network "
          "administrator.">},
    {IDS_ACCESS_ERROR_CAPTION, ansi<"Access error.">},
    {IDS_RESTART_NOW,
     ansi<"You must restart your computer before the new settings will take effect.\n\nDo you "
          "want to restart your computer now?">},
    {IDS_RESTART_NEEDED,
     ansi<"You must restart your computer before the new settings will take effect.">},
    {IDS_RESTART_CAPTION, ansi<"Restart">},
    {IDS_RENEW_WAITING, ansi<"Waiting for a wireless connection to be established...">},
    {IDS_RENEW_FAILED, ansi<"Renewing IP address failed!">},
    {IDS_RENEW_NO_CONNECTION,
     ansi<"No wireless connection was established. A new IP address was not requested!">},
    {IDS_RENEW_UPDATING, ansi<"Updating the IP address of the %s connected to '%s'...">},
    {IDS_RENEW_ADAPTER, ansi<"Adapter">},
};

}  // namespace applet
