#include "platform/Process.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Programs started without waiting are reaped here, so that they do not stay as zombies.
// Their exit codes are kept for a later WaitProcess.
std::mutex g_detachedMutex;
std::vector<pid_t> g_detached;
std::map<pid_t, int> g_finished;

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ReapDetached() {
    std::lock_guard<std::mutex> lock(g_detachedMutex);
    std::erase_if(g_detached, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) g_finished[pid] = DecodeStatus(status);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

} // namespace

ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& args,
                           const ProcessOptions& options) {
    ReapDetached();
    ProcessResult result;
    if (program.empty()) {
        result.error = "no program given";
        return result;
    }

    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing but the standard streams goes to the child: in particular not the design file that
    // this program holds locked.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string dir = NativePath(options.workDir);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    bool searchPath = program.find('/') == std::string::npos;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.error = "cannot start \"" + program + "\": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    result.pid = int(pid);
    if (options.wait) {
        result.exitCode = WaitProcess(result.pid);
    } else {
        std::lock_guard<std::mutex> lock(g_detachedMutex);
        g_detached.push_back(pid);
    }
    return result;
}

int WaitProcess(int pid) {
    if (pid <= 0) return -1;
    {
        std::lock_guard<std::mutex> lock(g_detachedMutex);
        auto done = g_finished.find(pid_t(pid));
        if (done != g_finished.end()) {
            int code = done->second;
            g_finished.erase(done);
            return code;
        }
        std::erase(g_detached, pid_t(pid));
    }
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_t(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == pid ? DecodeStatus(status) : -1;
}

ProcessResult OpenWithDesktop(const std::string& pathOrUrl) {
    // A name that starts with '-' would read as an option.
    std::string arg = !pathOrUrl.empty() && pathOrUrl[0] == '-' ? "./" + pathOrUrl : pathOrUrl;
    return StartProcess("xdg-open", {arg});
}

} // namespace platform
