// The card check page (dialog 104): the card state as seven compatibility
// and integrity results, the adapter's self-test on request, and the help
// topic for the result shown.
#pragma once

#include <cstdint>

#include "monitor/link_engine.h"
#include "monitor/tool_sheet_host.h"
#include "platform/ui/framework.h"

namespace monitor {

// The sheet that writes the card check's report, as its page sees it.
class CardCheckReport {
  public:
    virtual ~CardCheckReport() = default;
    virtual void WriteDiagnosticReport() = 0;
};

namespace diag {
// Controls of dialog 104.
inline constexpr int CheckNow = 1017, Tips = 1032, Driver = 1215, DriverUtility = 1216,
                     DriverHardware = 1211, DriverFirmware = 1210, UtilityFirmware = 1217,
                     Hardware = 1212, Firmware = 1213, Description = 1214;
inline constexpr uint32_t kPageHelp = 0x21401;
inline constexpr uint32_t kSheetHelp = 0x21400;
inline constexpr const char* kHelpTopic = "cs_stat.htm";
}  // namespace diag

class CPgDiag : public ui::PropertyPage {
  public:
    CPgDiag(ToolSheetHost& host, LinkEngine& test);

    // Fills the result fields from a fresh status poll; the card check's
    // permission, or 0 when the state allows none.
    uint8_t RefreshCheckResults();
    // Some contexts share one topic; Tips is enabled for any non-zero one.
    void SetHelpContext(uint32_t n);
    uint32_t helpContext() const { return helpContext_; }
    void StartCheckTimer();
    void OnCheckNow();
    void OnTips();

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;
    win32::BOOL onApply() override;

  private:
    void OnCheckTimer();
    void showIntegrity();
    void setField(int id, unsigned textId);

    ToolSheetHost& host_;
    LinkEngine& test_;
    win32::UINT_PTR timerId_ = 0;
    uint32_t helpContext_ = diag::kPageHelp;
};

}  // namespace monitor
