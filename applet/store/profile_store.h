// The profile store as the core and the editor reach it: the registry
// under the store key, through the functions of this folder.
#pragma once

#include "applet/areas.h"

namespace applet {

class RegistryProfileStore final : public ProfileStore {
  public:
    uint32_t buildAdapterList(std::string_view baseKey, std::string_view productCode) override;
    int importProvisioning() override;
    int checkDriverIdentity(AdapterRecord* adapter) override;
    uint32_t firstProfile(const AdapterRecord* adapter) override;
    uint32_t nextProfile(const AdapterRecord* adapter, uint32_t n) override;
    std::string profileName(const AdapterRecord* adapter, uint32_t n) override;
    void setProfileName(const AdapterRecord* adapter, uint32_t n, std::string_view name) override;
    uint32_t allocateProfile(AdapterRecord* adapter) override;
    void deleteProfile(AdapterRecord* adapter, uint32_t n) override;
    int selectProfile(AdapterRecord* adapter, uint32_t n) override;
    int saveCurrentProfile(AdapterRecord* adapter) override;
    int activateCurrentProfile(AdapterRecord* adapter) override;
};

}  // namespace applet
