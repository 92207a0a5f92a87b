// The two ways into the progress dialog: each fills the process's renewal
// job, runs dialog 2014 modally and leaves the job empty again.
#include <string>

#include "applet/applet_state.h"
#include "applet/renewal/renewal_dialog.h"
#include "applet/renewal/renewal_worker.h"
#include "platform/ui/user32.h"

namespace applet {

namespace {

constexpr size_t kProgramChars = 260;
constexpr size_t kArgumentChars = 32;

// A null text becomes the empty string, and a longer one loses its tail: a program path of 300
// characters keeps its first 260.
std::string cut(const char* text, size_t limit) {
    std::string s = text ? text : "";
    if (s.size() > limit) s.resize(limit);
    return s;
}

int runDialog(const char* description) {
    CIpRenewDlg dialog(appletState().resourceInstance, description);
    const win32::INT_PTR result = dialog.doModal(win32::GetActiveWindow());
    // The dialog ends only after the worker's thread has, if one was started, so nothing reads the
    // job any more when it is emptied here.
    renewalJob() = RenewalJob{};
    return result == win32::IDOK ? 1 : 0;
}

}  // namespace

int RunIpHelperRenew(const iphelper::AdapterInfo* records, uint32_t count,
                     const AdapterRecord* adapter) {
    if (!iphelper::LoadIpHelper()) return 0;
    RenewalJob& job = renewalJob();
    job = RenewalJob{};
    if (records) job.records.assign(records, records + count);
    const std::string description = adapter ? std::string(textOf(adapter->description)) : "";
    const int result = runDialog(adapter ? description.c_str() : nullptr);
    // The worker calls IP Helper until the dialog has ended, so the unload has to come after it.
    iphelper::UnloadIpHelper();
    return result;
}

int RunToolRenew(const char* program, const char* releaseArgs, const char* renewArgs) {
    RenewalJob& job = renewalJob();
    // Clearing the records matters here: one left over would send the worker down the IP Helper
    // path.
    job = RenewalJob{};
    job.program = cut(program, kProgramChars);
    job.releaseArgs = cut(releaseArgs, kArgumentChars);
    job.renewArgs = cut(renewArgs, kArgumentChars);
    return runDialog(nullptr);
}

}  // namespace applet
