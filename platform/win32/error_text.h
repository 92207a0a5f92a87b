// An error code in words, for what the project's own tools print: "file not
// found (error 2)"; a code without words here is "error N".
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace win32 {

std::string errorText(LONG code);

}  // namespace win32
