// The site monitor's access-point table (dialog 151): up to seven columns of
// the user's choice over ten rows of the selected network's access points,
// as bars, numbers and names, scrolled, sorted and frozen by the user.
#pragma once

#include <array>
#include <string>

#include "monitor/site/site_context.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/framework.h"

namespace monitor {

struct MonitorColumnKind {
    int width;
    std::string title;
    int id;
};

class Cmontst : public LoggingToolPage {
  public:
    static constexpr win32::WORD kDialogId = 151;
    static constexpr int kColumns = 7, kRows = 10, kKinds = 10;

    // Reads the column kinds from the registry.
    Cmontst(SiteContext& c, SiteSheetLink& sheet);

    void LayoutColumns();
    // Once per tick while the page is shown (nothing while frozen).
    void RefreshTable();

    const std::array<int, kColumns>& columnKinds() const { return kinds_; }
    int scrollPosition() const { return scroll_; }
    bool frozen() const { return frozen_; }
    win32::HWND cell(int column, int row) const { return cells_[column][row]; }
    const MonitorColumnKind& kind(int id) const { return kindTable_[id]; }

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;

  private:
    void paintCell(win32::HWND cell, int kind, const ScanTableEntry* e);
    void onScroll(win32::WORD code, int thumb);
    void saveColumns() const;

    SiteContext& c_;
    std::array<std::array<win32::HWND, kRows>, kColumns> cells_{};
    std::array<int, kColumns> comboIds_{};
    std::array<int, kColumns> kinds_{};
    std::array<MonitorColumnKind, kKinds> kindTable_;
    int scroll_ = 0;
    bool frozen_ = false;
    bool reportedName_ = false;
    std::string sortText_;
};

}  // namespace monitor
