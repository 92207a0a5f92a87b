/*
 * Turns registry keys into regedit's text and compares that text with a stored file for the tool
 * and edition. Failures come back as text for the test to print, and an empty result means a
 * match.
 */
#include "testing/golden_export.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win32/regedit.h"

namespace goldentest {

std::string exportedKeys(const std::vector<std::string>& keys) {
    std::string all;
    for (const std::string& key : keys) {
        std::string text;
        // The first key that cannot be exported ends the work, and the message replaces what was
        // collected so far.
        if (!win32::regeditExport("HKEY_LOCAL_MACHINE\\" + key, text).ok()) return "no key " + key;
        all += text;
    }
    return all;
}

std::string goldenMismatch(const std::string& text, const std::filesystem::path& dir,
                           std::string_view tool, win32::Edition edition) {
    const std::filesystem::path golden =
        dir / (std::string(tool) + "_" + std::string(win32::editionName(edition)) + ".reg");
    const char* update = std::getenv("TARNET_UPDATE_GOLDEN");
    // Any value but exactly 1 still compares. Binary mode here and in the read below keeps line
    // ends as they are.
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << text;
        return {};
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in) return "no golden file " + golden.string();
    const std::string expected{std::istreambuf_iterator<char>(in), {}};
    if (expected == text) return {};
    std::istringstream a(expected), b(text);
    std::string la, lb;
    for (int line = 1;; ++line) {
        // Both texts advance in every round, even when one has ended, so the line number holds for
        // both.
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        // The texts differ but no line did: getline drops the newline, so one text lacks it at its
        // end.
        if (!moreA && !moreB) return "differs in its line ends";
        // A failed getline can leave an old line in its string, so the two flags are compared as
        // well.
        if (la != lb || moreA != moreB)
            return golden.filename().string() + " line " + std::to_string(line) + ": expected \"" +
                   (moreA ? la : "<end>") + "\", exported \"" + (moreB ? lb : "<end>") + "\"";
    }
}

::testing::internal::ValueArray<win32::Edition, win32::Edition, win32::Edition, win32::Edition,
                                win32::Edition, win32::Edition>
everyEdition() {
    using win32::Edition;
    return ::testing::Values(Edition::Win95, Edition::Win98, Edition::WinME, Edition::NT4,
                             Edition::Win2000, Edition::WinXP);
}

}  // namespace goldentest
