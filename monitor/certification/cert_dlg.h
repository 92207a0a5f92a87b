// The certification dialog (1015): drives the radio for type-approval
// measurements (continuous transmission, receive only, a frame-error-rate
// test against a remote station, a test pattern, the LED test) while it
// holds the monitor's driver session and keeps the driver blocked.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/cert_host.h"
#include "monitor/link_engine.h"
#include "monitor/link_statistics.h"
#include "platform/ui/framework.h"

namespace monitor {

// What outlives one dialog: the idle flag and the two expiry counters of
// the frame-error-rate timer, which no start of a test resets.
struct CertState {
    bool idle = true;
    uint32_t frameExpiries = 0;
    uint32_t textExpiries = 0;
};

enum CertMode : uint16_t {
    ContinuousTransmit = 0,
    ReceiveOnly = 1,
    FrameErrorRate = 2,
    TransmitPattern = 3,
    LedTest = 4
};

namespace certctl {
inline constexpr int Channel = 1012, Rate = 1013, Pattern = 1014, StatusLine = 1015,
                     Stations = 1016, Mode = 1017, Result = 1018, Start = 1020, Search = 1021,
                     ChannelLabel = 1023, RateLabel = 1024, PatternLabel = 1025,
                     StationsLabel = 1026;
}

// Text 1018: the frame-error rate of the station and its frames per rate.
std::string CertResultText(const LinkTestStation& station);

class CCertDlg : public ui::Dialog {
  public:
    CCertDlg(CertHost& host, LinkEngine& test, CertState& state);

    uint16_t channel() const { return channel_; }
    uint16_t testMode() const { return testMode_; }

  protected:
    win32::BOOL onInitDialog() override;

  private:
    void UpdateCertControls();
    void ChangeCertChannel();
    void SearchStations();
    void StartStopCert();
    void OnTimer();
    void OnDestroy();

    void StartCertTimer(win32::UINT period);
    uint32_t PutPortType(uint16_t type);
    // An apply lifts the driver's block; the test needs it kept.
    void ApplyKeepingBlock();
    void ReadCurrentChannel();
    void SelectChannel();
    void Show(int id, bool shown);
    void Enable(int id, bool enabled);
    void SetText(int id, const char* text);
    int Selection(int id) const;
    win32::LRESULT SelectedData(int id) const;
    int AddItem(int id, const char* text, win32::LPARAM data);

    CertHost& host_;
    LinkEngine& test_;
    CertState& state_;
    uint16_t channel_ = 3;
    uint16_t testMode_ = 0;
    win32::UINT_PTR timerId_ = 0;
    // What the user had before the dialog changed it, put back at close.
    bool portTypeRead_ = false, ownChannelRead_ = false;
    uint16_t portType_ = 1, ownChannel_ = 0;
};

// Runs the dialog modally over the main window.
void RunCertification(CertHost& host, LinkEngine& test, CertState& state);

}  // namespace monitor
