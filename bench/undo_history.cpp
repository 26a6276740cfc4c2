// The undo history's hot paths. Undo and redo of a cut-line step of 100 added lines in networks of
// 1 000 and 10 000 lines: the lines are found through maps, so the two sizes take about the same
// time. Recording the deformation of a model of 1 000 000 faces (code 49) against one copy of its
// vertex positions and texture-paint records, which is what the tool itself pays to fill the pending
// data: recording takes the records over instead of copying them again. Its counters give the memory
// one code-49 step holds (computed from the records and measured as resident memory) and a full ring.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <random>

#include "model/ZModel.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/UndoHistory.h"

namespace {

using qorb::C3DLine;
using qorb::Pnt3;

// A document with an empty design, its own settings folder and a history reset for it.
struct Session {
    corvane::testing::ScopedHome home;
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    CUndoHistory history;
    qorb::ZModel* model = doc->State().NewModel();
    Session() { history.Reset(doc.get()); }
    ~Session() {
        history.Clear();
        doc.reset();
        delete CSysManager::GetInstance();
    }
};

void Link(C3DLine& from, int to, const Pnt3& p) {
    from.interClineIds.push_back(to);
    from.interpInFIds.push_back(0);
    from.interp.push_back(p);
}

// A chain of lines, each linked to its neighbours, with a path of a few dozen points.
void Chain(qorb::CSeamLine& net, int lines) {
    for (int i = 0; i < lines; ++i) {
        C3DLine l;
        l.id = i + 1;
        l.type = C3DLine::kCuttingLine;
        l.cpt[0] = Pnt3(i, 0, 0);
        l.cpt[1] = Pnt3(i + 1, 0, 0);
        for (int k = 0; k < 32; ++k) {
            l.ipts.push_back(Pnt3(i + k / 32.0, 0.1, 0));
            l.edges.push_back(k);
            l.ifs.push_back(k);
        }
        if (i > 0) Link(l, i, l.cpt[0]);
        if (i + 1 < lines) Link(l, i + 2, l.cpt[1]);
        net.AddCLine(l);
    }
    net.SetMaxId(lines);
}

void BM_UndoRedoCutlines(benchmark::State& state) {
    Session s;
    qorb::CSeamLine& net = s.model->GetCutLine();
    Chain(net, int(state.range(0)));
    // The edit: 100 new lines, each crossing a line of the network, which links back.
    std::mt19937 rng(2);
    _CutlineSet& set = s.doc->State().m_Pending.cutlines;
    for (int k = 0; k < 100; ++k) {
        C3DLine l = net.clines[0];
        l.id = net.GetNewId();
        l.interClineIds.clear();
        l.interpInFIds.clear();
        l.interp.clear();
        C3DLine& crossed = net.clines[rng() % net.GetCLineSize()];
        const Pnt3 p(crossed.cpt[0].x + 0.5, 0, 0);
        Link(l, crossed.id, p);
        Link(crossed, l.id, p);
        qorb::CInterSectInfoOfCline record;
        record.pt = p;
        record.clineIds.push_back(crossed.id);
        l.interSectInfos.push_back(record);
        net.AddCLine(l);
        set.lines.push_back(l);
        set.lineKinds.push_back(3);
    }
    s.history.Record(2, nullptr, nullptr);
    for (auto _ : state) {
        s.history.Undo();
        s.history.Redo();
    }
    benchmark::DoNotOptimize(net.GetCLineSize());
    state.SetItemsProcessed(state.iterations() * 200);
}

constexpr int kFaces = 1000000;

// A model mesh of kFaces faces in a grid, with one texture-paint record per face.
void BigModel(qorb::ZModel& model) {
    qorb::CToyMesh& mesh = model.m_Model;
    const int k = 708;  // 2 x 707 x 707 faces, just under a million; the rest in one more row
    mesh.m_vertices.reserve(k * (k + 1));
    for (int y = 0; y <= k; ++y)
        for (int x = 0; x < k; ++x) {
            qorb::ZVert v;
            v.Co3d() = Pnt3(x, y, 0);
            mesh.m_vertices.push_back(v);
        }
    mesh.m_faces.reserve(kFaces);
    for (int y = 0; y < k && int(mesh.m_faces.size()) < kFaces; ++y)
        for (int x = 0; x + 1 < k && int(mesh.m_faces.size()) < kFaces; ++x) {
            qorb::ZFace f;
            f.SetVertex(y * k + x, y * k + x + 1, (y + 1) * k + x);
            mesh.m_faces.push_back(f);
            f.SetVertex(y * k + x + 1, (y + 1) * k + x + 1, (y + 1) * k + x);
            if (int(mesh.m_faces.size()) < kFaces) mesh.m_faces.push_back(f);
        }
    mesh.m_TexPaint.m_FaceRecords.resize(mesh.m_faces.size());
}

// What a deforming tool puts aside: the vertex positions and the paint records.
_CutlineSnapshot ShapeOf(const qorb::ZModel& model) {
    _CutlineSnapshot s;
    const qorb::CToyMesh& mesh = model.m_Model;
    s.vertices.reserve(mesh.m_vertices.size());
    for (const qorb::ZVert& v : mesh.m_vertices) s.vertices.push_back(v.Co3d());
    s.facePaint = mesh.m_TexPaint.m_FaceRecords;
    return s;
}

void BM_CopyShapeArrays(benchmark::State& state) {
    Session s;
    BigModel(*s.model);
    for (auto _ : state) {
        _CutlineSnapshot copy = ShapeOf(*s.model);
        benchmark::DoNotOptimize(copy.facePaint.size());
    }
    state.counters["faces"] = double(s.model->m_Model.m_faces.size());
}

// The bytes a shape record holds in its arrays.
double BytesOf(const _CutlineSnapshot& r) {
    return double(r.vertices.capacity()) * sizeof(Pnt3) + double(r.facePaint.capacity()) * sizeof(qorb::_TexPaintRecord) +
           double(r.lines.capacity()) * sizeof(qorb::C3DLine) + double(r.splines.capacity()) * sizeof(qorb::C3DSpline);
}

// The process's resident memory in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * double(::sysconf(_SC_PAGESIZE));
}

void BM_RecordModelShape(benchmark::State& state) {
    Session s;
    BigModel(*s.model);
    double stepBytes = 0, stepResident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round from an empty history: twenty deformations of this size would not fit in memory.
        s.history.Reset(nullptr);
        const double before = ResidentBytes();
        stepBytes = 0;
        for (int i = 0; i < 2; ++i) {
            s.doc->State().m_Pending.m_TransformSnapshots.push_back(ShapeOf(*s.model));
            stepBytes += BytesOf(s.doc->State().m_Pending.m_TransformSnapshots.back());
        }
        state.ResumeTiming();
        s.history.Record(49, nullptr, nullptr);
        benchmark::DoNotOptimize(s.history.GetUndoDepth());
        state.PauseTiming();
        stepResident = ResidentBytes() - before;
        state.ResumeTiming();
    }
    // What the history holds for code 49: a before and an after record per step, in a ring of
    // kSteps steps (a model without lines or splines; these add their copies on top).
    state.counters["faces"] = double(s.model->m_Model.m_faces.size());
    state.counters["step_MB"] = stepBytes / 1e6;
    state.counters["step_resident_MB"] = stepResident / 1e6;
    state.counters["ring_MB"] = stepBytes * CUndoHistory::kSteps / 1e6;
    state.counters["per_face_B"] = stepBytes / 2 / double(s.model->m_Model.m_faces.size());
}

}  // namespace

BENCHMARK(BM_UndoRedoCutlines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyShapeArrays)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordModelShape)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
