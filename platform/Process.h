#pragma once
// Starting an outside program. The program gets exactly the arguments given, one string each: no
// shell ever sees them, so blanks, quotes, ';' or '$' in a file name mean nothing special.
#include <string>
#include <vector>

namespace platform {

struct ProcessOptions {
    std::string workDir;  // empty: the current folder
    bool wait = false;    // wait for the program to end and report its exit code
};

struct ProcessResult {
    bool started = false;
    int pid = -1;
    int exitCode = -1;    // when waited: the exit status, or 128 + the signal that ended it
    std::string error;    // why it could not be started
};

// `program` is a path, or a bare name looked up in PATH. `args` are the arguments after the
// program's name. The child inherits the standard streams and no other open file.
ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& args,
                           const ProcessOptions& options = {});

// Waits for a program started without waiting; returns its exit code as above, -1 when unknown.
int WaitProcess(int pid);

// Opens a file or address with the desktop's default program (xdg-open), without waiting.
ProcessResult OpenWithDesktop(const std::string& pathOrUrl);

} // namespace platform
