// The 802.11 key requests, worked on the kept key text: each unscrambles
// it, changes the keys, sends what the card needs and scrambles it back.
// Passive level; the callers check blocks and holds.
#pragma once

#include "driver/core/ql_adapter.h"
#include "platform/kernel/ndis.h"

// Bit 31 of a key index: the key becomes the transmit key.
inline constexpr uint32_t kTransmitKeyBit = 0x80000000u;
inline constexpr uint32_t kMaxWepKeyBytes = 13;

// NDIS_802_11_WEP from a set's buffer: its length fields checked against the
// buffer and each other, the index (bit 31 aside) at most 3, the key at most
// 13 bytes. NDIS_STATUS_SUCCESS, NOT_SUPPORTED for the index, else
// INVALID_LENGTH with *bytesNeeded.
kern::NDIS_STATUS QLReadWepKey(const uint8_t* buffer, kern::ULONG length, PendingKey& key,
                               kern::ULONG* bytesNeeded);

// Stores the key in its slot (and makes it the transmit key when bit 31 is
// set), puts the transmit key unless it stayed as it was, then the keys.
kern::NDIS_STATUS QLAddWepKey(QLAdapter& adapter, const PendingKey& key);
// The key's slot is emptied, length and bytes; a removed transmit key
// leaves none known.
kern::NDIS_STATUS QLRemoveWepKey(QLAdapter& adapter, uint32_t keyIndex);
// 0 turns encryption on (when it is off), anything else off; then the
// card is reconfigured.
kern::NDIS_STATUS QLSetWepStatus(QLAdapter& adapter, uint32_t status);
// The key text of initialization back, and sent.
kern::NDIS_STATUS QLReloadWepKeys(QLAdapter& adapter);
