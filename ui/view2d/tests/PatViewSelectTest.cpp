// The default tool on the sample design with real Qt mouse and key events: the piece selection with
// Shift, the item priorities of a press, the right-click levels, the knife-pleat and button-hole picks,
// the seam-chart pattern test, the selection rectangle (its lines held to shapely's rectangle test on the
// same points), select all by the edit list, and the release of each drag as one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"

using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

class PatSelect : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        V().ZoomAll();
        // The pieces the 2D view edits, as the layout hands them over.
        for (int i = 0; i < Count(); ++i) w.doc.State().m_EditPieces.push_back(Piece(i).m_MeshId);
    }
    CPatView& V() { return *w.view; }
    CPatEditEngine& E() { return V().GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    int Count() { return M().GetUnwrappedMeshSize() - 1; }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    QPoint At(const qorb::Pnt3& p) {
        const qorb::Pnt3 s = WindowOf(V(), p);
        return QPoint(int(std::floor(s.x)), int(std::floor(s.y)));
    }
    CPoint C(QPoint q) { return CPoint(q.x(), q.y()); }
    qorb::Pnt3 ModelOf(QPoint q) {
        V().GetGL().BeginScene();
        V().SetProjection();
        qorb::Pnt3 m = V().GetGL().Conv2Dto3D(q.x(), q.y(), qorb::Pnt3());
        V().GetGL().EndScene();
        m.z = 0;
        return m;
    }
    // A point inside piece i where a press finds no item: the face centroid nearest its box centre
    // that no line, arrow, notch or label answers.
    QPoint Inside(int i) {
        qorb::CToyMesh& p = Piece(i);
        const qorb::Pnt4 b = p.ComputeBoundingBox2D(true, false);
        std::vector<std::pair<double, qorb::Pnt3>> faces;
        for (int f = 0; f < p.GetFSize(); ++f) {
            qorb::Pnt3 c(0, 0, 0);
            for (int k = 0; k < 3; ++k) c = c + p.GetV(p.GetF(f).GetIndex(k)).Co2d() * (1.0 / 3);
            faces.push_back({std::hypot(c.x - (b.x + b.z) / 2, c.y - (b.y + b.w) / 2), c});
        }
        std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
        for (const auto& [d, c] : faces) {
            const QPoint q = At(c);
            const CPoint cp = C(q);
            int seg, kind;
            qorb::Pnt3 out;
            qorb::cvector<int> lines, ctrl;
            if (E().PickPiece(cp, true) != i || E().PickSpline(cp, true, &p) >= 0 ||
                E().PickSplinesByCtrlPoint(cp, &p, true, lines, ctrl, true, false) ||
                E().Pick3DGrainLineEnd(cp, &p, seg, kind, out) || E().PickNotch2D(cp, &p) >= 0 ||
                E().PickNotch3D(cp, &p) >= 0 || E().PickTextAtCursor(cp))
                continue;
            return q;
        }
        return QPoint(-1, -1);
    }
    // A window point on no piece: the sample has none right of its pieces at this height.
    QPoint Empty() {
        for (int y = 490; y > 10; y -= 7)
            for (int x = 490; x > 10; x -= 7)
                if (E().PickPiece(CPoint(x, y), true) == -1) return QPoint(x, y);
        return QPoint(-1, -1);
    }
    void Press(QPoint at) { w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton); }
    void Move(QPoint at) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton); }
    void Release(QPoint at) { w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton); }
    void Click(QPoint at) {
        Press(at);
        Release(at);
        EXPECT_TRUE(w.StagingEmpty());
    }
    void RightClick(QPoint at) {
        w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, at, Qt::RightButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, at, Qt::NoButton);
    }
    void Shift(bool down) { w.Key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift); }
    std::vector<int> Selected() {
        const auto& l = M().GetSelUnwrappedMeshIdxArr();
        return std::vector<int>(l.begin(), l.end());
    }
    PatViewWindow w;
};

TEST_F(PatSelect, ShiftClickTableAndAnEmptyEditList) {
    const QPoint a = Inside(0), b = Inside(1), c = Inside(2);
    const struct {
        QPoint at;
        bool shift;
        std::vector<int> list;
        int current;
    } rows[] = {
        {a, false, {0}, 0},           // a plain click: only this piece
        {b, true, {0, 1}, 1},         // Shift on a new piece: it joins and becomes current
        {c, true, {0, 1, 2}, 2},
        {a, true, {1, 2, 0}, 0},      // Shift on a selected piece that is not the last: moves to the end
        {a, true, {1, 2, 0}, 0},      // Shift on the last one: nothing changes
        {b, false, {1}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.at.x() << "," << r.at.y() << (r.shift ? " shift" : ""));
        V().selLines.push_back(0);
        if (r.shift) Shift(true);
        Click(r.at);
        if (r.shift) Shift(false);
        EXPECT_EQ(Selected(), r.list);
        EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), r.current);
        EXPECT_EQ(V().currentMeshId, r.current);
        V().selLines.clear();
    }
    // With no piece in the edit list a click selects nothing.
    w.doc.State().m_EditPieces.clear();
    M().ClearSelUnwrappedMeshIdxArr();
    M().SetSelUnwrappedMeshIdx(-1);
    Click(c);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), -1);
}

TEST_F(PatSelect, RightClicksDropOneLevelAtATime) {
    const QPoint a = Inside(0);
    Click(a);
    ASSERT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    qorb::CToyMesh& p = Piece(0);
    qorb::CWrinkle pleat;
    pleat.firstEnds.push_back(qorb::Pnt3(0, 0, 0));
    pleat.secondEnds.push_back(qorb::Pnt3(1, 0, 0));
    p.m_Wrinkles.push_back(pleat);
    qorb::CFreehandLine pencil;
    p.m_PencilLines.push_back(pencil);
    // Each level is set, one right click takes it, the piece stays selected.
    const struct {
        const char* name;
        std::function<void()> set;
        std::function<bool()> cleared;
    } levels[] = {
        {"lines", [&] { V().selLines.push_back(1); V().selCtrlIndices.push_back(0); E().m_nCurIndex = 1; },
         [&] { return V().selLines.empty() && V().selCtrlIndices.empty() && E().m_nCurIndex == -1; }},
        {"2D notch", [&] { V().sel2DNotch = 0; }, [&] { return V().sel2DNotch == -1; }},
        {"text", [&] { p.m_Texts[0].SetSelected(true); }, [&] { return !p.m_Texts[0].GetSelected(); }},
        {"pencil line", [&] { p.m_CurrPencilLine = 0; }, [&] { return p.m_CurrPencilLine == -1; }},
        {"pleat", [&] { p.m_Wrinkles[0].selected = true; }, [&] { return !p.m_Wrinkles[0].selected; }},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.name);
        l.set();
        RightClick(a);
        EXPECT_TRUE(l.cleared());
        EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    }
    // Two levels at once: the first click takes the text only, the next the pencil line, then the piece.
    p.m_Texts[0].SetSelected(true);
    p.m_CurrPencilLine = 0;
    RightClick(a);
    EXPECT_FALSE(p.m_Texts[0].GetSelected());
    EXPECT_EQ(p.m_CurrPencilLine, 0);
    RightClick(a);
    EXPECT_EQ(p.m_CurrPencilLine, -1);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    // With Alt held the seam chart keeps its selection and the piece stays selected.
    M().m_SmctPatterns.push_back(M().GetPattern(0));
    M().m_SmctPatterns[0].SetSelectionStatus(true);
    V().seamChartMode = true;
    {
        platform::ScopedKeyDown alt(VK_MENU);
        EXPECT_TRUE(V().DefaultSelOnRBDown(C(a)));
    }
    EXPECT_TRUE(M().m_SmctPatterns[0].GetSelectionStatus());
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    RightClick(a);
    EXPECT_FALSE(M().m_SmctPatterns[0].GetSelectionStatus());
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(Selected().empty());
    V().seamChartMode = false;
    EXPECT_TRUE(V().DefaultSelOnRBDown(C(a)));  // nothing current: nothing more
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatSelect, PleatPickNamesEachSegmentOfPleatsOfDifferentCounts) {
    qorb::CToyMesh& p = Piece(0);
    // Vertical segments 30 pixels apart: pleats of 3, 1 and 2 segments, then one whose lists differ.
    const int counts[] = {3, 1, 2};
    std::vector<std::pair<QPoint, int>> probes;
    int x = 40;
    for (int i = 0; i < 3; ++i) {
        qorb::CWrinkle pleat;
        for (int j = 0; j < counts[i]; ++j, x += 30) {
            pleat.firstEnds.push_back(ModelOf(QPoint(x, 100)));
            pleat.secondEnds.push_back(ModelOf(QPoint(x, 160)));
            probes.push_back({QPoint(x, 130), i});
        }
        p.m_Wrinkles.push_back(pleat);
    }
    qorb::CWrinkle uneven;
    for (int j = 0; j < 3; ++j) uneven.firstEnds.push_back(ModelOf(QPoint(x + 30 * j, 100)));
    uneven.secondEnds.push_back(ModelOf(QPoint(x, 160)));
    p.m_Wrinkles.push_back(uneven);
    probes.push_back({QPoint(x, 130), 3});
    probes.push_back({QPoint(x + 30, 130), -1});  // a first-list point without its pair is no segment
    probes.push_back({QPoint(x + 15, 300), -1});
    for (const auto& [at, expected] : probes) EXPECT_EQ(E().PickWrinkle(C(at), &p), expected) << at.x();
    // A hidden layer, a null piece and no pleats give none.
    M().SetLayerHide(p.GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickWrinkle(C(probes[0].first), &p), -1);
    M().SetLayerShow(p.GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickWrinkle(C(probes[0].first), nullptr), -1);
    EXPECT_EQ(E().PickWrinkle(C(probes[0].first), &Piece(1)), -1);
}

TEST_F(PatSelect, ButtonHoleRowsTurnedRepeatedAndCapped) {
    qorb::CToyMesh& p = Piece(0);
    const double unit = ModelOf(QPoint(1, 0)).x - ModelOf(QPoint(0, 0)).x;  // model length of a pixel
    qorb::_ButtonHole row;
    row.kind = 1;
    row.count = 3;
    row.position = ModelOf(QPoint(100, 100));
    row.angle = 90;  // the slit runs up the screen
    row.holeLength = float(40 * unit);
    row.holeOffset = 0;
    row.holeWidth = float(10 * unit);
    row.step = qorb::Pnt3(60 * unit, 0, 0);
    p.m_ButtonHoles.push_back(row);
    qorb::_ButtonHole undrawn = row;
    undrawn.kind = 0;
    undrawn.position = ModelOf(QPoint(100, 300));
    p.m_ButtonHoles.push_back(undrawn);
    // A row read from a file with more holes than the dialog allows: the 10 000th is drawn, the next not.
    qorb::_ButtonHole many = row;
    many.count = 10001;
    many.angle = 0;
    many.step = qorb::Pnt3(50 * unit, 0, 0);
    many.position = ModelOf(QPoint(200, 400)) - 9999.0 * many.step;
    p.m_ButtonHoles.push_back(many);
    const struct {
        QPoint at;
        int expected;
    } rows[] = {{{100, 80}, 0},  {{160, 80}, 0},  {{220, 80}, 0}, {{280, 80}, -1}, {{130, 80}, -1},
                {{100, 280}, -1}, {{215, 400}, 2}, {{265, 400}, -1}};
    for (const auto& r : rows) EXPECT_EQ(E().PickBtnHole(C(r.at), &p), r.expected) << r.at.x() << "," << r.at.y();
    M().SetLayerHide(p.GetUnwrappedMeshLayerId());
    EXPECT_EQ(E().PickBtnHole(CPoint(100, 80), &p), -1);
    M().SetLayerShow(p.GetUnwrappedMeshLayerId());
    // A press on the piece over the row keeps the hole's index.
    const QPoint on = Inside(0);
    p.m_ButtonHoles.clear();
    row.count = 1;
    row.position = ModelOf(on + QPoint(0, 20));
    p.m_ButtonHoles.push_back(row);
    Click(on);
    EXPECT_EQ(V().selButtonHole, 0);
}

TEST_F(PatSelect, SeamChartPatternsAreHitOnTheirPieceOnly) {
    qorb::CToyMesh& p = Piece(0);
    qorb::CPattern pat = *M().GetPatternFromMeshID(p.m_MeshId);
    // The reference face where it lies on the piece, so the chart position is the piece's own.
    const int face = 0;
    for (int k = 0; k < 3; ++k) pat.m_LocPts[k] = p.GetV(p.GetF(face).GetIndex(k)).Co2d();
    pat.m_LocFaceId = face;
    const qorb::Pnt3 inside = ModelOf(Inside(0));
    pat.CalBox();
    // A box corner of this piece lies off its faces.
    const qorb::Pnt3 corner(pat.m_Box[0] + 0.5, pat.m_Box[1] + 0.5, 0);
    ASSERT_EQ(E().PickPiece(C(At(corner)), false), -1);
    EXPECT_TRUE(E().IsPatternPicked(inside, pat));
    EXPECT_FALSE(E().IsPatternPicked(corner, pat));
    EXPECT_FALSE(E().IsPatternPicked(qorb::Pnt3(pat.m_Box[2] + 50, inside.y, 0), pat));
    qorb::CPattern boxOnly = pat;
    boxOnly.m_LocFaceId = -1;
    EXPECT_TRUE(E().IsPatternPicked(corner, boxOnly));
    qorb::CPattern nobody = pat;
    nobody.m_MeshId = 9999;
    EXPECT_FALSE(E().IsPatternPicked(inside, nobody));
    M().SetLayerHide(p.GetUnwrappedMeshLayerId());
    EXPECT_FALSE(E().IsPatternPicked(inside, pat));
    M().SetLayerShow(p.GetUnwrappedMeshLayerId());
    // In the seam chart a click selects the pattern hit first and its piece.
    qorb::CPattern other = *M().GetPatternFromMeshID(Piece(1).m_MeshId);
    other.m_LocFaceId = -1;
    M().m_SmctPatterns.clear();
    M().m_SmctPatterns.push_back(pat);
    M().m_SmctPatterns.push_back(other);
    M().m_SmctPatterns[1].SetSelectionStatus(true);
    V().seamChartMode = true;
    Click(Inside(0));
    EXPECT_TRUE(M().m_SmctPatterns[0].GetSelectionStatus());
    EXPECT_FALSE(M().m_SmctPatterns[1].GetSelectionStatus());
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    Shift(true);
    Click(Inside(1));
    Shift(false);
    EXPECT_TRUE(M().m_SmctPatterns[0].GetSelectionStatus());
    EXPECT_TRUE(M().m_SmctPatterns[1].GetSelectionStatus());
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 1);
}

TEST_F(PatSelect, SelectAllTakesTheEditList) {
    auto& edit = w.doc.State().m_EditPieces;
    edit.clear();
    for (int id : {Piece(2).m_MeshId, -1, Piece(0).m_MeshId, 9999}) edit.push_back(id);
    V().selLines.push_back(1);
    V().SendMessage(WM_COMMAND, 32870, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 0}));
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    EXPECT_TRUE(V().selLines.empty());
}

TEST_F(PatSelect, ANotchIsTakenBeforeATextOverIt) {
    V().showTexts = true;
    qorb::CToyMesh& p = Piece(0);
    ASSERT_FALSE(p.m_Notch2D.empty());
    ASSERT_FALSE(p.m_Texts.empty());
    // A window point on the first 2D notch.
    QPoint on(-1, -1);
    const QPoint tip = At(p.m_Notch2D[0].pts[0]);
    for (int d = 0; d < 8 && on.x() < 0; ++d)
        for (int dx = -d; dx <= d && on.x() < 0; ++dx)
            for (int dy = -d; dy <= d && on.x() < 0; ++dy)
                if (E().PickNotch2D(C(tip + QPoint(dx, dy)), &p) == 0) on = tip + QPoint(dx, dy);
    ASSERT_GE(on.x(), 0);
    // The label moved so that its box holds that point.
    view2dtest::RenderAndRead(V());
    qorb::C2DText& t = p.m_Texts[0];
    ASSERT_GT(t.GetScale(), 0);
    const qorb::Pnt3 m = ModelOf(on);
    t.SetPos(m - qorb::Pnt3(t.GetScale() * t.GetWidth() * 0.5, t.GetScale() * t.GetHeight() * 0.3, 0));
    ASSERT_TRUE(t.IsSelected(m));
    Click(Inside(0));  // the piece current first
    Click(on);
    EXPECT_EQ(V().sel2DNotch, 0);
    EXPECT_FALSE(t.GetSelected());
    EXPECT_GT(V().segmentLength1 + V().segmentLength2, 0);
    // Without the notch there, the text takes the press.
    const qorb::CNotch2D keep = p.m_Notch2D[0];
    p.m_Notch2D.erase(p.m_Notch2D.begin());
    Click(on);
    EXPECT_EQ(V().sel2DNotch, -1);
    EXPECT_TRUE(t.GetSelected());
    p.m_Notch2D.insert(p.m_Notch2D.begin(), keep);
}

// The points each line is tested at, and shapely's answer which lines the rectangle takes.
std::vector<int> ShapelyLinesInRect(const qorb::CToyMesh& piece, double x0, double y0, double x1, double y1) {
    const std::string dir = std::filesystem::temp_directory_path() / ("patsel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream in(dir + "/points.txt");
    in.precision(17);
    in << x0 << " " << y0 << " " << x1 << " " << y1 << "\n";
    const auto& lines = piece.GetLineArr();
    for (unsigned i = 0; i < lines.size(); ++i) {
        const auto& segs = lines[i].segments;
        in << i;
        if (segs.size() == 1) {
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                in << " " << segs[0].x + t * (segs[0].z - segs[0].x) << " " << segs[0].y + t * (segs[0].w - segs[0].y);
        } else {
            for (const auto& s : segs) in << " " << s.x << " " << s.y << " " << s.z << " " << s.w;
        }
        in << "\n";
    }
    in.close();
    const std::string script =
        "import sys\n"
        "from shapely.geometry import box, MultiPoint\n"
        "rows = open(sys.argv[1]).read().split('\\n')\n"
        "b = box(*map(float, rows[0].split()))\n"
        "for r in rows[1:]:\n"
        "    v = r.split()\n"
        "    if len(v) < 3: continue\n"
        "    c = list(map(float, v[1:]))\n"
        "    pts = MultiPoint(list(zip(c[0::2], c[1::2])))\n"
        "    if b.intersects(pts): print(v[0])\n";
    std::ofstream(dir + "/take.py") << script;
    const std::string cmd = "/usr/bin/python3 " + dir + "/take.py " + dir + "/points.txt > " + dir + "/out.txt";
    std::vector<int> out;
    if (std::system(cmd.c_str()) != 0) return {-99};
    std::ifstream res(dir + "/out.txt");
    for (int i; res >> i;) out.push_back(i);
    std::filesystem::remove_all(dir);
    return out;
}

TEST_F(PatSelect, SelectionRectangle) {
    const QPoint empty = Empty();
    ASSERT_GE(empty.x(), 0);
    // No current piece: a press on empty space starts no rectangle.
    Press(empty);
    EXPECT_FALSE(V().selRectStarted);
    Release(empty);
    Click(Inside(0));
    ASSERT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    // Under 5.0 model units wide, or under 5.0 high: nothing taken, false.
    const double unitX = ModelOf(QPoint(1, 0)).x - ModelOf(QPoint(0, 0)).x;
    const double unitY = ModelOf(QPoint(0, 0)).y - ModelOf(QPoint(0, 1)).y;
    const int narrow = std::max(1, int(4.0 / unitX)), low = std::max(1, int(4.0 / unitY));
    ASSERT_LT(narrow * unitX, 5.0);
    ASSERT_LT(low * unitY, 5.0);
    for (const QPoint corner : {QPoint(-narrow, -200), QPoint(-200, -low)}) {
        Press(empty);
        EXPECT_TRUE(V().selRectStarted);
        Move(empty + corner);
        EXPECT_TRUE(V().selRectShown);
        EXPECT_FALSE(V().DefaultSelOnLBUp(C(empty + corner))) << corner.x() << " " << corner.y();
        EXPECT_TRUE(V().selLines.empty());
        EXPECT_FALSE(V().selRectShown || V().selRectStarted);
        Release(empty);
    }

    // A one-segment line of piece 0 in empty space, taken by a rectangle round its middle only.
    qorb::CToyMesh& p = Piece(0);
    const int line = int(p.GetLineArr().size());
    qorb::CLineArray2D seg;
    const qorb::Pnt3 s0 = ModelOf(empty + QPoint(-200, 0)), s1 = ModelOf(empty + QPoint(0, 0));
    seg.segments.push_back(qorb::Pnt4(s0.x, s0.y, s1.x, s1.y));
    p.GetLineArr().push_back(seg);
    const QPoint from = empty + QPoint(-120, -20), to = empty + QPoint(-80, 5);
    Press(from);
    Move(to);
    Release(to);
    EXPECT_EQ(std::vector<int>(V().selLines.begin(), V().selLines.end()), std::vector<int>{line});
    EXPECT_EQ(E().m_nCurIndex, line);
    p.GetLineArr().pop_back();

    // A rectangle over the lower half of piece 0, started inside it where nothing is picked: the lines
    // taken are those shapely finds with a tested point in the rectangle.
    Click(Inside(0));
    const qorb::Pnt4 b = p.ComputeBoundingBox2D(true, false);
    const QPoint start = Inside(0), end = At(qorb::Pnt3(b.z + 5, b.y - 5, 0));
    Press(start);
    ASSERT_TRUE(V().selRectStarted);
    Move(end);
    Release(end);
    const qorb::Pnt3 c0 = ModelOf(start), c1 = ModelOf(end);
    std::vector<int> got(V().selLines.begin(), V().selLines.end());
    std::sort(got.begin(), got.end());
    const std::vector<int> expected = ShapelyLinesInRect(p, std::min(c0.x, c1.x), std::min(c0.y, c1.y),
                                                         std::max(c0.x, c1.x), std::max(c0.y, c1.y));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), p.GetLineArr().size());
    // With Space held the rectangle zooms to itself and takes nothing.
    V().selLines.clear();
    const double before = V().GetViewSize();
    w.Key(QEvent::KeyPress, Qt::Key_Space);
    Press(start);
    Move(end);
    Release(end);
    w.Key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(V().selLines.empty());
    EXPECT_LT(V().GetViewSize(), before);
    EXPECT_TRUE(w.StagingEmpty());
}

} // namespace

namespace {

// Each drag of the default tool is one step of the shared history when its button comes up, undone
// and redone there; a press without a drag records nothing.
TEST_F(PatSelect, ADraggedItemIsOneUndoStepOnRelease) {
    CUndoHistory& h = w.History();
    qorb::CToyMesh& p = Piece(0);
    const QPoint at = Inside(0);
    qorb::CMarkPoint mark;
    mark.basePt2D = ModelOf(at);
    mark.size = 3.0;
    mark.show2D = true;
    p.m_MarkPts.push_back(mark);
    const int depth = h.GetUndoDepth();
    Click(at);
    ASSERT_EQ(w.doc.State().m_nSelMark, 0);
    EXPECT_EQ(h.GetUndoDepth(), depth);  // picked, not moved
    Press(at);
    for (int k = 1; k <= 3; ++k) {
        Move(at + QPoint(10 * k, 5 * k));
        EXPECT_TRUE(w.StagingEmpty());
    }
    Release(at + QPoint(30, 15));
    EXPECT_TRUE(w.StagingEmpty());
    ASSERT_EQ(h.GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = h.GetStepCodes(h.GetCurrentStep());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), std::vector<int>{17});
    const qorb::Pnt3 moved = Piece(0).m_MarkPts[0].basePt2D, target = ModelOf(at + QPoint(30, 15));
    EXPECT_NEAR(moved.x, target.x, 1.5);
    EXPECT_NEAR(moved.y, target.y, 1.5);
    V().UnDo();
    EXPECT_NEAR(Piece(0).m_MarkPts[0].basePt2D.x, mark.basePt2D.x, 1e-9);
    EXPECT_NEAR(Piece(0).m_MarkPts[0].basePt2D.y, mark.basePt2D.y, 1e-9);
    V().ReDo();
    EXPECT_NEAR(Piece(0).m_MarkPts[0].basePt2D.x, moved.x, 1e-9);
    EXPECT_NEAR(Piece(0).m_MarkPts[0].basePt2D.y, moved.y, 1e-9);

    // A label of piece 1 dragged: code 54.
    V().showTexts = true;
    view2dtest::RenderAndRead(V());
    qorb::C2DText& t = Piece(1).m_Texts[0];
    ASSERT_GT(t.GetScale(), 0);
    // The label placed so that a window point lies in its box.
    const QPoint on = At(t.GetPos());
    t.SetPos(ModelOf(on) - qorb::Pnt3(t.GetScale() * t.GetWidth() * 0.5, t.GetScale() * t.GetHeight() * 0.3, 0));
    const qorb::Pnt3 from = t.GetPos();
    Click(Inside(1));
    Press(on);
    ASSERT_TRUE(t.GetSelected());
    for (int k = 1; k <= 4; ++k) Move(on + QPoint(0, 8 * k));
    Release(on + QPoint(0, 32));
    EXPECT_TRUE(w.StagingEmpty());
    ASSERT_EQ(h.GetUndoDepth(), depth + 2);
    const qorb::cvector<int> textCodes = h.GetStepCodes(h.GetCurrentStep());
    EXPECT_EQ(std::vector<int>(textCodes.begin(), textCodes.end()), std::vector<int>{54});
    EXPECT_GT(std::fabs(Piece(1).m_Texts[0].GetPos().y - from.y), 10 * (ModelOf(QPoint(0, 0)).y - ModelOf(QPoint(0, 1)).y));
    V().UnDo();
    EXPECT_NEAR(Piece(1).m_Texts[0].GetPos().x, from.x, 1e-9);
    EXPECT_NEAR(Piece(1).m_Texts[0].GetPos().y, from.y, 1e-9);
}

} // namespace
