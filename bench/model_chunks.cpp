// The model section of the design file: writing and reading a design of 20 pieces with 1 000 000
// faces in all through the chunk writer and reader into a memory stream, against writing and reading
// the same values (positions, normals, faces of every piece) straight through a memory stream in the
// same run. Counters: time per face of both and "ratio", chunks over raw (it should stay below 1.5),
// and "ratio_to_pieces", chunks over the 20 piece records written and read alone. The program keeps
// freed memory for reuse and so does this benchmark; under the C library's default the readers pay
// again for the fresh pages of every read's mesh records, which weighs on the chunks' extra records
// (edges, adjacency) more than on the raw values.
// A second benchmark reports the memory of the mesh-operation history for a 100 000-face piece: one
// record and the full history the model keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "bench/MeshRecordBench.h"
#include "model/ZModel.h"
#include "platform/MemoryReuse.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

namespace {

using namespace qorb;
using bench_raw::CurvedGrid;
using bench_raw::Seconds;

constexpr int kPieces = 20;
constexpr int kFaces = 1000000;

const ZModel& Design() {
    static const std::unique_ptr<ZModel> m = [] {
        auto d = std::make_unique<ZModel>();
        for (int i = 0; i < kPieces; ++i) {
            d->InsertOneUnwrappedMesh(i, CurvedGrid(kFaces / kPieces, i + 1).release());
            d->InsertOneRefinedMesh(i, new CToyMesh());
        }
        return d;
    }();
    return *m;
}

void BM_ModelChunksVsRaw(benchmark::State& state) {
    const bool text = state.range(0) != 0;
    const ZModel& design = Design();
    long faces = 0;
    for (int i = 0; i < kPieces; ++i) faces += design.GetUnwrappedMesh(i)->GetFSize();
    C3DScene scene;
    // The 20 piece records alone, for what the chunks add around them.
    const auto piecesAlone = [&] {
        CmemStream s(1u << 20);
        s.SetAsciiMode(text);
        for (int p = 0; p < kPieces; ++p) design.GetUnwrappedMesh(p)->SaveWY(s, scene);
        std::vector<CToyMesh> back(kPieces);
        for (CToyMesh& piece : back)
            if (!piece.LoadWY(s, scene, 3.0f, ".wy", !text)) state.SkipWithError("a piece did not read back");
    };
    const auto chunkSection = [&] {
        CmemStream s(1u << 20);
        s.SetAsciiMode(text);
        design.SaveWY(s, scene);
        ZModel back;
        if (!back.LoadWY(s, scene, 3.0f, ".wy", !text) || back.GetUnwrappedMeshSize() != kPieces + 1)
            state.SkipWithError("the design did not read back");
    };
    const auto rawValues = [&] {
        CmemStream s(1u << 20);
        s.SetAsciiMode(text);
        for (int p = 0; p < kPieces; ++p) bench_raw::WriteValues(s, *design.GetUnwrappedMesh(p));
        // Every piece's values stay in memory, as a read design does.
        std::vector<cvector<ZVert>> allVerts(kPieces);
        std::vector<cvector<ZFace>> allFaces(kPieces);
        for (int p = 0; p < kPieces; ++p) {
            bench_raw::ReadValues(s, text, *design.GetUnwrappedMesh(p), allVerts[p], allFaces[p]);
            benchmark::DoNotOptimize(allFaces[p][0]);
        }
    };
    // One untimed round first: the first touch of a few hundred megabytes of fresh pages is the
    // kernel's cost, not the readers', and it would fall on whichever runs first.
    piecesAlone();
    chunkSection();
    rawValues();
    double chunks = 0, pieces = 0, raw = 0;
    for (auto _ : state) {
        chunks += Seconds(chunkSection);
        pieces += Seconds(piecesAlone);
        raw += Seconds(rawValues);
    }
    const double n = double(state.iterations());
    state.counters["chunks_ns_per_face"] = chunks / n / double(faces) * 1e9;
    state.counters["raw_ns_per_face"] = raw / n / double(faces) * 1e9;
    state.counters["pieces_ns_per_face"] = pieces / n / double(faces) * 1e9;
    state.counters["ratio"] = chunks / raw;
    state.counters["ratio_to_pieces"] = chunks / pieces;
}
BENCHMARK(BM_ModelChunksVsRaw)->Arg(0)->Arg(1)->ArgNames({"text"})->Unit(benchmark::kMillisecond)->Iterations(3);

std::size_t HeapInUse() {
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// One record of a 100 000-face piece (the piece and its refined mesh copied), then the history after
// more records than it keeps: it holds m_MaxMeshOps records and no more.
void BM_HistoryMemory(benchmark::State& state) {
    const std::unique_ptr<CToyMesh> piece = CurvedGrid(100000, 1);
    piece->CreateEdgeInfoOfMesh();
    double perRecord = 0, full = 0, kept = 0;
    for (auto _ : state) {
        ZModel m;
        CMeshInfo info;
        info.m_OpCodes.push_back(1);
        info.m_MeshCopies.push_back(*piece);
        info.m_RefinedCopies.push_back(*piece);
        const std::size_t before = HeapInUse();
        m.RecordMeshOps(info);
        perRecord = double(HeapInUse() - before);
        for (int i = 0; i < m.m_MaxMeshOps + 4; ++i) m.RecordMeshOps(info);
        full = double(HeapInUse() - before);
        kept = double(m.m_MeshOps.size());
    }
    state.counters["record_MB"] = perRecord / 1e6;
    state.counters["history_MB"] = full / 1e6;
    state.counters["records_kept"] = kept;
    state.counters["faces"] = double(piece->GetFSize());
}
BENCHMARK(BM_HistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// With the allocator setting the program starts with (its application object makes it): freed mesh
// records stay with the process for the next read.
int main(int argc, char** argv) {
    platform::KeepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
