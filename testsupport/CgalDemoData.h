#pragma once
// Meshes nobody here wrote: the demo data of CGAL (Debian package libcgal-demo), unpacked from its
// archive with tar (run directly, no shell) into a folder the test owns.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::testing {

inline constexpr char kCgalDemoData[] = "/usr/share/doc/libcgal-demo/data.tar.gz";

inline bool HaveCgalDemoData() { return std::filesystem::exists(kCgalDemoData); }

// Unpacks data/meshes/<name> for every name into `into` (as into/data/meshes/<name>); true when tar
// succeeded.
inline bool ExtractCgalDemoMeshes(const std::filesystem::path& into, const std::vector<std::string>& names) {
    std::vector<std::string> args = {"tar", "-xzf", kCgalDemoData, "-C", into.string()};
    for (const std::string& n : names) args.push_back("data/meshes/" + n);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where ExtractCgalDemoMeshes put a mesh.
inline std::filesystem::path CgalDemoMesh(const std::filesystem::path& into, const std::string& name) {
    return into / "data" / "meshes" / name;
}

}  // namespace corvane::testing
