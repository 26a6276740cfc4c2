#pragma once
// The sample design in a real offscreen 2D view, framed, with helpers between model points and
// window pixels, for the tests of the items on pieces (points, lines, texts, arrows, textures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"

namespace view2dtest {

class PatItems : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
    }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    int Pieces() { return M().GetUnwrappedMeshSize() - 1; }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    CPoint At(const qorb::Pnt3& p) {
        const qorb::Pnt3 s = WindowOf(*w.view, p);
        return CPoint(int(std::floor(s.x)), int(std::floor(s.y)));
    }
    QPoint Q(const qorb::Pnt3& p) {
        const CPoint c = At(p);
        return QPoint(c.x, c.y);
    }
    qorb::Pnt3 ModelOf(CPoint p) {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        qorb::Pnt3 m = w.view->GetGL().Conv2Dto3D(p.x, p.y, qorb::Pnt3());
        w.view->GetGL().EndScene();
        m.z = 0;
        return m;
    }
    // The centroid of a face of piece i.
    qorb::Pnt3 Centroid(int i, int face) {
        const qorb::CToyMesh& p = Piece(i);
        qorb::Pnt3 c(0, 0, 0);
        for (int k = 0; k < 3; ++k) c = c + p.GetV(p.GetF(face).GetIndex(k)).Co2d() * (1.0 / 3);
        c.z = 0;
        return c;
    }
    // The middle of piece i's flattened box: a point well inside for the sample's round pieces.
    qorb::Pnt3 Middle(int i) { return Centroid(i, Piece(i).GetFSize() / 2); }
    // The face centroid of piece i farthest from the piece's lines and arrows: a press there picks
    // none of them, which the default selection would try before points and labels.
    qorb::Pnt3 AwayFromLines(int i) {
        const qorb::CToyMesh& p = Piece(i);
        auto along = [](const qorb::Pnt3& q, double ax, double ay, double bx, double by) {
            const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? std::clamp(((q.x - ax) * dx + (q.y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
            return std::hypot(q.x - ax - t * dx, q.y - ay - t * dy);
        };
        qorb::Pnt3 best = Middle(i);
        double bestGap = -1;
        for (int f = 0; f < p.GetFSize(); ++f) {
            const qorb::Pnt3 c = Centroid(i, f);
            double gap = 1e300;
            for (const auto& line : p.GetLineArr())
                for (const qorb::Pnt4& s : line.segments) gap = std::min(gap, along(c, s.x, s.y, s.z, s.w));
            for (const qorb::CGline& a : p.m_Arrows)
                for (unsigned k = 0; k + 1 < a.seg2D.size(); k += 2)
                    gap = std::min(gap, along(c, a.seg2D[k].x, a.seg2D[k].y, a.seg2D[k + 1].x, a.seg2D[k + 1].y));
            if (gap > bestGap) {
                bestGap = gap;
                best = c;
            }
        }
        return best;
    }
    // Puts piece i on the document's list of pieces the view edits; the default selection picks
    // nothing on a piece that is not there.
    void EditPiece(int i) { w.doc.State().m_EditPieces.push_back(Piece(i).m_MeshId); }
    // Model units per window pixel.
    double PerPixel() { return 2 * w.view->GetViewSize() / w.view->GetGL().Width(); }
    // A point record shown in 2D at p.
    static qorb::CMarkPoint PointAt(const qorb::Pnt3& p, double size) {
        qorb::CMarkPoint m;
        m.basePt2D = p;
        m.size = size;
        m.show2D = true;
        return m;
    }
    PatViewWindow w;
};

} // namespace view2dtest
