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
#include "KQFixture.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/SceneExchange.h"

namespace {

namespace fs = std::filesystem;
using namespace kqfixture;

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
