// The exchange mesh record, then its table and edge accessors over the whole loaded mesh.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "qorb/CMesh.h"
#include "qorb/Scene.h"

using namespace qorb;

static void Seeds(corvane::fuzz::Seeds& out) {
    C3DScene scene;
    CMesh m;
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0)}) m.GetVertArray().push_back(p);
    m.GetFaceArray().push_back(CBaseFace(0, 1, 2));
    m.GetFaceArray().push_back(CBaseFace(1, 3, 2));
    CmemStream raw;
    m.Save(raw, scene);
    out.add("no-topology", corvane::fuzz::SeedOf(false, false, raw));
    m.BuildTopology();
    m.GetTVertArray().push_back(Pnt3(0.5, 0.5, 0));
    m.GetNormArray().push_back(Pnt3(0, 0, 1));
    CmemStream full;
    m.Save(full, scene);
    out.add("topology", corvane::fuzz::SeedOf(false, false, full));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    C3DScene scene;
    CMesh m;
    try {
        if (!m.Load(s, scene)) return 0;
    } catch (const IOException&) {
        return 0;
    }
    // What a loaded mesh promises: every table row and reference is there.
    unsigned sum = 0;
    for (unsigned v = 0; v < m.GetVertCount(); ++v) {
        for (unsigned k = 0; k < m.VFRefCount(v); ++k) sum += m.GetFace(int(m.VFRef(v, k)))[0];
        for (unsigned k = 0; k < m.VERefCount(v); ++k) sum += unsigned(m.GetEdge(int(m.VERef(v, k))).p(0));
    }
    for (unsigned e = 0; e < m.GetEdgeCount(); ++e)
        for (unsigned k = 0; k < m.EFRefCount(e); ++k) sum += m.GetFace(int(m.EFRef(e, k)))[1];
    for (unsigned f = 0; f < m.GetFaceCount(); ++f)
        for (int i = 0; i < 3; ++i) {
            sum += unsigned(m.GetEdge(int(m.GetFace(int(f)).GetEdgeRef(i))).p(1));
            sum += m.GetVert(int(m.GetFace(int(f))[i])).x > 0;
        }
    return sum == 0xFFFFFFFFu;
}
