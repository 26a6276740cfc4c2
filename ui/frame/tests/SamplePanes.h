#pragma once
// The sample design open in a design window, with its panes, the pointer's places on the model and
// the pixels a pane shows.
#include "DesignWindow.h"
#include "MenuItems.h"
#include "SampleWindow.h"

#include "platform/ui/GLSurface.h"
#include "qorb/Stream.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace frametest {

using qorb::Pnt3;

// The pixels a pane shows: its surface holds the last frame it drew. With $CORVANE_SNAPSHOT_DIR set
// and a name given they are kept there as name.png.
inline std::vector<std::uint8_t> PaneShown(CGLView& v, const char* name = nullptr) {
    QApplication::processEvents();
    std::vector<std::uint8_t> px = v.GetGL().GetSurface()->ReadPixels();
    const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
    if (dir && name) {
        std::vector<std::uint8_t> shot = px;
        for (std::size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
        QImage(shot.data(), v.GetGL().Width(), v.GetGL().Height(), QImage::Format_RGBA8888)
            .save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    return px;
}

// A key pressed on a pane, which takes the keyboard focus first as a click on it gives it.
inline void PressOn(QWidget* pane, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    pane->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(pane, Qt::Key(key), mods);
    QApplication::processEvents();
}

// The sample design open in a design window, with the panes and the pointer's places on the model.
struct SamplePanes : SampleDesignWindow {
    CModelView& V() { return *d.frame->m_pModelView; }
    CPatView& P() { return *d.frame->m_pPatView; }
    CLayoutView& L() { return *d.layout(); }
    QWidget* W3() { return V().GetSafeWidget(); }
    QWidget* W2() { return P().GetSafeWidget(); }
    qorb::CToyMesh& Piece(int k) { return *model->GetUnwrappedMesh(k); }
    // A command used as a user uses it: its shown, enabled toolbar button clicked, else its menu item
    // chosen; false when neither is usable.
    bool Use(UINT id) { return UseCommand(mw, id); }
    QPoint At(const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, depth = 0;
        if (!proj.Capture(&V()) || !proj.Project(p, x, y, depth)) return QPoint(-1, -1);
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    // A window point inside piece k where the 3D view picks that piece: its face nearest its centre
    // among those turned to the viewer.
    QPoint OnPiece(int k) {
        qorb::CToyMesh& p = Piece(k);
        Pnt3 c;
        for (int v = 0; v < p.GetVSize(); ++v) c += p.GetV(v).Co3d();
        c = c / double(std::max(1, p.GetVSize()));
        std::vector<std::pair<double, Pnt3>> faces;
        for (int f = 0; f < p.GetFSize(); ++f) {
            const qorb::ZFace& F = p.GetF(f);
            const Pnt3 m = (p.GetV(F.GetIndex(0)).Co3d() + p.GetV(F.GetIndex(1)).Co3d() + p.GetV(F.GetIndex(2)).Co3d()) / 3.0;
            faces.push_back({(m - c).GetLength(), m});
        }
        std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [d, m] : faces) {
            const QPoint q = At(m);
            if (V().GetEditEngine().PickUnwrappedPiece(CPoint(q.x(), q.y())) == k) return q;
        }
        return QPoint(-1, -1);
    }
    // The piece whose grain line a click at its middle selects in the 3D view, and that point.
    int PieceWithPickableArrow(QPoint& at) {
        for (int k = 0; k + 1 < model->GetUnwrappedMeshSize(); ++k) {
            const qorb::CToyMesh& p = Piece(k);
            if (p.m_Arrows.empty() || p.m_Arrows[0].partPts[0].empty()) continue;
            const qorb::cvector<Pnt3>& trunk = p.m_Arrows[0].partPts[0];
            at = At(trunk[trunk.size() / 2]);
            int arrow = -1, part = -1;
            if (V().GetEditEngine().PickUnwrappedPiece(CPoint(at.x(), at.y())) == k &&
                V().GetEditEngine().PickArrowHandle(at.x(), at.y(), &p, arrow, part) && arrow == 0)
                return k;
        }
        return -1;
    }
    // Every piece on the 2D view's edit list (what the pattern menu's edit command gives).
    // The model as the design file stores it: equal records, equal designs.
    std::string ModelRecord() {
        qorb::CmemStream out;
        model->SaveWY(out, d.doc->GetScene());
        return std::string(reinterpret_cast<const char*>(out.data()), out.size());
    }
    void EditAllPieces() {
        for (int k = 0; k + 1 < model->GetUnwrappedMeshSize(); ++k) d.doc->State().m_EditPieces.push_back(Piece(k).m_MeshId);
        P().ZoomAll();
    }
};

} // namespace frametest
