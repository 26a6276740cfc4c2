// Writing and reading a piece of 1 000 000 faces through its design-file record, against writing and
// reading the same values (positions, normals, faces) straight through the file stream in the same
// run. The counter "ratio" is record time over raw time; it should stay below 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/RawMeshValues.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

namespace {

using namespace qorb;

// A grid of about faces triangles, gently curved so the normals vary.
CToyMesh BigPiece(int faces) {
    int n = 1;
    while (2 * n * n < faces) ++n;
    ZBaseMesh g;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            ZVert v;
            v.Co3d() = Pnt3(i, j, 0.001 * (i * i + j * j));
            v.Co2d() = Pnt3(i, j, 0);
            v.Normal() = Pnt3(0, 0, 1);
            g.SetV(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            ZFace f1, f2;
            f1.SetVertex(a, b, c);
            f2.SetVertex(a, c, d);
            g.SetF(f1);
            g.SetF(f2);
        }
    CToyMesh t;
    t.m_vertices = std::move(g.m_vertices);
    t.m_faces = std::move(g.m_faces);
    return t;
}

double Seconds(auto&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PieceRecordVsRaw(benchmark::State& state) {
    const bool text = state.range(0) != 0;
    static const CToyMesh piece = BigPiece(1000000);
    const std::string path = (std::filesystem::temp_directory_path() / "corvane_bench_piece.wy").string();
    C3DScene scene;
    double record = 0, raw = 0;
    for (auto _ : state) {
        record += Seconds([&] {
            {
                CStreamFile out(path.c_str(), CStreamFile::modeWrite);
                out.SetAsciiMode(text);
                piece.SaveWY(out, scene);
                out.close();
            }
            CStreamFile in(path.c_str(), CStreamFile::modeRead);
            CToyMesh back;
            if (!back.LoadWY(in, scene, 1.0f, "bench.wy", !text) || back.GetFSize() != piece.GetFSize())
                state.SkipWithError("piece did not read back");
        });
        raw += Seconds([&] {
            {
                CStreamFile out(path.c_str(), CStreamFile::modeWrite);
                out.SetAsciiMode(text);
                bench_raw::WriteValues(out, piece);
                out.close();
            }
            CStreamFile in(path.c_str(), CStreamFile::modeRead);
            in.SetAsciiMode(text);
            cvector<ZVert> verts;
            cvector<ZFace> faces;
            bench_raw::ReadValues(in, text, piece, verts, faces);
            benchmark::DoNotOptimize(faces[0]);
        });
    }
    std::remove(path.c_str());
    state.counters["record_s"] = record / double(state.iterations());
    state.counters["raw_s"] = raw / double(state.iterations());
    state.counters["ratio"] = record / raw;
}
BENCHMARK(BM_PieceRecordVsRaw)->Arg(0)->Arg(1)->ArgNames({"text"})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
