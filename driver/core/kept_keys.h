// The WEP keys behind the kept 0x0900 text: unscrambled when the text is a
// whole, sound record, scrambled back after a key request changed them, and
// the text of initialization put back.
#pragma once

#include <optional>

#include "adapter/shared/wep_record.h"
#include "driver/core/kept_records.h"

struct QLAdapter;

// The keys of the text: only a 102-character text (length 52) in the
// scrambler's range whose keys are at most 13 bytes each.
std::optional<recEncryption> keptKeys(const KeptRecord<66>& text);
// The record scrambled into the text {52, 0x0900, 102 characters}.
void keepKeys(KeptRecord<66>& text, const recEncryption& keys);
// The text the adapter had at initialization (its "Encryption" value or the
// built-in default) replaces the kept one.
void restoreInitialKeys(QLAdapter& adapter);
