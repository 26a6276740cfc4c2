#pragma once
// Runs Python scripts written by a test (the outside oracles: shapely's GEOS, matplotlib, numpy, PIL) and
// hands back what they printed, error output included; a failed script gives nothing, so a broken
// oracle fails its test rather than passing it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

// What the shell command printed on its standard output (a one-line oracle run by -c).
inline std::string CommandOutput(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    pclose(f);
    return out;
}

// Whether /usr/bin/python3 can import module.
inline bool HavePythonModule(const std::string& module) {
    return std::system(("/usr/bin/python3 -c 'import " + module + "' 2>/dev/null").c_str()) == 0;
}

// The output of the script file; nullopt when python could not run it or it failed.
inline std::optional<std::string> RunPythonFile(const std::string& scriptPath) {
    FILE* p = popen(("/usr/bin/python3 '" + scriptPath + "' 2>&1").c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

// The script written to scriptPath, then run.
inline std::optional<std::string> RunPython(const std::string& script, const std::string& scriptPath) {
    {
        std::ofstream f(scriptPath);
        f << script;
        if (!f) return std::nullopt;
    }
    return RunPythonFile(scriptPath);
}

// The lines the script file printed; empty when it failed.
inline std::vector<std::string> RunPythonScript(const std::string& scriptPath) {
    std::vector<std::string> lines;
    const std::optional<std::string> out = RunPythonFile(scriptPath);
    if (!out) return lines;
    std::string line;
    for (char c : *out) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace corvane::testing
