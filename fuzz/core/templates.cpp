// The design template, its cut-line record and the cut-line template. What reads must write and
// read back; a binary design template and a cut-line template that read write the same bytes again.
#include <cstdlib>
#include <string>

#include "core/pattern/CGxTemplate.h"
#include "core/pattern/Template.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordFuzz.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"

using namespace qorb;

using corvane::fuzz::BytesOf;

// Form extra: 0 design template, 1 cut-line record, 2 cut-line template (3 and up as 2).
static void Seeds(corvane::fuzz::Seeds& out) {
    Template t;
    CCutlineInfo c;
    c.SetLineID(3);
    c.AddFid(1);
    c.AddEdgeId(2);
    c.AddBaryCenterCoor(Pnt3(0.5, 0.5, 0));
    c.m_bLeft = true;
    c.m_LeftIds.push_back(4);
    c.m_LeftRatios.push_back(0.5f);
    t.AddCutlineMessage(c);
    t.AddDartFlag(1);
    CToyMesh piece;
    ZVert v;
    piece.SetV(v);
    t.AddMesh(piece);
    t.AddRefMesh(piece);
    C3DSpline s;
    s.AddCtrlPt(Pnt3(0, 0, 0));
    s.AddCtrlPt(Pnt3(1, 0, 0));
    t.AddFitSpline(s);
    t.SetTxtFilePath(String("a.txt"));
    CmemStream a;
    t.Save(a);
    out.add("template", corvane::fuzz::SeedOf(false, false, a, 0));
    CmemStream b;
    c.Save(b);
    out.add("cutline", corvane::fuzz::SeedOf(false, false, b, 1));

    CGxTemplate g;
    CPtnLineInfo l;
    l.m_StartLinks.push_back(1);
    l.m_Points.push_back(Pnt3(1, 2, 3));
    l.m_Barys.push_back(Pnt3(1, 0, 0));
    l.m_FaceIds.push_back(0);
    g.m_Lines.push_back(l);
    CGxSpRecord sp;
    sp.m_LineIds.push_back(0);
    g.m_Splines.push_back(sp);
    CGxExRecord e;
    e.m_Name = "ex";
    e.m_GlRecords.push_back(CGxGlRecord());
    e.m_RlRecords.push_back(CGxRlRecord());
    g.m_Extensions.push_back(e);
    CmemStream d;
    g.SaveGxTpMessage(d);
    out.add("gx", corvane::fuzz::SeedOf(false, false, d, 2));
    CmemStream empty;
    CGxTemplate().SaveGxTpMessage(empty);
    out.add("gx_empty", corvane::fuzz::SeedOf(false, false, empty, 2));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::SetMessageHandler([](const platform::MessageRequest&) { return IDOK; });
        return true;
    }();
    (void)quiet;
    CmemStream s;
    corvane::fuzz::Form form;
    if (!corvane::fuzz::ReadForm(data, size, s, form)) return 0;
    if (form.extra == 0) {
        Template t;
        try {
            if (!t.Load(s, 0, 0, 0, false)) return 0;
        } catch (const IOException&) {
            return 0;
        }
        if (s.ascii()) {
            // What the pieces' own older form writes need not read back in text mode.
            CmemStream a;
            a.SetAsciiMode(true);
            t.Save(a);
            Template back;
            try {
                back.Load(a, 0, 0, 0, false);
            } catch (const IOException&) {
            }
            return 0;
        }
        corvane::fuzz::CheckRoundTripWith(
            t, false, [](const Template& x, CmemStream& m) { return x.Save(m); },
            [](Template& x, CmemStream& m) { return x.Load(m, 0, 0, 0, false); });
    } else if (form.extra == 1) {
        CCutlineInfo c;
        try {
            if (!c.Load(s)) return 0;
        } catch (const IOException&) {
            return 0;
        }
        CmemStream a;
        a.SetAsciiMode(s.ascii());
        c.Save(a);
        CCutlineInfo back;
        if (!s.ascii() && !back.Load(a)) std::abort();
    } else {
        CGxTemplate g;
        float version = 0;
        if (!g.LoadGxTpMessage(s, version)) return 0;
        if (s.ascii()) return 0;  // the positional form runs its values together in text mode
        CmemStream a;
        if (!g.SaveGxTpMessage(a)) std::abort();
        const std::string first = BytesOf(a);
        CGxTemplate back;
        if (!back.LoadGxTpMessage(a, version)) std::abort();
        CmemStream b;
        back.SaveGxTpMessage(b);
        if (BytesOf(b) != first) std::abort();
    }
    return 0;
}
