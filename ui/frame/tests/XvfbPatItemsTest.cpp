// On a real X server (Xvfb): the sample design in the design window, two of its pieces carrying a
// striped texture made by PIL, every piece with its own name and grain arrow on the 2D pane; then the
// 3D view's deformation display switched on by its command, which fills the pieces in their
// deformation colours and puts the colour legend in the pane's corner. Both screenshots are checked by
// pixels: the stripes' two colours on the textured pieces only, the names' dark ink in their boxes,
// the arrows' red, the deformation colours over the pieces and the legend's red, green and blue.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "core/pattern/C2DText.h"
#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/PythonRun.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace frametest;

namespace {

// The stripes of the texture image: red (200, 0, 0) and green (0, 160, 0).
bool StripeRed(QColor c) { return std::abs(c.red() - 200) <= 12 && c.green() <= 12 && c.blue() <= 12; }
bool StripeGreen(QColor c) { return c.red() <= 12 && std::abs(c.green() - 160) <= 12 && c.blue() <= 12; }

// The window point of the face centroid of the piece farthest from its lines, arrows and labels.
QPoint DeepInside(CPatView& v, const qorb::CToyMesh& p) {
    auto along = [](const qorb::Pnt3& q, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((q.x - ax) * dx + (q.y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        return std::hypot(q.x - ax - t * dx, q.y - ay - t * dy);
    };
    qorb::Pnt3 best;
    double bestGap = -1;
    for (int f = 0; f < p.GetFSize(); ++f) {
        qorb::Pnt3 c(0, 0, 0);
        for (int k = 0; k < 3; ++k) c = c + p.GetV(p.GetF(f).GetIndex(k)).Co2d() * (1.0 / 3);
        double gap = 1e300;
        for (const auto& line : p.GetLineArr())
            for (const qorb::Pnt4& s : line.segments) gap = std::min(gap, along(c, s.x, s.y, s.z, s.w));
        for (const qorb::CGline& a : p.m_Arrows)
            for (unsigned k = 0; k + 1 < a.seg2D.size(); k += 2)
                gap = std::min(gap, along(c, a.seg2D[k].x, a.seg2D[k].y, a.seg2D[k + 1].x, a.seg2D[k + 1].y));
        for (const qorb::C2DText& t : p.m_Texts) {
            const qorb::Pnt3 a = const_cast<qorb::C2DText&>(t).GetPos();
            const double w = t.GetWidth() * t.GetScale(), h = t.GetHeight() * t.GetScale();
            if (c.x > a.x - h && c.x < a.x + w + h && c.y > a.y - h && c.y < a.y + 2 * h) gap = 0;
        }
        if (gap > bestGap) bestGap = gap, best = c;
    }
    const qorb::Pnt3 w = view2dtest::WindowOf(v, qorb::Pnt3(best.x, best.y, 0));
    return QPoint(int(w.x), int(w.y));
}

// The shot saved at $CORVANE_SCREENSHOT, the second with a suffix before its extension.
void Save(const QImage& shot, const char* suffix) {
    const char* out = std::getenv("CORVANE_SCREENSHOT");
    if (!out) return;
    QString path = QString::fromUtf8(out);
    if (*suffix) path = path.endsWith(".png") ? path.left(path.size() - 4) + suffix + ".png" : path + suffix;
    shot.save(path);
}

} // namespace

TEST(XvfbPatItemsChild, DISABLED_TexturesLabelsArrowsAndDeformationColoursOnThePane) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& v = *d.frame->m_pPatView;
    CModelView& mv = *d.frame->m_pModelView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    const int count = model->GetUnwrappedMeshSize() - 1;
    ASSERT_GE(count, 4);
    for (int i = 0; i < count; ++i) d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    v.showRuler = false;
    v.ZoomAll();
    QWidget* pane = v.GetSafeWidget();

    // The stripes, the size of the scene's texture, on the first and third pieces.
    const std::string image = (screen.home.path() / "stripes.png").string();
    corvane::testing::CommandOutput(
        "/usr/bin/python3 -c \"from PIL import Image, ImageDraw; im = Image.new('RGB', (512, 512), (0, 160, 0)); "
        "d = ImageDraw.Draw(im); [d.rectangle([x, 0, x + 31, 511], fill=(200, 0, 0)) for x in range(0, 512, 64)]; "
        "im.save('" + image + "')\"");
    ASSERT_TRUE(std::filesystem::exists(image)) << "PIL did not write the image";
    for (int i : {0, 2})
        mv.GetEditEngine().ApplyTextureToMesh(CString(image), model->GetUnwrappedMesh(i), qorb::Pnt3(1, 1, 1), qorb::Pnt3(), 0);
    v.SetRenderFlag(2);
    v.Render();
    const QImage textured = Shot();
    Save(textured, "");
    auto stripes = [&](const QImage& shot, int piece) {
        const QPoint c = pane->mapToGlobal(DeepInside(v, *model->GetUnwrappedMesh(piece)));
        const QRect r(c.x() - 14, c.y() - 14, 29, 29);
        return std::min(CountIn(shot, r, StripeRed), CountIn(shot, r, StripeGreen));
    };
    for (int i = 0; i < count; ++i)
        if (i == 0 || i == 2) EXPECT_GT(stripes(textured, i), 20) << "piece " << i;
        else EXPECT_EQ(stripes(textured, i), 0) << "piece " << i;
    // Each of the four large pieces' names in dark ink inside its box, and its grain arrow in red.
    auto labelInk = [&](const QImage& shot, int piece) {
        qorb::C2DText& t = model->GetUnwrappedMesh(piece)->m_Texts[0];
        const qorb::Pnt3 a = t.GetPos();
        const qorb::Pnt3 lo = view2dtest::WindowOf(v, a),
                         hi = view2dtest::WindowOf(v, a + qorb::Pnt3(t.GetWidth() * t.GetScale(), t.GetHeight() * t.GetScale(), 0));
        const QPoint tl = pane->mapToGlobal(QPoint(int(lo.x), int(hi.y))), br = pane->mapToGlobal(QPoint(int(hi.x), int(lo.y)));
        return CountIn(shot, QRect(tl, br), Dark);
    };
    auto arrowRed = [&](const QImage& shot, int piece) {
        const qorb::CGline& g = model->GetUnwrappedMesh(piece)->m_Arrows[0];
        const qorb::Pnt3 mid = (g.seg2D[0] + g.seg2D[1]) * 0.5;
        const qorb::Pnt3 w = view2dtest::WindowOf(v, mid);
        const QPoint at = pane->mapToGlobal(QPoint(int(w.x), int(w.y)));
        return CountIn(shot, QRect(at.x() - 3, at.y() - 3, 7, 7), Red);
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(model->GetUnwrappedMesh(i)->m_Texts.empty()) << i;
        ASSERT_FALSE(model->GetUnwrappedMesh(i)->m_Arrows.empty()) << i;
        EXPECT_GT(labelInk(textured, i), 40) << "the name of piece " << i;
        EXPECT_GT(arrowRed(textured, i), 0) << "the arrow of piece " << i;
    }

    // The deformation display by the 3D view's command: the pieces in their deformation colours.
    mv.SetDialogHost(&CWyModelViewDialogs::Instance());
    mv.ShowDeformation();
    ASSERT_TRUE(mv.m_bShowDeform && mv.m_bTensionDisplay);
    v.Render();
    const QImage deformed = Shot();
    Save(deformed, "_deform");
    // Over each large piece: the colours of the scale from red through yellow and cyan to blue (hues
    // in steps of 30 degrees), none of the stripes.
    for (int i = 0; i < 4; ++i) {
        const qorb::Pnt4 b = model->GetUnwrappedMesh(i)->ComputeBoundingBox2D(true, false);
        const qorb::Pnt3 lo = view2dtest::WindowOf(v, qorb::Pnt3(b.x, b.y, 0)), hi = view2dtest::WindowOf(v, qorb::Pnt3(b.z, b.w, 0));
        const QPoint tl = pane->mapToGlobal(QPoint(int(lo.x), int(hi.y))), br = pane->mapToGlobal(QPoint(int(hi.x), int(lo.y)));
        std::set<int> hues;
        for (int y = tl.y(); y <= br.y(); y += 2)
            for (int x = tl.x(); x <= br.x(); x += 2) {
                const QColor q(deformed.pixel(x, y));
                if (q.hslSaturation() > 150 && q.lightness() > 60 && q.lightness() < 200) hues.insert((q.hslHue() + 15) / 30);
            }
        EXPECT_GE(hues.size(), 4u) << "piece " << i << " in the colours of the scale";
        EXPECT_EQ(stripes(deformed, i), 0) << "piece " << i;
        EXPECT_GT(labelInk(deformed, i), 40) << "the name of piece " << i << " over its colours";
    }
    // The legend in the pane's top left corner, red through green to blue.
    const QPoint corner = pane->mapToGlobal(QPoint(0, 0));
    const QRect legend(corner.x(), corner.y(), 110, 120);
    EXPECT_GT(CountIn(deformed, legend, Red), 10);
    EXPECT_GT(CountIn(deformed, legend, Green), 10);
    EXPECT_GT(CountIn(deformed, legend, Blue), 10);
    EXPECT_EQ(CountIn(textured, legend, Blue), 0) << "no legend before";
    mv.DestroyColorScaleDlg();
}

TEST(XvfbPatItems, TexturesLabelsArrowsAndDeformationColoursOnThePane) {
    if (!corvane::testing::HavePythonModule("PIL")) GTEST_SKIP() << "no PIL";
    ExpectSampleChildPasses("XvfbPatItemsChild.*");
}
