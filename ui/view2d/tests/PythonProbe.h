#pragma once
// Runs a Python script written by a test (outside oracles: shapely's GEOS, matplotlib) and hands back
// its output lines.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace view2dtest {

// Whether /usr/bin/python3 can import module.
inline bool HavePythonModule(const std::string& module) {
    return std::system(("/usr/bin/python3 -c 'import " + module + "' 2>/dev/null").c_str()) == 0;
}

// The lines the script printed (with its error output); empty when it failed.
inline std::vector<std::string> RunPythonScript(const std::string& script) {
    std::vector<std::string> out;
    FILE* p = popen(("/usr/bin/python3 '" + script + "' 2>&1").c_str(), "r");
    if (!p) return out;
    std::string line;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            out.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) out.push_back(line);
    if (pclose(p) != 0) out.clear();
    return out;
}

} // namespace view2dtest
