/*
 * Passes each ProfileStore call unchanged to a free function of this folder: the list functions,
 * the slot and value functions, or the import. The class holds no state of its own. What a call
 * changes lives in the adapter record it is given and in the registry, so null records and numbers
 * out of range are dealt with by the functions behind it.
 */
#include "applet/store/profile_store.h"

#include "applet/store/adapter_list.h"
#include "applet/store/profiles.h"
#include "applet/store/provisioning.h"

namespace applet {

uint32_t RegistryProfileStore::buildAdapterList(std::string_view baseKey,
                                                std::string_view productCode) {
    return BuildAdapterList(baseKey, productCode);
}

int RegistryProfileStore::importProvisioning() {
    return ImportProvisioning();
}

int RegistryProfileStore::checkDriverIdentity(AdapterRecord* adapter) {
    return CheckDriverIdentity(adapter);
}

uint32_t RegistryProfileStore::firstProfile(const AdapterRecord* adapter) {
    return FirstProfile(adapter);
}

uint32_t RegistryProfileStore::nextProfile(const AdapterRecord* adapter, uint32_t n) {
    return NextProfile(adapter, n);
}

std::string RegistryProfileStore::profileName(const AdapterRecord* adapter, uint32_t n) {
    return GetProfileName(adapter, n);
}

void RegistryProfileStore::setProfileName(const AdapterRecord* adapter, uint32_t n,
                                          std::string_view name) {
    SetProfileName(adapter, n, name);
}

uint32_t RegistryProfileStore::allocateProfile(AdapterRecord* adapter) {
    return AllocateProfile(adapter);
}

void RegistryProfileStore::deleteProfile(AdapterRecord* adapter, uint32_t n) {
    DeleteProfile(adapter, n);
}

// Gives 0 only for a null adapter or a number from kNoProfile upward. A number whose slot has no
// name still gives 1, with defaults loaded.
int RegistryProfileStore::selectProfile(AdapterRecord* adapter, uint32_t n) {
    return SelectProfile(adapter, n);
}

int RegistryProfileStore::saveCurrentProfile(AdapterRecord* adapter) {
    return SaveCurrentProfile(adapter);
}

int RegistryProfileStore::activateCurrentProfile(AdapterRecord* adapter) {
    return ActivateCurrentProfile(adapter);
}

}  // namespace applet
