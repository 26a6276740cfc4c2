#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#ifndef CORVANE_DATA_DIR
#define CORVANE_DATA_DIR "/usr/share/corvane"
#endif

namespace fs = std::filesystem;

namespace platform {

namespace {

std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDir() {
    std::string home = Env("HOME");
    return home.empty() ? std::string("/tmp") : home;
}

// The per-user folder of one kind: under CORVANE_HOME when set, else the XDG folder (or its default).
std::string UserDir(const char* homeSub, const char* xdgVar, const char* xdgDefault) {
    std::string base = Env("CORVANE_HOME");
    std::string dir;
    if (!base.empty()) {
        dir = PathJoin(base, homeSub);
    } else {
        std::string xdg = Env(xdgVar);
        // XDG asks to ignore relative values.
        if (xdg.empty() || xdg[0] != '/') xdg = PathJoin(HomeDir(), xdgDefault);
        dir = PathJoin(xdg, "Corvane");
    }
    MakeDirs(dir);
    return dir;
}

struct WorkFolder {
    std::mutex mutex;
    std::string path;    // the "~Temp" folder
    std::string owner;   // the private folder that holds it
    pid_t pid = 0;

    void RemoveLocked() {
        if (!owner.empty() && pid == getpid()) {
            std::error_code ec;
            fs::remove_all(owner, ec);
        }
        path.clear();
        owner.clear();
        pid = 0;
    }
    ~WorkFolder() { RemoveLocked(); }
};

WorkFolder& Work() {
    static WorkFolder w;
    return w;
}

} // namespace

std::string PathFileName(std::string_view path) {
    std::size_t p = LastSeparator(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string PathFileTitle(std::string_view path) {
    std::string name = PathFileName(path);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string PathExtension(std::string_view path) {
    std::string name = PathFileName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string PathLowerExtension(std::string_view path) {
    std::string ext = PathExtension(path);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

std::string PathFolder(std::string_view path) {
    std::size_t p = LastSeparator(path);
    if (p == std::string_view::npos) return std::string();
    if (p == 0) return std::string(path.substr(0, 1));
    return std::string(path.substr(0, p));
}

std::string PathJoin(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    while (!name.empty() && IsPathSeparator(name.front())) name.remove_prefix(1);
    if (!IsPathSeparator(out.back())) out += '/';
    out += name;
    return out;
}

std::string NativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string ProgramPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ProgramDir() {
    return PathFolder(ProgramPath());
}

std::vector<std::string> DataDirs() {
    std::vector<std::string> dirs;
    std::string prog = ProgramDir();
    if (!prog.empty()) {
        dirs.push_back(prog);
        std::string parent = PathFolder(prog);
        if (!parent.empty() && parent != prog) {
            dirs.push_back(parent);
            // An installed program's data: <prefix>/share/corvane beside <prefix>/bin.
            dirs.push_back(PathJoin(parent, "share/corvane"));
        }
    }
    dirs.push_back(CORVANE_DATA_DIR);
    return dirs;
}

std::string FindDataPath(std::string_view relative) {
    std::string rel = NativePath(relative);
    for (const std::string& dir : DataDirs()) {
        std::string candidate = PathJoin(dir, rel);
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return std::string();
}

std::string ConfigDir() { return UserDir("config", "XDG_CONFIG_HOME", ".config"); }
std::string CacheDir() { return UserDir("cache", "XDG_CACHE_HOME", ".cache"); }
std::string StateDir() { return UserDir("state", "XDG_STATE_HOME", ".local/state"); }

namespace {

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file ("$HOME/..." or an absolute path, quoted).
std::string DocumentsDirInUserDirs() {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = PathJoin(HomeDir(), ".config");
    std::FILE* f = std::fopen(PathJoin(config, "user-dirs.dirs").c_str(), "r");
    if (!f) return std::string();
    std::string value;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string_view l(line);
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
        if (l.substr(0, key.size()) != key) continue;
        l.remove_prefix(key.size());
        const std::size_t end = l.find('"');
        if (end == std::string_view::npos) break;
        l = l.substr(0, end);
        if (l.substr(0, 5) == "$HOME") value = HomeDir() + std::string(l.substr(5));
        else if (!l.empty() && l[0] == '/') value = std::string(l);
        break;
    }
    std::fclose(f);
    return value;
}

} // namespace

std::string DocumentsDir() {
    std::error_code ec;
    for (std::string dir : {Env("XDG_DOCUMENTS_DIR"), DocumentsDirInUserDirs()})
        if (!dir.empty() && dir[0] == '/' && fs::is_directory(dir, ec)) return dir;
    return HomeDir();
}

std::string RuntimeDir() {
    std::string base = Env("CORVANE_HOME");
    if (base.empty()) {
        std::string xdg = Env("XDG_RUNTIME_DIR");
        if (xdg.empty() || xdg[0] != '/') return CacheDir();
        std::string dir = PathJoin(xdg, "Corvane");
        MakeDirs(dir);
        return dir;
    }
    std::string dir = PathJoin(base, "run");
    MakeDirs(dir);
    return dir;
}

std::string WorkDir() {
    WorkFolder& w = Work();
    std::lock_guard<std::mutex> lock(w.mutex);
    // A forked child, or a test that moved CORVANE_HOME, gets a folder of its own.
    std::string cache = CacheDir();
    if (!w.path.empty() && w.pid == getpid() && PathFolder(w.owner) == cache) {
        std::error_code ec;
        if (fs::is_directory(w.path, ec)) return w.path;
    }
    if (w.pid == getpid()) w.RemoveLocked();
    w.path.clear();
    w.owner.clear();
    w.pid = 0;

    std::string pattern = PathJoin(cache, "work-" + std::to_string(getpid()) + "-XXXXXX");
    if (!mkdtemp(pattern.data())) return std::string();  // mkdtemp makes it 0700
    std::string temp = PathJoin(pattern, "~Temp");
    if (mkdir(temp.c_str(), 0700) != 0) {
        rmdir(pattern.c_str());
        return std::string();
    }
    w.owner = pattern;
    w.path = temp;
    w.pid = getpid();
    return w.path;
}

void RemoveWorkDir() {
    WorkFolder& w = Work();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.RemoveLocked();
}

bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string native = NativePath(path);
    struct stat st {};
    if (stat(native.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = PathFolder(native);
    if (!parent.empty() && parent != native && !MakeDirs(parent)) return false;
    if (mkdir(native.c_str(), 0700) == 0) return true;
    return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace platform
