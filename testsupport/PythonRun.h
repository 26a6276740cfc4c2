#pragma once
// Runs a Python script written by a test (the outside oracles: shapely, numpy, PIL) and hands back what
// it printed; nullopt when python fails, so a broken oracle fails the test rather than passing it.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace corvane::testing {

inline std::optional<std::string> RunPython(const std::string& script, const std::string& scriptPath) {
    {
        std::ofstream f(scriptPath);
        f << script;
        if (!f) return std::nullopt;
    }
    FILE* p = popen(("/usr/bin/python3 '" + scriptPath + "' 2>&1").c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

}  // namespace corvane::testing
