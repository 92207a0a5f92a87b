// The driver parameters: every row of the table read from the driver key,
// integers clamped to their range and stored with their width, strings
// converted to the driver's counted 8-bit form.
#include <algorithm>

#include "driver/core/config_read.h"
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"

using namespace kern;
using driver::DriverParam;
using driver::DriverParameterRow;
using driver::ParamType;

namespace {

// The field an integer row fills; exactly one member is set.
struct IntegerField {
    // The pointer that is set tells the field's real width. With all three null there is no field,
    // and storeInteger refuses the row.
    uint8_t* u8 = nullptr;
    uint16_t* u16 = nullptr;
    uint32_t* u32 = nullptr;
};

// clang-format off
IntegerField integerField(QLAdapter& a, const DriverParameterRow& row) {
    if (row.record) {
        // A row tied to a kept record fills that record's first value word, index 2, after the
        // length and type words. A shorter record has no such word and yields no field.
        std::span<uint16_t> record = keptRecord(a.kept, row.record);
        if (record.size() >= 3) return {.u16 = &record[2]};
        return {};
    }
    DriverParameters& p = a.params;
    switch (row.destination) {
    case DriverParam::BusNumber: return {.u32 = &p.busNumber};
    case DriverParam::BusType: return {.u32 = &p.busType};
    case DriverParam::LoadVxD: return {.u32 = &p.loadVxD};
    case DriverParam::InterruptNumber: return {.u32 = &p.interruptNumber};
    case DriverParam::IoBaseAddress: return {.u32 = &p.ioBaseAddress};
    case DriverParam::miniPCI: return {.u32 = &p.miniPci};
    case DriverParam::DLT: return {.u32 = &p.dlt};
    case DriverParam::RTM: return {.u8 = &p.rtm};
    case DriverParam::PowerMode: return {.u16 = &p.powerMode};
    case DriverParam::NDT: return {.u32 = &p.ndt};
    case DriverParam::APMode: return {.u32 = &p.apMode};
    case DriverParam::Configured: return {.u32 = &p.configured};
    case DriverParam::MaxDataLength: return {.u16 = &p.maxDataLength};
    case DriverParam::PCI_BM: return {.u8 = &p.pciBm};
    case DriverParam::PCI_WOL: return {.u8 = &p.pciWol};
    case DriverParam::PCI_WOLAS: return {.u8 = &p.pciWolas};
    // A row whose destination has no case here gets no field; storeInteger then returns false and
    // the whole read fails. A new integer row in the table therefore needs its case above.
    default: return {};
    }
}

// The span covers the field's full byte size, which readRow compares with the width in the table.
// An unknown destination gives an empty span.
std::span<uint8_t> textField(QLAdapter& a, DriverParam destination) {
    DriverParameters& p = a.params;
    switch (destination) {
    case DriverParam::DesiredSSID: return p.desiredSsid.bytes();
    case DriverParam::OwnSSID: return p.ownSsid.bytes();
    case DriverParam::OwnName: return p.ownName.bytes();
    case DriverParam::Encryption: return p.encryption.bytes();
    case DriverParam::NetworkAddress: return p.networkAddress.bytes();
    case DriverParam::WDSAddress: return p.wdsAddress.bytes();
    case DriverParam::VendorDescription: return p.vendorDescription.bytes();
    default: return {};
    }
}

// clang-format on

// Stores with the row's width; false when the width is not the field's.
bool storeInteger(const IntegerField& f, uint16_t width, uint32_t value) {
    switch (width) {
        case 1:
            if (!f.u8) return false;
            *f.u8 = static_cast<uint8_t>(value);
            return true;
        case 2:
            if (!f.u16) return false;
            *f.u16 = static_cast<uint16_t>(value);
            return true;
        // A row that gives no width is stored as 32 bits.
        case 0:
        case 4:
            if (!f.u32) return false;
            *f.u32 = value;
            return true;
        default:
            return false;
    }
}

// A row with both limits zero has no range and passes the value through. With limits 1 and 14, a
// value of 20 becomes 14 and a value of 0 becomes 1.
uint32_t clamp(const DriverParameterRow& row, uint32_t v) {
    if (row.minimum == 0 && row.maximum == 0) return v;
    if (v < row.minimum) return row.minimum;
    if (v > row.maximum) return row.maximum;
    return v;
}

// Decimal and hexadecimal registry integers both deliver their value in IntegerData, so either is
// accepted whatever form the row asked for.
bool isInteger(const NDIS_CONFIGURATION_PARAMETER* p) {
    return p->ParameterType == NdisParameterInteger || p->ParameterType == NdisParameterHexInteger;
}

// Returns false for a missing required value and for a table row that does not fit its field.
// Either one ends the reading and, through QLSetupAdapter, the initialization.
bool readRow(NDIS_HANDLE config, QLAdapter& a, const DriverParameterRow& row) {
    const ConfigRead read =
        readConfigValue(config, row.wideName.data(), static_cast<NDIS_PARAMETER_TYPE>(row.type));
    if (!read.ok() && row.required) return false;
    if (driver::isIntegerRow(row)) {
        // A value of the wrong type counts as absent and takes the default. The default passes
        // through the clamp as well.
        const bool present = read.ok() && isInteger(read.value);
        const uint32_t value =
            clamp(row, present ? read.value->ParameterData.IntegerData : row.defaultValue);
        return storeInteger(integerField(a, row), row.width, value);
    }
    if (row.type != ParamType::String) return false;
    std::span<uint8_t> destination = textField(a, row.destination);
    // Keeps the table and the structure in step: a text row must give exactly the byte size of its
    // field.
    if (destination.size() != row.width) return false;
    if (!read.ok() || read.value->ParameterType != NdisParameterString) return true;  // stays empty
    const NDIS_STRING& text = read.value->ParameterData.StringData;
    if (!row.keepRaw) {
        // The converted form carries a count and a closing zero; the raw form below is the
        // registry's bytes alone, cut to the field's size.
        QLConvertString(destination, text);
    } else if (text.Buffer) {
        const auto* raw = reinterpret_cast<const uint8_t*>(text.Buffer);
        std::copy_n(raw, std::min<size_t>(text.Length, destination.size()), destination.begin());
    }
    return true;
}

}  // namespace

NDIS_STATUS QLReadParameters(NDIS_HANDLE config, QLAdapter* a, const DriverParameterRow* table) {
    if (!a || !table) return NDIS_STATUS_FAILURE;
    size_t rows = 0;
    while (!table[rows].name.empty()) ++rows;
    // Stops at the first row that fails; the rows before it have already been stored.
    for (size_t i = 0; i < rows; ++i)
        if (!readRow(config, *a, table[i])) return NDIS_STATUS_FAILURE;
    // Read for their place in the table; the USB adapter has no bus, no
    // interrupt and no I/O port of its own.
    a->params.busNumber = 0;
    a->params.busType = 0;
    // The same value completeDrvInfo reports to the card as the interrupt.
    a->params.interruptNumber = 0xFFFF;
    a->params.ioBaseAddress = 0;
    return NDIS_STATUS_SUCCESS;
}

// Writes the layout that RegistryText reads: two count bytes, the characters and a closing zero. A
// destination under three bytes cannot hold even an empty text and is left untouched.
void QLConvertString(std::span<uint8_t> destination, const NDIS_STRING& registryString) {
    if (destination.size() < 3) return;
    // Clearing everything first supplies the closing zero and removes the rest of a longer earlier
    // text.
    std::fill(destination.begin(), destination.end(), uint8_t{0});
    // Three bytes go to the count and the closing zero, so a field of 35 bytes takes 32
    // characters; longer text is cut.
    const size_t maxChars = destination.size() - 3;
    const size_t length = registryString.Buffer ? registryString.Length : 0;
    const auto* in = reinterpret_cast<const uint8_t*>(registryString.Buffer);
    size_t n = 0;
    // The first two bytes decide how the text is read. "AB" in 16-bit characters begins 41 00,
    // which is 0x0041 and taken as wide; in 8-bit characters it begins 41 42, which is 0x4241 and
    // taken as narrow.
    if (length >= 2 && (in[0] | in[1] << 8) <= 0x100) {
        // 16-bit characters: the low 7 bits of each unit's low byte.
        for (size_t i = 0; i + 1 < length && n < maxChars; i += 2) {
            const uint8_t c = in[i] & 0x7F;
            // A unit whose low seven bits are zero ends the text, even when the registry's length
            // goes further.
            if (c == 0) break;
            destination[2 + n++] = c;
        }
    } else {
        // Narrow characters keep all eight bits, unlike the wide ones above.
        for (size_t i = 0; i < length && n < maxChars && in[i] != 0; ++i)
            destination[2 + n++] = in[i];
    }
    // The count is stored low byte first, as RegistryText::count() puts it together, and leaves
    // out the closing zero.
    destination[0] = static_cast<uint8_t>(n);
    destination[1] = static_cast<uint8_t>(n >> 8);
}
