// The shaded frame of the 3D view (clear, lights, projection, the model surface from its buffers) on
// a 1 000 000-face sphere and on CGAL's demo bear after one Loop subdivision (110 592 faces), in a
// 1000 x 800 offscreen context, against the same triangles drawn in immediate mode and by one bare
// glDrawElements from a ready vertex buffer. The three are timed in turn, medians of one run; the
// counter "rebuilds" counts the buffer builds over all timed frames (0: nothing changed, nothing built).
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/subdivision_method_3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/piece/CToyMesh.h"
#include "platform/OffscreenGL.h"
#include "testsupport/CgalDemoData.h"
#include "testsupport/SphereMesh.h"
#include "ui/view3d/ModelSurface.h"

using qorb::Pnt3;

namespace {

constexpr int kWidth = 1000, kHeight = 800;
constexpr int kRounds = 15;

// CGAL's bear, subdivided once by Loop's scheme, scaled to about 300 units.
bool MakeBear(qorb::CToyMesh& m) {
    using K = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    if (!corvane::testing::HaveCgalDemoData()) return false;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-bench-surface";
    std::filesystem::create_directories(dir);
    if (!corvane::testing::ExtractCgalDemoMeshes(dir, {"bear.off"})) return false;
    Mesh sm;
    std::ifstream in(corvane::testing::CgalDemoMesh(dir, "bear.off"));
    if (!(in >> sm)) return false;
    CGAL::Subdivision_method_3::Loop_subdivision(sm, CGAL::parameters::number_of_iterations(1));
    for (Mesh::Vertex_index v : sm.vertices()) {
        const K::Point_3& p = sm.point(v);
        qorb::ZVert z;
        z.Co3d() = Pnt3(p.x() * 150, p.y() * 150, p.z() * 150);
        m.SetV(z);
    }
    for (Mesh::Face_index f : sm.faces()) {
        int c[3], k = 0;
        for (Mesh::Vertex_index v : sm.vertices_around_face(sm.halfedge(f))) c[k++] = int(v.idx());
        qorb::ZFace z;
        z.SetVertex(c[0], c[1], c[2]);
        m.SetF(z);
    }
    m.ComputeNormals(true, true);
    std::filesystem::remove_all(dir);
    return true;
}

// The frame's fixed state as the view sets it up: one light, colour material, depth test.
void StartFrame() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = double(kWidth) / kHeight;
    glOrtho(-400, 400, -400 / a, 400 / a, -20000, 20000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float pos[4] = {0, 0, 10000, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
}

using benchtime::Median;
using benchtime::MsSince;

void Compare(benchmark::State& state, qorb::CToyMesh& mesh) {
    platform::OffscreenGL gl(kWidth, kHeight);
    if (!gl.IsValid() || !gl.MakeCurrent()) return state.SkipWithError("no offscreen OpenGL");
    CModelSurface surface;
    ModelSurfaceStyle style;
    style.model = RGB(255, 255, 0);

    // The bare baseline: the same visible triangles in one ready buffer pair.
    std::vector<float> vn;
    std::vector<std::uint32_t> idx;
    for (int i = 0; i < mesh.GetVSize(); ++i) {
        const Pnt3 &p = mesh.GetV(i).Co3d(), &n = mesh.GetV(i).Normal();
        vn.insert(vn.end(), {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z)});
    }
    for (int f = 0; f < mesh.GetFSize(); ++f)
        for (int k = 0; k < 3; ++k) idx.push_back(std::uint32_t(mesh.GetF(f).GetIndex(k)));
    GLuint buf[2];
    glGenBuffers(2, buf);
    glBindBuffer(GL_ARRAY_BUFFER, buf[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vn.size() * 4), vn.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    auto viewFrame = [&] {
        StartFrame();
        surface.DrawModelSurface(1, mesh, style, nullptr, nullptr);
        glFinish();
    };
    auto immediate = [&] {
        StartFrame();
        mesh.RenderShade(style.model, 1);
        glFinish();
    };
    auto bare = [&] {
        StartFrame();
        glBindBuffer(GL_ARRAY_BUFFER, buf[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf[1]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 24, nullptr);
        glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        glColor3f(1, 1, 0);
        glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glFinish();
    };
    viewFrame();  // the one build, when the mesh arrives
    const int builds = surface.Buffers().BuildCount();
    std::vector<double> tv, ti, tb;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            viewFrame();
            tv.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            immediate();
            ti.push_back(MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            bare();
            tb.push_back(MsSince(t0));
        }
        state.SetIterationTime(Median(tv) / 1000);
    }
    const double v = Median(tv), i = Median(ti), b = Median(tb);
    state.counters["faces"] = mesh.GetFSize();
    state.counters["frame_ms"] = v;
    state.counters["immediate_ms"] = i;
    state.counters["bare_ms"] = b;
    state.counters["vs_bare"] = v / b;
    state.counters["vs_immediate"] = v / i;
    state.counters["rebuilds"] = surface.Buffers().BuildCount() - builds;
    surface.Buffers().Release();
    glDeleteBuffers(2, buf);
}

void BM_ShadedFrameSphere1M(benchmark::State& state) {
    static qorb::CToyMesh mesh;
    if (!mesh.GetFSize()) corvane::testing::AddSphere(mesh, Pnt3(0, 0, 0), 150, 1000, 500);  // 1 000 000 faces
    Compare(state, mesh);
}
BENCHMARK(BM_ShadedFrameSphere1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShadedFrameBear(benchmark::State& state) {
    static qorb::CToyMesh mesh;
    if (!mesh.GetFSize() && !MakeBear(mesh)) return state.SkipWithError("no libcgal-demo data");
    Compare(state, mesh);
}
BENCHMARK(BM_ShadedFrameBear)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
