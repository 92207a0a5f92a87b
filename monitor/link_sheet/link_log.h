// The link test's log: its session header and end, the mode block before
// the records, the records themselves, and the logging step the link test
// sheet runs on its 250 ms ticks.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/log/log_info_dlg.h"
#include "monitor/log/log_settings.h"

namespace monitor {

class LinkEngine;
class ToolSheetHost;

class LinkLog {
  public:
    LinkLog(const ToolSheetHost& host, LinkEngine& test, LogSettings& settings,
            CommentPrompt prompt)
        : host_(host), test_(test), s_(settings), prompt_(std::move(prompt)) {}

    // The pending header, end and statistics reset; run on every
    // tick, whether or not logging is started.
    void ProcessPending();
    // The whole step: the pending work, then, while logging is started, a
    // record when the mode's time has come. tick: the sheet's tick counter;
    // automaticCounter: its counter for automatic logging.
    void LinkLogTick(uint64_t tick, uint64_t& automaticCounter);
    // A record of the current test station now, with the mode block first
    // when the mode changed.
    void WriteLinkRecord();

    void WriteSessionHeader();
    void WriteSessionEnd();

  private:
    std::string ModeBlock() const;

    const ToolSheetHost& host_;
    LinkEngine& test_;
    LogSettings& s_;
    CommentPrompt prompt_;
};

}  // namespace monitor
