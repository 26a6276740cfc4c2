// The blocks of one bzip2 stream worked on side by side, against the stock bzip2 tool: what we
// compress is its own stream byte for byte and it reads it back, what it compresses we read back, and
// a stream that is damaged, cut short or not one is refused (the container then reads it in order).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "sys/Bz2Blocks.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("corvane-bz2blocks-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The stock tool on a file of the folder; its exit code.
    int Bzip2(const std::vector<std::string>& args, const std::string& name) const {
        std::vector<std::string> all = args;
        all.push_back((dir / name).string());
        const platform::ProcessResult r = platform::StartProcess("bzip2", all, {"", true});
        return r.started ? r.exitCode : -1;
    }
};

// Bodies that matter to the cut between blocks: none, a few bytes, mesh-like doubles over several
// blocks, runs of 4 equal bytes (each takes 5 after the library's first step: the longest for their
// length) and long runs of one byte.
std::vector<std::pair<const char*, std::string>> Bodies() {
    std::string doubles;
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1e-3);
    for (int i = 0; i < 400000; ++i) {
        const double v = std::sin(i * 1e-3) * 100 + noise(rng);
        doubles.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    std::string fours;
    for (int i = 0; i < 1200000; ++i) fours += std::string(4, char('a' + (i * 7) % 26));
    std::string zeros(5000000, '\0');
    zeros[2500000] = 'x';
    return {{"empty", ""}, {"short", "PAT\nFEND"}, {"doubles", doubles}, {"runs of four", fours}, {"zeros", zeros}};
}

} // namespace

TEST(Bz2Blocks, WhatIsCompressedTheStockToolReadsBackAndTestsSound) {
    Scratch s;
    for (const auto& [name, body] : Bodies()) {
        SCOPED_TRACE(name);
        std::string stream;
        double last = -1;
        bool ordered = true;
        ASSERT_TRUE(hemrin::CompressBlocks(body, stream, [&](double share) {
            ordered = ordered && share >= last && share <= 1;
            last = share;
        }));
        EXPECT_TRUE(ordered);
        s.Write("ours.bz2", stream);
        EXPECT_EQ(s.Bzip2({"-t"}, "ours.bz2"), 0);
        ASSERT_EQ(s.Bzip2({"-d", "-k", "-f"}, "ours.bz2"), 0);
        EXPECT_EQ(s.Read("ours"), body);
        // The blocks cut where the tool cuts them: its very stream.
        s.Write("tool", body);
        ASSERT_EQ(s.Bzip2({"-9", "-k", "-f"}, "tool"), 0);
        EXPECT_TRUE(stream == s.Read("tool.bz2")) << "not the stock tool's stream";
        // And our reader takes it back.
        std::string back;
        ASSERT_TRUE(hemrin::DecompressBlocks(stream, back));
        EXPECT_EQ(back, body);
    }
}

TEST(Bz2Blocks, WhatTheStockToolCompressedIsReadBack) {
    Scratch s;
    for (const auto& [name, body] : Bodies()) {
        for (const char* level : {"-9", "-1"}) {
            SCOPED_TRACE(std::string(name) + " " + level);
            s.Write("tool", body);
            ASSERT_EQ(s.Bzip2({level, "-k", "-f"}, "tool"), 0);
            const std::string stream = s.Read("tool.bz2");
            std::string back;
            ASSERT_TRUE(hemrin::DecompressBlocks(stream, back));
            EXPECT_EQ(back, body);
            // Bytes after the stream's end are left alone.
            ASSERT_TRUE(hemrin::DecompressBlocks(stream + "trailing bytes", back));
            EXPECT_EQ(back, body);
        }
    }
}

TEST(Bz2Blocks, ADamagedOrShortStreamIsRefused) {
    Scratch s;
    std::string body;
    for (int i = 0; i < 600000; ++i) body += char('a' + (i * 31 + i / 7) % 26);
    s.Write("tool", body);
    ASSERT_EQ(s.Bzip2({"-1", "-k", "-f"}, "tool"), 0);
    const std::string stream = s.Read("tool.bz2");
    std::string back;
    ASSERT_TRUE(hemrin::DecompressBlocks(stream, back));
    // A flipped byte in each of the first blocks, the stream cut in its middle and before its check,
    // not bzip2 at all.
    for (std::size_t at : {std::size_t(200), stream.size() / 2, stream.size() - 6}) {
        std::string damaged = stream;
        damaged[at] = char(damaged[at] ^ 0x10);
        EXPECT_FALSE(hemrin::DecompressBlocks(damaged, back)) << "byte " << at;
    }
    EXPECT_FALSE(hemrin::DecompressBlocks(stream.substr(0, stream.size() / 2), back));
    EXPECT_FALSE(hemrin::DecompressBlocks(stream.substr(0, stream.size() - 3), back));
    EXPECT_FALSE(hemrin::DecompressBlocks("BZh9", back));
    EXPECT_FALSE(hemrin::DecompressBlocks("PAT\nFEND and more bytes", back));
}
