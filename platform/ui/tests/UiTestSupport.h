#pragma once
// Shared by the window tests: running a tool and reading what it prints.
#include <string>
#include <vector>

namespace uitest {
// Runs argv[0] (looked up in PATH) with the given environment additions; returns its exit code
// (or -1 when it could not start) and puts its standard output in *out.
int Run(const std::vector<std::string>& argv, std::string* out, const std::vector<std::string>& env = {},
        const std::vector<std::string>& unsetEnv = {});
std::string SelfPath();
} // namespace uitest
