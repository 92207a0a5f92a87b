/*
 * Converts the current profile's keys between the record and its scrambled text; the profile
 * exports unscramble after reading a profile and scramble before writing it.
 */
#include "configapi/profile_keys.h"

#include "adapter/shared/wep_record.h"
#include "configapi/profile_store.h"
#include "configapi/ql_codes.h"

uint32_t profileKeysScrambled() {
    TarnetInfo& r = profileStore().recTarnetInfo;
    const auto record = encryptionRecordBytes(r.keys);
    return WEPCode(CRYPT_CODE, r.Encryption, record) != 0 ? QL_SUCCESS : QL_DATA_NOT_WRITEABLE;
}

uint32_t profileKeysUnscrambled() {
    TarnetInfo& r = profileStore().recTarnetInfo;
    // Decoded into a local buffer, so a failed decode cannot leave half-written keys.
    std::array<uint8_t, kEncryptionRecordBytes> record{};
    if (WEPDecode(CRYPT_CODE, record, textOf(r.Encryption)) == 0) return QL_DATA_NOT_AVAILABLE;
    r.keys = *readEncryptionRecord(record);
    return QL_SUCCESS;
}
