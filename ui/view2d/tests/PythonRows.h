#pragma once
// Outside oracles run through /usr/bin/python3: a script's printed numbers, one row per line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace view2dtest {

inline bool HavePythonModules(const std::string& modules) {
    return std::system(("/usr/bin/python3 -c 'import " + modules + "' 2>/dev/null").c_str()) == 0;
}

// Empty when the script fails.
inline std::vector<std::vector<double>> PythonRows(const std::string& script) {
    static int serial = 0;
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("corvane_oracle_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".py");
    std::ofstream(file) << script;
    std::vector<std::vector<double>> rows;
    if (FILE* f = popen(("/usr/bin/python3 " + file.string() + " 2>/dev/null").c_str(), "r")) {
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::vector<double> row;
            for (double v; in >> v;) row.push_back(v);
            rows.push_back(row);
        }
        if (pclose(f) != 0) rows.clear();
    }
    std::filesystem::remove(file);
    return rows;
}

inline std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

}  // namespace view2dtest
