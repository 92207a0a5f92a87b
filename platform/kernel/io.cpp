// The I/O manager: IRPs, their completion and cancel, and files by kernel name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/kernel/kernel.h"

namespace kern {

namespace {
constexpr ULONG kIrpTag = poolTag('I', 'r', 'p', ' ');

// Locations count from 1, while Stack is indexed from 0. StackCount + 1 is a legal resting value
// of CurrentLocation, but no location: no device has the IRP then.
bool validLocation(PIRP irp, int location) {
    return location >= 1 && location <= irp->StackCount;
}
}  // namespace

PIRP IoAllocateIrp(char stackSize, BOOLEAN) {
    Kernel& k = Kernel::current();
    if (stackSize < 1 || stackSize > kMaxIrpStack) {
        k.fault("IoAllocateIrp with an unsupported stack size");
        return nullptr;
    }
    // The block is sizeof(IRP) for each stack size, so stackSize only limits how much of Stack is
    // used. Pool memory comes filled with a pattern, hence the constructor call on it below.
    void* mem = k.allocate(NonPagedPool, sizeof(IRP), kIrpTag);
    if (!mem) return nullptr;
    IRP* irp = new (mem) IRP();
    irp->StackCount = stackSize;
    // One past the top: with stackSize 2 this is 3, the next location is Stack[1], and the first
    // IoCallDriver lowers it to 2.
    irp->CurrentLocation = char(stackSize + 1);
    return irp;
}

void IoFreeIrp(PIRP irp) {
    Kernel& k = Kernel::current();
    if (!irp) return;
    if (irp->inFlight) {
        k.fault("IoFreeIrp of an IRP that a device still holds");
        return;
    }
    // The IRP was built by placement new, so its destructor is called by hand before the memory
    // goes back to the pool.
    irp->~IRP();
    k.free(irp, kIrpTag, false);
}

void IoReuseIrp(PIRP irp, NTSTATUS status) {
    if (irp->inFlight) {
        Kernel::current().fault("IoReuseIrp of an IRP that a device still holds");
        return;
    }
    // Saved first, because the assignment below resets the whole IRP, with its completion routines
    // and the builtByIo mark.
    const char count = irp->StackCount;
    *irp = IRP();
    irp->StackCount = count;
    irp->CurrentLocation = char(count + 1);
    irp->IoStatus.Status = status;
}

IO_STACK_LOCATION* IoGetNextIrpStackLocation(PIRP irp) {
    const int next = irp->CurrentLocation - 1;
    if (!validLocation(irp, next)) {
        Kernel::current().fault("IRP has no next stack location");
        // After the fault the caller still gets a real location to write to, so it needs no null
        // check.
        return &irp->Stack[0];
    }
    return &irp->Stack[next - 1];
}

// Meaningful once IoCallDriver has moved the IRP down. On a newly allocated or reused one the
// current location is StackCount + 1, which is a fault here.
IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(PIRP irp) {
    if (!validLocation(irp, irp->CurrentLocation)) {
        Kernel::current().fault("IRP has no current stack location");
        return &irp->Stack[0];
    }
    return &irp->Stack[irp->CurrentLocation - 1];
}

void IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context,
                            BOOLEAN onSuccess, BOOLEAN onError, BOOLEAN onCancel) {
    // The routine is kept in the location of the device below, which IoCompleteRequest visits on
    // the way up. It must therefore be set before IoCallDriver. With all three flags false it is
    // stored but not called.
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->CompletionRoutine = routine;
    next->Context = context;
    next->Control =
        UCHAR((onSuccess ? SL_INVOKE_ON_SUCCESS : 0) | (onError ? SL_INVOKE_ON_ERROR : 0) |
              (onCancel ? SL_INVOKE_ON_CANCEL : 0));
}

// The checks come before any change, so a refused call leaves the IRP as it was, uncompleted and
// still the caller's.
NTSTATUS IoCallDriver(PDEVICE_OBJECT device, PIRP irp) {
    Kernel& k = Kernel::current();
    if (!device || !device->handler) {
        k.fault("IoCallDriver to a device that serves no IRPs");
        return STATUS_INVALID_PARAMETER;
    }
    if (irp->inFlight) {
        k.fault("IoCallDriver of an IRP that is already in flight");
        return STATUS_INVALID_PARAMETER;
    }
    // A fresh IRP with StackCount 1 has CurrentLocation 2, which leaves 2 - 1 = 1 location: enough
    // for a device of StackSize 1, too few for one of 2.
    if (irp->CurrentLocation - 1 < 1 || device->StackSize > irp->CurrentLocation - 1) {
        k.fault("IRP has too few stack locations for the device");
        return STATUS_INVALID_PARAMETER;
    }
    // State is complete before dispatch, since the handler may complete the IRP at once, and a
    // completion routine may even free it. For the same reason nothing reads the IRP after
    // dispatch.
    --irp->CurrentLocation;
    irp->inFlight = true;
    irp->holder = device;
    irp->Cancel = FALSE;
    return device->handler->dispatch(device, irp);
}

// TRUE means that the holder was asked to cancel, not that the IRP ended as cancelled. The handler
// may complete it inside the call, so it is not touched afterwards.
BOOLEAN IoCancelIrp(PIRP irp) {
    irp->Cancel = TRUE;
    if (!irp->inFlight || !irp->holder || !irp->holder->handler) return FALSE;
    irp->holder->handler->cancel(irp->holder, irp);
    return TRUE;
}

void IoCompleteRequest(PIRP irp, char) {
    Kernel& k = Kernel::current();
    if (!irp->inFlight) {
        k.fault("IRP completed twice");
        return;
    }
    // Cleared before the routines run, because a routine may send, reuse or free the IRP, and each
    // of those faults while it is in flight.
    irp->inFlight = false;
    irp->holder = nullptr;
    // Completion routines run at dispatch level, whoever completes.
    KIRQL old = PASSIVE_LEVEL;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    while (irp->CurrentLocation <= irp->StackCount) {
        IO_STACK_LOCATION* loc = &irp->Stack[irp->CurrentLocation - 1];
        // Moved up before the routine is called. With StackCount 1 the routine of Stack[0] sees
        // CurrentLocation 2, just as after IoAllocateIrp, and can send the IRP again.
        ++irp->CurrentLocation;
        const NTSTATUS s = irp->IoStatus.Status;
        // Read anew for each location, as a routine may have changed the status. Cancellation is
        // tested first, since it is also an error status: a routine set for errors alone is not
        // called for it.
        const UCHAR want = s == STATUS_CANCELLED ? SL_INVOKE_ON_CANCEL
                           : NT_SUCCESS(s)       ? SL_INVOKE_ON_SUCCESS
                                                 : SL_INVOKE_ON_ERROR;
        if (loc->CompletionRoutine && (loc->Control & want)) {
            const NTSTATUS r = loc->CompletionRoutine(nullptr, irp, loc->Context);
            // The routine has taken the IRP back and may already have freed it, so only the level
            // is restored here.
            if (r == STATUS_MORE_PROCESSING_REQUIRED) {
                KeLowerIrql(old);
                return;
            }
        }
    }
    // An IRP from IoBuildDeviceIoControlRequest is freed here, not by its requester. The status
    // block is written before the event is set, so that a woken waiter finds the result in place.
    if (irp->builtByIo) {
        if (irp->userIosb) *irp->userIosb = irp->IoStatus;
        if (irp->userEvent) KeSetEvent(irp->userEvent, 0, FALSE);
        irp->~IRP();
        k.free(irp, kIrpTag, false);
    }
    KeLowerIrql(old);
}

PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT device, PVOID input,
                                   ULONG inputLength, PVOID output, ULONG outputLength,
                                   BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* iosb) {
    Kernel& k = Kernel::current();
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) {
        k.fault("IoBuildDeviceIoControlRequest above passive level");
        return nullptr;
    }
    if (!device) return nullptr;
    // Sized by the device, so the depth check of IoCallDriver passes when the IRP is sent to it.
    // The buffers, event and status block go in as plain pointers and must stay valid until
    // completion.
    PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
    if (!irp) return nullptr;
    irp->builtByIo = true;
    irp->userEvent = event;
    irp->userIosb = iosb;
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = inputLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outputLength;
    next->Parameters.DeviceIoControl.Type3InputBuffer = input;
    next->Parameters.Others.Argument1 = input;
    next->Parameters.Others.Argument2 = output;
    return irp;
}

// ---- Strings

void RtlInitUnicodeString(UNICODE_STRING* dest, const WCHAR* source) {
    // Lengths are in bytes, and the text is not copied, so source must outlive dest. A
    // two-character text gives Length 4 and MaximumLength 6; a null source gives 0 for both.
    size_t n = 0;
    if (source)
        while (source[n]) ++n;
    dest->Buffer = const_cast<WCHAR*>(source);
    dest->Length = USHORT(n * 2);
    dest->MaximumLength = USHORT(source ? n * 2 + 2 : 0);
}

// ---- Files

namespace {
// Owns the descriptor: dropping the object from the kernel's table closes the file, which is how
// ZwClose does it.
struct FileObject : Kernel::Object {
    int fd = -1;
    ~FileObject() override {
        if (fd >= 0) ::close(fd);
    }
};

// Case-insensitive prefix test on ASCII.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char a = s[i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (a != b) return false;
    }
    return true;
}

// The machine path of a kernel name on drive C:, or empty.
std::filesystem::path pathOfKernelName(const UNICODE_STRING* name) {
    if (!name || !name->Buffer) return {};
    std::string s;
    for (size_t i = 0; i < name->Length / 2u; ++i) {
        const WCHAR c = name->Buffer[i];
        if (c == 0 || c > 0x7E) return {};
        s.push_back(char(c));
    }
    std::string rest;
    for (const char* prefix : {"\\DOSDEVICES\\C:\\", "\\??\\C:\\"})
        if (startsWithNoCase(s, prefix)) rest = s.substr(std::char_traits<char>::length(prefix));
    if (rest.empty()) return {};
    std::filesystem::path p = Kernel::current().config().cDrive;
    if (p.empty()) return {};
    size_t start = 0;
    // The equality lets a trailing backslash yield one last empty part, so "A\" is refused rather
    // than taken as "A".
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(start, end - start);
        // Dot parts and embedded slashes would let a name step outside cDrive on the host.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return {};
        p /= part;
        start = end + 1;
    }
    return p;
}
}  // namespace

NTSTATUS ZwCreateFile(HANDLE* file, ULONG, const UNICODE_STRING* name, IO_STATUS_BLOCK* iosb,
                      ULONG disposition) {
    Kernel& k = Kernel::current();
    *file = nullptr;
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) {
        k.fault("ZwCreateFile above passive level");
        return STATUS_INVALID_PARAMETER;
    }
    const std::filesystem::path path = pathOfKernelName(name);
    if (path.empty()) return STATUS_OBJECT_PATH_NOT_FOUND;
    // Files are opened for writing only, whatever access was asked. A symbolic link as the last
    // part fails with ELOOP, reported below as access denied.
    int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
    switch (disposition) {
        case FILE_SUPERSEDE:
        case FILE_OVERWRITE_IF:
            flags |= O_CREAT | O_TRUNC;
            break;
        case FILE_OPEN_IF:
            flags |= O_CREAT;
            break;
        case FILE_OPEN:
            break;
        case FILE_CREATE:
            flags |= O_CREAT | O_EXCL;
            break;
        default:
            return STATUS_INVALID_PARAMETER;
    }
    std::error_code ec;
    // Its error is not looked at: if the directory is missing, the open below fails and gives the
    // status. This runs for each disposition, FILE_OPEN too.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Quick local calls: done in place, like the registry's.
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        const int e = errno;
        if (e == ELOOP || e == EACCES || e == EPERM) return STATUS_ACCESS_DENIED;
        if (e == ENOENT) return STATUS_OBJECT_NAME_NOT_FOUND;
        return STATUS_UNSUCCESSFUL;
    }
    struct stat st {};
    // Opening can also succeed on things such as a device or a pipe; only regular files get a
    // handle.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return STATUS_ACCESS_DENIED;
    }
    auto* handle = new char;  // a unique address for the handle
    k.makeObject<FileObject>(handle)->fd = fd;
    *file = handle;
    if (iosb) *iosb = {STATUS_SUCCESS, 0};
    return STATUS_SUCCESS;
}

NTSTATUS ZwWriteFile(HANDLE file, IO_STATUS_BLOCK* iosb, const void* buffer, ULONG length,
                     const LARGE_INTEGER* byteOffset) {
    Kernel& k = Kernel::current();
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) {
        k.fault("ZwWriteFile above passive level");
        return STATUS_INVALID_PARAMETER;
    }
    auto* f = k.object<FileObject>(file);
    if (!f) return STATUS_INVALID_PARAMETER;
    // With an offset, pwrite leaves the file position alone; without one, writes follow each
    // other.
    const ssize_t n = byteOffset ? ::pwrite(f->fd, buffer, length, byteOffset->QuadPart)
                                 : ::write(f->fd, buffer, length);
    if (n < 0) return STATUS_UNSUCCESSFUL;
    if (iosb) *iosb = {STATUS_SUCCESS, ULONG_PTR(n)};
    // A short write fails, though the status block then holds success and the bytes written.
    return ULONG(n) == length ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

NTSTATUS ZwClose(HANDLE file) {
    Kernel& k = Kernel::current();
    if (!k.object<FileObject>(file)) return STATUS_INVALID_PARAMETER;
    // Destroys the FileObject while its address is still taken. Deleting the byte first could let
    // a new handle receive an address that is still in the table.
    k.forgetRange(file, 1);
    delete static_cast<char*>(file);
    return STATUS_SUCCESS;
}

}  // namespace kern
