// The document's sections of the design file: layout, round trip, the tolerant reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "ui/doc/DesignSections.h"
#include "ui/doc/DocState.h"
#include "ui/doc/tests/DocFixture.h"

namespace {

std::string Bytes(const qorb::CmemStream& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size()); }

DesignSections SampleSections() {
    DesignSections s;
    s.unit = 1;
    s.precision = 3;
    s.grid = 5.5;
    s.hasUnit = true;
    s.renderMode2D = 2;
    s.renderMode3D = 1;
    s.viewCorner[0] = qorb::Pnt3(-400, -300, 0);
    s.viewCorner[1] = qorb::Pnt3(400, 300, 0);
    s.meshScale = 2.5;
    s.grainDown = 1;
    s.arrowLower = true;
    s.materialName = "毛绒";
    s.maxWarp = 0.1;
    s.maxDiagonal = 0.2;
    s.maxWeft = 0.3;
    s.materialId = 4;
    return s;
}

std::string WriteBody(const DesignSections& s, const qorb::ZModel& model) {
    qorb::CmemStream out;
    qorb::C3DScene scene;
    EXPECT_TRUE(WriteDesignSections(out, s, model, scene));
    return Bytes(out);
}

std::string WriteBody(const DesignSections& s) { return WriteBody(s, *doctest::SmallDesign()); }

SectionReadResult ReadBody(const std::string& body, DesignSections& out, std::unique_ptr<qorb::ZModel>& model,
                           float version = 3.0f) {
    qorb::C3DScene scene;
    return ReadDesignSections(body, true, version, CString(".wy"), scene, out, model);
}

}  // namespace

TEST(DesignSections, BodyFramingAndSectionOrder) {
    const std::string body = WriteBody(SampleSections());
    ASSERT_EQ(body.compare(0, 9, "PAT\nUNIT "), 0);
    ASSERT_EQ(body.substr(body.size() - 4), "FEND");
    const char* order[] = {"UNIT ", "MATR ", "GMTR ", "RD2D ", "CMRA ", "SCAL ", "EXPF ", "GRAN", "GNDN",
                           "GNUP", "NAME ", "WPDF ", "DGDF ", "WTDF ", "MAID ", "MODL "};
    std::size_t last = 0;
    for (const char* tag : order) {
        std::size_t at = body.find(tag, last);
        ASSERT_NE(at, std::string::npos) << tag;
        EXPECT_GT(at, last == 0 ? 0 : last) << tag;
        last = at;
    }
    // "UNIT " 1 ␠ 3 ␠ 5.5 ␤ in the binary forms.
    const std::string unit = body.substr(4, 5 + 4 + 1 + 4 + 1 + 8 + 1);
    EXPECT_EQ(unit.substr(5, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(unit[9], ' ');
    EXPECT_EQ(unit.back(), '\n');
    // Optional sections only when they hold something.
    EXPECT_EQ(body.find("MDTR "), std::string::npos);
    EXPECT_EQ(body.find("CTRV "), std::string::npos);
}

TEST(DesignSections, RoundTripTable) {
    struct Case {
        int unit;
        double scale;
        unsigned char gran;
        int rd2d, rd3d;
    } cases[] = {{0, 1.0, 0, 0, 0}, {1, 2.5, 1, 1, 2}, {2, 1.0, 1, 2, 1}, {0, 2.5, 0, 1, 3}, {2, 2.5, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " scale " << c.scale << " gran " << int(c.gran));
        DesignSections s = SampleSections();
        s.unit = c.unit;
        s.meshScale = c.scale;
        s.grainDown = c.gran;
        s.renderMode2D = c.rd2d;
        s.renderMode3D = c.rd3d;
        s.arrowUpper = c.gran != 0;
        s.modelTree = {{true, qorb::String("身体")}, {false, qorb::String("ear")}};
        s.curTexture = 2;
        s.curTextureFile = "fur.png";
        s.curTextureScale[1] = 2;
        s.curTextureRotation = 0.5;
        DesignSections back;
        std::unique_ptr<qorb::ZModel> model;
        SectionReadResult r = ReadBody(WriteBody(s), back, model);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.trailer);
        EXPECT_EQ(r.resyncs, 0);
        ASSERT_TRUE(model);
        EXPECT_EQ(back.unit, c.unit);
        EXPECT_EQ(back.precision, 3);
        EXPECT_EQ(back.grid, 5.5);
        EXPECT_EQ(back.meshScale, c.scale);
        EXPECT_EQ(back.grainDown, c.gran);
        EXPECT_EQ(back.renderMode2D, c.rd2d);
        EXPECT_EQ(back.renderMode3D, c.rd3d);
        EXPECT_EQ(back.viewCorner[1].x, 400);
        EXPECT_TRUE(back.arrowLower);
        EXPECT_EQ(back.arrowUpper, c.gran != 0);
        EXPECT_EQ(back.materialName, qorb::String("毛绒"));
        EXPECT_EQ(back.maxWeft, 0.3);
        EXPECT_EQ(back.materialId, 4);
        ASSERT_EQ(back.modelTree.size(), 2u);
        EXPECT_EQ(back.modelTree[0].second, qorb::String("身体"));
        EXPECT_FALSE(back.modelTree[1].first);
        EXPECT_EQ(back.curTexture, 2);
        EXPECT_EQ(back.curTextureFile, qorb::String("fur.png"));
        EXPECT_EQ(back.curTextureScale[1], 2);
        EXPECT_EQ(back.curTextureRotation, 0.5);
        // What was read writes the same bytes again, model included.
        EXPECT_EQ(model->GetUnwrappedMeshSize(), 2);
        EXPECT_TRUE(WriteBody(back, *model) == WriteBody(s));
    }
}

TEST(DesignSections, UnknownSectionAndLongUnitResync) {
    std::string body = WriteBody(SampleSections());
    // Three bytes too many in "UNIT ": its values do not end where they should.
    std::size_t unit = body.find("UNIT ");
    body.insert(unit + 5 + 4 + 1 + 4 + 1 + 8, "xyz");
    // A section nobody knows, 13 bytes, between "SCAL " and "GRAN".
    std::size_t gran = body.find("GRAN");
    body.insert(gran, "ZZZZ 12345678");
    DesignSections back;
    std::unique_ptr<qorb::ZModel> model;
    SectionReadResult r = ReadBody(body, back, model);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(model);
    EXPECT_EQ(r.resyncs, 2);
    EXPECT_EQ(r.log.size(), 2u);
    // The unit section fell back; everything after it read.
    EXPECT_FALSE(back.hasUnit);
    EXPECT_EQ(back.unit, 0);
    EXPECT_EQ(back.meshScale, 2.5);
    EXPECT_EQ(back.grainDown, 1);
    EXPECT_EQ(back.materialId, 4);
    EXPECT_EQ(model->GetUnwrappedMeshSize(), doctest::SmallDesign()->GetUnwrappedMeshSize());
}

TEST(DesignSections, ValuesOutOfRange) {
    // Each bad value leaves its section's defaults and costs one resync; SCAL falls back to 1 in place.
    struct Case {
        const char* name;
        void (*spoil)(DesignSections&);
        int resyncs;
    } cases[] = {
        {"unit 7", [](DesignSections& s) { s.unit = 7; }, 1},
        {"precision 0", [](DesignSections& s) { s.precision = 0; }, 1},
        {"grid negative", [](DesignSections& s) { s.grid = -1; }, 1},
        {"render mode 2D 5", [](DesignSections& s) { s.renderMode2D = 5; }, 1},
        {"scale NaN", [](DesignSections& s) { s.meshScale = std::nan(""); }, 0},
        {"scale 1e9", [](DesignSections& s) { s.meshScale = 1e9; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignSections s = SampleSections();
        c.spoil(s);
        DesignSections back;
        std::unique_ptr<qorb::ZModel> model;
        SectionReadResult r = ReadBody(WriteBody(s), back, model);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.resyncs, c.resyncs);
        EXPECT_GE(back.unit, 0);
        EXPECT_LE(back.unit, 2);
        EXPECT_GE(back.precision, 1);
        EXPECT_GT(back.grid, 0);
        EXPECT_LE(back.renderMode2D, 2);
        EXPECT_TRUE(back.meshScale == 1.0 || back.meshScale == 2.5);
        EXPECT_LE(back.grainDown, 1);
    }
    // Bytes no writer of ours makes: a non-zero geometry count, a grain byte of 2.
    for (const char* tag : {"GMTR ", "GRAN"}) {
        SCOPED_TRACE(tag);
        std::string body = WriteBody(SampleSections());
        body[body.find(tag) + std::strlen(tag)] = std::strlen(tag) == 5 ? 3 : 2;
        DesignSections back;
        std::unique_ptr<qorb::ZModel> model;
        SectionReadResult r = ReadBody(body, back, model);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.resyncs, 1);
        EXPECT_EQ(back.meshScale, 2.5);
        EXPECT_EQ(back.grainDown, std::strlen(tag) == 4 ? 0 : 1);
    }
}

TEST(DesignSections, EveryTruncationFails) {
    const std::string body = WriteBody(SampleSections());
    for (std::size_t n = 0; n < body.size(); ++n) {
        DesignSections back;
        std::unique_ptr<qorb::ZModel> model;
        SectionReadResult r = ReadBody(body.substr(0, n), back, model);
        ASSERT_FALSE(r.ok) << "cut at " << n;
    }
    // Files older than 1.1 may end without the trailer, but never without the model.
    DesignSections back;
    std::unique_ptr<qorb::ZModel> model;
    EXPECT_TRUE(ReadBody(body.substr(0, body.size() - 4), back, model, 1.0f).ok);
    EXPECT_FALSE(ReadBody(body.substr(0, body.find("MODL ")), back, model, 1.0f).ok);
}

// Damage anywhere in the body marks the design damaged: here a spline record of a piece that does not
// end well (a tag no spline knows), which the piece keeps and the model reads on past.
TEST(DesignSections, DamageInsideAPieceMarksTheDesign) {
    const std::string body = WriteBody(SampleSections());
    DesignSections back;
    std::unique_ptr<qorb::ZModel> model;
    SectionReadResult clean = ReadBody(body, back, model);
    ASSERT_TRUE(clean.ok);
    EXPECT_FALSE(clean.damaged);
    std::string spoiled = body;
    const std::size_t at = spoiled.find("SLID ", spoiled.find("EPMS"));
    ASSERT_NE(at, std::string::npos);
    spoiled.replace(at, 4, "SQQQ");
    SectionReadResult r = ReadBody(spoiled, back, model);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.damaged);
}

TEST(DesignSections, OlderModelTagAndBodyOfWorkFile) {
    std::string body = WriteBody(SampleSections());
    body.replace(body.find("MODL "), 5, "CLNP ");
    DesignSections back;
    std::unique_ptr<qorb::ZModel> model;
    EXPECT_TRUE(ReadBody(body, back, model).ok);
    EXPECT_TRUE(model);

    std::string_view found;
    EXPECT_TRUE(DesignBodyOf("Corvane Design File\nVER 3\nLED \nPAT\nUNIT ", found));
    EXPECT_EQ(found, "PAT\nUNIT ");
    EXPECT_FALSE(DesignBodyOf("Corvane Design File\nVER 3\n", found));
    EXPECT_FALSE(DesignBodyOf(std::string(3000, 'x') + "\nLED \n", found));
}

// A design whose header says its data is text ("ASCI 1") reads back as written, its texts whole: an
// empty material name, names with blanks, and an empty one in the model tree included.
TEST(DesignSections, TextFormReads) {
    struct Case {
        const char* material;
        const char* exportExtension;
        const char* texture;
        std::vector<std::pair<bool, qorb::String>> tree;
    } cases[] = {
        {"毛绒", ".dxf", "fur.png", {{true, "身体"}}},
        {"", "", "fur pattern.png", {{true, "left arm"}, {false, ""}, {true, "\"head\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        DesignSections s = SampleSections();
        s.materialName = c.material;
        s.exportExtension = c.exportExtension;
        s.curTexture = 1;
        s.curTextureFile = c.texture;
        s.modelTree = c.tree;
        qorb::CmemStream out;
        out.SetAsciiMode(true);
        qorb::C3DScene scene;
        ASSERT_TRUE(WriteDesignSections(out, s, *doctest::SmallDesign(), scene));
        DesignSections back;
        std::unique_ptr<qorb::ZModel> model;
        SectionReadResult r = ReadDesignSections(Bytes(out), false, 3.0f, CString(".wy"), scene, back, model);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.resyncs, 0);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetUnwrappedMeshSize(), 2);
        EXPECT_EQ(back.unit, 1);
        EXPECT_EQ(back.grid, 5.5);
        EXPECT_EQ(back.meshScale, 2.5);
        EXPECT_EQ(back.grainDown, 1);
        EXPECT_EQ(back.materialName, qorb::String(c.material));
        EXPECT_EQ(back.exportExtension, qorb::String(c.exportExtension));
        EXPECT_EQ(back.maxWarp, 0.1);  // the section after the name
        EXPECT_EQ(back.curTextureFile, qorb::String(c.texture));
        EXPECT_EQ(back.modelTree, c.tree);
        EXPECT_EQ(back.viewCorner[0].x, -400);
    }
}
