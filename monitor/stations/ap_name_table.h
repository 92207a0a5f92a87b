// Access-point names by MAC address: those the access points reported in
// their station lists (this run only), and the user's, kept in aplist.txt
// in the program's folder.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "monitor/ap_names.h"
#include "monitor/card_status.h"

namespace monitor {

struct ApNameEntry {
    Mac mac{};
    std::array<uint8_t, 4> ip{};
    std::array<char, 32> name{};  // at most 31 characters and a zero
};

class CApNameTable final : public ApNames {
  public:
    static constexpr size_t kReported = 35, kUser = 1000;

    // folder: the program's, as a Windows path without the final backslash.
    void setFolder(std::string folder) { folder_ = std::move(folder); }

    void LoadNames();
    // Only after this run loaded the file: a run that never read it keeps it.
    void SaveNames() override;
    std::string Lookup(const Mac& mac, const std::string& defaultText) const override;
    void SetUserName(const Mac& mac, const std::string& name) override;
    void SetName(const Mac& mac, std::array<uint8_t, 4> ip, const std::string& name, int reported);
    void SetEntry(const ApNameEntry& entry, int reported);
    // The user's name for this address is gone; the later entries close up.
    void RemoveUserName(const Mac& mac);

    const std::vector<ApNameEntry>& userEntries() const { return user_; }
    bool loaded() const { return loaded_; }

  private:
    std::string path() const;
    std::vector<ApNameEntry> reported_ = std::vector<ApNameEntry>(kReported);
    std::vector<ApNameEntry> user_ = std::vector<ApNameEntry>(kUser);
    std::string folder_;
    bool loaded_ = false;
};

// A name from the air as it may be stored: control bytes and commas blanked,
// cut to 31 characters at its first zero.
std::array<char, 32> storableName(std::string_view raw);

}  // namespace monitor
