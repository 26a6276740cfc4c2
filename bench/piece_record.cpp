// Writing and reading a piece of 1 000 000 faces through its design-file record, against writing and
// reading the same values (positions, normals, faces) straight through the file stream in the same
// run. The counter "ratio" is record time over raw time; it should stay below 1.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/MeshRecordBench.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

namespace {

using namespace qorb;

void BM_PieceRecordVsRaw(benchmark::State& state) {
    const bool text = state.range(0) != 0;
    static const std::unique_ptr<CToyMesh> grid = bench_raw::CurvedGrid(1000000);
    const CToyMesh& piece = *grid;
    const std::string path = (std::filesystem::temp_directory_path() / "corvane_bench_piece.wy").string();
    C3DScene scene;
    double record = 0, raw = 0;
    for (auto _ : state) {
        record += bench_raw::Seconds([&] {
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
        raw += bench_raw::Seconds([&] {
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
