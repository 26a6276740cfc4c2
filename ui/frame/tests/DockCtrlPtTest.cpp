// The dock tool in a design window: the command's refusals and its toggle, the base point clicked on
// the base line, the figures the real control-point distance dialog opens with, and its applies: two
// offsets end where their sum ends, each one undo step, at the wanted arc length along the base.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "DesignWindow.h"
#include "DialogControls.h"
#include "platform/Prompt.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/view3d/ModelView.h"

using namespace frametest;
using qorb::C3DLine;
using qorb::Pnt3;

namespace {

constexpr UINT kDock = 32896;

struct DockWindow {
    MainWindow mw;
    Design d{mw};
    CModelView* v = nullptr;
    explicit DockWindow(const qorb::ZBaseMesh& mesh = linetest::FlatGrid()) {
        v = d.frame->m_pModelView;
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(mesh);
        d.doc->State().AdoptModel(std::move(model));
        d.doc->BindViewsToDesign();
        if (E().m_pDoc != d.doc.get()) v->BindToDesign();
        d.frame->ActivateModelPane();
        v->SetStandardView(0);
        v->ZoomToModel();
    }
    qorb::ZModel* Model() { return d.doc->GetModel(); }
    qorb::CSeamLine& Net() { return Model()->GetCutLine(); }
    CModelEditEngine& E() { return v->GetEditEngine(); }
    int Line(double x0, double y0, double x1, double y1) {
        const qorb::ZBaseMesh& m = Model()->Get3DMesh();
        Pnt3 B(x1, y1, 0);
        int fB = linetest::FaceAt(m, x1, y1);
        if (!E().CreateStraightCLine(linetest::FaceAt(m, x0, y0), Pnt3(x0, y0, 0), fB, B, B, 0, 0, false, Pnt3()))
            return -1;
        return int(Net().GetCLineSize()) - 1;
    }
    QPoint Screen(const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, depth = 0;
        EXPECT_TRUE(proj.Capture(v) && proj.Project(p, x, y, depth));
        return QPoint(int(x), int(y));
    }
    void Click(QPoint at) {
        QWidget* w = v->GetSafeWidget();
        for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                  std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, QPointF(at), QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::MouseButtons(held), Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    void Command(UINT id) { v->SendMessage(WM_COMMAND, id, 0); }
    // The line whose start is p.
    const C3DLine* From(const Pnt3& p) {
        for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
            if ((Net().GetCLine(i).cpt[0] - p).GetLength() < 1e-9) return &Net().GetCLine(i);
        return nullptr;
    }
};

// The click on the base line opens the dialog; f works in it, then its close button ends it.
void ClickIntoDialog(DockWindow& w, QPoint at, std::function<void(QDialog*)> f) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ran = true;
        f(dlg);
        if (dlg->isVisible()) QTest::mouseClick(Control(dlg, 2), Qt::LeftButton);
    });
    w.Click(at);
    EXPECT_TRUE(ran);
}

// Offsets applied one after the other in the offset edit.
void ApplyOffsets(QDialog* dlg, std::initializer_list<const char*> offsets) {
    QWidget* radio = Control(dlg, 326);
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
    for (const char* o : offsets) {
        Type(dlg, 321, o);
        QTest::mouseClick(Control(dlg, 301), Qt::LeftButton);
    }
}

} // namespace

TEST(DockCtrlPt, TheCommandRefusesAFreeLineAndAClosedSplineAndToggles) {
    platform::PromptRecorder prompts;
    DockWindow w;
    const int free = w.Line(-60.3, 40.7, 60.4, 40.7);
    ASSERT_GE(free, 0);
    w.E().m_selCLines.push_back(free);
    w.Command(kDock);
    EXPECT_EQ(w.v->GetToolMode(), TOOL_NONE);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"被选中的线的端点不在另一根线上。\n 请选择其它线。"});

    // A closed fit spline.
    prompts.Clear();
    w.E().m_selCLines.clear();
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    for (const auto& [x, y] : {std::pair{-40.0, -40.0}, {40.0, -40.0}, {40.0, -80.0}, {-40.0, -80.0}}) {
        pts.push_back(Pnt3(x + 3, y + 3, 0));
        faces.push_back(linetest::FaceAt(w.Model()->Get3DMesh(), x + 3, y + 3));
    }
    pts.push_back(pts[0]);  // back at the first point: closed
    faces.push_back(faces[0]);
    ASSERT_TRUE(w.E().AddSplineFromPoints(pts, faces, 0, false, false));
    ASSERT_EQ(w.Model()->GetOneFitSpline(0).GetMode(), 4u);
    w.E().m_selSplines.push_back(0);
    w.Command(kDock);
    EXPECT_EQ(w.v->GetToolMode(), TOOL_NONE);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"选中的封闭曲线不能被移动！"});

    // A line ending on another: the tool starts with its prompt; the command again leaves it.
    prompts.Clear();
    w.E().m_selSplines.clear();
    ASSERT_GE(w.Line(-80.3, 0.7, 80.4, 0.7), 0);
    const int docked = w.Line(0.6, 60.3, 0.6, 0.7);
    w.E().m_selCLines.clear();
    w.E().m_selCLines.push_back(docked);
    w.Command(kDock);
    EXPECT_EQ(w.v->GetToolMode(), TOOL_DOCK);
    EXPECT_EQ(w.v->GetStatusMsg(), CString("请点击选中线的端点位于其上的线，设置基准点。"));
    EXPECT_TRUE(prompts.Messages().empty());
    w.Command(kDock);
    EXPECT_EQ(w.v->GetToolMode(), TOOL_NONE);
}

TEST(DockCtrlPt, TwoOffsetsEndWhereTheirSumEndsEachOneUndoStep) {
    // Base from S (-80.3, 0.7) to E (80.4, 0.7); the docked line's end C at (0.6, 0.7); the base point B
    // clicked at (20.6, 0.7): C lies between S and B.
    Pnt3 ends[2];
    for (int run = 0; run < 2; ++run) {
        DockWindow w;
        const int base = w.Line(-80.3, 0.7, 80.4, 0.7);
        const int docked = w.Line(0.6, 60.3, 0.6, 0.7);
        ASSERT_GE(base, 0);
        ASSERT_GE(docked, 0);
        w.E().m_selCLines.push_back(docked);
        w.Command(kDock);
        ASSERT_EQ(w.v->GetToolMode(), TOOL_DOCK);
        const int before = w.d.doc->modifyCount;
        const double f = w.v->MeasureDisplayFactor();
        ClickIntoDialog(w, w.Screen(Pnt3(20.6, 0.7, 0)), [&](QDialog* dlg) {
            // d = d1 + d2 - L: the distance from B to C along the base.
            const double d = std::fabs(w.v->m_ptDockBase.x - 0.6) * f;
            CString shown;
            shown.Format("%.2f", d);
            EXPECT_EQ(Text(Control(dlg, 325)), std::string("控制点到基准点的距离为：   ") + shown.GetString());
            EXPECT_TRUE(w.v->m_bDockBaseSet);
            if (run == 0) ApplyOffsets(dlg, {"0.5", "0.5"});
            else ApplyOffsets(dlg, {"1"});
        });
        EXPECT_EQ(w.v->GetToolMode(), TOOL_NONE);  // closing the dialog ends the tool
        EXPECT_EQ(w.d.doc->modifyCount, before + (run == 0 ? 2 : 1));
        const C3DLine* moved = w.From(Pnt3(0.6, 60.3, 0));
        ASSERT_NE(moved, nullptr);
        ends[run] = moved->cpt[1];
        // C moved away from B by 1 display unit: 10 model units further towards S.
        const double t = 0.01 / f;
        EXPECT_NEAR(ends[run].y, 0.7, t);
        EXPECT_NEAR(ends[run].x - 0.6, -1.0 / f, t);
        // The base line stays as it was.
        const C3DLine* b = w.From(Pnt3(-80.3, 0.7, 0));
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR((b->cpt[1] - Pnt3(80.4, 0.7, 0)).GetLength(), 0, 1e-9);
        // Both steps undo back to the start.
        for (int k = 0; k < (run == 0 ? 2 : 1); ++k) w.E().UnDo();
        const C3DLine* back = w.From(Pnt3(0.6, 60.3, 0));
        ASSERT_NE(back, nullptr);
        EXPECT_NEAR((back->cpt[1] - Pnt3(0.6, 0.7, 0)).GetLength(), 0, 1e-9);
    }
    EXPECT_NEAR((ends[0] - ends[1]).GetLength(), 0, 1e-3);
}

namespace {

// The arc length from the polyline's start to the point of it nearest to p.
double ArcLengthAt(const C3DLine& l, const Pnt3& p) {
    std::vector<Pnt3> P{l.cpt[0]};
    for (const Pnt3& q : l.ipts) P.push_back(q);
    P.push_back(l.cpt[1]);
    double best = 1e300, at = 0, run = 0;
    for (size_t k = 0; k + 1 < P.size(); ++k) {
        const Pnt3 ab = P[k + 1] - P[k];
        const double L2 = ab.SquareMagnitude();
        const double t = L2 > 0 ? std::clamp((p - P[k]).dotmultiple(ab) / L2, 0.0, 1.0) : 0.0;
        const double d = (P[k] + ab * t - p).GetLength();
        if (d < best) best = d, at = run + t * std::sqrt(L2);
        run += std::sqrt(L2);
    }
    return at;
}

} // namespace

TEST(DockCtrlPt, OnTheDemoBearAnEndMovedByAnOffsetSitsAtThatArcLength) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    corvane::testing::ScopedHome home;
    corvane::testing::DemoMesh sm;
    qorb::CToyMesh bear;
    ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), "bear.off", 300, sm, bear));
    DockWindow w(bear);
    const int W = w.v->GetGL().Width(), H = w.v->GetGL().Height();
    auto surface = [&](CPoint at, Pnt3& p, int& f) {
        f = w.E().PickModelFace(at, true, 0.001);
        if (f >= 0) w.E().GetPickedPointOnFace(p, at.x, at.y, f);
        return f >= 0;
    };
    // The base across the belly; the docked line from above onto a point of the base's polyline.
    Pnt3 A, B, P;
    int fA = -1, fB = -1, fP = -1;
    ASSERT_TRUE(surface(CPoint(W / 2 - W / 10, H / 2 + 7), A, fA) && surface(CPoint(W / 2 + W / 10, H / 2 + 9), B, fB));
    ASSERT_TRUE(w.E().CreateStraightCLine(fA, A, fB, B, B, 0, 0, false, Pnt3()));
    const C3DLine base = w.Net().GetCLine(0);
    ASSERT_GE(base.GetiptCount(), 4);
    const Pnt3 C = base.ipts[unsigned(base.GetiptCount() / 3)];
    const int fC = base.ifs[unsigned(base.GetiptCount() / 3)];
    ASSERT_TRUE(surface(CPoint(W / 2 - W / 30, H / 2 - H / 8), P, fP));
    int fC2 = fC;
    Pnt3 C2 = C;
    ASSERT_TRUE(w.E().CreateStraightCLine(fP, P, fC2, C2, C2, 0, 0, false, Pnt3()));
    ASSERT_EQ(w.Net().GetCLineSize(), 2u);
    ASSERT_TRUE(w.Net().GetCLine(0).IsPtIn(w.Net().GetCLine(1).cpt[1], 0.001));
    w.E().m_selCLines.push_back(1);
    w.Command(kDock);
    ASSERT_EQ(w.v->GetToolMode(), TOOL_DOCK);
    const double f = w.v->MeasureDisplayFactor();
    const double arcC = ArcLengthAt(base, w.Net().GetCLine(1).cpt[1]);
    // The base point two thirds along: C lies between S and B; 0.75 moves C 0.75 towards S.
    const Pnt3 click = base.ipts[unsigned(2 * base.GetiptCount() / 3)];
    ClickIntoDialog(w, w.Screen(click), [&](QDialog* dlg) { ApplyOffsets(dlg, {"0.75"}); });
    const C3DLine* moved = w.From(P);
    ASSERT_NE(moved, nullptr);
    const C3DLine* baseNow = w.From(base.cpt[0]);
    ASSERT_NE(baseNow, nullptr);
    ASSERT_LT(baseNow->GetMinDisFromPoint(moved->cpt[1]), 1e-6);
    // Within one unit of the last decimal shown (precision 2).
    EXPECT_NEAR(ArcLengthAt(*baseNow, moved->cpt[1]) * f, arcC * f - 0.75, 0.01);
}

TEST(DockCtrlPt, TheDialogOpensWithTheDistanceAndRangesOfEitherSide) {
    // S (-80.3, 0.7), E (80.4, 0.7), C (0.6, 0.7); the base point right of C puts C between S and B,
    // left of C between B and E. The offsets bring C onto S or E.
    struct Row {
        double bx;
        const char* range;
    } rows[] = {{20.6, "范围： -7.98～8.09"}, {-39.4, "范围： -8.09～7.98"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bx);
        DockWindow w;
        ASSERT_GE(w.Line(-80.3, 0.7, 80.4, 0.7), 0);
        const int docked = w.Line(0.6, 60.3, 0.6, 0.7);
        w.E().m_selCLines.push_back(docked);
        w.Command(kDock);
        ASSERT_EQ(w.v->GetToolMode(), TOOL_DOCK);
        ASSERT_NEAR(w.v->MeasureDisplayFactor(), 0.1, 1e-12);
        ClickIntoDialog(w, w.Screen(Pnt3(r.bx, 0.7, 0)), [&](QDialog* dlg) {
            CString d;
            d.Format("%.2f", std::fabs(w.v->m_ptDockBase.x - 0.6) * 0.1);
            EXPECT_EQ(Text(Control(dlg, 325)), std::string("控制点到基准点的距离为：   ") + d.GetString());
            EXPECT_EQ(Text(Control(dlg, 323)), r.range);
        });
        // Closing without an apply changes nothing and records nothing.
        EXPECT_FALSE(w.E().m_undo.CanUndo());
        EXPECT_NE(w.From(Pnt3(0.6, 60.3, 0)), nullptr);
        EXPECT_NEAR((w.From(Pnt3(0.6, 60.3, 0))->cpt[1] - Pnt3(0.6, 0.7, 0)).GetLength(), 0, 1e-9);
    }
}

TEST(DockCtrlPt, OffsetsAtTheLimitsLandOnTheBaseEndsAndTinyOnesDoNothing) {
    // The same base and docked line; the limits as the dialog shows them (rounded to 0.01) count as the
    // limits, an offset past them given straight to the view is clamped to the base's end, and one under
    // the display tolerance moves and records nothing.
    const Pnt3 S(-80.3, 0.7, 0), E(80.4, 0.7, 0), C(0.6, 0.7, 0);
    struct Row {
        double bx;
        const char* typed;  // into the offset edit, or null for a straight call with `given`
        double given;
        const Pnt3* lands;  // null: nothing moves
    } rows[] = {
        {20.6, "8.09", 0, &S},   {20.6, "-7.98", 0, &E}, {-39.4, "7.98", 0, &E},
        {-39.4, "-8.09", 0, &S}, {20.6, nullptr, 9.5, &S}, {-39.4, nullptr, -9.5, &S},
        {20.6, "0.004", 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.bx) + " " + (r.typed ? r.typed : std::to_string(r.given)));
        platform::PromptRecorder prompts;
        DockWindow w;
        ASSERT_GE(w.Line(S.x, S.y, E.x, E.y), 0);
        const int docked = w.Line(0.6, 60.3, C.x, C.y);
        w.E().m_selCLines.push_back(docked);
        w.Command(kDock);
        ASSERT_EQ(w.v->GetToolMode(), TOOL_DOCK);
        const int before = w.d.doc->modifyCount;
        ClickIntoDialog(w, w.Screen(Pnt3(r.bx, 0.7, 0)), [&](QDialog* dlg) {
            if (r.typed) {
                ApplyOffsets(dlg, {r.typed});
                return;
            }
            // The figures the dialog was opened with, as the view worked them out.
            const double f = w.v->MeasureDisplayFactor();
            const double d1 = (w.v->m_ptDockBase.x - S.x) * f, d2 = (E.x - C.x) * f, L = (E.x - S.x) * f;
            const bool flag = d1 + d2 < L;
            const double d = std::fabs(d1 + d2 - L);
            const double high = flag ? d2 : d1 - d, low = flag ? -(d1 + d) : -d2;
            EXPECT_TRUE(w.v->SetCtrlPtLengthOnLine(1, r.given, high, low, flag, 0, d1, d));
        });
        EXPECT_TRUE(prompts.Messages().empty());
        const C3DLine* moved = w.From(Pnt3(0.6, 60.3, 0));
        ASSERT_NE(moved, nullptr);
        if (r.lands) {
            EXPECT_EQ(moved->cpt[1].x, r.lands->x);
            EXPECT_EQ(moved->cpt[1].y, r.lands->y);
            EXPECT_EQ(w.d.doc->modifyCount, before + 1);
        } else {
            EXPECT_NEAR((moved->cpt[1] - C).GetLength(), 0, 1e-12);
            EXPECT_EQ(w.d.doc->modifyCount, before);
            EXPECT_FALSE(w.E().m_undo.CanUndo());
        }
    }
}
