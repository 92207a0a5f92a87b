/*
 * Loads a module's version resource and splits the two product version words of its fixed part
 * into four numbers, giving nothing as soon as a step fails.
 */
#include "adapter/lib/product_version.h"

#include <vector>

#include "base/words.h"
#include "platform/win32/version_resource.h"

std::optional<ProductVersion> ReadProductVersion(const std::string& path) {
    win32::DWORD handle = 0;
    const win32::DWORD size = win32::GetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0) return std::nullopt;
    std::vector<uint32_t> data((size + 3) / 4);  // 4-byte aligned, as the call wants
    if (!win32::GetFileVersionInfo(path.c_str(), handle, size, data.data())) return std::nullopt;
    void* value = nullptr;
    win32::UINT length = 0;
    if (!win32::VerQueryValue(data.data(), "\\", &value, &length) ||
        length < sizeof(win32::VS_FIXEDFILEINFO))
        return std::nullopt;
    const auto* fixed = static_cast<const win32::VS_FIXEDFILEINFO*>(value);
    return ProductVersion{
        bytes::highWord(fixed->dwProductVersionMS), bytes::lowWord(fixed->dwProductVersionMS),
        bytes::highWord(fixed->dwProductVersionLS), bytes::lowWord(fixed->dwProductVersionLS)};
}
