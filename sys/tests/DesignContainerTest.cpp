// The container's other two roads: the body file (plain lines up to "HEND", then a bzip2 stream) and
// the pattern-template header.
#include <gtest/gtest.h>

#include <bzlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// bzip2's own buffer compressor, block size 9: the stream any bzip2 writer makes.
std::string Packed(const std::string& body) {
    std::string out(body.size() + body.size() / 100 + 600, '\0');
    unsigned length = unsigned(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(body.data()), unsigned(body.size()), 9,
                                       0, 0),
              BZ_OK);
    out.resize(length);
    return out;
}

class DesignContainerTest : public ::testing::Test {
protected:
    void TearDown() override { delete CSysManager::GetInstance(); }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CSysManager* sm = CSysManager::GetInstance();
    fs::path dir = home.path();
};

}  // namespace

TEST_F(DesignContainerTest, DecompressBdyFile) {
    // A body of many 512-byte blocks whose bytes hold line breaks and "HEND": only the plain lines before
    // the compressed part are lines; a plain line longer than the 200-byte line buffer comes through whole.
    std::mt19937 rng(3);
    std::string body(300000, '\0');
    for (char& c : body) c = char(rng() % 7 == 0 ? '\n' : rng());
    body.replace(1000, 5, "HEND\n");
    const std::string header = "BDY body\n" + std::string(450, 'w') + "\nHEND of the plain lines\n";
    WriteAll(dir / "toy.bdy", header + Packed(body));
    ASSERT_TRUE(sm->DecompressBdyFile(CString((dir / "toy.bdy").string())));
    const std::string work = ReadAll(sm->WorkFile("tmp.bdy").str());
    ASSERT_EQ(work.size(), header.size() + body.size());
    EXPECT_EQ(work.substr(0, header.size()), header);
    EXPECT_TRUE(work.compare(header.size(), body.size(), body) == 0);

    // The extension is compared lower-cased; no other extension is a body file, and nothing is written.
    WriteAll(dir / "UPPER.BDY", "HEND\n" + Packed("small"));
    ASSERT_TRUE(sm->DecompressBdyFile(CString((dir / "UPPER.BDY").string())));
    EXPECT_EQ(ReadAll(sm->WorkFile("tmp.bdy").str()), "HEND\nsmall");
    fs::remove(sm->WorkFile("tmp.bdy").str());
    for (const char* other : {"toy.wy", "toy.kq", "toy.bdyx", "toy"}) {
        WriteAll(dir / other, "HEND\n" + Packed("x"));
        EXPECT_FALSE(sm->DecompressBdyFile(CString((dir / other).string()))) << other;
    }
    EXPECT_FALSE(sm->DecompressBdyFile(CString((dir / "missing.bdy").string())));
    EXPECT_FALSE(fs::exists(sm->WorkFile("tmp.bdy").str()));
    EXPECT_TRUE(prompts.Messages().empty());  // no message on any of these roads
}

TEST_F(DesignContainerTest, SaveGTemplateProjFile) {
    const fs::path path = dir / "template.txt";
    {
        qorb::CStreamFile out;
        ASSERT_TRUE(out.open(path.string().c_str(), qorb::CStreamFile::modeWrite));
        out.SetAsciiMode(true);
        EXPECT_TRUE(sm->SaveGTemplateProjFile(out, CString("bear\ncub")));
        ASSERT_TRUE(out.close());
    }
    const std::string text = ReadAll(path);
    // The same identification lines as a design file's header, then the template's own lines.
    const std::string tail =
        "Product Major Version \"1\"\nProduct Minor Version \"0\"\nVER 1003\nFVER 3\nNAM bear cub\nTED \n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string identification = text.substr(0, text.size() - tail.size());
    int lines = 0;
    for (char c : identification) lines += c == '\n';
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(identification.rfind("Corvane Design File\n", 0), 0u);

    // Its numbers read back with the C conversions the header readers use.
    char word[100];
    int version = 0;
    float fileVersion = 0;
    const auto fver = text.find("FVER ");
    ASSERT_NE(fver, std::string::npos);
    EXPECT_EQ(std::sscanf(text.c_str() + fver, "%99s %f", word, &fileVersion), 2);
    EXPECT_EQ(fileVersion, 3.0f);
    const auto ver = text.find("\nVER ");
    ASSERT_NE(ver, std::string::npos);
    EXPECT_EQ(std::sscanf(text.c_str() + ver + 1, "%99s %d", word, &version), 2);
    EXPECT_EQ(version, 1003);
}
