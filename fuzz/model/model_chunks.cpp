// The model section of the design file ("MDMS" ... "TEND ") in both modes, and the 3D-model form. A
// model that reads stays whole, and what it writes reads back and writes the same bytes again.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

using namespace qorb;
using corvane::fuzz::BytesOf;

namespace {

CToyMesh* Square(int id) {
    ZBaseMesh g;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            ZVert v;
            v.Co3d() = v.Co2d() = Pnt3(i, j, 0);
            g.SetV(v);
        }
    ZFace a, b;
    a.SetVertex(0, 1, 3);
    b.SetVertex(0, 3, 2);
    g.SetF(a);
    g.SetF(b);
    g.CreateEdgeInfoOfMesh();
    auto* p = new CToyMesh(g);
    p->ComputeNormals(false, true);
    p->m_MeshId = id;
    p->m_Ntoo.push_back(id);
    CSpline s;
    s.AddCtrlPt(Pnt3(0, 0, 0));
    s.AddCtrlPt(Pnt3(1, 1, 0));
    p->m_SplineVarray.push_back(s);
    return p;
}

bool Write(ZModel& m, CmemStream& s, bool modelForm) {
    C3DScene scene;
    return modelForm ? m.Save(s, scene) : m.SaveWY(s, scene);
}

bool Read(ZModel& m, CmemStream& s, bool modelForm, bool binary) {
    C3DScene scene;
    return modelForm ? m.Load(s, scene) : m.LoadWY(s, scene, 3.0f, ".wy", binary);
}

// Form extra bits: 0 the model section, 1 the 3D-model form (binary only).
void Seeds(corvane::fuzz::Seeds& out) {
    ZModel m;
    m.SetZModelMesh(*std::unique_ptr<CToyMesh>(Square(0)));
    for (int id = 1; id <= 2; ++id) {
        m.InsertOneUnwrappedMesh(m.GetUnwrappedMeshSize() - 1, Square(id));
        m.InsertOneRefinedMesh(m.GetRefinedMeshSize() - 1, Square(id));
    }
    C3DSpline spl;
    spl.AddCtrlPt(Pnt3(0, 0, 0));
    spl.AddCtrlPt(Pnt3(1, 0, 0));
    spl.SetID(4);
    m.AddA3DSpline(spl);
    m.m_CenterFaces.push_back(1);
    for (int i = 0; i < 3; ++i) m.m_CenterPoints.push_back(Pnt3(i, 1, 2));
    m.m_Curvatures.push_back(0.5);
    m.AddLayer();
    m.m_LayerNames[1] = String("back 层 %d");
    m.m_TextureNames.push_back(String());
    CPattern p;
    p.m_MeshId = 1;
    CLineArray2D l;
    l.segments.push_back(Pnt4(0, 0, 1, 1));
    p.m_LineArr.push_back(l);
    m.m_SmctPatterns.push_back(p);
    m.m_LayoutPatterns.push_back(p);
    m.m_SheetWidth = 900;
    for (int form = 0; form < 2; ++form) {
        const bool text = form == 1;
        CmemStream a;
        a.SetAsciiMode(text);
        Write(m, a, false);
        out.add(text ? "model.text" : "model.binary", corvane::fuzz::SeedOf(text, !text, a, 0));
    }
    CmemStream b;
    Write(m, b, true);
    out.add("model_form.binary", corvane::fuzz::SeedOf(false, false, b, 1));
    out.add("empty", std::string(1, '\0'));
}

}  // namespace

CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::MessageHandler quiet = platform::SetMessageHandler([](const platform::MessageRequest&) {
        return IDOK;
    });
    (void)quiet;
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    const bool modelForm = form.extra % 2 == 1;
    if (modelForm && form.text) return 0;
    const bool binary = !form.text;
    ZModel m;
    try {
        if (!Read(m, s, modelForm, binary)) {
            if (m.GetUnwrappedMeshSize() < 1 || m.GetRefinedMeshSize() != m.GetUnwrappedMeshSize()) std::abort();
            return 0;
        }
    } catch (const IOException&) {
        if (m.GetUnwrappedMeshSize() < 1 || m.GetRefinedMeshSize() != m.GetUnwrappedMeshSize()) std::abort();
        return 0;
    }
    // The model stays whole whatever the file held.
    if (m.GetUnwrappedMeshSize() < 1 || m.GetRefinedMeshSize() != m.GetUnwrappedMeshSize()) std::abort();
    if (m.m_LayerShow.size() != m.m_LayerColors.size()) std::abort();
    m.ModifyPickFlagOfHiddenLayer();
    m.IsAllMeshesHidden();
    m.SetTextureOnOriginalModel(-1);
    ZModel copy(m);

    // Written and read back, it settles: from its second writing on the bytes of the model section
    // stay the same, in both forms. (The nested readers may settle a damaged piece on their first
    // read, as a piece whose normals do not match its faces.)
    CmemStream a;
    a.SetAsciiMode(form.text);
    Write(copy, a, modelForm);
    ZModel once;
    if (!Read(once, a, modelForm, binary)) std::abort();
    a.clear();
    Write(once, a, modelForm);
    const std::string first = BytesOf(a);
    ZModel back;
    if (!Read(back, a, modelForm, binary)) std::abort();
    CmemStream b;
    b.SetAsciiMode(form.text);
    Write(back, b, modelForm);
    if (BytesOf(b) != first) std::abort();
    if (back.GetUnwrappedMeshSize() < 1 || back.GetRefinedMeshSize() != back.GetUnwrappedMeshSize()) std::abort();
    return 0;
}
