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
#include "configapi/setting_exports.h"

// The connection, records and result texts.
QL_EXPORT uint32_t QLReturnStringGet(char* Val, uint32_t* Size);           // 1
QL_EXPORT uint32_t QLGeneralErrorStringGet(char* Val, uint32_t* Size);     // 2
QL_EXPORT uint32_t QLConnect(void);                                         // 3
QL_EXPORT uint32_t QLApply(void);                                           // 4
QL_EXPORT uint32_t QLDisconnect(void);                                      // 5
QL_EXPORT uint32_t QLGenericGet(uint16_t* Val);                             // 7
QL_EXPORT uint32_t QLGenericSet(uint16_t* Val);                             // 8
QL_EXPORT uint32_t QLGenericAction(uint32_t Action);                        // 9
QL_EXPORT uint32_t QLGenericSendDiagMsg(const void* Val, uint32_t Size);    // 169

// The profile store.
QL_EXPORT uint32_t QLInitializeProfiles(void);                              // 135
QL_EXPORT uint32_t QLCurrentProfileNumberGet(uint32_t* Val);                // 136
QL_EXPORT uint32_t QLFirstProfileHandleGet(uint32_t* Val);                  // 137
QL_EXPORT uint32_t QLNextProfileHandleGet(uint32_t Cur, uint32_t* Val);     // 138
QL_EXPORT uint32_t QLConfigNameGet(uint32_t Cur, char* Val, uint32_t* Size);  // 139


// For tests that run several callers in one process: closes a connection
// left open and puts the library's state back as it is at load.
QL_EXPORT void QLTestResetState(void);
