// The machine's side of the 95/98/ME virtual-device environment: where
// device files are found, the loaded devices, static loads at boot with the
// real-mode init's console text, and what a tool's CreateFile,
// DeviceIoControl and CloseHandle of a "\\.\NAME.VXD" become.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/vxd.h"

namespace kern {

class VxdEnvironment {
  public:
    explicit VxdEnvironment(std::filesystem::path systemFolder = {});
    ~VxdEnvironment();
    VxdEnvironment(const VxdEnvironment&) = delete;
    VxdEnvironment& operator=(const VxdEnvironment&) = delete;
    static VxdEnvironment* currentOrNull();

    // A device file held in-process (tests), found before the system folder.
    void registerFile(const std::string& fileName, const VxD_Desc_Block* ddb);

    // Loads by file name as VXDLDR_LoadDevice does (dynamic) or at boot
    // (static: real-mode init first, then the init messages).
    VxdRegs load(const std::string& fileName, bool dynamic);
    const VxD_Desc_Block* loaded(uint16_t deviceId) const;
    const VxD_Desc_Block* loadedByFile(const std::string& fileName) const;
    void call(uint16_t deviceId, uint16_t number, VxdRegs& regs);

    // What real-mode init entries printed.
    const std::string& console() const { return console_; }
    void print(std::string_view text) { console_.append(text); }

    // A tool's device: open (0 or a Windows error), control, close.
    struct Result {
        bool ok = false;
        uint32_t error = 0;
        uint32_t bytesReturned = 0;
    };
    uint32_t open(const std::string& fileName, const VxD_Desc_Block** device);
    Result control(const VxD_Desc_Block* device, uint32_t code, const void* in, uint32_t inLength,
                   void* out, uint32_t outLength);
    void close(const VxD_Desc_Block* device);

  private:
    const VxD_Desc_Block* find(const std::string& fileName);
    std::filesystem::path systemFolder_;
    std::map<std::string, const VxD_Desc_Block*> registered_;  // upper-case file name
    std::map<std::string, const VxD_Desc_Block*> loaded_;
    std::vector<void*> modules_;
    std::string console_;
};

}  // namespace kern
