#pragma once
// The seam-edit sphere seen from the front and zoomed to it, so that the control-point tools can be
// given window points; with helpers for a line's path and for a line made past the network's checks.
#include <cmath>

#include "platform/Prompt.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/SeamEditFixture.h"

namespace ctrlptfix {

using namespace seamfix;

class CtrlPtEdit : public SeamEdit {
protected:
    void SetUp() override {
        SeamEdit::SetUp();
        // The sphere's faces are wound inwards; the tools pick faces turned towards the viewer.
        for (int f = 0; f < Mesh().GetFSize(); ++f) Mesh().GetF(f).Normal() = Mesh().GetF(f).Normal() * -1.0;
        for (int v = 0; v < Mesh().GetVSize(); ++v) Mesh().GetV(v).Normal() = Mesh().GetV(v).Normal() * -1.0;
        w.view->SetStandardView(0);
        w.view->ZoomToModel();
    }
    CPoint Screen(const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, d = 0;
        EXPECT_TRUE(proj.Capture(w.view) && proj.Project(p, x, y, d));
        return CPoint(int(std::lround(x)), int(std::lround(y)));
    }
    // The middle of a line's path with its face: between its middle crossings.
    At Middle(int i) {
        const C3DLine& l = Net().GetCLine(unsigned(i));
        const unsigned k = l.ipts.size() / 2;
        if (l.ipts.size() < 2) return {(l.cpt[0] + l.cpt[1]) * 0.5, l.cf[0]};
        return {(l.ipts[k - 1] + l.ipts[k]) * 0.5, l.ifs[k - 1]};
    }
    // A line of any kind put into the network as it is, with its crossings: the way a design file can
    // hold lines that the drawing tools would refuse.
    int ForceLine(const At& a, const At& b, int type, int layer = 0) {
        const Pnt3 n = Mesh().GetIntersectingPlaneNormal(a.p, a.face, b.p, b.face);
        C3DLine line;
        EXPECT_TRUE(line.Create(&Mesh(), unsigned(a.face), a.p, unsigned(b.face), b.p, n, type, layer));
        line.id = Net().GetNewId();
        Net().ComputeInterPointsWith(line, &Mesh(), true);
        Net().AddCLine(line);
        return int(Net().GetCLineSize()) - 1;
    }
    // The record our writer makes of one line.
    std::string LineRecord(const C3DLine& l) {
        qorb::CmemStream s;
        EXPECT_TRUE(l.SaveV100(s));
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    const C3DSpline& Spline(int s) { return M().GetOneFitSpline(s); }
    const C3DLine& LineOf(int s, int seg) { return Net().GetCLine(unsigned(IndexOf(Spline(s).m_ClineIds[unsigned(seg)]))); }
    // Every line of the spline is in the network and the lines run from control point to control point.
    void ExpectSplineLinesJoin(int s) {
        const C3DSpline& sp = Spline(s);
        const int n = sp.GetCtrlPtCount();
        const int segs = sp.IsClosed() ? n : n - 1;
        ASSERT_EQ(int(sp.m_ClineIds.size()), segs);
        for (int k = 0; k < segs; ++k) {
            ASSERT_GE(IndexOf(sp.m_ClineIds[unsigned(k)]), 0) << "segment " << k;
            const C3DLine& l = LineOf(s, k);
            EXPECT_LT((l.cpt[0] - sp.GetCtrlPt(k)).GetLength(), 1e-6) << "segment " << k;
            EXPECT_LT((l.cpt[1] - sp.GetCtrlPt((k + 1) % n)).GetLength(), 1e-6) << "segment " << k;
        }
    }
    std::vector<At> Arc(int n, double z, double y0 = 0.2) {
        std::vector<At> at;
        for (int i = 0; i < n; ++i) {
            const double x = -1 + 2.0 * i / (n - 1);
            at.push_back(Surface(x, y0 + 0.3 * (1 - x * x), z));
        }
        return at;
    }
    platform::PromptRecorder prompts;
};

}  // namespace ctrlptfix
