// The host's socket in one process: a tool's calls over it carry the same
// bytes and answers as the in-process road; malformed frames cost only their
// own connection; the socket is the machine owner's alone.
#include "platform/win32/host_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "machine/host/device_server.h"
#include "machine/host/local_devices.h"
#include "machine/tests/host_fixture.h"
#include "machine/tests/host_probe.h"
#include "platform/tests/temp_folder.h"
#include "platform/win32/errors.h"
#include "platform/win32/host_devices.h"
#include "platform/win32/host_protocol.h"
#include "testing/case_names.h"

using machine::TestMachine;
using win32::Edition;
using namespace hosttest;
namespace host = win32::host;
namespace fs = std::filesystem;

namespace {

// A booted test machine served over its socket from this process.
struct ServedMachine {
    TestMachine m;
    machine::DeviceServer server;
    std::shared_ptr<win32::DeviceNamespace> socket = std::make_shared<win32::HostDevices>();
    std::shared_ptr<win32::DeviceNamespace> local =
        std::make_shared<machine::LocalDevices>(m.host().devices());
    std::atomic<int> stops{0};
    std::atomic<bool> stopped{false};
    // Runs outside the CPU while a stop request is being served.
    std::function<void()> whileStopping;

    explicit ServedMachine(Edition e, machine::DeviceServerLimits limits = {})
        : m(withTestDriver(e)), server(m.scheduler(), m.host().devices(), limits) {
        EXPECT_TRUE(m.start().ok);
        std::string error;
        auto listener = host::listenHost(m.dir(), error);
        EXPECT_TRUE(listener) << error;
        server.serve(std::move(*listener),
                     {[this] {
                          ++stops;
                          if (whileStopping) whileStopping();
                          return std::string("halted by the test\n");
                      },
                      [this] { stopped = true; },
                      [this](bool sleep) {
                          return (sleep ? m.host().suspend() : m.host().resume()).text();
                      }});
        win32::setDeviceNamespace(socket);
    }
    ~ServedMachine() { server.close(); }

    // Blocking work of the test itself, from a task, so that the machine
    // serves meanwhile.
    template <class F>
    void outside(F&& fn) {
        m.run([&] { sched::Scheduler::outside(fn); });
    }
};

std::vector<ProbeResult> probeAll(TestMachine& m, std::shared_ptr<win32::DeviceNamespace> ns) {
    win32::setDeviceNamespace(ns);
    std::vector<ProbeResult> results;
    m.run([&] {
        const win32::HANDLE device = openDevice(toolDevice(m));
        ASSERT_NE(device, win32::INVALID_HANDLE_VALUE);
        for (auto [function, length] : {std::pair{UIL_FUNC_GET_INFO, 20},
                                        {UIL_FUNC_GET_INFO, 4097},
                                        {kTestPend, 7},
                                        {kTestRefuse, 2},
                                        {UIL_FUNC_GET_INFO, 4098}})
            results.push_back(sendProbe(device, function, uint16_t(length)));
        results.push_back(sendProbe(device, UIL_FUNC_GET_INFO, 2, 0x00010101));
        // Requests that end in zeros: the answer's zero tail starts before
        // the request's (its record's bytes turn to zeros), and after it.
        for (const uint8_t record : {0xFF, 0x00}) {
            ProbeResult p;
            p.buffer = probeRequest(UIL_FUNC_GET_INFO, 20);
            std::fill(p.buffer.begin() + kUilDataOffset, p.buffer.end(), 0);
            std::fill_n(p.buffer.begin() + kUilDataOffset,
                        kUilWrittenBase + 2 * 20 - kUilDataOffset, record);
            p.ok = sendRequest(device, p.buffer, p.returned);
            results.push_back(p);
        }
        win32::CloseHandle(device);
    });
    return results;
}

class SocketRoad : public ::testing::TestWithParam<Edition> {};

TEST_P(SocketRoad, CarriesTheSameBytesAsTheInProcessRoad) {
    ServedMachine s(GetParam());
    const auto overSocket = probeAll(s.m, s.socket);
    const auto inProcess = probeAll(s.m, s.local);
    ASSERT_EQ(overSocket.size(), inProcess.size());
    for (size_t i = 0; i < overSocket.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(overSocket[i].ok, inProcess[i].ok);
        EXPECT_EQ(overSocket[i].error, inProcess[i].error);
        EXPECT_EQ(overSocket[i].returned, inProcess[i].returned);
        EXPECT_TRUE(overSocket[i].buffer == inProcess[i].buffer);
    }
    EXPECT_TRUE(overSocket[0].ok);
    EXPECT_FALSE(overSocket[3].ok);
    EXPECT_TRUE(overSocket[6].ok && overSocket[7].ok);
    const auto data = [&](size_t i) {
        return std::vector<uint8_t>(overSocket[i].buffer.begin() + kUilDataOffset,
                                    overSocket[i].buffer.end());
    };
    std::vector<uint8_t> expected(kUilDataBytes, 0);
    EXPECT_TRUE(data(6) == expected);
    std::fill_n(expected.begin(), kUilWrittenBase + 2 * 20 - kUilDataOffset, 0xFF);
    EXPECT_TRUE(data(7) == expected);
    EXPECT_EQ(s.server.dropped(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Editions, SocketRoad,
                         ::testing::Values(Edition::Win98, Edition::NT4, Edition::WinXP),
                         [](const auto& info) {
                             return tarnet::testing::editionCaseName(info.param);
                         });

TEST(HostSocket, DosNamesAreTheMachinesOneTable) {
    ServedMachine s(Edition::NT4);
    s.m.run([&] {
        EXPECT_TRUE(
            win32::DefineDosDevice(win32::DDD_RAW_TARGET_PATH, "QLKIV522", "\\Device\\QLKIV522"));
        char buffer[64];
        EXPECT_EQ(win32::QueryDosDevice(nullptr, buffer, sizeof buffer), 10u);
        EXPECT_EQ(std::string(buffer, 10), std::string("QLKIV522\0\0", 10));
    });
    std::vector<std::string> targets;
    EXPECT_EQ(s.m.host().devices().queryDosDevice("qlkiv522", targets), 0);
    EXPECT_EQ(targets, std::vector<std::string>{"\\Device\\QLKIV522"});
}

std::vector<uint8_t> frame(std::span<const uint8_t> body) {
    bytes::Builder b;
    b.u32(uint32_t(body.size()));
    b.put(body);
    return b.take();
}

std::vector<uint8_t> requestFrame(host::Op op, const std::string& name = {}) {
    host::Request r;
    r.op = op;
    r.name = name;
    r.out.assign(12, 0);
    return frame(host::encodeRequest(r));
}

// Sends raw bytes on a connection of its own; true when the host then hangs
// up without a further word.
bool hostHangsUp(const fs::path& dir, std::vector<uint8_t> bytesOut, bool halfClose) {
    auto fd = host::connectHost(dir);
    if (!fd) return false;
    if (::send(fd->get(), bytesOut.data(), bytesOut.size(), MSG_NOSIGNAL) !=
        ssize_t(bytesOut.size()))
        return false;
    if (halfClose) ::shutdown(fd->get(), SHUT_WR);
    std::vector<uint8_t> body;
    host::ReadStatus status;
    while ((status = host::readFrame(fd->get(), body, 5000)) == host::ReadStatus::Frame) {
    }
    return status == host::ReadStatus::Closed || status == host::ReadStatus::Failed;
}

TEST(HostSocket, MalformedFrameDropsOnlyItsOwnConnection) {
    ServedMachine s(Edition::WinXP);
    const std::string name = s.m.installed(1).netCfgInstanceId;
    win32::HANDLE device = win32::INVALID_HANDLE_VALUE;
    s.m.run([&] { device = openDevice(name); });

    std::vector<uint8_t> zero(4, 0), huge(4), partial = frame(std::vector<uint8_t>(100, 1)),
                                              unknown = frame(std::vector<uint8_t>{9});
    bytes::store32(huge, 0, uint32_t(host::kMaxFrameBody + 1));
    partial.resize(20);
    std::vector<uint8_t> openTwice = requestFrame(host::Op::Open, name);
    const auto again = requestFrame(host::Op::Open, name);
    openTwice.insert(openTwice.end(), again.begin(), again.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool halfClose;
    };
    const Case cases[] = {
        {"a frame of no bytes", zero, false},
        {"a frame beyond the limit", huge, false},
        {"a frame cut short", partial, true},
        {"an operation nobody knows", unknown, false},
        {"a device call before an open", requestFrame(host::Op::Control), false},
        {"a second open on one connection", openTwice, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool hungUp = false;
        s.outside([&] { hungUp = hostHangsUp(s.m.dir(), c.bytes, c.halfClose); });
        EXPECT_TRUE(hungUp);
    }
    EXPECT_EQ(s.server.dropped(), std::size(cases));
    s.m.run([&] {
        EXPECT_TRUE(sendProbe(device, UIL_FUNC_GET_INFO, 3).ok);
        win32::CloseHandle(device);
    });
}

TEST(HostSocket, ConnectionThatEndsClosesItsDevice) {
    ServedMachine s(Edition::WinXP);
    s.m.run([&] {
        const win32::HANDLE device = openDevice(s.m.installed(1).netCfgInstanceId);
        EXPECT_EQ(s.m.host().devices().openHandles(), 1u);
        win32::CloseHandle(device);
        // The host sees the end of the connection when its driving thread looks.
        for (int i = 0; i < 5000 && s.m.host().devices().openHandles(); ++i)
            sched::Scheduler::outside([] { ::usleep(1000); });
    });
    EXPECT_EQ(s.m.host().devices().openHandles(), 0u);
}

// A request of its own connection, as the machine tool sends stop and power.
host::Reply askHost(ServedMachine& s, const host::Request& request) {
    host::Reply reply;
    s.outside([&] {
        auto fd = host::connectHost(s.m.dir());
        ASSERT_TRUE(fd);
        std::vector<uint8_t> body;
        ASSERT_TRUE(host::writeFrame(fd->get(), host::encodeRequest(request)));
        ASSERT_EQ(host::readFrame(fd->get(), body, 5000), host::ReadStatus::Frame);
        reply = host::decodeReply(body).value_or(host::Reply{});
    });
    return reply;
}

TEST(HostSocket, StopIsAnsweredWithWhatTheHostDid) {
    ServedMachine s(Edition::WinXP);
    host::Request stop;
    stop.op = host::Op::Stop;
    const host::Reply reply = askHost(s, stop);
    EXPECT_EQ(reply.op, host::Op::Stop);
    EXPECT_EQ(reply.report, "halted by the test\n");
    EXPECT_EQ(s.stops, 1);
    EXPECT_TRUE(s.stopped);
}

TEST(HostSocket, PowerTakesTheAdaptersIntoTheSleepAndOutAsNdisDoes) {
    ServedMachine s(Edition::WinXP);
    auto power = [&](bool sleep) {
        host::Request request;
        request.op = host::Op::Power;
        request.sleep = sleep;
        return askHost(s, request);
    };
    // The test driver takes no part in power management: halted, then initialized again.
    const host::Reply slept = power(true);
    EXPECT_EQ(slept.op, host::Op::Power);
    EXPECT_NE(slept.report.find(": halted for the sleep\n"), std::string::npos) << slept.report;
    EXPECT_EQ(s.m.ndisAdapter()->state(), kern::NdisAdapter::State::Halted);
    win32::setDeviceNamespace(s.socket);
    s.m.run([&] {
        // No adapter of that name while it sleeps.
        EXPECT_EQ(openDevice(toolDevice(s.m)), win32::INVALID_HANDLE_VALUE);
    });
    const host::Reply woke = power(false);
    EXPECT_NE(woke.report.find(": awake\n"), std::string::npos) << woke.report;
    EXPECT_TRUE(s.m.ndisAdapter()->started());
    EXPECT_TRUE(probeAll(s.m, s.socket).front().ok);
    EXPECT_EQ(s.stops, 0);
}

size_t heapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t threadsOfThisProcess() {
    size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// Each connection announces the largest frame and sends one byte of it. The
// host keeps as many as its bound, each newcomer taking the place of the
// longest idle one, which hears why at once; it keeps no more than what
// came, drops the stalled frames in time and then serves a tool.
TEST(HostSocket, AFloodOfStalledFramesStaysBoundedAndTheHostStillServes) {
    constexpr size_t kFlood = 3000;
    const machine::DeviceServerLimits limits;
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < kFlood + limits.connections + 256) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2 * kFlood + 1024);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < kFlood + limits.connections + 256)
        GTEST_SKIP() << "too few descriptors allowed";

    ServedMachine s(Edition::WinXP);
    std::vector<host::Fd> flood;
    const size_t heapBefore = heapInUse(), threadsBefore = threadsOfThisProcess();
    size_t heapDuring = 0, threadsDuring = 0, heardTheEnd = 0;
    s.outside([&] {
        std::vector<uint8_t> header(4);
        bytes::store32(header, 0, uint32_t(host::kMaxFrameBody));
        header.push_back(uint8_t(host::Op::Control));
        for (size_t i = 0; i < kFlood; ++i) {
            auto fd = host::connectHost(s.m.dir());
            ASSERT_TRUE(fd) << i;
            (void)::send(fd->get(), header.data(), header.size(), MSG_NOSIGNAL);
            flood.push_back(std::move(*fd));
        }
        for (int i = 0; i < 10000 && s.server.connections() + s.server.letGo() < kFlood; ++i)
            ::usleep(1000);
        heapDuring = heapInUse();
        threadsDuring = threadsOfThisProcess();
        const auto letGo = host::noticeFrame(host::Notice::Idle);
        for (const host::Fd& fd : flood) {
            std::array<uint8_t, host::kNoticeFrame> heard{};
            heardTheEnd += host::readWithoutWaiting(fd.get(), heard) == heard.size() &&
                           heard == letGo && ::recv(fd.get(), heard.data(), 1, MSG_DONTWAIT) == 0;
        }
    });
    EXPECT_EQ(s.server.connections(), limits.connections);
    EXPECT_EQ(s.server.letGo(), kFlood - limits.connections);
    EXPECT_EQ(s.server.refused(), 0u);
    EXPECT_EQ(heardTheEnd, kFlood - limits.connections);
    // The bound: what 256 stalled connections hold, a few hundred bytes
    // each, far from the 512 MiB their announced frames would take.
    EXPECT_LT(heapDuring - std::min(heapDuring, heapBefore), size_t(1) << 20);
    EXPECT_LE(threadsDuring, threadsBefore + 2);

    s.m.runFor(limits.frameStall + sched::seconds(1));
    EXPECT_EQ(s.server.connections(), 0u);
    EXPECT_EQ(s.server.dropped(), limits.connections);
    flood.clear();
    // And what they held is given back: what stays are the simulated CPU's
    // records of the stall tasks, kept for its next tasks.
    EXPECT_LT(heapInUse() - std::min(heapInUse(), heapBefore), size_t(256) << 10);
    s.m.run([&] {
        const win32::HANDLE device = openDevice(s.m.installed(1).netCfgInstanceId);
        ASSERT_NE(device, win32::INVALID_HANDLE_VALUE);
        EXPECT_TRUE(sendProbe(device, UIL_FUNC_GET_INFO, 3).ok);
        win32::CloseHandle(device);
    });
}

// Connections that say nothing give way: the longest idle one to each
// newcomer beyond the bound, every one after the idle time. A tool's device
// whose connection was let go opens again at its next call and answers.
TEST(HostSocket, IdleConnectionsGiveWayAndAToolsDeviceOpensAgainAtItsNextCall) {
    machine::DeviceServerLimits limits;
    limits.connections = 4;
    ServedMachine s(Edition::WinXP, limits);
    win32::HANDLE device = win32::INVALID_HANDLE_VALUE;
    s.m.run([&] { device = openDevice(s.m.installed(1).netCfgInstanceId); });
    ASSERT_NE(device, win32::INVALID_HANDLE_VALUE);
    std::vector<host::Fd> idle;
    s.outside([&] {
        for (size_t i = 0; i < limits.connections; ++i) {
            idle.push_back(*host::connectHost(s.m.dir()));
            // Accepted one by one, so that each is younger than the last.
            for (int k = 0; k < 5000 && s.server.connections() + s.server.letGo() < i + 2; ++k)
                ::usleep(200);
        }
    });
    // The device's own connection made room for the last of them.
    EXPECT_EQ(s.server.letGo(), 1u);
    EXPECT_EQ(s.server.connections(), limits.connections);
    s.m.run([&] { EXPECT_TRUE(sendProbe(device, UIL_FUNC_GET_INFO, 3).ok); });
    // And the oldest of the idle ones made room for it in turn.
    EXPECT_EQ(s.server.letGo(), 2u);
    std::array<uint8_t, host::kNoticeFrame> heard{};
    s.outside([&] { host::readWithoutWaiting(idle.front().get(), heard); });
    EXPECT_EQ(heard, host::noticeFrame(host::Notice::Idle));

    s.m.runFor(limits.idle + sched::seconds(1));
    EXPECT_EQ(s.server.connections(), 0u);
    EXPECT_EQ(s.m.host().devices().openHandles(), 0u);
    s.m.run([&] {
        EXPECT_TRUE(sendProbe(device, UIL_FUNC_GET_INFO, 3).ok);
        EXPECT_EQ(s.m.host().devices().openHandles(), 1u);
        win32::CloseHandle(device);
    });
    EXPECT_EQ(s.server.refused(), 0u);
    EXPECT_EQ(s.server.dropped(), 0u);
}

// Only when every connection is being served is a newcomer refused, and the
// tool hears that the host is busy rather than that no device is there.
TEST(HostSocket, AHostServingEveryConnectionRefusesTheNextAsBusy) {
    machine::DeviceServerLimits limits;
    limits.connections = 1;
    ServedMachine s(Edition::WinXP, limits);
    // The stop request holds the one connection until the tool has tried.
    std::atomic<bool> tried{false};
    s.whileStopping = [&] {
        while (!tried) ::usleep(200);
    };
    win32::HANDLE opened = nullptr;
    win32::DWORD error = 0;
    s.m.run([&] {
        std::atomic<bool> answered{false};
        // The stopper's task ends before the machine does, so that its outside
        // call is not left behind when the CPU goes.
        sched::Event stopperDone(sched::Event::Kind::Manual);
        s.m.scheduler().spawn([&] {
            host::Request stop;
            stop.op = host::Op::Stop;
            sched::Scheduler::outside([&] {
                auto fd = host::connectHost(s.m.dir());
                std::vector<uint8_t> body;
                answered = fd && host::writeFrame(fd->get(), host::encodeRequest(stop)) &&
                           host::readFrame(fd->get(), body, 5000) == host::ReadStatus::Frame;
            });
            stopperDone.set();
        });
        sched::Scheduler::outside([&] {
            for (int i = 0; i < 25000 && !s.stops; ++i) ::usleep(200);
        });
        opened = openDevice(s.m.installed(1).netCfgInstanceId);
        error = win32::GetLastError();
        tried = true;
        sched::Scheduler::outside([&] {
            for (int i = 0; i < 25000 && !answered; ++i) ::usleep(200);
        });
        EXPECT_TRUE(answered);
        EXPECT_TRUE(stopperDone.wait(sched::seconds(10)));
    });
    EXPECT_EQ(opened, win32::INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, win32::DWORD(win32::ERROR_BUSY));
    EXPECT_EQ(s.server.refused(), 1u);
    EXPECT_EQ(s.server.letGo(), 0u);
}

TEST(HostSocket, TheSocketIsTheOwnersAloneAndServesOneHost) {
    ServedMachine s(Edition::WinXP);
    struct stat folder {
    }, socket{};
    ASSERT_EQ(::lstat(host::hostFolder(s.m.dir()).c_str(), &folder), 0);
    ASSERT_EQ(::lstat(host::socketPath(s.m.dir()).c_str(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    std::string error;
    EXPECT_FALSE(host::listenHost(s.m.dir(), error));
    EXPECT_EQ(error,
              "a host already runs for this machine (pid " + std::to_string(::getpid()) + ")");
    EXPECT_EQ(host::runningHostPid(s.m.dir()), ::getpid());
}

struct TempDir {
    win32::testing::TempFolder folder{"tarnet-host-socket"};
    const fs::path& path = folder.path();
};

TEST(HostSocket, FolderIsMadePrivateALinkIsRefusedAStaleSocketReplaced) {
    TempDir t;
    const fs::path open = t.path / "open", linked = t.path / "linked";
    fs::create_directories(open / "host");
    fs::permissions(open / "host", fs::perms(0755));
    // What a host that died left behind: a socket nobody listens on.
    {
        host::Fd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string p = host::socketPath(open).string();
        std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    EXPECT_FALSE(host::connectHost(open));
    std::string error;
    auto listener = host::listenHost(open, error);
    ASSERT_TRUE(listener) << error;
    EXPECT_EQ(fs::status(open / "host").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(host::connectHost(open));

    fs::create_directories(linked);
    fs::create_directory_symlink(open / "host", linked / "host");
    EXPECT_FALSE(host::listenHost(linked, error));
    EXPECT_EQ(error, (linked / "host").string() + " is not a folder of this user");
}

// A connect that would wait for the host to take it says so at once, tells
// a full queue from no host, and what it makes is a blocking socket.
TEST(HostSocket, AConnectWithoutWaitingTellsAFullQueueFromNoHost) {
    TempDir t;
    host::Fd fd;
    EXPECT_EQ(host::connectHostWithoutWaiting(t.path, fd), host::Connect::NoHost);
    std::string error;
    auto listener = host::listenHost(t.path, error);
    ASSERT_TRUE(listener) << error;
    std::vector<host::Fd> waiting;
    host::Connect c = host::Connect::Connected;
    // Nobody takes them: the queue fills.
    for (int i = 0; i < 1000 && c == host::Connect::Connected; ++i) {
        c = host::connectHostWithoutWaiting(t.path, fd);
        if (c == host::Connect::Connected) {
            EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
            waiting.push_back(std::move(fd));
        }
    }
    EXPECT_EQ(c, host::Connect::Busy);
    EXPECT_FALSE(waiting.empty());
    host::Fd taken(::accept(listener->socket.get(), nullptr, nullptr));
    ASSERT_TRUE(taken);
    EXPECT_EQ(host::connectHostWithoutWaiting(t.path, fd), host::Connect::Connected);
}

TEST(HostSocket, MachinePathsTooLongForASocketAddressStillWork) {
    TempDir t;
    const fs::path deep = t.path / std::string(60, 'd') / std::string(60, 'e');
    fs::create_directories(deep);
    ASSERT_GT(host::socketPath(deep).string().size(), sizeof(sockaddr_un::sun_path));
    std::string error;
    auto listener = host::listenHost(deep, error);
    ASSERT_TRUE(listener) << error;
    auto fd = host::connectHost(deep);
    ASSERT_TRUE(fd);
    EXPECT_TRUE(host::peerIsOwner(fd->get()));
}

TEST(HostSocket, WithoutAHostThereAreNoDevicesAndDosNamesStayInTheTool) {
    TestMachine m(withTestDriver(Edition::NT4));
    win32::setDeviceNamespace(std::make_shared<win32::HostDevices>());
    m.run([&] {
        EXPECT_EQ(openDevice("QLKIV521"), win32::INVALID_HANDLE_VALUE);
        EXPECT_EQ(win32::GetLastError(), win32::DWORD(win32::ERROR_FILE_NOT_FOUND));
        char buffer[64];
        EXPECT_TRUE(
            win32::DefineDosDevice(win32::DDD_RAW_TARGET_PATH, "QLKIV521", "\\Device\\QLKIV521"));
        EXPECT_EQ(win32::QueryDosDevice("QLKIV521", buffer, sizeof buffer), 18u);
        EXPECT_TRUE(win32::DefineDosDevice(win32::DDD_REMOVE_DEFINITION, "QLKIV521", nullptr));
        EXPECT_EQ(win32::QueryDosDevice("QLKIV521", buffer, sizeof buffer), 0u);
        EXPECT_EQ(win32::GetLastError(), win32::DWORD(win32::ERROR_FILE_NOT_FOUND));
    });
}

}  // namespace
