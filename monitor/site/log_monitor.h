// The site monitor's log: its session header, the mode block before the
// records, the record blocks of the selected network's access points, and
// the logging step the site monitor sheet runs on every 250 ms tick.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/log/log_info_dlg.h"
#include "monitor/log/log_settings.h"
#include "monitor/site/site_context.h"

namespace monitor {

class MonitorLog {
  public:
    MonitorLog(SiteContext& c, LogSettings& settings, CommentPrompt prompt)
        : c_(c), s_(settings), prompt_(std::move(prompt)) {}

    // The pending header and end, then, while logging is started, a record
    // block when the mode's time has come. automaticCounter: the sheet's
    // counter for automatic logging.
    void MonitorLogTick(uint64_t& automaticCounter);

    void WriteSessionHeader();
    // One line for each access point of the selected network, or the
    // comment's line alone while there is a comment.
    void WriteRecordBlock();

  private:
    void writeModeBlockIfChanged();
    void writeRecords();

    SiteContext& c_;
    LogSettings& s_;
    CommentPrompt prompt_;
};

}  // namespace monitor
