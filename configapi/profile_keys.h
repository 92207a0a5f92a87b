// The current profile's keys in their two forms: the key record
// (recEncryption) and its scrambled text (szEncryption), one made from the
// other.
#pragma once

#include <cstdint>

// recEncryption into szEncryption: 0, or QL_DATA_NOT_WRITEABLE.
uint32_t profileKeysScrambled();
// szEncryption into recEncryption: 0, or QL_DATA_NOT_AVAILABLE (and the
// record unchanged) unless the text is a whole scrambled record.
uint32_t profileKeysUnscrambled();
