#include <optional>
#include <set>
#include <string_view>

#include "machine/create_machine.h"
#include "machine/edition_layout.h"
#include "machine/host_commands.h"
#include "machine/machine_tool.h"
#include "machine/tool_support.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/machine_programs.h"

namespace machine {

namespace {

std::optional<int> smallNumber(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

using Problem = std::optional<std::string>;

Problem setEdition(CreateOptions& o, const std::string& v) {
    const auto e = win32::parseEdition(v);
    if (!e) return "unknown edition \"" + v + "\" (95, 98, me, nt4, 2000 or xp)";
    o.edition = *e;
    return std::nullopt;
}

Problem setAdapters(CreateOptions& o, const std::string& v) {
    const auto n = smallNumber(v);
    if (!n || *n > kMaxAdapters)
        return "--adapters takes 0 to " + std::to_string(kMaxAdapters) + ", not \"" + v + "\"";
    o.adapters = *n;
    return std::nullopt;
}

Problem setCpus(CreateOptions& o, const std::string& v) {
    const auto n = smallNumber(v);
    if (!n || *n < 1 || *n > kMaxCpus)
        return "--cpus takes 1 to " + std::to_string(kMaxCpus) + ", not \"" + v + "\"";
    o.cpus = *n;
    return std::nullopt;
}

Problem setUser(CreateOptions& o, const std::string& v) {
    if (v != "admin" && v != "user") return "--user takes admin or user, not \"" + v + "\"";
    o.admin = v == "admin";
    return std::nullopt;
}

Problem setWired(CreateOptions& o, const std::string& v) {
    const auto n = smallNumber(v);
    if (!n || *n > kMaxWired)
        return "--wired takes 0 to " + std::to_string(kMaxWired) + ", not \"" + v + "\"";
    o.wired = *n;
    return std::nullopt;
}

// Any number of these; a program named twice is left out once.
Problem setWithout(CreateOptions& o, const std::string& v) {
    const auto name = win32::machineProgramName(v);
    if (!name)
        return "--without takes a program of the machine (control.exe, notepad.exe, "
               "ipconfig.exe, qlipcfg.exe or qlipcfg2.exe), not \"" +
               v + "\"";
    for (const auto& absent : o.without)
        if (absent == *name) return std::nullopt;
    o.without.emplace_back(*name);
    return std::nullopt;
}

struct ValueOption {
    std::string_view name;
    Problem (*set)(CreateOptions&, const std::string&);
};

constexpr ValueOption kCreateOptions[] = {
    {"--os", setEdition}, {"--adapters", setAdapters}, {"--cpus", setCpus},
    {"--user", setUser},  {"--wired", setWired},       {"--without", setWithout},
};

// Options come as "--name value" or "--name=value", each at most once.
Problem parseCreate(const ToolArgs& args, CreateOptions& o) {
    std::set<std::string> seen;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--force" && !value) {
            o.force = true;
            continue;
        }
        if (name == "--winsock2" && !value) {
            o.winsock2 = true;
            continue;
        }
        const ValueOption* option = nullptr;
        for (const auto& v : kCreateOptions)
            if (v.name == name) option = &v;
        if (!option) return "create does not take \"" + args[i] + "\"";
        if (!seen.insert(name).second && name != "--without") return name + " is given twice";
        if (!value) {
            if (i + 1 >= args.size()) return name + " needs a value";
            value = args[++i];
        }
        if (auto problem = option->set(o, *value)) return problem;
    }
    if (!seen.count("--os")) return std::string("create needs --os");
    return std::nullopt;
}

}  // namespace

int createCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    CreateOptions o;
    if (auto problem = parseCreate(args, o)) return usageError(err, *problem);
    const auto dir = win32::MachineEnv::defaultDir();
    // Nothing may run on a machine that is replaced: its programs and its
    // host end first, and a machine that does not stop stays as it is.
    if (o.force && win32::loadSettings(dir)) {
        win32::MachineEnv::use(dir);
        if (!stopMachine(out, err))
            return failure(
                err, "the machine in \"" + dir.string() + "\" did not stop; it is left as it is");
    } else if (const auto pid = win32::host::runningHostPid(dir); o.force && pid) {
        return failure(err, "a host (process " + std::to_string(*pid) + ") runs in \"" +
                                dir.string() +
                                "\", whose settings cannot be read; it is left as it is");
    }
    const CreateResult result = createMachine(dir, o);
    if (!result.ok) return failure(err, result.error);
    out << "created a " << layoutOf(o.edition).title << " machine with " << o.adapters
        << (o.adapters == 1 ? " adapter" : " adapters") << " in " << dir.string() << '\n';
    return kExitOk;
}

}  // namespace machine
