/*
 * Drives reg export and reg import on real files and checks that the registry text survives a
 * round trip. Input files are written beside the machine, never into it, so the tests can still
 * tell whether a command made a machine directory. Failed imports are held against the registry's
 * state before them, read with readNumber or through a full export, because an import must apply
 * as a whole or not at all.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine_tool.h"
#include "machine/registry_io.h"
#include "machine/tests/run_tool.h"
#include "machine/tests/temp_machine_dir.h"

namespace machine {
namespace {

class RegCommand : public ::testing::Test {
  protected:
    // Binary mode keeps the line ends as given, which matters because both \r\n and \n are tried.
    // The temporary stream has closed the file before its path is returned.
    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir.root() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Later commands in this process work on the machine in d; the 1 replaces a value already set.
    void useMachine(const std::filesystem::path& d) { ::setenv("TARNET_MACHINE", d.c_str(), 1); }
    TempMachineDir dir;
};

TEST_F(RegCommand, ExportedRegistryImportedIntoAnEmptyMachineExportsTheSame) {
    ASSERT_EQ(tool({"create", "--os", "98", "--adapters", "2"}).code, kExitOk);
    const ToolRun all = tool({"reg", "export"});
    ASSERT_EQ(all.code, kExitOk) << all.err;
    // rfind with position 0 can only match at the start, so this asks whether the text begins with
    // the header.
    EXPECT_EQ(all.out.rfind("REGEDIT4\r\n", 0), 0u);
    EXPECT_NE(all.out.find("[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\Net\\"
                           "0001]\r\n"),
              std::string::npos);
    // The export writes numbers in hexadecimal: 00000040 is 64.
    EXPECT_NE(all.out.find("\"DriverMinor\"=dword:00000040\r\n"), std::string::npos);
    EXPECT_NE(all.out.find("\"LoadVxD\"=\"1\"\r\n"), std::string::npos);
    const std::string file = write("all.reg", all.out);

    // The second machine has no adapters of its own, so their keys in its export can only have
    // come from the file.
    useMachine(dir.root() / "second");
    ASSERT_EQ(tool({"create", "--os", "98", "--adapters", "0"}).code, kExitOk);
    const ToolRun imported = tool({"reg", "import", file});
    ASSERT_EQ(imported.code, kExitOk) << imported.err;
    // The texts must be equal to the byte, so order, spelling and number format all have to
    // survive the import.
    EXPECT_EQ(tool({"reg", "export"}).out, all.out);
}

TEST_F(RegCommand, ExportOfAKeyWritesOnlyItsTree) {
    ASSERT_EQ(tool({"create", "--os", "xp"}).code, kExitOk);
    const ToolRun r =
        tool({"reg", "export", "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("\"Service\"=\"QLKIV51B\""), std::string::npos);
    // DriverMinor belongs to the adapters' class keys, outside the Enum tree, and so must not
    // appear.
    EXPECT_EQ(r.out.find("DriverMinor"), std::string::npos);

    const ToolRun missing = tool({"reg", "export", "HKEY_LOCAL_MACHINE\\Software\\Nowhere"});
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_NE(missing.err.find("has no key \"HKEY_LOCAL_MACHINE\\Software\\Nowhere\""),
              std::string::npos);
    // A key without its root is a mistake in the call and gets the usage. A well-formed key that
    // does not exist, as above, is a failure of the command.
    const ToolRun rootless = tool({"reg", "export", "Software\\Nowhere"});
    EXPECT_EQ(rootless.code, kExitUsage);
    EXPECT_NE(rootless.err.find("usage:"), std::string::npos);
}

TEST_F(RegCommand, ImportChangesTheMachineOrOnAnErrorNothing) {
    ASSERT_EQ(tool({"create", "--os", "xp"}).code, kExitOk);
    const std::string key =
        "System\\CurrentControlSet\\Control\\Class\\"
        "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
    const std::string good = write("good.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + key +
                                                   "]\r\n\"DriverEnable\"=dword:00000000\r\n");
    ASSERT_EQ(tool({"reg", "import", good}).code, kExitOk);
    EXPECT_EQ(readNumber(key, "DriverEnable"), 0u);

    const std::string bad = write("bad.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + key +
                                                 "]\n\"DriverEnable\"=dword:00000001\n"
                                                 "\"Configured\"=dword:zz\n");
    const ToolRun r = tool({"reg", "import", bad});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find(bad + ": line 5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos);
    EXPECT_EQ(readNumber(key, "DriverEnable"), 0u);

    const ToolRun absent = tool({"reg", "import", (dir.root() / "none.reg").string()});
    EXPECT_EQ(absent.code, kExitFailed);
    EXPECT_NE(absent.err.find("cannot read"), std::string::npos);

    // A folder or a pipe is no registry file, and is said to be none.
    const std::string pipe = (dir.root() / "pipe.reg").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // No one writes to the pipe, so an import that simply opened it could wait for ever.
    for (const auto& [file, said] :
         {std::pair{dir.root().string(), "is a folder, not a registry file"},
          std::pair{pipe, "is not a regular file"}}) {
        const ToolRun odd = tool({"reg", "import", file});
        EXPECT_EQ(odd.code, kExitFailed);
        EXPECT_NE(odd.err.find(said), std::string::npos) << odd.err;
    }
}

TEST_F(RegCommand, AKeyTooDeepIsRefusedAndNothingImported) {
    ASSERT_EQ(tool({"create", "--os", "xp"}).code, kExitOk);
    const std::string before = tool({"reg", "export"}).out;
    std::string deep = "[HKEY_LOCAL_MACHINE\\Software\\Deep";
    // 600 levels below Deep, well past the limit of 512.
    for (int i = 0; i < 600; ++i) deep += "\\k";
    const std::string file = write(
        "deep.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Shallow]\r\n" + deep + "]\r\n");
    const ToolRun r = tool({"reg", "import", file});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find(file + ": line 4: the key lies deeper than 512 levels"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos);
    EXPECT_EQ(tool({"reg", "export"}).out, before);
}

TEST_F(RegCommand, RegistryAndAtomCommandsNeedAMachineAndMakeNone) {
    // The import gets a readable file with a proper header, so only the lack of a machine can make
    // it fail.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"reg", "export"}, {"reg", "import", write("x.reg", "REGEDIT4\r\n")}, {"atoms"}}) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.code, kExitFailed);
        EXPECT_NE(r.err.find("no machine in"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir.dir()));
    }
}

}  // namespace
}  // namespace machine
