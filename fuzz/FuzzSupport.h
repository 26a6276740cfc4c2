#pragma once
// What every fuzz target shares: its seed corpus, written by our own writers on request.
//
//     static void Seeds(corvane::fuzz::Seeds& out) { out.add("empty", ""); ... }
//     CORVANE_FUZZ_SEEDS(Seeds)
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { ...; return 0; }
//
// When the environment variable CORVANE_FUZZ_WRITE_SEEDS names a folder, the program writes its seeds
// there and exits before fuzzing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::fuzz {

class Seeds {
public:
    explicit Seeds(std::string dir) : m_dir(std::move(dir)) {}
    // One seed file; the name must be unique within the target.
    void add(std::string_view name, const void* bytes, std::size_t size);
    void add(std::string_view name, std::string_view bytes) { add(name, bytes.data(), bytes.size()); }
    int count() const { return m_count; }

private:
    std::string m_dir;
    int m_count = 0;
};

using SeedWriter = void (*)(Seeds&);

// Writes the seeds and exits when asked; returns otherwise.
void WriteSeedsIfAsked(SeedWriter writer);

}  // namespace corvane::fuzz

#define CORVANE_FUZZ_SEEDS(writer)                                   \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {             \
        corvane::fuzz::WriteSeedsIfAsked(writer);                    \
        return 0;                                                    \
    }

namespace corvane::fuzz {

// A scratch folder of the running target (under CORVANE_HOME when set), created on first use.
const std::string& ScratchDir();
// Writes bytes to a file in the scratch folder and returns its path.
std::string WriteScratch(const std::string& name, const void* bytes, std::size_t size);
// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace corvane::fuzz
