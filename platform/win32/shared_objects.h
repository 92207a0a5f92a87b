// The host's shared objects behind modules and version resources.
#pragma once

#include <filesystem>
#include <string>

namespace win32 {

// dlopen with local symbols; null and the loader's message on failure.
void* openSharedObject(const std::filesystem::path& path, bool lazy, std::string& error);
// The program itself.
void* programObject();
void closeSharedObject(void* object);
// A symbol that the object defines itself, not one of the libraries it uses.
void* ownSymbol(void* object, const char* name);

}  // namespace win32
