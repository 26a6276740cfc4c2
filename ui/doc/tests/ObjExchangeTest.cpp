// OBJ import and export: the face-line grammar, refused files, outside writers and readers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "MeshOracle.h"
#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/PythonRun.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/ObjReader.h"
#include "ui/doc/ObjWriter.h"

namespace {

namespace fs = std::filesystem;
using meshoracle::Measures;

const char* kFourVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

fs::path Home() {
    const char* h = std::getenv("CORVANE_HOME");
    fs::path p = h ? fs::path(h) : fs::temp_directory_path() / "corvane-obj-test";
    fs::create_directories(p);
    return p;
}

fs::path WriteText(const std::string& name, const std::string& text) {
    const fs::path p = Home() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

std::vector<std::array<int, 3>> Faces(const qorb::CToyMesh& m) {
    std::vector<std::array<int, 3>> out;
    for (int f = 0; f < m.GetFSize(); ++f)
        out.push_back({m.GetF(f).GetIndex(0), m.GetF(f).GetIndex(1), m.GetF(f).GetIndex(2)});
    return out;
}

// One face line after four vertices: the triangles it gives (0-based), or the refusal.
struct FaceCase {
    const char* line;
    std::vector<std::array<int, 3>> triangles;  // empty: the file is refused
    const char* reason = "";                    // part of the refusal's text
};

TEST(ObjReader, FaceLinesAsTheGrammarReadsThem) {
    const FaceCase cases[] = {
        {"f 1 2 3", {{0, 1, 2}}},
        {"f 1/4/7 2/5/8 3/6/9 4/1/1", {{0, 1, 2}, {0, 2, 3}}},
        {"f 1//1 2//2 3//3", {{0, 1, 2}}},
        {"f 1 2 2 3", {{0, 1, 2}}},
        {"f 1 2 1 1 3 3", {{0, 1, 2}}},  // repeats that join no hole are taken once
        {"f\t1\t2\t3\r", {{0, 1, 2}}},
        {"f  1 2 3", {{0, 1, 2}}},
        {"f 1 2 3 4", {{0, 1, 2}, {0, 2, 3}}},
        {"f -4 -3 -2 -1", {{0, 1, 2}, {0, 2, 3}}},
        {"f -1 1 2", {{3, 0, 1}}},
        {"f 0 1 2", {}, "index 0"},
        {"f 1 2 5", {}, "beyond"},
        {"f -5 1 2", {}, "before the first vertex"},
        {"f 000000000001 2 3", {}, "longer than 11"},
        {"f 1 2 x", {}, "not a number"},
        {"f 1 2 99999999999", {}, ""},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string(kFourVertices) + c.line + "\n";
        qorb::CToyMesh mesh;
        std::string error;
        const bool ok = lumvane::ReadObjText(text.c_str(), text.size(), mesh, error);
        if (c.triangles.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_NE(error.find("line 5"), std::string::npos) << error;
            EXPECT_EQ(mesh.GetVSize(), 0);
        } else {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(Faces(mesh), c.triangles);
        }
    }
}

// Repeats are found beyond the first corners too (a long polygon is checked by a set).
TEST(ObjReader, LongPolygonTakesEachCornerOnce) {
    std::string text, face = "f";
    for (int i = 1; i <= 20; ++i) {
        text += "v " + std::to_string(i) + " " + std::to_string(i * i) + " 0\n";
        face += " " + std::to_string(i);
    }
    text += face + " 3 18 1 20\n" + face + "\n";
    qorb::CToyMesh mesh;
    std::string error;
    ASSERT_TRUE(lumvane::ReadObjText(text.c_str(), text.size(), mesh, error)) << error;
    ASSERT_EQ(mesh.GetFSize(), 36);
    for (int f = 0; f < 18; ++f) {
        const std::array<int, 3> want = {0, f + 1, f + 2};
        EXPECT_EQ(Faces(mesh)[std::size_t(f)], want);
        EXPECT_EQ(Faces(mesh)[std::size_t(f) + 18], want);
    }
}

TEST(ObjReader, TakesWhatExportersWrite) {
    // CR LF ends, comments, objects, groups, materials, smoothing, normals, a line element, a
    // polygon, a last line without its line end.
    const std::string text =
        "# exported\r\nmtllib toy.mtl\r\no Toy\r\nv 0 0 0\r\nv 1 0 0 1.0\r\nv 1 1 0\r\nv 0 1 0\r\n"
        "vt 0 0\r\nvt 1 0\r\nvt 1 1\r\nvt 0 1\r\nvn 0 0 1\r\ng body\r\nusemtl fur\r\ns 1\r\n"
        "l 1 2\r\n  f 1/1/1 2/2/1 3/3/1 4/4/1\r\nf 1 2\r\nf 4 3 2";
    qorb::CToyMesh mesh;
    std::string error;
    lumvane::ObjReadStats stats;
    ASSERT_TRUE(lumvane::ReadObjText(text.c_str(), text.size(), mesh, error, &stats)) << error;
    EXPECT_EQ(stats.vertices, 4);
    EXPECT_EQ(stats.triangles, 3);
    EXPECT_EQ(stats.skippedFaces, 1);  // "f 1 2" gives no triangle
    EXPECT_TRUE(stats.texCoords);
    EXPECT_EQ(Faces(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}, {3, 2, 1}}));
    EXPECT_DOUBLE_EQ(mesh.GetV(2).UV().x, 1.0);
    EXPECT_DOUBLE_EQ(mesh.GetV(3).UV().y, 1.0);

    // Texture coordinates that faces do not name and that do not pair with the vertices one to one are
    // dropped, not misplaced.
    const std::string fewer = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1 2 3\n";
    ASSERT_TRUE(lumvane::ReadObjText(fewer.c_str(), fewer.size(), mesh, error, &stats)) << error;
    EXPECT_FALSE(stats.texCoords);
    EXPECT_FALSE(mesh.m_bHasTexCoord);
}

TEST(ObjReader, RefusesVerticesAndFilesItCannotUse) {
    const std::pair<const char*, const char*> cases[] = {
        {"v 1 2\nv 0 0 0\nv 1 0 0\nf 1 2 3\n", "three coordinates"},
        {"v 1 2 nan\nv 0 0 0\nv 1 0 0\nf 1 2 3\n", "finite"},
        {"v 1 2 1e999\nv 0 0 0\nv 1 0 0\nf 1 2 3\n", "three coordinates"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n", "no face"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "no face"},
        {"", "no vertices"},
        {"f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", "beyond"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        qorb::CToyMesh mesh;
        std::string error;
        EXPECT_FALSE(lumvane::ReadObjText(text, std::strlen(text), mesh, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// The normal of face f along the axis (0 x, 1 y, 2 z), by the order of its corners.
double NormalAlong(const qorb::CToyMesh& mesh, int f, int axis) {
    const qorb::Pnt3 a = mesh.GetV(mesh.GetF(f).GetIndex(0)).Co3d();
    const qorb::Pnt3 b = mesh.GetV(mesh.GetF(f).GetIndex(1)).Co3d();
    const qorb::Pnt3 c = mesh.GetV(mesh.GetF(f).GetIndex(2)).Co3d();
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return n[axis];
}

// Polygons become triangles that cover them exactly: an L of area 7 stays 7 whichever corner it starts
// at (a fan from the first corner would give 11 or more), in any plane and either winding.
TEST(ObjReader, ConcavePolygonsAreCoveredExactly) {
    const double L[6][2] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    for (int plane = 0; plane < 3; ++plane)
        for (int start = 0; start < 6; ++start)
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(testing::Message() << "plane " << plane << " start " << start << " reversed " << reversed);
                std::string text;
                for (const auto& c : L) {
                    double p[3] = {0, 0, 0};
                    p[plane] = c[0];
                    p[(plane + 1) % 3] = c[1];
                    p[(plane + 2) % 3] = 5;
                    text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
                }
                text += "f";
                for (int k = 0; k < 6; ++k) {
                    const int i = reversed ? (start + 6 - k) % 6 : (start + k) % 6;
                    text += " " + std::to_string(i + 1);
                }
                text += "\n";
                qorb::CToyMesh mesh;
                std::string error;
                ASSERT_TRUE(lumvane::ReadObjText(text.c_str(), text.size(), mesh, error)) << error;
                const Measures m = meshoracle::Of(mesh);
                EXPECT_EQ(m.triangles, 4);
                EXPECT_NEAR(m.area, 7.0, 1e-9);
                // Every triangle keeps the polygon's winding.
                for (int f = 0; f < mesh.GetFSize(); ++f) EXPECT_GT(NormalAlong(mesh, f, (plane + 2) % 3) * (reversed ? -1 : 1), 0) << f;
            }
}

// A square of side 10 with a square hole of side 4, the hole joined to the outline by a bridge the
// ring runs along both ways: from any corner, either way round, 8 triangles of the area 84 with the
// ring's winding, the hole left open.
TEST(ObjReader, HolesJoinedByABridgeAreLeftOpen) {
    const std::string vertices = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 3 3 0\nv 3 7 0\nv 7 7 0\nv 7 3 0\n";
    const int ring[10] = {1, 2, 3, 4, 1, 5, 6, 7, 8, 5};
    for (int start = 0; start < 10; ++start)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " reversed " << reversed);
            std::string text = vertices + "f";
            for (int k = 0; k < 10; ++k) text += " " + std::to_string(ring[reversed ? (start + 10 - k) % 10 : (start + k) % 10]);
            text += "\n";
            qorb::CToyMesh mesh;
            std::string error;
            ASSERT_TRUE(lumvane::ReadObjText(text.c_str(), text.size(), mesh, error)) << error;
            const Measures m = meshoracle::Of(mesh);
            EXPECT_EQ(m.triangles, 8);
            EXPECT_NEAR(m.area, 84.0, 1e-9);
            for (int f = 0; f < mesh.GetFSize(); ++f) EXPECT_GT(NormalAlong(mesh, f, 2) * (reversed ? -1 : 1), 0) << f;
        }
}

// assimp's test model of a 66-corner face: an outline and a hole joined by an edge that the ring
// passes twice. Our triangles, measured by GEOS (shapely) on the polygon it reads from the file itself,
// cover it exactly: their union is the polygon and their areas add up to its area.
TEST(ObjOutside, AssimpsBridgedConcavePolygonIsCoveredExactly) {
    const fs::path file = "/usr/share/assimp/models/OBJ/concave_polygon.obj";
    if (!fs::exists(file)) GTEST_SKIP() << "assimp-testmodels is not installed";
    if (!corvane::testing::HavePythonModule("shapely")) GTEST_SKIP() << "python3-shapely is not installed";
    qorb::CToyMesh mesh;
    std::string error;
    ASSERT_TRUE(lumvane::ReadObjFile(file.string(), mesh, error)) << error;
    EXPECT_EQ(mesh.GetFSize(), 64);  // 66 corners, the bridge's two ends twice
    const fs::path tris = Home() / "concave_triangles.txt", script = Home() / "concave_cover.py";
    {
        std::ofstream out(tris);
        out.precision(17);
        for (int f = 0; f < mesh.GetFSize(); ++f) {
            EXPECT_GT(NormalAlong(mesh, f, 0), 0) << f;  // the face's own normal is +x
            for (int k = 0; k < 3; ++k) {
                const qorb::Pnt3& p = mesh.GetV(mesh.GetF(f).GetIndex(k)).Co3d();
                out << p.y << " " << p.z << (k < 2 ? " " : "\n");
            }
        }
    }
    const std::string program = "obj, triangles = r'" + file.string() + "', r'" + tris.string() + "'\n"
                                "from shapely.geometry import Polygon\n"
                                "from shapely.ops import unary_union\n"
                                "vs, ring = [], []\n"
                                "for line in open(obj):\n"
                                "    w = line.split()\n"
                                "    if w and w[0] == 'v': vs.append((float(w[2]), float(w[3])))\n"
                                "    if w and w[0] == 'f': ring = [vs[int(t.split('/')[0]) - 1] for t in w[1:]]\n"
                                "poly = Polygon(ring).buffer(0)  # the bridge's two edges cancel\n"
                                "ts = []\n"
                                "for line in open(triangles):\n"
                                "    c = [float(x) for x in line.split()]\n"
                                "    ts.append(Polygon([(c[0], c[1]), (c[2], c[3]), (c[4], c[5])]))\n"
                                "u = unary_union(ts)\n"
                                "print(poly.area, len(poly.interiors), sum(t.area for t in ts),\n"
                                "      poly.symmetric_difference(u).area)\n";
    const auto out = corvane::testing::RunPython(program, script.string());
    ASSERT_TRUE(out.has_value());
    std::istringstream in(*out);
    double polygonArea = 0, sum = 0, outside = 1;
    int holes = 0;
    ASSERT_TRUE(in >> polygonArea >> holes >> sum >> outside) << *out;
    EXPECT_NEAR(polygonArea, 0.245497, 1e-6);
    EXPECT_EQ(holes, 1);
    EXPECT_NEAR(sum, polygonArea, 1e-9);
    EXPECT_LT(outside, 1e-9);
    EXPECT_NEAR(meshoracle::Of(mesh).area, polygonArea, 1e-9);
}

// A face's own texture indices hold; "\" continues a statement, a comment may end one, and a UTF-8
// byte-order mark may open the file. A refusal names the line and the token.
TEST(ObjReader, TextureIndicesContinuationsCommentsAndReasons) {
    const std::string text =
        "\xEF\xBB\xBFv 0 0 0\nv 1 0 \\\n 0\nv 0 1 0\nvt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\n"
        "f 1/2 2/3 \\\r\n 3/1 # the only face\n";
    qorb::CToyMesh mesh;
    std::string error;
    lumvane::ObjReadStats stats;
    ASSERT_TRUE(lumvane::ReadObjText(text.c_str(), text.size(), mesh, error, &stats)) << error;
    ASSERT_EQ(mesh.GetVSize(), 3);
    EXPECT_EQ(Faces(mesh), (std::vector<std::array<int, 3>>{{0, 1, 2}}));
    EXPECT_DOUBLE_EQ(mesh.GetV(1).Co3d().x, 1.0);
    ASSERT_TRUE(stats.texCoords);
    EXPECT_DOUBLE_EQ(mesh.GetV(0).UV().x, 0.2);
    EXPECT_DOUBLE_EQ(mesh.GetV(1).UV().x, 0.3);
    EXPECT_DOUBLE_EQ(mesh.GetV(2).UV().x, 0.1);
    // Written out, vertex i carries its coordinate as vt i.
    const std::string written = lumvane::WriteObjText(mesh, 1.0);
    EXPECT_NE(written.find("f 1/1 2/2 3/3"), std::string::npos) << written;
    EXPECT_NE(written.find("vt 0.2 0.2"), std::string::npos) << written;
    // A face naming a coordinate that is not there costs the texture only.
    const std::string missing = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/9\n";
    ASSERT_TRUE(lumvane::ReadObjText(missing.c_str(), missing.size(), mesh, error, &stats)) << error;
    EXPECT_FALSE(stats.texCoords);

    const std::pair<const char*, const char*> refused[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 3.1+e2 0 0\nf 1 2 3\n", "line 4: '3.1+e2' is not a number"},
        {"# head\n\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 4\n", "line 6: index 4 beyond"},
        {"v 0 0 0\nv 1 \\\n0 0\nv 0 1 0\nf 1 2 x # c\n", "line 5: index \"x\" is not a number"},
    };
    for (const auto& [bad, reason] : refused) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(lumvane::ReadObjText(bad, std::strlen(bad), mesh, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// Whether a face line of the file names one vertex twice. Our grammar takes each corner once, so such
// a polygon (a keyhole, or a face repeated over itself) is another polygon for us than for assimp.
bool RepeatsACorner(const fs::path& file) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string key, token;
        if (!(ls >> key) || key != "f") continue;
        std::set<std::string> seen;
        while (ls >> token)
            if (!seen.insert(token.substr(0, token.find('/'))).second) return true;
    }
    return false;
}

// Every OBJ of Debian's assimp test models that both readers take: the same triangles by area.
TEST(ObjOutside, AssimpTestModelsImportWithAssimpsAreas) {
    const fs::path dir = "/usr/share/assimp/models/OBJ";
    if (!fs::exists(dir)) GTEST_SKIP() << "assimp-testmodels is not installed";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".obj") continue;
        SCOPED_TRACE(entry.path().filename().string());
        if (RepeatsACorner(entry.path())) {
            std::cout << entry.path().filename() << ": a face repeats a corner, not compared\n";
            continue;
        }
        Measures oracle;
        std::string error;
        if (!meshoracle::AssimpMeasures(entry.path(), oracle, error) || oracle.triangles == 0) continue;
        qorb::CToyMesh mesh;
        if (!lumvane::ReadObjFile(entry.path().string(), mesh, error)) {
            std::cout << entry.path().filename() << ": ours refused: " << error << "\n";
            continue;
        }
        Measures same;
        ASSERT_TRUE(meshoracle::AssimpTrianglesOnOurVertices(entry.path(), mesh, same, error)) << error;
        const Measures ours = meshoracle::Of(mesh);
        EXPECT_EQ(ours.triangles, oracle.triangles);
        EXPECT_TRUE(meshoracle::Near(ours.area, same.area, 1e-9)) << ours.area << " " << same.area;
        // On assimp's own single-precision positions the areas differ only by that rounding.
        EXPECT_TRUE(meshoracle::Near(ours.area, oracle.area, 1e-4)) << ours.area << " " << oracle.area;
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// A refused file shows the message and leaves the mesh the caller holds as it was.
TEST(CDataIO, RefusedObjShowsTheMessageAndKeepsTheMesh) {
    platform::PromptRecorder prompts;
    qorb::CToyMesh held;
    const std::string good = std::string(kFourVertices) + "f 1 2 3 4\n";
    ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(WriteText("good.obj", good).string().c_str(), held));
    ASSERT_EQ(held.GetFSize(), 2);
    EXPECT_EQ(held.GetESize(), 5);  // edges built on import

    for (const char* name : {"bad.obj", "missing.obj"}) {
        SCOPED_TRACE(name);
        prompts.Clear();
        fs::path p = Home() / name;
        if (std::string(name) == "bad.obj") p = WriteText(name, std::string(kFourVertices) + "f 1 2 0\n");
        EXPECT_FALSE(CDataIO::GetInstance()->ReadObj(p.string().c_str(), held));
        EXPECT_FALSE(CDataIO::GetInstance()->LastError().empty());
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"读入数据失败!\n" + CDataIO::GetInstance()->LastError()});
        EXPECT_EQ(held.GetFSize(), 2);
        EXPECT_EQ(held.GetVSize(), 4);
    }
}

// A box made as PLY here, turned into OBJ by assimp's exporter (v/vt/vn groups, "mtllib", "usemtl",
// quads): our import measures as assimp's reading of the PLY.
TEST(ObjOutside, AssimpExportOfAPlyImportsWithItsMeasures) {
    const fs::path ply = WriteText("box.ply",
                                   "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
                                   "property float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
                                   "property float s\nproperty float t\nelement face 6\n"
                                   "property list uchar int vertex_indices\nend_header\n"
                                   "0 0 0 -1 -1 -1 0 0\n10 0 0 1 -1 -1 1 0\n10 20 0 1 1 -1 1 1\n0 20 0 -1 1 -1 0 1\n"
                                   "0 0 30 -1 -1 1 0 0\n10 0 30 1 -1 1 1 0\n10 20 30 1 1 1 1 1\n0 20 30 -1 1 1 0 1\n"
                                   "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n");
    const fs::path obj = Home() / "box.obj";
    std::string log;
    ASSERT_EQ(meshoracle::Run("assimp export " + meshoracle::Quote(ply) + " " + meshoracle::Quote(obj), &log), 0)
        << log;
    std::ifstream in(obj);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The forms this test is about are really in the file.
    for (const char* form : {"mtllib", "usemtl", "vt ", "vn ", "/"}) EXPECT_NE(written.find(form), std::string::npos) << form;

    Measures oracle;
    std::string error;
    ASSERT_TRUE(meshoracle::AssimpMeasures(ply, oracle, error)) << error;
    qorb::CToyMesh mesh;
    ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(obj.string().c_str(), mesh)) << CDataIO::GetInstance()->LastError();
    const Measures ours = meshoracle::Of(mesh);
    EXPECT_EQ(ours.triangles, 12);
    EXPECT_EQ(ours.triangles, oracle.triangles);
    EXPECT_NEAR(ours.area, 2200.0, 1e-9);
    EXPECT_NEAR(ours.area, oracle.area, 1e-9);
    EXPECT_NEAR(std::fabs(ours.volume), 6000.0, 1e-9);
    EXPECT_NEAR(ours.volume, oracle.volume, 1e-9);
    EXPECT_NEAR(mesh.Get3DArea(), 2200.0, 1e-9);
}

// Meshes nobody here wrote: the CGAL demo data (triangles, quads, colours), converted by assimp.
TEST(ObjOutside, CgalDemoMeshesImportWithAssimpsMeasures) {
    ASSERT_TRUE(corvane::testing::HaveCgalDemoData()) << "libcgal-demo is not installed";
    const fs::path dir = Home() / "cgal";
    fs::create_directories(dir);
    for (const char* name : {"elephant.off", "torus_quad.off", "cube_quad.off", "3torus.off"}) {
        SCOPED_TRACE(name);
        std::string log;
        ASSERT_TRUE(corvane::testing::ExtractCgalDemoMeshes(dir, {name}));
        const fs::path off = corvane::testing::CgalDemoMesh(dir, name);
        const fs::path obj = fs::path(off).replace_extension(".obj");
        ASSERT_EQ(meshoracle::Run("assimp export " + meshoracle::Quote(off) + " " + meshoracle::Quote(obj), &log), 0)
            << log;
        Measures oracle;
        std::string error;
        ASSERT_TRUE(meshoracle::AssimpMeasures(off, oracle, error)) << error;
        qorb::CToyMesh mesh;
        ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(obj.string().c_str(), mesh)) << CDataIO::GetInstance()->LastError();
        const Measures ours = meshoracle::Of(mesh);
        EXPECT_GT(ours.triangles, 0);
        EXPECT_EQ(ours.triangles, oracle.triangles);
        // assimp holds single-precision coordinates.
        EXPECT_TRUE(meshoracle::Near(ours.area, oracle.area, 1e-5)) << ours.area << " " << oracle.area;
        EXPECT_NEAR(ours.volume, oracle.volume, 1e-5 * (std::fabs(oracle.volume) + std::pow(oracle.area, 1.5)));
    }
}

// The npm registry's Stanford bunny (positions and 0-based cells), written as OBJ by node.
TEST(ObjOutside, StanfordBunnyFromNpm) {
    const fs::path dir = fs::path(CORVANE_BINARY_DIR) / "npm-fixtures";
    const fs::path pkg = dir / "node_modules/bunny/index.js";
    std::string log;
    if (!fs::exists(pkg) &&
        meshoracle::Run("npm install --no-audit --no-fund --prefix " + meshoracle::Quote(dir) + " bunny", &log) != 0) {
        if (meshoracle::Run("npm ping", nullptr) != 0) GTEST_SKIP() << "the npm registry is unreachable: " << log;
        FAIL() << log;
    }
    const fs::path obj = Home() / "bunny.obj";
    const std::string script =
        "const b=require(process.argv[1]);let s='';"
        "for(const p of b.positions)s+='v '+p.join(' ')+'\\n';"
        "for(const c of b.cells)s+='f '+c.map(i=>i+1).join(' ')+'\\n';"
        "require('fs').writeFileSync(process.argv[2],s);console.log('cells:'+b.cells.length)";
    ASSERT_EQ(meshoracle::Run("node -e \"" + script + "\" " + meshoracle::Quote(pkg) + " " + meshoracle::Quote(obj), &log),
              0) << log;
    const long cells = meshoracle::NumberAfter(log, "cells:");
    EXPECT_EQ(cells, 3674);

    Measures oracle;
    std::string error;
    ASSERT_TRUE(meshoracle::AssimpMeasures(obj, oracle, error)) << error;
    qorb::CToyMesh mesh;
    ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(obj.string().c_str(), mesh)) << CDataIO::GetInstance()->LastError();
    const Measures ours = meshoracle::Of(mesh);
    EXPECT_EQ(ours.triangles, cells);
    EXPECT_EQ(ours.triangles, oracle.triangles);
    EXPECT_TRUE(meshoracle::Near(ours.area, oracle.area, 1e-5)) << ours.area << " " << oracle.area;
    EXPECT_NEAR(ours.volume, oracle.volume, 1e-5 * (std::fabs(oracle.volume) + std::pow(oracle.area, 1.5)));
}

// Our export: assimp's reader counts its vertices and faces as we wrote them, and our import of it
// gives back the mesh to 1e-9 relative once the scale is put back.
TEST(ObjOutside, ExportReadByAssimpAndBackByUs) {
    qorb::CToyMesh mesh;
    // A closed, textured mesh with coordinates that are not short decimals.
    const std::string text =
        "v 0.1 0.2 0.3\nv 10.7 0.11 0.13\nv 0.3 20.9 0.17\nv 0.19 0.23 31.001\n"
        "vt 0 0\nvt 1 0\nvt 0 1\nvt 0.5 0.5\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\n";
    ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(WriteText("tet.obj", text).string().c_str(), mesh));
    const double scale = 2.5 / 3.0;  // model units per millimetre
    for (int i = 0; i < mesh.GetVSize(); ++i) mesh.GetV(i).Co3d() = mesh.GetV(i).Co3d() * scale;

    for (bool uv : {true, false}) {
        SCOPED_TRACE(uv ? "with texture coordinates" : "without");
        mesh.m_bHasTexCoord = uv;
        const fs::path out = Home() / "export.obj";
        ASSERT_TRUE(CDataIO::GetInstance()->WriteObj(out.string().c_str(), mesh, scale));
        std::string info;
        ASSERT_EQ(meshoracle::Run("assimp info " + meshoracle::Quote(out), &info), 0) << info;
        // With texture coordinates assimp's tangent step splits corners, so only the bare mesh keeps
        // its vertex count through assimp's vertex joining.
        if (uv)
            EXPECT_GE(meshoracle::NumberAfter(info, "Vertices:"), mesh.GetVSize()) << info;
        else
            EXPECT_EQ(meshoracle::NumberAfter(info, "Vertices:"), mesh.GetVSize()) << info;
        EXPECT_EQ(meshoracle::NumberAfter(info, "Faces:"), mesh.GetFSize()) << info;

        qorb::CToyMesh back;
        ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(out.string().c_str(), back));
        ASSERT_EQ(back.GetVSize(), mesh.GetVSize());
        EXPECT_EQ(Faces(back), Faces(mesh));
        EXPECT_EQ(back.m_bHasTexCoord, uv);
        for (int i = 0; i < mesh.GetVSize(); ++i) {
            const qorb::Pnt3 a = mesh.GetV(i).Co3d(), b = back.GetV(i).Co3d() * scale;
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(meshoracle::Near(a[k], b[k], 1e-9)) << i << " " << a[k] << " " << b[k];
            if (uv) {
                EXPECT_EQ(back.GetV(i).UV().x, mesh.GetV(i).UV().x);
            }
        }
    }
}

TEST(CDataIO, ExportRefusesABadScaleAndKeepsTheOldFile) {
    platform::PromptRecorder prompts;
    qorb::CToyMesh mesh;
    ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(WriteText("one.obj", std::string(kFourVertices) + "f 1 2 3\n").string().c_str(), mesh));
    const fs::path out = WriteText("keep.obj", "old");
    for (double scale : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(CDataIO::GetInstance()->WriteObj(out.string().c_str(), mesh, scale));
    // A folder that is a file cannot take the new file.
    EXPECT_FALSE(CDataIO::GetInstance()->WriteObj((out / "x.obj").string().c_str(), mesh, 1.0));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>(4, "保存数据失败!"));
    std::ifstream in(out);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old");
}

}  // namespace
