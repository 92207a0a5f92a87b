// The language library: QNKIVNLS.DLL beside the applet supplies its
// dialogs, texts and icons when its product version is the applet's.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace applet {

// "QN" + product code + "NLS.DLL".
std::string languageLibraryName();
// Loads the library from the folder of module when both product versions
// agree in their major and minor parts; null otherwise.
win32::HMODULE LoadLanguageLibrary(win32::HINSTANCE module);

}  // namespace applet
