// A file written whole replaces what was there, and a write that cannot
// happen leaves the old file and no temporary behind.
#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WholeFile, ReplacesTheFileAndLeavesNoTemporary) {
    std::string pattern = (fs::temp_directory_path() / "whole-file-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const fs::path dir = pattern, file = dir / "settings";

    ASSERT_TRUE(base::writeWholeFile(file, "first\n"));
    ASSERT_TRUE(base::writeWholeFile(file, std::string("second\0line\n", 12)));
    EXPECT_EQ(contents(file), std::string("second\0line\n", 12));

    // A folder in the way of the temporary: nothing is written, the file stays.
    fs::create_directory(dir / "settings.tmp");
    fs::create_directory(dir / "settings.tmp" / "x");
    EXPECT_FALSE(base::writeWholeFile(file, "third\n"));
    EXPECT_EQ(contents(file), std::string("second\0line\n", 12));
    fs::remove_all(dir / "settings.tmp");

    EXPECT_FALSE(base::writeWholeFile(dir / "missing" / "file", "x"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

}  // namespace
