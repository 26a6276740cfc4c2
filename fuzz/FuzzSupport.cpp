#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace corvane::fuzz {

void Seeds::add(std::string_view name, const void* bytes, std::size_t size) {
    std::string path = m_dir + "/" + std::string(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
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
    std::exit(seeds.count() > 0 ? 0 : 3);
}

}  // namespace corvane::fuzz
