// A notch placed by the notch tool, then clicked without a tool and dragged along its seam with real
// Qt mouse events: it follows the seam on both pieces and the release records one notch-drag step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sys/SysManager.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/edit3d/tests/NotchSeamFixture.h"

using qorb::Pnt3;

namespace {

class IdleNotch : public linetest::ManagerFirst, public linetest::LineMaking {
protected:
    void SetUp() override {
        LineMaking::SetUp();
        seam = Line(5, -100, 5, 100);
        ASSERT_GE(seam, 0);
        notchfix::AddSeamPieces(*Model(), {Pnt3(5, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), 300},
                                Net().GetCLine(unsigned(seam)), 1);
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
    }
    QPoint At(double x, double y) {
        const CPoint p = Screen(Pnt3(x, y, 0));
        return QPoint(p.x, p.y);
    }
    int seam = -1;
};

} // namespace

TEST_F(IdleNotch, ANotchDraggedAlongItsSeamIsOneNotchDragStep) {
    w.view->ToggleNotchTool();
    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, 17));
    w.Click(Qt::LeftButton, At(5, 17));
    qorb::CToyMesh& piece = *w.doc.GetUnwrappedMesh(0);
    ASSERT_EQ(piece.m_Notch3D.size(), 1u);
    const double y0 = piece.m_Notch3D[0].lines[0].cpt[0].y;
    w.view->ToggleNotchTool();
    ASSERT_EQ(w.view->GetToolMode(), TOOL_NONE);
    const int before = w.doc.modifyCount;
    const int notches = int(w.doc.GetUnwrappedMesh(0)->m_Notch3D.size() + w.doc.GetUnwrappedMesh(1)->m_Notch3D.size());
    // A press inside the notch's mark: its corners' centre.
    const qorb::CNotch3D& n = piece.m_Notch3D[0];
    Pnt3 centre;
    for (int k = 0; k < 3; ++k) centre = centre + piece.GetVertexBy3DBaryInfo(n.faces[k], n.bary[k]) * (1.0 / 3);
    const CPoint c = Screen(centre);
    const QPoint from(c.x, c.y), to = At(5, 45);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
    ASSERT_GE(w.view->m_nSelNotch, 0);
    // Along the seam from the notch to the release.
    for (int k = 1; k <= 4; ++k) w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, y0 + (45 - y0) * k / 4), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
    // The dragged notch now lies on the seam near the release; no notch was lost on the way.
    int total = 0, there = 0;
    for (int i = 0; i < 2; ++i)
        for (const qorb::CNotch3D& r : w.doc.GetUnwrappedMesh(i)->m_Notch3D) {
            ++total;
            const Pnt3& p = r.lines[0].cpt[0];
            there += std::abs(p.y - 45) < 2 * UnitsPerPixel() && std::abs(p.x - 5) < 1e-9;
        }
    EXPECT_EQ(total, notches);
    EXPECT_GE(there, 1);
    EXPECT_EQ(w.doc.modifyCount, before + 1);
    const qorb::cvector<int> codes = E().m_undo.GetStepCodes(E().m_undo.GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 8);
    E().UnDo();
    ASSERT_EQ(piece.m_Notch3D.size(), 1u);
    EXPECT_NEAR(piece.m_Notch3D[0].lines[0].cpt[0].y, y0, 1e-9);
}
