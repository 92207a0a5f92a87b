// The applet's code in a test's own process: a machine with its registry,
// adapters installed as an installer leaves them, a request table that
// records and answers for their drivers, the dialog and renewal fakes, and
// message boxes answered on the simulated clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adapter/tests/access_fixture.h"
#include "applet/profile_record.h"
#include "applet/tests/area_fakes.h"
#include "applet/tests/recording_requests.h"
#include "platform/ui/desktop.h"

namespace applettest {

inline constexpr const char* kStore = "Software\\norvex wireless networking\\Driver";
inline constexpr const char* kSettings = "Software\\norvex wireless networking\\Settings";

struct AdapterSetup {
    bool fresh = false;  // no "APMode" in the driver key
    uint32_t variant = 2, major = 7, minor = 64;
    std::optional<uint32_t> configType = 1;
};

class AppletTest : public accesstest::AccessMachine {
    // Public, so that the cases of a table can set up and check through it.
  public:
    explicit AppletTest(win32::Edition edition = win32::Edition::WinXP);
    ~AppletTest() override;

    // Adapter i (0 to 10) with a device of its own; its driver key.
    std::string addAdapter(int i, const AdapterSetup& setup = {});
    // NT 4's service with the applet's driver identity; its parameters key.
    static std::string installNt4Adapter();
    // Runs body on the simulated CPU as the applet's caller.
    void run(const std::function<void()>& body);
    int smConfigure(uint32_t code);
    // Runs body with the adapter list built (its current record handed in)
    // and frees the list after.
    void withList(const std::function<void(applet::AdapterRecord*)>& body);

    // A profile in the store: its name and values below Config<n>.
    void storeProfile(uint32_t n, const std::string& name,
                      const std::vector<std::pair<std::string, uint32_t>>& numbers = {},
                      const std::vector<std::pair<std::string, std::string>>& texts = {});

    // The registry as the test sees it.
    static std::optional<std::string> text(const std::string& key, const std::string& name);
    static std::optional<uint32_t> number(const std::string& key, const std::string& name);
    // The value's type, or nothing when it is missing.
    static std::optional<uint32_t> typeOf(const std::string& key, const std::string& name);
    static bool keyExists(const std::string& key);
    static void setText(const std::string& key, const std::string& name, const std::string& v);
    static void setDword(const std::string& key, const std::string& name, uint32_t v);

    std::vector<ui::MessageBoxRecord> boxes() const { return desk_.messageBoxes(); }
    std::vector<std::string> boxTexts() const;

    int yesNoAnswer_ = 6;  // IDYES
    RecordingRequests requests_;
    ui::Desktop desk_;
};

}  // namespace applettest
