// The document's readers of outside files: the design sections after a design file's header, and the
// pattern template file. A design that reads must write data that reads back, with the same sections;
// a template that reads must leave a piece that writes a template.
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamInput.h"
#include "model/ZModel.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "ui/doc/DesignSections.h"
#include "ui/doc/PatternTemplateFile.h"

using namespace qorb;
using corvane::fuzz::BytesOf;

namespace {

// A small design: a triangle as the model mesh, one piece with a 2D spline and a 2D line.
std::unique_ptr<ZModel> SeedModel() {
    auto model = std::make_unique<ZModel>();
    auto* piece = new CToyMesh;
    const Pnt3 pts[3] = {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}};
    for (const Pnt3& p : pts) {
        ZVert v;
        v.Co3d() = p;
        v.Co2d() = p;
        model->m_Model.SetV(v);
        piece->SetV(v);
    }
    ZFace f;
    f.SetVertex(0, 1, 2);
    model->m_Model.SetF(f);
    piece->SetF(f);
    model->m_Model.CreateEdgeInfoOfMesh();
    piece->CreateEdgeInfoOfMesh();
    CSpline s;
    s.AddCtrlPt(pts[0]);
    s.AddCtrlPt(pts[1]);
    s.AddCtrlPt(pts[2]);
    piece->m_SplineVarray.push_back(s);
    piece->m_SplBoundFlags.push_back(true);
    CLineArray2D l;
    l.segments.push_back(Pnt4(2, 2, 10, 2));
    piece->m_LineArr.push_back(l);
    model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
    return model;
}

std::string WriteDesign(const DesignSections& s, const ZModel& model, bool text) {
    CmemStream out;
    out.SetAsciiMode(text);
    C3DScene scene;
    if (!WriteDesignSections(out, s, model, scene)) std::abort();
    return BytesOf(out);
}

// Form extra bits: 0 the design sections, 1 a pattern template file.
void Seeds(corvane::fuzz::Seeds& out) {
    auto model = SeedModel();
    DesignSections s;
    s.unit = 1;
    s.meshScale = 2.5;
    s.grainDown = 1;
    s.modelTree = {{true, String("身体")}};
    s.curTexture = 0;
    s.curTextureFile = "fur.png";
    // The design in both forms.
    auto add = [&](const std::string& name) {
        for (bool text : {false, true}) {
            CmemStream body;
            std::string bytes = WriteDesign(s, *model, text);
            body.write(bytes.data(), unsigned(bytes.size()));
            out.add(text ? name + " text" : name, corvane::fuzz::SeedOf(text, !text, body, 0));
        }
    };
    add("design");
    // A material without a name and names with blanks: strings that are no single word in text mode.
    s.materialName = "";
    s.modelTree = {{true, String("left arm")}, {false, String("")}};
    s.curTextureFile = "fur pattern.png";
    add("unnamed");
    CmemStream ptn;
    C3DScene scene;
    WritePatternTemplate(ptn, *model->GetUnwrappedMesh(0), scene, 2.0);
    out.add("template", corvane::fuzz::SeedOf(false, true, ptn, 1));
}

}  // namespace

CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool text = data[0] & 1;
    const unsigned extra = data[0] >> 2;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (extra % 2 == 0) {
        DesignSections s;
        std::unique_ptr<ZModel> model;
        C3DScene scene;
        SectionReadResult r = ReadDesignSections(input, !text, 3.0f, CString(".wy"), scene, s, model);
        if (!r.ok) return 0;
        if (!model) std::abort();
        // What read writes in the input's form, and that reads back to the same bytes.
        const std::string first = WriteDesign(s, *model, text);
        DesignSections again;
        std::unique_ptr<ZModel> back;
        C3DScene scene2;
        SectionReadResult r2 = ReadDesignSections(first, !text, 3.0f, CString(".wy"), scene2, again, back);
        if (!r2.ok || r2.resyncs != 0 || !back) std::abort();
        // The sections (everything before the model) write the same bytes again; the model's own
        // records are fuzzed by the model's target.
        const std::string second = WriteDesign(again, *back, text);
        const std::size_t modl = first.find("MODL \n");
        if (modl == std::string::npos || second.compare(0, modl + 6, first, 0, modl + 6) != 0) std::abort();
    } else {
        const std::string path = corvane::fuzz::WriteScratch("input.ptn", input.data(), input.size());
        CToyMesh piece;
        C3DScene scene;
        if (!ReadPatternTemplate(path, piece, scene, 1.0f, 1.0)) return 0;
        CmemStream out;
        WritePatternTemplate(out, piece, scene, 1.0);
        if (BytesOf(out).substr(out.size() - 4) != "FEND") std::abort();
    }
    return 0;
}
