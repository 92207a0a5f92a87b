/*
 * Turns a card state code into what the windows and the tray show, by copying a table row into the
 * monitor's card record. The code and variant pick the row, its text numbers are loaded as
 * strings, and statusSeen is worked out from the code alone. One overload of EnterState bypasses
 * the table and takes each value from the caller.
 */
#include "monitor/card_state.h"

#include <array>

#include "monitor/resources.h"

namespace monitor {

namespace {

using V = StateVariant;

// The columns follow CardStateRow: code, variant, long, short and detail text, tray kind, card
// check. Up to 24 a row's index equals its code; there is no code 25, and 27 has two rows, so
// later rows must be found by search.
constexpr std::array<CardStateRow, 32> kCardStates{{
    {0, V::Normal, 2095, 2096, 2097, 1, false},  {1, V::Normal, 2065, 2066, 2067, 1, false},
    {2, V::Normal, 2015, 2016, 0, 1, false},     {3, V::Normal, 2060, 2061, 2062, 0, false},
    {4, V::Normal, 2000, 2202, 2001, 0, false},  {5, V::Normal, 2020, 2021, 0, 0, false},
    {6, V::Normal, 2020, 2021, 0, 0, false},     {7, V::Normal, 2005, 2202, 2006, 0, false},
    {8, V::Normal, 2020, 2021, 0, 0, false},     {9, V::Normal, 2108, 2109, 0, 0, false},
    {10, V::Normal, 2110, 2111, 0, 0, false},    {11, V::Normal, 2112, 2113, 0, 0, false},
    {12, V::Normal, 2025, 2026, 0, 1, false},    {13, V::Normal, 2025, 2026, 0, 1, false},
    {14, V::Normal, 2035, 2036, 2037, 0, true},  {15, V::Normal, 2040, 2041, 2042, 0, true},
    {16, V::Normal, 2045, 2046, 2047, 0, true},  {17, V::Normal, 2050, 2051, 2052, 0, false},
    {18, V::Normal, 2055, 2056, 2057, 0, true},  {19, V::Normal, 2010, 2011, 2211, 0, false},
    {20, V::Normal, 2010, 2011, 2212, 0, false}, {21, V::Normal, 2201, 2202, 0, 0, true},
    {22, V::Normal, 2105, 2106, 0, 0, true},     {23, V::Normal, 2100, 2101, 0, 3, false},
    {24, V::Normal, 2030, 2031, 0, 1, false},    {26, V::Normal, 2085, 2086, 0, 2, true},
    {27, V::Normal, 2070, 2071, 0, 4, true},     {27, V::OutOfRange, 2075, 2076, 0, 5, true},
    {28, V::Normal, 2080, 2081, 0, 6, true},     {29, V::Normal, 2080, 2081, 0, 7, true},
    {30, V::Normal, 2080, 2081, 0, 8, true},     {31, V::Normal, 2080, 2081, 0, 9, true},
}};

// The states whose display says the monitor cannot talk to the parts.
bool statusSeenAfter(int code) {
    return !(code == 2 || (code >= 4 && code <= 13));
}

}  // namespace

const CardStateRow& cardStateRow(int code, StateVariant variant) {
    for (const CardStateRow& row : kCardStates)
        if (row.code == code && row.variant == variant) return row;
    // An unlisted pair, such as code 25 or OutOfRange with a code other than 27, gets the hardware
    // fault's row. The index is fixed, so a row inserted ahead of it would change this fallback.
    // EnterState still stores the code it was given.
    return kCardStates[21];
}

// Unlike the table's version, this replaces the detail in each case, so an empty string clears the
// old one.
void EnterState(Monitor& m, int code, int trayKind, bool cardCheckAllowed, unsigned longId,
                unsigned shortId, const std::string& detail) {
    CardStatus& c = m.card;
    c.state = code;
    c.trayKind = trayKind;
    c.cardCheckAllowed = cardCheckAllowed;
    c.longText = LoadText(m, longId);
    c.shortText = LoadText(m, shortId);
    c.detailText = detail;
    c.statusSeen = statusSeenAfter(code);
}

void EnterState(Monitor& m, int code, StateVariant variant) {
    const CardStateRow& row = cardStateRow(code, variant);
    CardStatus& c = m.card;
    c.state = code;
    c.trayKind = row.trayKind;
    c.cardCheckAllowed = row.cardCheckAllowed;
    c.longText = LoadText(m, row.longId);
    c.shortText = LoadText(m, row.shortId);
    // With 0 the earlier detail text survives the change of state; a caller that builds its own
    // must set it itself.
    if (row.detailId) c.detailText = LoadText(m, row.detailId);
    c.statusSeen = statusSeenAfter(code);
}

// The row is applied first, as it would overwrite the tray kind. EnterState(m, 27, 0) thus keeps
// the texts of 27 but shows kind 0 instead of 4.
void EnterState(Monitor& m, int code, int trayKind) {
    EnterState(m, code);
    m.card.trayKind = trayKind;
}

}  // namespace monitor
