// The provisioning import: an installer leaves profiles and their keys
// under the Settings key; the next entry of the applet takes them into the
// store, activates the chosen one and deletes the key.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace applet {

// The UI-allowed flag: 0 when the import asked for silence, else 1 (also
// when there was nothing to import).
int ImportProvisioning();
int ImportSettings(std::string_view settingsKey);
// The profile's number, or -1 when it could not be stored.
int ImportProfile(std::string_view settingsKey, std::string_view name, uint32_t overwrite);
// 1 when the key values gave a key record; its text is then in out.
int ImportKeys(std::string_view settingsKey, std::string_view name, std::string& out);

}  // namespace applet
