// The piece readers: the design-file record, the older form, the pattern template and the exchange
// piece. A piece that reads in a form with a writer writes what reads back to the same bytes.
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordFuzz.h"
#include "qorb/Scene.h"
#include "qorb/Texture.h"

using namespace qorb;

namespace {

ZBaseMesh Square() {
    ZBaseMesh g;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            ZVert v;
            v.Co3d() = Pnt3(i, j, 0);
            v.Co2d() = Pnt3(i, j, 0);
            g.SetV(v);
        }
    ZFace a, b;
    a.SetVertex(0, 1, 3);
    b.SetVertex(0, 3, 2);
    g.SetF(a);
    g.SetF(b);
    g.CreateEdgeInfoOfMesh();
    return g;
}

CToyMesh SeedPiece() {
    CToyMesh t(Square());
    t.m_bUnwrapped = true;
    t.m_Type = 2;
    t.m_LoopPts.push_back(Pnt3(1, 1, 0));
    CSpline s;
    s.AddCtrlPt(Pnt3(0, 0, 0));
    s.AddCtrlPt(Pnt3(1, 0, 0));
    t.m_SplineVarray.push_back(s);
    t.m_SplBoundFlags.push_back(true);
    CLineArray2D line;
    line.segments.push_back(Pnt4(0, 0, 1, 0));
    t.m_LineArr.push_back(line);
    t.m_3DCline.AddCLine(C3DLine());
    CMarkPoint m;
    m.face = 1;
    m.bary = Pnt3(0.2, 0.3, 0.5);
    t.m_MarkPts.push_back(m);
    t.m_Notch3D.push_back(CNotch3D());
    t.m_Notch2D.push_back(CNotch2D());
    t.m_Arrows.push_back(CGline());
    CFreehandLine pencil;
    pencil.pts3D.push_back(Pnt3(0.5, 0.2, 0));
    pencil.faceIds.push_back(0);
    t.m_PencilLines.push_back(pencil);
    t.m_ButtonHoles.push_back(_ButtonHole());
    t.m_TexFileName = String("fabric.bmp");
    LOGFONTA font{};
    font.lfHeight = -24;
    C2DText label(CString("前片"), Pnt3(0.2, 0.4, 0), font, 1, 0, 0, 45, 0);
    label.SetAngle(0.5);  // a turned label: its escapement is read back as its direction
    t.m_Texts.push_back(label);
    return t;
}

}  // namespace

// Form extra bits: 0 design record, 1 older form, 2 template, 3 exchange piece.
static void Seeds(corvane::fuzz::Seeds& out) {
    C3DScene scene;
    scene.CreateTexture();
    const CToyMesh piece = SeedPiece();
    for (int form = 0; form < 2; ++form) {
        const bool text = form == 1;
        CmemStream a, b;
        a.SetAsciiMode(text);
        b.SetAsciiMode(text);
        piece.SaveWY(a, scene);
        piece.SavePtnTemplate(b, scene);
        const std::string n = std::to_string(form);
        out.add("record." + n, corvane::fuzz::SeedOf(text, !text, a, 0));
        out.add("template." + n, corvane::fuzz::SeedOf(text, !text, b, 2));
    }
    CmemStream old;
    piece.Save(old, scene);
    out.add("older", corvane::fuzz::SeedOf(false, false, old, 1));
    CmemStream kq;
    kq.SetAsciiMode(true);
    kq << "TYMSID 3\nMSANGL 30\nMSVERT 3\n0 0 0\n1 0 0\n0 1 0\nMSFACE 1\n0 1 2 5\nMSTFNM 5 a.bmp\nISMSST 1\nMSEND \n";
    out.add("exchange", corvane::fuzz::SeedOf(true, false, kq, 3));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    C3DScene scene;
    scene.CreateTexture();
    CToyMesh p;
    // The readers set the stream's mode themselves: binary with separators unless text is asked.
    const bool sep = !form.text;
    // What reads writes what reads back and writes the same bytes again.
    auto roundTrip = [&](auto write, auto read) {
        corvane::fuzz::CheckRoundTripWith(p, form.text, write, read);
    };
    switch (form.extra % 4) {
        case 0:
            if (!p.LoadWY(s, scene, 1.0f, "fuzz.wy", sep)) return 0;
            roundTrip([&](const CToyMesh& x, CmemStream& m) { return x.SaveWY(m, scene); },
                      [&](CToyMesh& x, CmemStream& m) { return x.LoadWY(m, scene, 3.0f, "fuzz.wy", sep); });
            // The labels read turn and mirror with their piece whatever direction they came with.
            for (C2DText& t : p.m_Texts) t.Rotate(Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 0));
            p.MirrorX(1.0, false);
            break;
        case 1:
            s.SetAsciiMode(false);
            if (!p.Load(s, scene)) return 0;
            form.text = false;
            roundTrip([&](const CToyMesh& x, CmemStream& m) { return x.Save(m, scene); },
                      [&](CToyMesh& x, CmemStream& m) { return x.Load(m, scene); });
            break;
        case 2:
            if (!p.LoadPtnTemplate(s, scene, 1.0f, "fuzz.ptn", sep)) return 0;
            roundTrip([&](const CToyMesh& x, CmemStream& m) { return x.SavePtnTemplate(m, scene); },
                      [&](CToyMesh& x, CmemStream& m) { return x.LoadPtnTemplate(m, scene, 3.0f, "fuzz.ptn", sep); });
            break;
        default:
            p.LoadKQ(s, scene, 11000, "fuzz.kq", sep);  // no writer of this form
            break;
    }
    return 0;
}
