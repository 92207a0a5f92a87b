// A monitor on a scripted request seam with its resource library, a desktop
// on the simulated clock and a scripted user: where the tool sheets run in
// their tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "monitor/area_hosts.h"
#include "monitor/monitor.h"
#include "monitor/resources.h"
#include "monitor/tests/desk_fixture.h"
#include "monitor/tests/inert_areas.h"
#include "platform/ui/user32.h"

namespace monitor::testing {

class SheetFixture : public DeskFixture {
  protected:
    testing::InertAreas later;
    Monitor m{seam, later};
    // What the tool sheets see of m.
    MonitorToolSheetHost toolHost{m};

    void SetUp() override {
        ASSERT_TRUE(LoadResourceLibrary(m, kResourceLibrary));
        ResetMonitorState(m);
        m.appName = "SMKIV";
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    ~SheetFixture() override {
        closeDesk();
        FreeResourceLibrary(m);
    }
    void onUi(std::function<void()> body, sched::Nanos time = sched::ms(5)) {
        runOnUi(std::move(body), time);
    }
};

}  // namespace monitor::testing
