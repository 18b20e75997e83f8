// Runs a program of the build (headless-host) and collects what it printed and its status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace testsupport
