// The DOS device name table the host keeps for the machine (and a tool keeps
// while no host runs), driven as a script of DefineDosDevice and
// QueryDosDevice calls.
#include <gtest/gtest.h>

#include "platform/win32/devices.h"
#include "platform/win32/dos_device_names.h"
#include "platform/win32/errors.h"

using namespace win32;

namespace {

struct Step {
    enum { Define, Query } op;
    DWORD flags;
    std::optional<std::string> name, target;
    LONG error;
    std::vector<std::string> after;  // what the name (without one: the table) answers then
};

constexpr DWORD kRaw = DDD_RAW_TARGET_PATH;
constexpr DWORD kRemove = DDD_REMOVE_DEFINITION;
constexpr DWORD kExact = DDD_EXACT_MATCH_ON_REMOVE;

TEST(HostDosNames, DefinitionsStackAndRemovalsTakeTheOneAsked) {
    // clang-format off
    const Step script[] = {
        {Step::Query,  0, "QLKIV521", {}, ERROR_FILE_NOT_FOUND, {}},
        {Step::Define, kRaw, "QLKIV521", "\\Device\\QLKIV521", 0, {"\\Device\\QLKIV521"}},
        // A later definition of the same name, in another case, becomes current.
        {Step::Define, kRaw, "qlkiv521", "\\Device\\Other", 0, {"\\Device\\Other", "\\Device\\QLKIV521"}},
        // A DOS path target is kept as Windows shows it.
        {Step::Define, 0, "X:", "C:\\temp", 0, {"\\??\\C:\\temp"}},
        {Step::Query,  0, {}, {}, 0, {"QLKIV521", "X:"}},
        // Exact removal takes the one that matches, whatever its place.
        {Step::Define, kRemove | kExact, "QLKIV521", "\\Device\\QLKIV52", ERROR_FILE_NOT_FOUND,
         {"\\Device\\Other", "\\Device\\QLKIV521"}},
        {Step::Define, kRemove | kExact | kRaw, "QLKIV521", "\\device\\qlkiv521", 0, {"\\Device\\Other"}},
        // Without a target the current one goes, and the name with its last.
        {Step::Define, kRemove, "QLKIV521", {}, 0, {}},
        {Step::Query,  0, "QLKIV521", {}, ERROR_FILE_NOT_FOUND, {}},
        {Step::Define, kRemove, "QLKIV521", {}, ERROR_FILE_NOT_FOUND, {}},
        // Without the exact flag a target is a prefix.
        {Step::Define, kRemove, "X:", "\\??\\C:", 0, {}},
        // Names and targets that cannot be.
        {Step::Define, kRaw, "A\\B", "\\Device\\X", ERROR_INVALID_PARAMETER, {}},
        {Step::Define, kRaw, "", "\\Device\\X", ERROR_INVALID_PARAMETER, {}},
        {Step::Define, kRaw, std::string(260, 'N'), "\\Device\\X", ERROR_INVALID_PARAMETER, {}},
        {Step::Define, kRaw, "N", std::string(1025, 'T'), ERROR_INVALID_PARAMETER, {}},
        {Step::Define, kRaw, "N", "", ERROR_INVALID_PARAMETER, {}},
        {Step::Query,  0, {}, {}, 0, {}},
    };
    // clang-format on
    DosDeviceNames names;
    int n = 0;
    for (const Step& s : script) {
        SCOPED_TRACE("step " + std::to_string(++n));
        std::vector<std::string> out;
        if (s.op == Step::Define) {
            EXPECT_EQ(names.define(s.flags, *s.name, s.target), s.error);
            names.query(s.name, out);
        } else {
            EXPECT_EQ(names.query(s.name, out), s.error);
        }
        EXPECT_EQ(out, s.after);
    }
    EXPECT_TRUE(names.empty());
}

}  // namespace
