// Our topology and OBJ face-line reading against outside readers on public test meshes: CGAL's
// Surface_mesh on the OFF meshes of CGAL's demo data, assimp on its OBJ test models.
#include "core/mesh/NameLists.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/TestHome.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qorb;
namespace fs = std::filesystem;

namespace {
using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The location is fixed, so the OBJ comparison skips itself when this directory does not exist.
const char kAssimpModels[] = "/usr/share/assimp/models/OBJ";

struct Counts {
    int vertices, edges, faces, boundaryLoops;
};

// ok turns false when add_face returns the null face, which CGAL does for a triangle that would
// break the manifold. The loop carries on after that, so the counts can be compared only if ok
// stayed true.
Counts CgalCounts(const meshfix::Soup& s, bool& ok) {
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> vs;
    for (const Pnt3& p : s.pts) vs.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    ok = true;
    for (const auto& t : s.tris)
        if (sm.add_face(vs[size_t(t[0])], vs[size_t(t[1])], vs[size_t(t[2])]) == SurfaceMesh::null_face()) ok = false;
    // A border halfedge has no face, and next() on it leads to the following border halfedge of
    // the same loop. Marking the whole walk as seen makes the outer loop skip the rest of it, so a
    // hole with four sides counts once, not four times.
    std::set<SurfaceMesh::Halfedge_index> seen;
    int loops = 0;
    for (auto h : sm.halfedges()) {
        if (!sm.is_border(h) || seen.count(h)) continue;
        ++loops;
        // The insertion is the work, so the body is empty. It fails once the walk is back at its
        // first halfedge, and that ends the loop.
        for (auto g = h; seen.insert(g).second; g = sm.next(g)) {
        }
    }
    return {int(sm.number_of_vertices()), int(sm.number_of_edges()), int(sm.number_of_faces()), loops};
}

Counts OurCounts(const meshfix::Soup& s) {
    ZBaseMesh m = meshfix::Build(s);
    cvector<int> loops;
    int n = m.GetLoopNum(loops, 0, 0);
    return {m.GetVSize(), m.GetESize(), m.GetFSize(), n};
}
} // namespace

TEST(MeshOracle, TopologyAgreesWithCgalSurfaceMesh) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    const std::vector<std::string> files = {"elephant.off",      "elephant-with-holes.off", "double-torus-example.off",
                                            "3torus.off",        "cube-ouvert.off",         "corner_tris_with_hole.off",
                                            "blobby_3cc.off"};
    ASSERT_TRUE(corvane::testing::ExtractCgalDemoMeshes(home.path(), files));
    int withBoundary = 0, closed = 0;
    for (const std::string& f : files) {
        meshfix::Soup s = meshfix::ReadOff(corvane::testing::CgalDemoMesh(home.path(), f).string());
        // A file that could not be read might give zeros on both sides and so appear to agree.
        ASSERT_FALSE(s.tris.empty()) << f;
        bool manifold = false;
        Counts want = CgalCounts(s, manifold);
        ASSERT_TRUE(manifold) << f;
        Counts got = OurCounts(s);
        EXPECT_EQ(got.vertices, want.vertices) << f;
        EXPECT_EQ(got.edges, want.edges) << f;
        EXPECT_EQ(got.faces, want.faces) << f;
        EXPECT_EQ(got.boundaryLoops, want.boundaryLoops) << f;
        // The Euler characteristic ties the three counts together: a single closed surface gives 2
        // for a sphere and -2 for a double torus.
        EXPECT_EQ(got.vertices - got.edges + got.faces, want.vertices - want.edges + want.faces) << f;
        (want.boundaryLoops > 0 ? withBoundary : closed)++;
    }
    // Both floors keep the list from drifting to meshes of one kind, which would leave boundary
    // loops or closed surfaces untested.
    EXPECT_GE(withBoundary, 2);
    EXPECT_GE(closed, 2);
}

namespace {
// Triangles of an OBJ file by our face-line reader, with the vertex count known at each line.
// dropped: the repeated indices that our reader takes once and assimp keeps (each makes one more
// triangle there).
int OurObjTriangles(const std::string& path, int& refused, int& dropped) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int vertices = 0, total = 0;
    refused = dropped = 0;
    cvector<IntVec3> tris;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos) continue;
        // The view runs to the end of the line, so data() is null-terminated, which matters
        // because the reader below gets just the pointer. It stays valid until the next getline.
        std::string_view l(line.c_str() + i);
        // The blank after the letter keeps vn and vt lines out of the vertex count.
        if (l.size() > 1 && l[0] == 'v' && (l[1] == ' ' || l[1] == '\t')) ++vertices;
        if (l.size() > 1 && l[0] == 'f' && (l[1] == ' ' || l[1] == '\t')) {
            std::string err;
            int n = GetFaceNumber(l.data(), tris, vertices, &err);
            if (!err.empty()) ++refused;
            total += n;
            std::istringstream tokens{std::string(l.substr(1))};
            int k = 0;
            for (std::string t; tokens >> t;) ++k;
            // A polygon of k corners splits into k - 2 triangles. With 5 tokens of which one
            // repeats, 3 are expected and our reader gives 2, so dropped grows by 1. Lines that
            // give no triangle are left out.
            if (n > 0) dropped += (k - 2) - n;
        }
    }
    return total;
}

// Loads assimp at run time, so the test can skip where the library is absent; decltype takes the
// function types from the headers without needing the symbols at link time. The function pointers
// are valid while this object holds the library open.
struct AssimpReader {
    void* lib = nullptr;
    decltype(&aiImportFile) importFile = nullptr;
    decltype(&aiReleaseImport) release = nullptr;
    AssimpReader() {
        lib = dlopen("libassimp.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        importFile = reinterpret_cast<decltype(importFile)>(dlsym(lib, "aiImportFile"));
        release = reinterpret_cast<decltype(release)>(dlsym(lib, "aiReleaseImport"));
    }
    ~AssimpReader() {
        if (lib) dlclose(lib);
    }
    // Has to be checked before Triangles, which calls through both pointers without a test.
    bool ok() const { return importFile && release; }
    // Returns -1 for a failed import, so that a failure differs from a file with no triangles.
    // Points and lines stay as they are under aiProcess_Triangulate, hence the check for three
    // indices.
    int Triangles(const std::string& path) {
        const aiScene* scene = importFile(path.c_str(), aiProcess_Triangulate);
        if (!scene) return -1;
        int n = 0;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f) n += scene->mMeshes[m]->mFaces[f].mNumIndices == 3;
        release(scene);
        return n;
    }
};
} // namespace

TEST(MeshOracle, ObjTriangleCountsAgreeWithAssimp) {
    AssimpReader assimp;
    if (!fs::exists(kAssimpModels) || !assimp.ok()) GTEST_SKIP() << "assimp or its test models are not installed";
    const std::vector<std::string> files = {"box.obj",          "spider.obj",          "WusonOBJ.obj",
                                            "concave_polygon.obj", "multiple_spaces.obj", "cube_usemtl.obj",
                                            "regr01.obj",        "box_longline.obj",    "testmixed.obj"};
    int withRepeats = 0;
    int compared = 0;
    for (const std::string& f : files) {
        const std::string path = std::string(kAssimpModels) + "/" + f;
        // A missing model is passed over; the floor on compared below stops the test from
        // succeeding with too few files.
        if (!fs::exists(path)) continue;
        int refused = 0, dropped = 0;
        int ours = OurObjTriangles(path, refused, dropped);
        int theirs = assimp.Triangles(path);
        ASSERT_GE(theirs, 0) << f;
        EXPECT_EQ(refused, 0) << f;
        EXPECT_EQ(ours + dropped, theirs) << f;
        // Counts files, not repeats: a file adds 1 however many indices it dropped.
        withRepeats += dropped > 0;
        ++compared;
    }
    EXPECT_GE(compared, 5);
    EXPECT_GE(withRepeats, 1);  // concave_polygon.obj and box_longline.obj repeat indices
}
