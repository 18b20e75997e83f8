// Runs a program of the build (headless-host) and collects what it printed and its status, and
// what the runs of both plug-ins check alike.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace testsupport {

struct HostRun {
    int status = -1;
    std::string out;
};

// Each argument is quoted for the shell; stderr joins stdout, or is dropped.
inline HostRun RunProgram(const std::string& exe, const std::vector<std::string>& args, bool withStderr = true) {
    std::string cmd = "'" + exe + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += withStderr ? " 2>&1" : " 2>/dev/null";
    HostRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The output has this whole line.
inline bool HasLine(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
}

// The run says the stand-in service is not part of this build (the test is then skipped).
inline bool WithoutStandIn(const HostRun& r) {
    return r.out.find("not part of this build") != std::string::npos;
}

// A plug-in as headless-host names it.
struct HostedPlugIn {
    const char* option;  // the value of --plugin ("leafcraft")
    const char* name;    // its name, support folder and log ("Leafcraft")
    const char* prefix;  // its ID prefix as printed ("0x16F100")
};

// The About action of plugIn, run in a fresh home folder dir with the German UI (more: further
// arguments). What every such run shows is checked: the plug-in loaded from its library, its
// About menu, the action between start-up and shut-down, its support folder with a log, and no
// alert. Returns the run; log is the plug-in's log file.
inline HostRun RunAboutInAFreshHome(const std::string& exe, const HostedPlugIn& plugIn,
                                    const std::filesystem::path& dir, std::string& log,
                                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--plugin",      plugIn.option, "--home",   dir.string(),
                                     "--ui-language", "deDE",        "--action", "About"};
    args.insert(args.end(), more.begin(), more.end());
    const HostRun r = RunProgram(exe, args);
    const std::string name = plugIn.name, prefix = plugIn.prefix;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(HasLine(r.out, "load: " + name + " " + prefix + " from lib" + name + ".so")) << r.out;
    EXPECT_TRUE(HasLine(r.out,
                        "menu: Tolva:\xC3\x9C"
                        "ber " +
                            name + "... -> About " + prefix))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "action: About " + prefix)) << r.out;
    const auto startup = r.out.find("startup: "), action = r.out.find("action: "),
               shutdown = r.out.find("shutdown: ");
    EXPECT_LT(startup, action);
    EXPECT_LT(action, shutdown);
    EXPECT_NE(shutdown, std::string::npos);
    const auto support = dir / ".local" / "share" / name;
    EXPECT_TRUE(std::filesystem::is_directory(support));
    log = ReadFile(support / (name + "_2024.log"));
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(r.out.find("alert: "), std::string::npos) << r.out;
    return r;
}

}  // namespace testsupport
