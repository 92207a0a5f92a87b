// The renewal's progress dialog (2014): it waits until the adapter reports
// a network name, then runs the worker on a thread of its own and ends when
// the worker has posted its done message.
//
// Rules the callers may rely on:
// - No network name within 5 s: message 1342, IDCANCEL, nothing renewed.
// - The worker cannot start: IDCANCEL without a message.
// - While the worker runs the dialog does not end; at the done message it
//   waits for the thread's end (no time-out: the applet may be unloaded
//   right after) and ends with IDOK on success, else message 1341 and
//   IDCANCEL.
#pragma once

#include <array>

#include "adapter/lib/ip_helper.h"
#include "applet/profile_record.h"
#include "applet/resources.h"
#include "applet/status_model.h"
#include "applet/string_ids.h"
#include "platform/ui/framework.h"

namespace applet {

inline constexpr int IDC_RENEW_TEXT = 2165;
inline constexpr int IDC_RENEW_CLOSE = 2166;

// The text of a box whose string cannot be loaded.
inline constexpr const char* kRenewFallbackText = "Failed!";

inline constexpr win32::UINT_PTR kRenewWaitTimerId = 2;
inline constexpr win32::UINT kRenewWaitMs = 5000;

// The longest description and network name the progress text shows.
inline constexpr size_t kRenewNameChars = 63;

class CIpRenewDlg final : public ui::Dialog {
  public:
    // description: what 1343 names (null: string 1306).
    CIpRenewDlg(win32::HINSTANCE resources, const char* description);
    ~CIpRenewDlg() override;

    // The name item's sink, forwarding to the dialog.
    void onNetworkName(status::IStatusItem* published);

  protected:
    win32::BOOL onInitDialog() override;
    void onCancel() override;

  private:
    void closeRequested();
    void noConnection();
    void workerDone(win32::LPARAM success);
    void stopStatus();
    void warn(win32::UINT textId);

    std::array<char, kRenewNameChars + 1> description_{};
    bool hasDescription_ = false;
    status::Ref<status::IOwnedDispatcher> dispatcher_;
    status::Ref<status::CallbackSink> sink_;
    win32::HANDLE worker_ = nullptr;
};

// Dialog 2014 on the active window over the IP Helper path: the job gets a
// copy of the count records; the dialog shows the adapter's description.
// 1 when it ended with IDOK; 0 when IP Helper cannot be loaded.
int RunIpHelperRenew(const iphelper::AdapterInfo* records, uint32_t count,
                     const AdapterRecord* adapter);
// Dialog 2014 on the active window over the tool path: the program (cut to
// 260 characters) with both argument texts (cut to 32 each). 1 when it
// ended with IDOK.
int RunToolRenew(const char* program, const char* releaseArgs, const char* renewArgs);

}  // namespace applet
