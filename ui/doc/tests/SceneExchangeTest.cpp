// The ".kq" scene exchange import, from files made by a writer of the exchange records in this test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"
#include "qorb/ImageIO.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "qorb/Texture.h"
#include "sys/Bz2File.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/SceneExchange.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    int version = 11999;
    int nameLength = 5;     // the stored texture-name length (both copies)
    bool unknownTags = true;  // a material block and a tag of a later writer before the piece
    bool paint = true;
};

std::string Bytes(const qorb::CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

// A tetrahedron piece with texture coordinates and texture paint (one face record per face, two
// paint images of which the first is the scene's texture 0), as the exchange writer lays it out:
// binary values, one separator after every tag and value.
std::string Body(const Options& o) {
    qorb::CmemStream s;
    s << "KQUNIT " << 1 << "\n" << "TEXWTH " << 512 << "\n" << "BLKWTH " << 16 << "\n";
    if (o.unknownTags) {
        s << "KQMATR " << 3 << "\n" << 0.5 << " " << 0.25 << "\n";
        s << "XYZABC " << 77 << "\n";
    }
    s << "TOYMSH " << "TYMSID " << 4 << "\n" << "MSANGL " << 30.0 << "\n";
    const double v[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    s << "MSVERT " << 4 << "\n";
    for (const auto& p : v) s << p[0] << " " << p[1] << " " << p[2] << "\n";
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    s << "MSFACE " << 4 << "\n";
    for (const auto& t : f) s << t[0] << " " << t[1] << " " << t[2] << " " << 0 << "\n";
    s << "MSTFNM " << o.nameLength << " " << o.nameLength << "\n";
    s.write("a.bmp", 5);
    s << "\n";
    s << "ISMSST " << true << "\n" << "STCORD " << 4 << "\n";
    for (int i = 0; i < 4; ++i) s << 0.25 * i << " " << 1.0 - 0.25 * i << "\n";
    if (o.paint) {
        s << "TEXPAT" << " \n";
        s << "TPTWTH " << 512 << "\n" << "TPBWTH " << 16 << "\n" << "TPBSZE " << 32 << "\n";
        s << "TPNIMG " << 2 << "\n" << "TPFINF " << 4 << "\n";
        for (int i = 0; i < 4; ++i) s << long(16 * i) << " " << long(0) << "\n" << false << "\n" << (i % 2) << "\n";
        s << "TPIMAG " << 2 << "\n";
        qorb::CImagePixel image;
        image.SetSize(4, 2);
        qorb::BMPImage bmp(image, 24);
        EXPECT_TRUE(bmp.Write(s));
        s << "TPEND " << "\n";
    }
    s << "MSEND " << "\n" << "FILEND";
    return Bytes(s);
}

std::string NoPiece() {
    qorb::CmemStream s;
    s << "KQUNIT " << 1 << "\n" << "FILEND";
    return Bytes(s);
}

std::string Header(int version) { return "Scene exchange\nVER " + std::to_string(version) + "\nHEND\n"; }

fs::path Home() {
    const char* h = std::getenv("CORVANE_HOME");
    fs::path p = h ? fs::path(h) : fs::temp_directory_path() / "corvane-kq-test";
    fs::create_directories(p);
    return p;
}

// The header lines in plain text ahead of the bzip2 data, as the container keeps them.
fs::path WriteKQ(const std::string& name, const std::string& header, const std::string& body) {
    const fs::path p = Home() / name;
    hemrin::CBz2File bz;
    EXPECT_TRUE(bz.OpenWrite(p.string(), 9));
    std::size_t at = 0;
    while (at < header.size()) {
        const std::size_t nl = header.find('\n', at);
        const std::size_t end = nl == std::string::npos ? header.size() : nl + 1;
        EXPECT_GE(bz.Embed(header.data() + at, int(end - at)), 0);
        at = end;
    }
    EXPECT_TRUE(bz.Write(body.data(), int(body.size())));
    EXPECT_TRUE(bz.Close());
    return p;
}

bool ReadMemory(const std::string& bytes, qorb::C3DScene& scene, lumvane::ExchangeScene& out, std::string& error) {
    qorb::CmemStream in;
    in.write(bytes.data(), unsigned(bytes.size()));
    return lumvane::ReadSceneExchange(in, scene, "t.kq", out, error);
}

TEST(SceneExchange, ReadsTheMeshAndItsTexturePaint) {
    platform::PromptRecorder prompts;
    qorb::C3DScene scene;
    scene.CreateTexture();  // the scene's own texture 0
    lumvane::ExchangeScene kq;
    const fs::path file = WriteKQ("toy.kq", Header(11999), Body(Options()));
    ASSERT_TRUE(CDataIO::GetInstance()->ReadKQ(file.string().c_str(), scene, kq)) << CDataIO::GetInstance()->LastError();
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(kq.version, 11999);
    EXPECT_EQ(kq.unit, 1);
    EXPECT_EQ(kq.textureWidth, 512);
    EXPECT_EQ(kq.blockWidth, 16);
    EXPECT_EQ(kq.passedOver, 1);  // one scan passed the material block and the unknown tag
    ASSERT_EQ(kq.meshes.size(), 1u);
    const qorb::CToyMesh& m = kq.meshes[0];
    ASSERT_EQ(m.GetVSize(), 4);
    ASSERT_EQ(m.GetFSize(), 4);
    EXPECT_EQ(m.GetV(3).Co3d().z, 30.0);
    EXPECT_EQ(m.GetF(2).GetIndex(2), 3);
    EXPECT_EQ(m.GetESize(), 6);  // the model mesh gets its edges
    EXPECT_TRUE(m.m_bHasTexCoord);
    EXPECT_EQ(m.GetV(2).UV().x, 0.5);
    EXPECT_EQ(m.m_TexPaint.m_FaceRecords.size(), 4u);
    EXPECT_EQ(m.m_TexPaint.m_FaceRecords[3].x, 48);
    // Paint image 0 is the scene's texture 0; image 1 came from the file into a new texture.
    ASSERT_EQ(m.m_TexPaint.m_ImageTextures.size(), 2u);
    EXPECT_EQ(m.m_TexPaint.m_ImageTextures[0], 0);
    EXPECT_EQ(m.m_TexPaint.m_ImageTextures[1], 1);
    ASSERT_EQ(scene.GetTextureCount(), 2u);
    EXPECT_EQ(scene.GetTexture(1)->GetImage().GetWidth(), 4u);
}

// Refused files: the message, nothing taken into the caller's scene or result.
TEST(SceneExchange, RefusedFilesShowTheMessageAndChangeNothing) {
    Options later;
    later.version = 12000;
    Options badName;
    badName.nameLength = 0x7fffffff;
    Options negName;
    negName.nameLength = -7;
    std::string noEnd = Body(Options());
    noEnd.resize(noEnd.size() - 6);
    const struct {
        const char* what;
        std::string header, body, reason;
    } cases[] = {
        {"version 12000", Header(12000), Body(later), "12000"},
        {"version 15000", Header(15000), Body(later), "12000"},
        {"damaged texture-name length", Header(11999), Body(badName), "piece 1"},
        {"negative texture-name length", Header(11999), Body(negName), "piece 1"},
        {"no FILEND", Header(11999), noEnd, "FILEND"},
        {"no HEND", "VER 11999\n", Body(Options()), "HEND"},
        {"no piece", Header(11999), NoPiece(), "no mesh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PromptRecorder prompts;
        qorb::C3DScene scene;
        scene.CreateTexture();
        lumvane::ExchangeScene kq;
        kq.unit = 42;
        const fs::path file = WriteKQ("bad.kq", c.header, c.body);
        EXPECT_FALSE(CDataIO::GetInstance()->ReadKQ(file.string().c_str(), scene, kq));
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"读入数据失败!"});
        EXPECT_NE(CDataIO::GetInstance()->LastError().find(c.reason), std::string::npos)
            << CDataIO::GetInstance()->LastError();
        EXPECT_EQ(kq.unit, 42);
        EXPECT_TRUE(kq.meshes.empty());
        EXPECT_EQ(scene.GetTextureCount(), 1u);
    }
}

// The container copies what a damaged compressed stream gives and reports success; the body reader
// still refuses the file.
TEST(SceneExchange, CutCompressedFileIsRefused) {
    platform::PromptRecorder prompts;
    const fs::path file = WriteKQ("cut.kq", Header(11999), Body(Options()));
    fs::resize_file(file, fs::file_size(file) * 2 / 3);
    qorb::C3DScene scene;
    scene.CreateTexture();
    lumvane::ExchangeScene kq;
    EXPECT_FALSE(CDataIO::GetInstance()->ReadKQ(file.string().c_str(), scene, kq));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"读入数据失败!"});
    EXPECT_TRUE(kq.meshes.empty());
}

// Every cut of the body fails cleanly: no crash, no read past the end, no allocation beyond the file.
TEST(SceneExchange, EveryTruncationFailsCleanly) {
    const std::string whole = Header(11999) + Body(Options());
    for (std::size_t n = 0; n < whole.size(); ++n) {
        qorb::C3DScene scene;
        scene.CreateTexture();
        lumvane::ExchangeScene kq;
        std::string error;
        EXPECT_FALSE(ReadMemory(whole.substr(0, n), scene, kq, error)) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    qorb::C3DScene scene;
    scene.CreateTexture();
    lumvane::ExchangeScene kq;
    std::string error;
    EXPECT_TRUE(ReadMemory(whole, scene, kq, error)) << error;
}

}  // namespace
