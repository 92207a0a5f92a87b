// For programs and tests that send the applet commands which open its
// editor: while one of these lives, every dialog that opens on this
// process's desktop is cancelled at once, as a user would close it, so that
// nothing waits for a person. Message boxes are left to the desktop's
// responder.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace testing_support {

class DialogCanceller {
  public:
    DialogCanceller();
    ~DialogCanceller();
    DialogCanceller(const DialogCanceller&) = delete;
    DialogCanceller& operator=(const DialogCanceller&) = delete;

    // The captions of the dialogs cancelled so far.
    static const std::vector<std::string>& cancelled();

  private:
    win32::UINT_PTR timer_ = 0;
};

}  // namespace testing_support
