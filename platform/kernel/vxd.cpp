// The virtual-device loader, service calls and the Win32 device-control message.
#include <dlfcn.h>

#include "platform/kernel/vxd_env.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"

namespace kern {

namespace {
// Finds virtual devices by file name, initialises them and passes service calls and device-control
// messages to them through their descriptor blocks. load() gets a block from find(), sends the
// init messages and enters it in loaded_, which service calls search by device ID. open() loads
// and then sends DIOC_OPEN through control(); close() sends DIOC_CLOSEHANDLE. Register-style calls
// report failure as carry plus a code in eax. The free functions at the end reach the current
// environment through gEnv.
VxdEnvironment* gEnv = nullptr;

std::string upper(const std::string& s) {
    return win32::upperAnsi(s);
}

// Carry is cleared first, so a handler that leaves it alone reports success. Without a control
// procedure, carry stays clear and eax still holds the message.
void sendControl(const VxD_Desc_Block* d, uint32_t message, VxdRegs& r) {
    r.eax = message;
    r.carry = false;
    if (d->DDB_Control_Proc) d->DDB_Control_Proc(r);
}
}  // namespace

VxdEnvironment::VxdEnvironment(std::filesystem::path systemFolder)
    : systemFolder_(std::move(systemFolder)) {
    gEnv = this;
}

VxdEnvironment::~VxdEnvironment() {
    for (void* m : modules_) dlclose(m);
    // An environment constructed later may have taken over gEnv, and that one must stay current.
    if (gEnv == this) gEnv = nullptr;
}

VxdEnvironment* VxdEnvironment::currentOrNull() {
    return gEnv;
}

void VxdEnvironment::registerFile(const std::string& fileName, const VxD_Desc_Block* ddb) {
    registered_[upper(fileName)] = ddb;
}

const VxD_Desc_Block* VxdEnvironment::find(const std::string& fileName) {
    const std::string key = upper(fileName);
    // Tested before the table lookup, so a name with a path separator fails even if it was
    // registered.
    if (key.empty() || key.find('/') != std::string::npos || key.find('\\') != std::string::npos)
        return nullptr;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    if (systemFolder_.empty()) return nullptr;
    // File names compare case-insensitively, as on Windows; only the
    // system folder is searched.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(systemFolder_, ec)) {
        if (upper(entry.path().filename().string()) != key || !entry.is_regular_file(ec)) continue;
        void* module = dlopen(entry.path().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) return nullptr;
        // The key is in upper case, so foo.vxd looks up the symbol FOO_DDB; a name without a dot
        // is used whole.
        const std::string base = key.substr(0, key.rfind('.'));
        auto* ddb = static_cast<const VxD_Desc_Block*>(dlsym(module, (base + "_DDB").c_str()));
        if (!ddb) {
            dlclose(module);
            return nullptr;
        }
        // The block lives inside the module, so the handle stays open until the environment is
        // destroyed.
        modules_.push_back(module);
        return ddb;
    }
    return nullptr;
}

VxdRegs VxdEnvironment::load(const std::string& fileName, bool dynamic) {
    VxdRegs out;
    const std::string key = upper(fileName);
    // A repeated load returns the same block and sends no init message again.
    if (auto it = loaded_.find(key); it != loaded_.end()) {
        out.eax = reinterpret_cast<VxdReg>(it->second);
        return out;
    }
    const VxD_Desc_Block* d = find(fileName);
    if (!d) {
        out.carry = true;
        out.eax = 1;
        return out;
    }
    VxdRegs r;
    // A static load runs the real-mode init, if there is one, and then three messages in order,
    // stopping at the first refusal. On failure eax is 1 for a file not found and 2 for a refused
    // init; open() maps these to Win32 errors.
    if (!dynamic) {
        if (d->DDB_Real_Mode_Init) {
            d->DDB_Real_Mode_Init(r);
            if (r.eax != Device_Load_Ok) {
                out.carry = true;
                out.eax = 2;
                return out;
            }
        }
        for (uint32_t m : {Sys_Critical_Init, Device_Init, Init_Complete}) {
            sendControl(d, m, r);
            if (r.carry) {
                out.carry = true;
                out.eax = 2;
                return out;
            }
        }
    } else {
        sendControl(d, Sys_Dynamic_Device_Init, r);
        if (r.carry) {
            out.carry = true;
            out.eax = 2;
            return out;
        }
    }
    // Entered only after init succeeded, so the next load of a driver that refused starts over.
    loaded_[key] = d;
    out.eax = reinterpret_cast<VxdReg>(d);
    return out;
}

const VxD_Desc_Block* VxdEnvironment::loaded(uint16_t deviceId) const {
    for (auto& [name, d] : loaded_)
        if (d->DDB_Req_Device_Number == deviceId) return d;
    return nullptr;
}

const VxD_Desc_Block* VxdEnvironment::loadedByFile(const std::string& fileName) const {
    auto it = loaded_.find(upper(fileName));
    return it == loaded_.end() ? nullptr : it->second;
}

void VxdEnvironment::call(uint16_t deviceId, uint16_t number, VxdRegs& regs) {
    const VxD_Desc_Block* d = loaded(deviceId);
    // The table may have gaps: a null slot fails just like a number past its end.
    if (!d || !d->DDB_Service_Table_Ptr || number >= d->DDB_Service_Table_Size ||
        !d->DDB_Service_Table_Ptr[number]) {
        regs.carry = true;
        regs.eax = 0xFFFFFFFF;
        return;
    }
    regs.carry = false;
    d->DDB_Service_Table_Ptr[number](regs);
}

uint32_t VxdEnvironment::open(const std::string& fileName, const VxD_Desc_Block** device) {
    *device = nullptr;
    VxdRegs r = load(fileName, true);
    if (r.carry)
        return r.eax == 1 ? uint32_t(win32::ERROR_FILE_NOT_FOUND)
                          : uint32_t(win32::ERROR_GEN_FAILURE);
    const auto* d = reinterpret_cast<const VxD_Desc_Block*>(r.eax);
    // A driver that refuses DIOC_OPEN stays in loaded_, so the next open() skips init and comes
    // straight here.
    const Result res = control(d, DIOC_OPEN, nullptr, 0, nullptr, 0);
    if (!res.ok) return res.error ? res.error : uint32_t(win32::ERROR_GEN_FAILURE);
    *device = d;
    return 0;
}

VxdEnvironment::Result VxdEnvironment::control(const VxD_Desc_Block* device, uint32_t code,
                                               const void* in, uint32_t inLength, void* out,
                                               uint32_t outLength) {
    Result res;
    uint32_t returned = 0;
    DIOCPARAMETERS p;
    p.dwIoControlCode = code;
    p.lpvInBuffer = in;
    p.cbInBuffer = inLength;
    p.lpvOutBuffer = out;
    p.cbOutBuffer = outLength;
    p.lpcbBytesReturned = &returned;
    VxdRegs r;
    // p and returned live in this stack frame, so the driver may use the pointer in esi only until
    // the message returns.
    r.esi = reinterpret_cast<VxdReg>(&p);
    sendControl(device, W32_DEVICEIOCONTROL, r);
    // eax 0 with carry clear is success; anything else fails with eax.
    res.ok = !r.carry && r.eax == 0;
    // Carry set with eax 0 becomes ERROR_GEN_FAILURE, so a failure never carries error 0.
    res.error = res.ok ? 0 : uint32_t(r.eax ? r.eax : uint32_t(win32::ERROR_GEN_FAILURE));
    // Caps the driver's count at the buffer size: 600 reported for a 512-byte buffer gives 512.
    res.bytesReturned = res.ok ? std::min(returned, outLength) : 0;
    return res;
}

void VxdEnvironment::close(const VxD_Desc_Block* device) {
    if (device) (void)control(device, DIOC_CLOSEHANDLE, nullptr, 0, nullptr, 0);
}

// ---- The driver's calls

VxdRegs VXDLDR_LoadDevice(const char* fileName, uint32_t flags) {
    VxdRegs out;
    if (!gEnv || !fileName) {
        out.carry = true;
        out.eax = 1;
        return out;
    }
    (void)flags;
    return gEnv->load(fileName, true);
}

void VxdCall(uint16_t deviceId, uint16_t number, VxdRegs& regs) {
    // Gives the same carry and eax as a missing service, so callers need one check for both.
    if (!gEnv) {
        regs.carry = true;
        regs.eax = 0xFFFFFFFF;
        return;
    }
    gEnv->call(deviceId, number, regs);
}

void VxdRealModePrint(std::string_view text) {
    if (gEnv) gEnv->print(text);
}

}  // namespace kern
