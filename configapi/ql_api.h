// The exports of the configuration API library (QAKIV51.DLL, QAKIV51B.DLL)
// that programs call, with C linkage. Every export returns a QL_ code
// (ql_codes.h) and writes its trace to "qllog.txt" when that file exists
// (log_file.h); the text of its exit line can be fetched afterwards with
// QLReturnStringGet, the text of the last failed request with
// QLGeneralErrorStringGet.
//
// Records (QLGenericGet, QLGenericSet) are arrays of 16-bit words: [0] the
// length in words counting the type word, [1] the record type, then the
// value; the array holds at least as many words as the length asks for,
// plus the length word. The library runs in the caller's thread; it must not
// be called from two threads at once.
#pragma once

#include <cstdint>

#include "configapi/log_file.h"
#include "configapi/profile_field_exports.h"
#include "configapi/setting_exports.h"
#include "configapi/typed_buffers.h"

// The connection, records and result texts.
QL_EXPORT uint32_t QLReturnStringGet(char* Val, uint32_t* Size);          // 1
QL_EXPORT uint32_t QLGeneralErrorStringGet(char* Val, uint32_t* Size);    // 2
QL_EXPORT uint32_t QLConnect(void);                                       // 3
QL_EXPORT uint32_t QLApply(void);                                         // 4
QL_EXPORT uint32_t QLDisconnect(void);                                    // 5
QL_EXPORT uint32_t QLGenericGet(uint16_t* Val);                           // 7
QL_EXPORT uint32_t QLGenericSet(uint16_t* Val);                           // 8
QL_EXPORT uint32_t QLGenericAction(uint32_t Action);                      // 9
QL_EXPORT uint32_t QLGenericSendDiagMsg(const void* Val, uint32_t Size);  // 169

// The profile store.
QL_EXPORT uint32_t QLInitializeProfiles(void);                                // 135
QL_EXPORT uint32_t QLCurrentProfileNumberGet(uint32_t* Val);                  // 136
QL_EXPORT uint32_t QLFirstProfileHandleGet(uint32_t* Val);                    // 137
QL_EXPORT uint32_t QLNextProfileHandleGet(uint32_t Cur, uint32_t* Val);       // 138
QL_EXPORT uint32_t QLConfigNameGet(uint32_t Cur, char* Val, uint32_t* Size);  // 139

// The profiles: a handle is a profile's number, 1 to 99; 100 stands for the
// active configuration in the adapter's driver key.
QL_EXPORT uint32_t QLProfileIns(uint32_t* Val);                          // 140
QL_EXPORT uint32_t QLProfileDel(uint32_t Cur);                           // 141
QL_EXPORT uint32_t QLActiveProfileGet(uint32_t* Val);                    // 142
QL_EXPORT uint32_t QLActiveProfileSet(uint32_t* Val);                    // 143
QL_EXPORT uint32_t QLCurrentProfileGet(uint32_t Cur);                    // 144
QL_EXPORT uint32_t QLCurrentProfileSet(void);                            // 145
QL_EXPORT uint32_t QLCurrentProfileEncryptionGet(KeyBuffer* Val);        // 156
QL_EXPORT uint32_t QLCurrentProfileEncryptionSet(const KeyBuffer* Val);  // 157
QL_EXPORT uint32_t QLCurrentProfileEncryptionKeyGet(uint32_t KeyNum, uint32_t* AscHex, char* KeyVal,
                                                    uint32_t* KeyLen);  // 176
QL_EXPORT uint32_t QLCurrentProfileEncryptionKeySet(uint32_t KeyNum, uint32_t AscHex,
                                                    const char* KeyVal,
                                                    uint32_t KeyLen);  // 177
QL_EXPORT uint32_t QLREGIdentityGet(IdentityBuffer* Val);              // 168

// Identities, compatibility ranges and the compatibility check.
QL_EXPORT uint32_t QLSupportedDataRatesGet(SupportedDataRateBuffer* Val);  // 95
QL_EXPORT uint32_t QLDownloadGet(DownloadBuffer* Val);                     // 97
QL_EXPORT uint32_t QLPRIIdentityGet(IdentityBuffer* Val);                  // 98
QL_EXPORT uint32_t QLNICIdentityGet(IdentityBuffer* Val);                  // 99
QL_EXPORT uint32_t QLSTAIdentityGet(IdentityBuffer* Val);                  // 100
QL_EXPORT uint32_t QLDRVIdentityGet(IdentityBuffer* Val);                  // 101
QL_EXPORT uint32_t QLDAIIdentityGet(IdentityBuffer* Val);                  // 102
QL_EXPORT uint32_t QLPRISupRangeGet(CompatibilityRangeBuffer* Val);        // 103
QL_EXPORT uint32_t QLCFIActRangesPRIGet(CompatibilityRangeBuffer* Val);    // 104
QL_EXPORT uint32_t QLMFISupRangeGet(CompatibilityRangeBuffer* Val);        // 105
QL_EXPORT uint32_t QLCFISupRangeGet(CompatibilityRangeBuffer* Val);        // 106
QL_EXPORT uint32_t QLSTASupRangeGet(CompatibilityRangeBuffer* Val);        // 107
QL_EXPORT uint32_t QLMFIActRangesGet(CompatibilityRangeBuffer* Val);       // 108
QL_EXPORT uint32_t QLCFIActRangesSTAGet(CompatibilityRangeBuffer* Val);    // 109
QL_EXPORT uint32_t QLDRVSupRangeGet(CompatibilityRangeBuffer* Val);        // 110
QL_EXPORT uint32_t QLDAISupRangeGet(CompatibilityRangeBuffer* Val);        // 111
QL_EXPORT uint32_t QLHSISupRangeGet(CompatibilityRangeBuffer* Val);        // 182
// Mode: 0 ANSI (the library's own), 1 Unicode. QL_COMPATIBLE or
// QL_INCOMPATIBLE; the reasons are in the log.
QL_EXPORT uint32_t QLDAICompatibilityGet(CompatibilityRangeBuffer* Val, uint32_t Mode);  // 112

// Quality, thresholds and tallies; the default keys, sent to the adapter in
// plain (they hold until the driver next starts the adapter).
QL_EXPORT uint32_t QLCardProfileGet(CardProfileBuffer* Val);                          // 115
QL_EXPORT uint32_t QLCommunicationsQualityGet(CommunicationsQualityBuffer* Val);      // 116
QL_EXPORT uint32_t QLScaleThresholdGet(ScaleThresholdBuffer* Val);                    // 117
QL_EXPORT uint32_t QLAuthenticationAlgorithmGet(AuthenticationAlgorithmBuffer* Val);  // 118
QL_EXPORT uint32_t QLDefaultKeysSet(KeyInfoBuffer* Val);                              // 119
QL_EXPORT uint32_t QLTalliesGet(TalliesBuffer* Val);                                  // 124

// The scan. Each waits for the results at least half a second; entries are
// numbered from 1. QLScanAPResultGet names the access point the adapter is
// joined to by a link test with it.
QL_EXPORT uint32_t QLScanAPGet(uint32_t* Num);                                   // 120
QL_EXPORT uint32_t QLScanAPResultGet(ScanResultBuffer* Val, uint32_t Num);       // 121
QL_EXPORT uint32_t QLScanNetworkGet(uint32_t* Num);                              // 122
QL_EXPORT uint32_t QLScanNetworkResultGet(ScanResultBuffer* Val, uint32_t Num);  // 123

// For tests that run several callers in one process: closes a connection
// left open and puts the library's state back as it is at load.
QL_EXPORT void QLTestResetState(void);
