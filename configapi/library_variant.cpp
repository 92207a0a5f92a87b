// Compiled once per build with QL_LIBRARY_VARIANT 1 or 2.
#include "configapi/library_variant.h"

// version_block.h uses size_t without including its header.
#include <cstddef>

#include "platform/win32/version_block.h"

#ifndef QL_LIBRARY_VARIANT
#error "QL_LIBRARY_VARIANT names the build"
#endif

namespace {
// Only the value 2 selects 66; any other value of the macro, not just 1, gives 64.
constexpr LibraryVersion kVersion{7, QL_LIBRARY_VARIANT == 2 ? uint16_t{66} : uint16_t{64}};
}  // namespace

LibraryVersion libraryVersion() {
    return kVersion;
}

#ifdef QL_VERSION_RESOURCE
// Built only when QL_VERSION_RESOURCE is defined. The numeric versions follow kVersion, but the
// version strings test the macro themselves, so a new version number has to be entered in both
// places.
TARNET_VERSION_BLOCK = win32::makeVersionBlock(
    {kVersion.major, kVersion.minor, 0, 0}, {kVersion.major, kVersion.minor, 0, 0}, win32::VFT_DLL,
    0x0407, 1252,
    {{"CompanyName", "Tarnet"},
     {"FileDescription", "Tarnet configuration API"},
     {"FileVersion", QL_LIBRARY_VARIANT == 2 ? "7, 66, 0, 0" : "7, 64, 0, 0"},
     {"ProductVersion", QL_LIBRARY_VARIANT == 2 ? "7, 66, 0, 0" : "7, 64, 0, 0"},
     {"InternalName", QL_LIBRARY_VARIANT == 2 ? "QAKIV51B" : "QAKIV51"}});
#endif
