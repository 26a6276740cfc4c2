/*
 * Passes a script and its input to a Python child process as files and reads back the file named
 * in sys.argv[2], so answers must be written there and not to standard output.
 */
#pragma once
// Runs a short Python script with shapely (GEOS) on an input file and returns what it prints.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/TestHome.h"

namespace geomtest {

inline bool RunShapely(const std::string& script, const std::string& input, std::string& output) {
    corvane::testing::ScopedHome home;
    std::string py = (home.path() / "oracle.py").string(), in = (home.path() / "in.txt").string(),
                out = (home.path() / "out.txt").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // fork.
    std::ofstream(py) << script;
    std::ofstream(in) << input;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execl("/usr/bin/python3", "python3", py.c_str(), in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; 127 makes the parent return false.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    output = ss.str();
    return true;
}

} // namespace geomtest
