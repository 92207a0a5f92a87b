/*
 * Writes the link test's log in steps driven by the sheet's ticks. LinkLogTick first does the work
 * flagged in the shared LogSettings, then lets the mode decide whether a record is due.
 * WriteLinkRecord turns the current station's figures into a line, restarts the measuring period
 * where the mode calls for it, and puts the mode block in front after a mode change. The settings
 * are held by reference, so flags cleared here are cleared for their owner too.
 */
#include "monitor/link_sheet/link_log.h"

#include "monitor/link_engine.h"
#include "monitor/link_sheet/link_log_record.h"
#include "monitor/log/log_file.h"
#include "monitor/texts.h"
#include "monitor/tool_sheet_host.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr unsigned kSessionTitle = 1611, kThisStation = 2523, kGroupHeading = 1604,
                   kColumnHeading = 1605;

constexpr const char* kAcronyms[] = {
    "Acronyms:",
    "LSNR/RSNR=Local/remote Signal to Noise Ratio",
    "LSL/RSL=Local/remote Signal Level",
    "LNL/RNL=Local/Rmote Noise Level",
    "Rcvd=Test Messages received",
    "Lost=Test Messages lost",
    "Avg=running average",
    "Min=minimum",
    "Max=maximum",
};

constexpr uint32_t kTicksPerSecond = 4, kTicksPerMinute = 240;

// Permanent logging falls to the default case, where the title also tells records per minute from
// records per second.
unsigned modeTitle(const LogSettings& s) {
    switch (s.mode) {
        case ManualLog:
            return 1602;
        case AutomaticLog:
            return 1603;
        default:
            return s.perMinute ? 1608 : 1607;
    }
}

}  // namespace

void LinkLog::WriteSessionHeader() {
    LogFile file;
    const OpenResult opened = file.OpenLogFile(s_.fileName);
    // Without an open file the header is dropped. ProcessPending clears its flag all the same, so
    // it is not tried again on the next tick.
    if (opened == OpenResult::Failed) return;
    const std::string ownName = LogSafe(host_.card().ownName);
    LogText t;
    WriteLogHeaderStart(t, host_, test_.testStart(), opened == OpenResult::Empty);
    t.WriteText(host_, kSessionTitle, field::Line);
    t.WriteField("Run on Station:", field::Blank);
    t.WriteField(ownName, field::Blank);
    t.WriteField("- address:", field::Blank);
    t.WriteMac(host_.card().ownMac, field::Blank);
    t.WriteField("(", field::Plain);
    t.WriteText(host_, kThisStation, field::Plain);
    t.WriteField(")", field::Line);
    for (const char* line : kAcronyms) t.WriteField(line, field::Line);
    file.Write(t.bytes());
}

void LinkLog::WriteSessionEnd() {
    monitor::WriteSessionEnd(host_, kLinkLogKind, s_.fileName);
}

std::string LinkLog::ModeBlock() const {
    LogText t;
    t.EndLine();
    t.WriteText(host_, modeTitle(s_), field::Line);
    t.WriteText(host_, kThisStation, field::Plain);
    t.WriteField("=", field::Plain);
    t.WriteField(LogSafe(host_.card().ownName), field::Blank);
    t.WriteField("address=", field::Plain);
    t.WriteMac(host_.card().ownMac, field::Line);
    // The comment was typed by the user, so it passes through LogSafe like the station name. It
    // appears in manual mode alone, and not as an empty line.
    if (s_.mode == ManualLog && s_.comments && !s_.comment.empty())
        t.WriteField(LogSafe(s_.comment), field::Line);
    // Records begin with two commas as well, so both heading lines start in the same column as the
    // values below them.
    t.WriteField(",,", field::Plain);
    t.WriteText(host_, kGroupHeading, field::Line);
    t.WriteField(",,", field::Plain);
    t.WriteText(host_, kColumnHeading, field::Line);
    return t.bytes();
}

void LinkLog::WriteLinkRecord() {
    const int64_t now = win32::crtTime();
    LinkRecordFields r;
    r.start = test_.testStart();
    r.channel = host_.card().channel;
    r.bssid = host_.card().currentBssid;
    // Permanent records take the per-minute or per-second statistics and a fixed duration of 60 or
    // 1 s. The other modes keep statChannel 0 and count the seconds since the test start.
    if (s_.mode == PermanentLog) {
        r.statChannel = s_.perMinute ? 2 : 1;
        r.duration = s_.perMinute ? 60 : 1;
    } else {
        r.duration = static_cast<long>(now - r.start);
    }
    // The line is built before the start time moves and the statistics are reset; later it would
    // describe the new period instead of the finished one.
    const std::string line = LinkRecordLine(LinkRecordFormats::of(host_), r, test_.current());
    test_.setTestStart(now);
    if (s_.mode == ManualLog || s_.mode == AutomaticLog) test_.ResetLinkTest();
    // Asking after the line is built keeps the time spent typing out of the figures. It must still
    // come before ModeBlock, which prints the comment.
    if (s_.mode == ManualLog && s_.comments && prompt_) s_.comment = prompt_();
    std::string bytes;
    if (s_.modeChanged) {
        s_.modeChanged = false;
        bytes = ModeBlock();
    }
    bytes += line + text::LineBreak;
    LogFile::Append(s_.fileName, bytes);
}

// The order matters when several flags are set: a header goes before an end.
void LinkLog::ProcessPending() {
    if (s_.pending & pending::Header) WriteSessionHeader();
    if (s_.pending & pending::End) WriteSessionEnd();
    if (s_.pending & pending::ResetStatistics) test_.ResetLinkTest();
    s_.pending = 0;
}

void LinkLog::LinkLogTick(uint64_t tick, uint64_t& automaticCounter) {
    ProcessPending();
    if (!s_.started) return;
    switch (s_.mode) {
        case PermanentLog:
            // In permanent mode the sheet's own counter sets the pace: every 240th tick per
            // minute, or every 4th per second.
            if (tick % (s_.perMinute ? kTicksPerMinute : kTicksPerSecond) == 0) {
                s_.blink = true;
                WriteLinkRecord();
            }
            break;
        case AutomaticLog:
            // The counter is raised first, then divided into whole seconds: an interval of 10 is
            // reached at the 40th tick, 40 / 4 = 10.
            if (++automaticCounter / kTicksPerSecond >= s_.interval) {
                s_.blink = true;
                automaticCounter = 0;
                WriteLinkRecord();
            }
            break;
        case ManualLog:
            s_.blink = true;
            // Manual logging writes one record per start. Clearing the flag before WriteLinkRecord
            // means a tick that arrives while the comment prompt is open finds logging stopped.
            s_.started = false;
            WriteLinkRecord();
            break;
        default:
            break;
    }
}

}  // namespace monitor
