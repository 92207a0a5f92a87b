/*
 * Waits for a network name, then runs the renewal on a worker thread and ends with its result.
 * Initialization starts the status dispatcher and a timer: a published name leads to
 * onNetworkName, which starts the worker, while the timer leads to noConnection. The worker
 * reports back by a window message, which workerDone handles. A set worker_ marks a run in
 * progress, during which neither Close nor Escape ends the dialog.
 */
#include "applet/renewal/renewal_dialog.h"

#include <cstdio>

#include "applet/areas.h"
#include "applet/messages.h"
#include "applet/renewal/renewal_worker.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/win32/handles.h"
#include "platform/win32/threads.h"
#include "platform/win32/time.h"
#include "platform/win32/waits.h"

namespace applet {

namespace {

using namespace win32;
using status::Ref;

constexpr DialogControl kControls[] = {
    {.className = WC_STATIC,
     .id = static_cast<WORD>(IDC_RENEW_TEXT),
     .style = SS_LEFT,
     .x = 7,
     .y = 7,
     .cx = 216,
     .cy = 26},
    {.className = WC_BUTTON,
     .text = "Close",
     .id = static_cast<WORD>(IDC_RENEW_CLOSE),
     .style = BS_DEFPUSHBUTTON | WS_TABSTOP,
     .x = 89,
     .y = 40,
     .cx = 50,
     .cy = 14},
};

}  // namespace

constinit const DialogTemplate kIpRenewDialog{
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .cx = 230,
    .cy = 61,
    .caption = "TCP/IP",
    .controls = kControls,
    .controlCount = std::size(kControls),
};

CIpRenewDlg::CIpRenewDlg(HINSTANCE resources, const char* description)
    : ui::Dialog(IDD_IP_RENEW, resources) {
    if (description) {
        // The "%s" keeps percent signs in the description from being read as a format; a
        // description that is too long is cut.
        std::snprintf(description_.data(), description_.size(), "%s", description);
        hasDescription_ = true;
    }
    onCommand(static_cast<WORD>(IDC_RENEW_CLOSE), [this] { closeRequested(); });
    onMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        closeRequested();
        return 0;
    });
    onMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        if (id == kRenewWaitTimerId) noConnection();
        return 0;
    });
    onMessage(kRenewProgressMessage, [this](WPARAM what, LPARAM success) -> LRESULT {
        if (what == kRenewDone) workerDone(success);
        return 0;
    });
    onMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        stopStatus();
        return 0;
    });
}

// Covers a dialog that got no WM_DESTROY; after an earlier stopStatus the pointers are null and
// nothing more happens.
CIpRenewDlg::~CIpRenewDlg() {
    stopStatus();
}

BOOL CIpRenewDlg::onInitDialog() {
    EnableWindow(item(IDC_RENEW_CLOSE), TRUE);
    char text[kTextChars + 1] = {};
    LoadString(resources(), IDS_RENEW_WAITING, text, sizeof text);
    SetDlgItemText(hwnd(), IDC_RENEW_TEXT, text);

    StatusObjects& objects = appletAreas().status;
    dispatcher_ = objects.newDispatcher();
    dispatcher_->AddProvider(objects.newPollTimer().get());
    dispatcher_->AddProvider(objects.newAdapterStatusProvider().get());
    dispatcher_->AddProvider(objects.newConnectionProvider().get());
    sink_ = Ref<status::CallbackSink>(
        new status::CallbackSink([this](status::IStatusItem* item) { onNetworkName(item); }));
    // Subscription and timer are in place before Start, so a name published at once finds its sink
    // and the wait has a limit.
    dispatcher_->Subscribe(sink_.get(), status::kItemNetworkName);
    SetTimer(hwnd(), kRenewWaitTimerId, kRenewWaitMs, nullptr);
    dispatcher_->Start();
    return TRUE;
}

void CIpRenewDlg::onNetworkName(status::IStatusItem* published) {
    const auto name =
        status::itemOfType<status::INetworkNameItem>(published, status::kItemNetworkName);
    int32_t state = -1;
    // For any other state the timer keeps running and the dialog goes on waiting.
    if (!name || name->GetState(&state) != status::S_OK || state != status::kStateAvailable ||
        !hwnd())
        return;
    char network[kRenewNameChars + 1] = {};
    name->GetNetworkName(network, sizeof network);
    KillTimer(hwnd(), kRenewWaitTimerId);

    char adapter[kRenewNameChars + 1] = {};
    if (hasDescription_)
        std::snprintf(adapter, sizeof adapter, "%s", description_.data());
    else
        LoadString(resources(), IDS_RENEW_ADAPTER, adapter, sizeof adapter);
    char format[kTextChars + 1] = {};
    char text[kTextChars + 1] = {};
    // A translated text must take two strings in this order, the adapter first and the network
    // second.
    LoadString(resources(), IDS_RENEW_UPDATING, format, sizeof format);
    // Bounded: the format may come from a language library.
    std::snprintf(text, sizeof text, format, adapter, network);
    SetDlgItemText(hwnd(), IDC_RENEW_TEXT, text);
    EnableWindow(item(IDC_RENEW_CLOSE), FALSE);

    // While a worker runs, a further name only refreshes the text.
    if (worker_) return;
    RenewalJob& job = renewalJob();
    job.window = hwnd();
    worker_ = CreateThread(nullptr, 0, IpRenewWorker, &job, 0, nullptr);
    // Without a worker no progress message would come, and Close is already disabled, so the
    // dialog ends here.
    if (!worker_) endDialog(IDCANCEL);
}

void CIpRenewDlg::closeRequested() {
    // Close during the wait ends with IDOK, whereas Escape gives IDCANCEL.
    if (!worker_) endDialog(IDOK);
}

void CIpRenewDlg::onCancel() {
    // Escape must not end the dialog under a running worker either.
    if (!worker_) endDialog(IDCANCEL);
}

void CIpRenewDlg::noConnection() {
    // MessageBox pumps messages, so the repeating timer must be stopped first, or it would call
    // this again under the open box.
    KillTimer(hwnd(), kRenewWaitTimerId);
    if (dispatcher_) dispatcher_->Stop();
    warn(IDS_RENEW_NO_CONNECTION);
    endDialog(IDCANCEL);
}

void CIpRenewDlg::workerDone(LPARAM success) {
    KillTimer(hwnd(), kRenewWaitTimerId);
    if (dispatcher_) dispatcher_->Stop();
    if (worker_) {
        // The worker has posted and only returns now; wait it out, so that
        // no thread runs the applet's code once the dialog has ended.
        WaitForSingleObject(worker_, INFINITE);
        CloseHandle(worker_);
        worker_ = nullptr;
    }
    EnableWindow(item(IDC_RENEW_CLOSE), TRUE);
    if (success) {
        endDialog(IDOK);
        return;
    }
    warn(IDS_RENEW_FAILED);
    endDialog(IDCANCEL);
}

void CIpRenewDlg::warn(UINT textId) {
    char caption[kTextChars + 1] = {};
    char text[kTextChars + 1] = {};
    GetWindowText(hwnd(), caption, sizeof caption);
    // LoadString gives 0 when the resources lack the text; the fallback keeps the box from being
    // empty.
    if (LoadString(resources(), textId, text, sizeof text) == 0)
        std::snprintf(text, sizeof text, "%s", kRenewFallbackText);
    MessageBox(hwnd(), text, caption, MB_ICONWARNING);
}

void CIpRenewDlg::stopStatus() {
    // The sink's callback captures this dialog, so it is cut off before the dispatcher is stopped
    // and released; otherwise a late item could reach a dialog that is going away.
    if (sink_) sink_->detach();
    if (dispatcher_) {
        dispatcher_->Stop();
        dispatcher_->Clear();
        dispatcher_.reset();
    }
    sink_.reset();
}

}  // namespace applet
