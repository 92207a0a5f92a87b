// The machine's own programs show only at their places per edition, the
// other built files in the system and program folders as before.
#include "platform/win32/machine_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "platform/win32/files.h"
#include "platform/win32/find_files.h"
#include "platform/win32/folders.h"

using namespace win32;
using win32::testing::TempMachine;

namespace {

// "W", "S", "P" for the folders that show name, in that order.
std::string placesOf(const std::string& name, Edition e) {
    // The letters gather in the order of the table below, so a name in two folders gives one fixed
    // string, such as "WS".
    std::string out;
    const std::pair<char, std::string> folders[] = {
        {'W', windowsFolder(e)}, {'S', systemFolder(e)}, {'P', kProgramFolder}};
    for (const auto& [letter, folder] : folders) {
        const std::string path = folder + "\\" + name;
        // The name is looked up in two ways, by its attributes and by listing the folder, and both
        // must agree. The letter itself follows the attributes.
        const bool attributes = GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFile((folder + "\\*").c_str(), &data);
        bool listed = false;
        // A failed FindFirstFile makes the first test false, so data is not read before it is
        // filled. The compare minds case, so the listing must spell the name just as the caller
        // does.
        for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFile(h, &data))
            listed = listed || name == data.cFileName;
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        EXPECT_EQ(attributes, listed) << path;
        if (attributes) out += letter;
    }
    return out;
}

TEST(MachinePrograms, EachShowsAtItsPlacesOnly) {
    // One machine serves the whole table: its bin files stay as they are, and only the edition
    // changes between the rows.
    TempMachine machine({Edition::WinXP, true});
    for (const char* name :
         {"control.exe", "notepad.exe", "ipconfig.exe", "qlipcfg.exe", "qlipcfg2.exe", "SMKIV"})
        machine.write(std::string("bin/") + name, "built");
    // Each string is the expected answer of placesOf, and "" means that the program shows in none
    // of the three folders.
    struct Case {
        Edition edition;
        const char *control, *notepad, *ipconfig, *qlipcfg;
    } cases[] = {
        {Edition::Win95, "W", "W", "", "S"},    {Edition::Win98, "W", "W", "W", ""},
        {Edition::WinME, "W", "W", "W", ""},    {Edition::NT4, "S", "WS", "S", ""},
        {Edition::Win2000, "S", "WS", "S", ""}, {Edition::WinXP, "S", "WS", "S", ""},
    };
    for (const Case& c : cases) {
        machine.setEdition(c.edition);
        const std::string e(editionName(c.edition));
        EXPECT_EQ(placesOf("control.exe", c.edition), c.control) << e;
        EXPECT_EQ(placesOf("notepad.exe", c.edition), c.notepad) << e;
        EXPECT_EQ(placesOf("ipconfig.exe", c.edition), c.ipconfig) << e;
        EXPECT_EQ(placesOf("qlipcfg.exe", c.edition), c.qlipcfg) << e;
        // Both names share one column, so they must show at the same places: "S" on Win95, nowhere
        // on the others.
        EXPECT_EQ(placesOf("qlipcfg2.exe", c.edition), c.qlipcfg) << e;
        // A built file that is no machine program shows in the system and program folders whatever
        // the edition.
        EXPECT_EQ(placesOf("SMKIV", c.edition), "SP") << e;
    }
}

// A machine made without some of its programs shows them nowhere, the rest
// where they belong; the settings keep the choice.
TEST(MachinePrograms, OnesLeftOutShowNowhere) {
    TempMachine machine({Edition::Win98, true});
    for (const char* name : {"control.exe", "notepad.exe", "ipconfig.exe"})
        machine.write(std::string("bin/") + name, "built");
    MachineSettings s = MachineEnv::current().settings();
    // The second name is in capitals on purpose: leaving out works whatever the case, yet the
    // settings keep the spelling given.
    s.without = {"notepad.exe", "IPCONFIG.EXE"};
    MachineEnv::current().setSettings(s);
    // Loading from the machine's folder shows that setSettings stored the choice there and did not
    // just keep it in memory.
    EXPECT_EQ(loadSettings(machine.dir())->without, s.without);
    EXPECT_EQ(placesOf("notepad.exe", Edition::Win98), "");
    EXPECT_EQ(placesOf("ipconfig.exe", Edition::Win98), "");
    EXPECT_EQ(placesOf("control.exe", Edition::Win98), "W");
    // The name may lack ".exe" and be in any case; the answer is the full lower-case name, or
    // nullopt for a program not among the machine's own.
    EXPECT_EQ(machineProgramName("Notepad"), "notepad.exe");
    EXPECT_EQ(machineProgramName("qlipcfg2.EXE"), "qlipcfg2.exe");
    EXPECT_EQ(machineProgramName("SMKIV"), std::nullopt);
}

}  // namespace
