// The document's import of meshes and exchange scenes.
#include <gtest/gtest.h>

#include <fstream>

#include "KQFixture.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "qorb/Scene.h"
#include "ui/doc/CWyDoc.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteObj(const std::string& name, const std::string& text) {
    const fs::path p = kqfixture::Home() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// A box of 100 x 200 x 300 (millimetres, as mesh files are taken), corner at (10, 20, 30).
std::string Box() {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "v " + std::to_string(10 + 100 * (i & 1)) + " " + std::to_string(20 + 200 * ((i >> 1) & 1)) + " " +
             std::to_string(30 + 300 * ((i >> 2) & 1)) + "\n";
    s += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    return s;
}

// Extents of the model mesh as the views show them: model × length factor × unit factor ÷ mesh scale.
qorb::Pnt3 ShownSize(const CWyDoc& doc) {
    qorb::Pnt3 hi, lo;
    doc.GetModel()->Get3DMesh().GetRect3D(hi, lo);
    const DocState& s = doc.State();
    return (hi - lo) * (s.m_LengthFactor * s.m_UnitFactor / s.m_MeshScale);
}

TEST(DocImport, MeshIsFittedAndShowsItsOwnLengths) {
    platform::PromptRecorder prompts;
    CWyDoc doc;
    ASSERT_TRUE(doc.ImportFile(CString(WriteObj("box.obj", Box()).string().c_str())));
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_NE(doc.GetModel(), nullptr);
    EXPECT_EQ(doc.GetModel()->Get3DMesh().GetFSize(), 12);
    EXPECT_GT(doc.GetModel()->Get3DMesh().GetESize(), 0);
    // Fitting ratio min(800 / 100, 800 / 200) = 4, of which 0.88.
    EXPECT_DOUBLE_EQ(doc.GetMeshScale(), 0.88 * 4);
    EXPECT_DOUBLE_EQ(doc.State().m_SeamWidth, 4 * 0.88 * 4);
    const qorb::Pnt3 cm = ShownSize(doc);
    EXPECT_NEAR(cm.x, 10.0, 1e-9);
    EXPECT_NEAR(cm.y, 20.0, 1e-9);
    EXPECT_NEAR(cm.z, 30.0, 1e-9);
    EXPECT_TRUE(doc.State().HasDesign());
    EXPECT_TRUE(doc.IsSaveNecessary());  // held by no design file yet

    // A second import starts again from scale 1: the old factor is not applied twice.
    ASSERT_TRUE(doc.ImportFile(CString(WriteObj("box2.obj", Box()).string().c_str())));
    EXPECT_DOUBLE_EQ(doc.GetMeshScale(), 0.88 * 4);
    EXPECT_EQ(doc.State().m_Models.size(), 1u);
}

// A file that fails to read leaves the design, its scale and its scene as they were.
TEST(DocImport, FailedImportLeavesTheDesignUntouched) {
    platform::PromptRecorder prompts;
    CWyDoc doc;
    ASSERT_TRUE(doc.ImportFile(CString(WriteObj("box.obj", Box()).string().c_str())));
    doc.State().m_EditPieces.push_back(0);
    const qorb::ZModel* model = doc.GetModel();
    const qorb::C3DScene* scene = &doc.GetScene();
    kqfixture::Options later;
    later.version = 12000;
    kqfixture::Options badName;
    badName.nameLength = 1 << 30;
    const fs::path files[] = {
        WriteObj("zero.obj", Box() + "f 0 1 2\n"),
        WriteObj("range.obj", Box() + "f 1 2 9\n"),
        WriteObj("short.obj", "v 1 2 3\nv 1 2\n"),
        kqfixture::WriteKQ("later.kq", kqfixture::Header(12000), kqfixture::Body(later)),
        kqfixture::WriteKQ("name.kq", kqfixture::Header(11999), kqfixture::Body(badName)),
        WriteObj("toy.stl", "solid toy\nendsolid\n"),
        kqfixture::Home() / "missing.obj",
    };
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        prompts.Clear();
        EXPECT_FALSE(doc.ImportFile(CString(f.string().c_str())));
        // The message, with the reader's reason under it where it has one.
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].substr(0, prompts.Messages()[0].find('\n')), "读入数据失败!");
        EXPECT_EQ(doc.GetModel(), model);
        EXPECT_EQ(&doc.GetScene(), scene);
        EXPECT_EQ(doc.GetModel()->Get3DMesh().GetFSize(), 12);
        EXPECT_DOUBLE_EQ(doc.GetMeshScale(), 0.88 * 4);
        EXPECT_EQ(doc.State().m_EditPieces.size(), 1u);
    }
}

TEST(DocImport, ExchangeSceneBecomesTheDesign) {
    platform::PromptRecorder prompts;
    CWyDoc doc;
    const fs::path kq = kqfixture::WriteKQ("toy.kq", kqfixture::Header(11999), kqfixture::Body(kqfixture::Options()));
    ASSERT_TRUE(doc.ImportFile(CString(kq.string().c_str())));
    EXPECT_TRUE(prompts.Messages().empty());
    const qorb::CToyMesh& mesh = doc.GetModel()->Get3DMesh();
    EXPECT_EQ(mesh.GetFSize(), 4);
    EXPECT_EQ(mesh.GetESize(), 6);
    EXPECT_EQ(mesh.m_TexPaint.m_FaceRecords.size(), 4u);
    // Paint image 0 is the scene's texture 0; the one the file carries is a texture of its own.
    EXPECT_EQ(doc.GetScene().GetTextureCount(), 2u);
    EXPECT_EQ(mesh.m_TexPaint.m_ImageTextures.size(), 2u);
    EXPECT_EQ(mesh.m_TexPaint.m_ImageTextures[1], 1);
    // The tetrahedron spans 10 x 20 (x, y): ratio min(80, 40).
    EXPECT_DOUBLE_EQ(doc.GetMeshScale(), 0.88 * 40);
    EXPECT_NEAR(ShownSize(doc).z, 3.0, 1e-9);
}

TEST(DocImport, AsksForTheFile) {
    platform::PromptRecorder prompts;
    CWyDoc doc;
    const fs::path box = WriteObj("box.obj", Box());
    prompts.AnswerFiles({std::nullopt, box.string()});
    EXPECT_FALSE(doc.ImportFile());
    EXPECT_EQ(doc.GetModel(), nullptr);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_TRUE(doc.ImportFile());
    ASSERT_NE(doc.GetModel(), nullptr);
    EXPECT_EQ(doc.GetModel()->Get3DMesh().GetFSize(), 12);
    const auto dialogs = prompts.EventsOf(platform::PromptRecorder::Event::FileDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[0].file.open);
    EXPECT_NE(dialogs[0].file.filter.find("*.obj"), std::string::npos);
    EXPECT_NE(dialogs[0].file.filter.find("*.kq"), std::string::npos);
}

}  // namespace
