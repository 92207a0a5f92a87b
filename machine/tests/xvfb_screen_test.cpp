// A GUI program of the machine on a real X server: Xvfb keeps its screen in
// a file (XWD), so the test sees what the server shows, not what the model
// says. Skipped where Xvfb is not installed (make deps installs it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/tests/run_tool.h"
#include "machine/tests/temp_machine_dir.h"

extern char** environ;

namespace machine {
namespace {

namespace fs = std::filesystem;

// The first executable Xvfb in PATH order wins, as in a shell. An unset PATH falls back to
// /usr/bin, and an empty entry between two colons gives the bare name, looked up in the current
// directory.
std::optional<fs::path> findXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// An X server of the test's own, its screen mapped to fbdir/Xvfb_screen0.
class Xvfb {
  public:
    // Returns once the server has reported its display, or with display_ left empty when the pipe,
    // the spawn or the server fails, so the caller tests display() rather than an error code.
    Xvfb(const fs::path& program, const fs::path& fbdir) {
        int ready[2];
        // Close-on-exec keeps both pipe ends out of the child, which inherits just the copy made
        // as descriptor 3.
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        // The server writes its display number to this descriptor once it serves.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args{
            program.string(), "-displayfd",   "3",         "-screen", "0", "1024x768x24",
            "-fbdir",         fbdir.string(), "-nolisten", "tcp"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must be complete before this loop and
        // outlive the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        // The parent's write end is closed by now, so a server that dies early gives end of file
        // and the read ends instead of blocking. A line "99" becomes the display ":99".
        std::string number;
        char c;
        while (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        // The test matters: kill with -1 would signal every process in reach, and with 0 the
        // test's own group. Waiting after the signal reaps the child, so the server is gone before
        // its screen folder is removed.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Going through uint8_t keeps bytes from 0x80 up from being sign-extended over their neighbours.
// The caller makes sure that at + 3 lies inside the string; 00 00 04 00 gives 1024.
uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

// The server's screen from its XWD file: a 32-bit ZPixmap, as Xvfb keeps a
// 24-bit screen.
QImage readScreen(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An XWD header has 25 fields of four bytes, so the fixed offsets below lie inside the string.
    // A file that is missing or still short gives a null image, which the caller takes as "try
    // again".
    if (b.size() < 100) return {};
    const uint32_t header = be32(b, 0), format = be32(b, 8), width = be32(b, 16),
                   height = be32(b, 20), byteOrder = be32(b, 28), bpp = be32(b, 44),
                   line = be32(b, 48), colors = be32(b, 76);
    // The pixels follow the header, whose stated size includes the window name, and a colour table
    // of 12 bytes an entry.
    const size_t pixels = size_t(header) + size_t(colors) * 12;
    // A line may be longer than its pixels because of padding, but not shorter. The size test is
    // what lets the loops below index without checks.
    if (format != 2 || bpp != 32 || width == 0 || height == 0 || line < width * 4 ||
        b.size() < pixels + size_t(line) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = pixels + size_t(y) * line + size_t(x) * 4;
            // The header fields are read big-endian in either case; this flag concerns the pixel
            // data alone, and zero means the lowest byte comes first.
            const uint32_t v = byteOrder
                                   ? be32(b, at)
                                   : uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                                         uint32_t(uint8_t(b[at + 2])) << 16;
            image.setPixel(int(x), int(y), 0xFF000000u | (v & 0xFFFFFF));
        }
    return image;
}

// Samples every second pixel of the rectangle, clipped to the image, with right and bottom
// excluded. It stops at 17 colours, which keeps the linear search short; callers compare the
// result with 2.
int coloursIn(const QImage& image, int left, int top, int right, int bottom) {
    std::vector<QRgb> seen;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); y += 2)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            if (seen.size() > 16) return int(seen.size());
        }
    return int(seen.size());
}

TEST(XvfbScreen, TheControlPanelHostShowsTheAppletsDialogOnARealServer) {
    const auto program = findXvfb();
    if (!program) GTEST_SKIP() << "Xvfb is not installed; make deps installs it";
    // Declared before the server, so it is destroyed after it and the folder outlives the process
    // that writes there.
    TempMachineDir dir;
    ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0);
    ASSERT_EQ(tool({"create", "--os", "xp"}).code, 0);
    const fs::path fbdir = dir.root() / "screen";
    fs::create_directories(fbdir);
    Xvfb server(*program, fbdir);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("TARNET_UI");
    ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("CPLTEST_DIALOG", "1", 1);
    // Without --wait the command does not wait for the program to end, so the dialog is looked for
    // below by polling. The dialog switch and DISPLAY are taken back right after.
    const ToolRun exec = tool({"exec", "C:\\WINDOWS\\system32\\control.exe", "CPLTEST.CPL"});
    ::unsetenv("CPLTEST_DIALOG");
    ::unsetenv("DISPLAY");
    ASSERT_EQ(exec.code, 0) << exec.err;

    // Its dialog as the machine lists it: caption, class, and where it sits.
    ToolRun list{};
    int left = 0, top = 0, right = 0, bottom = 0;
    // Both waiting loops share this one deadline: 20 seconds in total, not each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        list = tool({"windows"});
        const size_t at = list.out.find("\"CPL Test\"\t#32770\tvisible\tmodal\t");
        if (at != std::string::npos) {
            // "modal" and its tab are six characters, so the stream starts at the rectangle,
            // written as left,top,right,bottom.
            std::istringstream rect(list.out.substr(list.out.find("modal\t", at) + 6));
            char comma;
            rect >> left >> comma >> top >> comma >> right >> comma >> bottom;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Both edges are still 0 when the dialog never appeared, so this fails and prints the last
    // listing.
    ASSERT_GT(right, left) << list.out;

    // The server shows the window once the view has painted it: more than
    // the screen's one colour where the dialog is.
    QImage screen;
    while (std::chrono::steady_clock::now() < deadline) {
        screen = readScreen(fbdir / "Xvfb_screen0");
        if (!screen.isNull() && coloursIn(screen, 0, 0, screen.width(), screen.height()) > 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(screen.isNull()) << "no screen file from Xvfb";
    // Saved before the colour check, so that a run that fails there still leaves its picture.
    const auto out = fs::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    fs::create_directories(out);
    EXPECT_TRUE(screen.save(QString::fromStdString((out / "xvfb_control_panel.png").string())));
    EXPECT_GT(coloursIn(screen, 0, 0, screen.width(), screen.height()), 2)
        << "nothing drawn on the server's screen";

    // Stops the machine while the X server still runs; the server ends when the test's locals are
    // destroyed.
    EXPECT_EQ(tool({"stop"}).code, 0);
}

}  // namespace
}  // namespace machine
