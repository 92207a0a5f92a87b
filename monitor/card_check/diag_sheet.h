// The card check sheet: the station's name and MAC address above the tabs,
// the card check page, and Apply as "Be&richt erstellen", the report.
#pragma once

#include "monitor/card_check/diag_page.h"
#include "monitor/tool_sheet.h"

namespace monitor {

class Cdiagsheet : public CStelSheet, public CardCheckReport {
  public:
    // Reads the card's status once, so that name and address are current.
    Cdiagsheet(ToolSheetHost& host, LinkEngine& test, win32::HWND parent);

    void WriteDiagnosticReport() override;
    CPgDiag& page() { return page_; }

  protected:
    win32::BOOL onInitDialog() override;

  private:
    void createLabel(int id, int x, int y, int width, const std::string& text);

    ToolSheetHost& host_;
    LinkEngine& test_;
    CPgDiag page_;
    win32::HFONT font_ = nullptr;
    win32::HICON icon_ = nullptr;
};

// Runs the sheet modally, as the status window's menu does.
void RunCardCheck(ToolSheetHost& host, LinkEngine& test);

}  // namespace monitor
