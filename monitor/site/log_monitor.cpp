/*
 * Builds the site monitor's log as text in memory and appends it block by block to the log file.
 * MonitorLogTick drives the rest: it first serves the pending header and end, then lets the mode
 * decide whether a record block is due. Requests and results travel through the shared
 * LogSettings, whose pending, started, blink, modeChanged and comment fields are changed here. The
 * engine's test start marks where a record's time span begins and moves forward after each block
 * of records.
 */
#include "monitor/site/log_monitor.h"

#include <cstdio>

#include "monitor/display.h"
#include "monitor/log/log_file.h"
#include "monitor/site/site_texts.h"
#include "monitor/texts.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr unsigned kSessionTitle = 1612, kThisStation = 2523, kColumnHeading = 1606;

constexpr const char* kAcronyms[] = {
    "Acronyms:",
    "BSSID=MAC address",
    "Ch=Channel",
    "Sl=Signal level",
    "Nl=Noise level",
    "SNR=Signal to Noise Ratio",
    "Ap Name=Access Point Name",
};

unsigned modeTitle(uint32_t mode) {
    switch (mode) {
        case ManualLog:
            return 1602;
        case AutomaticLog:
            return 1603;
        default:
            return 1601;
    }
}

// The sheet ticks at 250 ms, so four ticks make one second of the automatic interval.
constexpr uint32_t kTicksPerSecond = 4;

}  // namespace

// Writes through the file it has opened itself, because the opening result tells the header start
// whether the file was empty. If opening fails the header is dropped, as the tick clears the
// pending bits all the same.
void MonitorLog::WriteSessionHeader() {
    LogFile file;
    const OpenResult opened = file.OpenLogFile(s_.fileName);
    if (opened == OpenResult::Failed) return;
    const ToolSheetHost& host = c_.host;
    LogText t;
    WriteLogHeaderStart(t, host, c_.engine.testStart(), opened == OpenResult::Empty);
    t.WriteText(host, kSessionTitle, field::Line);
    t.WriteField("Run on Station:", field::Blank);
    t.WriteField(LogSafe(host.card().ownName), field::Blank);
    t.WriteField("address:", field::Blank);
    t.WriteMac(host.card().ownMac, field::Blank);
    t.WriteField("(", field::Plain);
    t.WriteText(host, kThisStation, field::Plain);
    t.WriteField(")", field::Line);
    t.WriteField("Selected SSID:", field::Blank);
    t.WriteField(LogSafe(c_.table.SelectedNetwork()), field::Line);
    for (const char* line : kAcronyms) t.WriteField(line, field::Line);
    file.Write(t.bytes());
}

// Leaves modeChanged set; writeRecords clears it once the records are appended, so a block holding
// only a comment does not use it up.
void MonitorLog::writeModeBlockIfChanged() {
    if (!s_.modeChanged) return;
    LogText t;
    t.EndLine();
    t.WriteText(c_.host, modeTitle(s_.mode), field::Line);
    t.WriteText(c_.host, kColumnHeading, field::Line);
    LogFile::Append(s_.fileName, t.bytes());
}

// A comment replaces the records and leaves the test start and modeChanged alone. Manual logging
// relies on this when it calls twice, first for the records and then for the comment.
void MonitorLog::WriteRecordBlock() {
    if (!s_.comment.empty()) {
        LogText t;
        t.WriteField(LogSafe(s_.comment), field::Line);
        LogFile::Append(s_.fileName, t.bytes());
        return;
    }
    writeRecords();
}

void MonitorLog::writeRecords() {
    const int64_t now = win32::crtTime();
    const std::string start = FormatTime(c_.host, c_.engine.testStart()),
                      end = FormatTime(c_.host, now);
    const std::string selected = c_.table.SelectedNetwork();
    LogText t;
    int32_t i = c_.table.scanHead();
    // The step count bounds the walk, so a chain that loops back on itself still ends after
    // kEntries steps.
    for (int32_t step = 0; step < ScanView::kEntries && i != ScanView::kEnd;
         ++step, i = c_.table.entry(i).next) {
        const ScanTableEntry& e = c_.table.entry(i);
        if (e.apName[0] == '\0' || selected != e.ssid.data()) continue;
        t.WriteField(",,", field::Plain);
        t.WriteField(start, field::Comma);
        t.WriteField(end, field::Comma);
        t.WriteMac(e.bssid, field::Comma);
        t.WriteNumber("%4d", e.channel, field::Comma);
        t.WriteNumber("%4d", RawToDbm(e.signal), field::Comma);
        t.WriteNumber("%4d", RawToDbm(e.noise), field::Comma);
        // The ratio as the levels give it, below zero too, never as a wrapped word.
        t.WriteNumber("%5d", e.signal - e.noise, field::Comma);
        t.WriteField(LogSafe(ApDisplayName(c_, e.bssid)), field::Line);
    }
    LogFile::Append(s_.fileName, t.bytes());
    // The end time printed above becomes the next block's start, so successive blocks leave no gap
    // between them. It moves even when no entry matched.
    c_.engine.setTestStart(now);
    s_.modeChanged = false;
}

// The pending bits are served before the check of started, so a header or end is written even
// while logging is stopped.
void MonitorLog::MonitorLogTick(uint64_t& automaticCounter) {
    if (s_.pending & pending::Header) WriteSessionHeader();
    if (s_.pending & pending::End) WriteSessionEnd(c_.host, s_.kind, s_.fileName);
    s_.pending = 0;
    if (!s_.started) return;
    switch (s_.mode) {
        case AutomaticLog:
            // The counter counts ticks and the division cuts down to whole seconds. With an
            // interval of 10, ticks 1 to 39 give at most 9 and return, and the 40th gives 10 and
            // writes. An interval of 0 writes on every tick.
            if (++automaticCounter / kTicksPerSecond < s_.interval) return;
            s_.blink = true;
            automaticCounter = 0;
            writeModeBlockIfChanged();
            WriteRecordBlock();
            return;
        case ManualLog:
            s_.blink = true;
            // Manual logging is one block per start, so it switches itself off before writing.
            s_.started = false;
            writeModeBlockIfChanged();
            WriteRecordBlock();
            if (s_.comments && prompt_) {
                // A prompt left empty adds no second copy of the records.
                s_.comment = prompt_();
                if (!s_.comment.empty()) WriteRecordBlock();
                // A comment left standing would make later calls of WriteRecordBlock write it in
                // place of the records.
                s_.comment.clear();
            }
            return;
        default:
            // Permanent logging is not offered to the site monitor.
            return;
    }
}

}  // namespace monitor
