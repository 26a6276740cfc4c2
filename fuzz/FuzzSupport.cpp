/*
 * Serves fuzz programs in two ways: it dumps a seed corpus on request and handles files on disk.
 * WriteSeedsIfAsked runs before fuzzing; when the environment variable is set it makes the folder,
 * passes a Seeds object to the target's writer and ends the process, otherwise fuzzing goes on.
 * WriteScratch puts its files in the per-process folder that ScratchDir creates once.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace corvane::fuzz {

void Seeds::add(std::string_view name, const void* bytes, std::size_t size) {
    std::string path = m_dir + "/" + std::string(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty seed skips fwrite and still leaves a file. The fclose result counts too, because
    // buffered bytes may fail to reach the disk only then.
    if (!f || (size && std::fwrite(bytes, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
        std::exit(2);
    }
    ++m_count;
}

void WriteSeedsIfAsked(SeedWriter writer) {
    const char* dir = std::getenv("CORVANE_FUZZ_WRITE_SEEDS");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    Seeds seeds(dir);
    writer(seeds);
    std::fprintf(stderr, "%d seeds written to %s\n", seeds.count(), dir);
    // Exit status 3 means the writer added nothing; 2 comes from a failed add.
    std::exit(seeds.count() > 0 ? 0 : 3);
}

}  // namespace corvane::fuzz

namespace corvane::fuzz {

const std::string& ScratchDir() {
    static const std::string dir = [] {
        const char* home = std::getenv("CORVANE_HOME");
        std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
        // The process id keeps targets running side by side out of each other's files.
        std::filesystem::path d = base / ("fuzz-scratch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

std::string WriteScratch(const std::string& name, const void* bytes, std::size_t size) {
    std::string path = ScratchDir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (size) std::fwrite(bytes, 1, size, f);
        std::fclose(f);
    }
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

}  // namespace corvane::fuzz
