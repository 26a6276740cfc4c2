// Text labels on the pieces of the sample design in a real offscreen 2D view, with the real text
// dialog driven through its controls and real Qt events: the label hit test; a label placed by the
// text tool on the current piece or the model's selected piece, refused without either; its font its
// own, every other label keeping its own, and one undo taking it back; cancel and empty text; the
// double-click edit (not on a frozen piece); the drag threshold and the drag's step; the labels drawn
// in the CJK face, read back by pixels; the sample's own names read back by PIL and edited; the texts
// of one layer deleted.
#include <GL/gl.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PatItemsFixture.h"
#include "PilText.h"
#include "platform/ui/IdleFrame.h"
#include "platform/ui/tests/DialogControl.h"
#include "core/pattern/OutlineFont.h"
#include "core/pattern/C2DText.h"
#include "ui/edit3d/ModelEditEngine.h"

namespace {

// When the text dialog comes up: types text and confirms ("确认", 278), or cancels (280).
void AnswerDialog(const char* text, bool confirm = true, std::function<void(QDialog*)> more = {}) {
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (more) more(d);
        qobject_cast<QPlainTextEdit*>(DialogControl(d, 183))->setPlainText(QString::fromUtf8(text));
        QTest::mouseClick(DialogControl(d, confirm ? 278 : 280), Qt::LeftButton);
        if (d->isVisible()) d->reject();
    });
}

} // namespace

using view2dtest::PatItems;

namespace {

LOGFONTA Font(LONG height = -12) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = GB2312_CHARSET;
    qorb::C2DText::SetFaceName(f, "WenQuanYi Zen Hei");
    return f;
}

class PatTexts : public PatItems {
protected:
    qorb::C2DText& AddLabel(int piece, const qorb::Pnt3& at, const char* text = "前片") {
        qorb::CToyMesh& p = Piece(piece);
        p.m_Texts.push_back(qorb::C2DText(CString(text), at, Font(), p.m_MeshId, 0.0, 0.0, 45.0, 0x0000FF));
        return p.m_Texts[p.m_Texts.size() - 1];
    }
    // Builds and draws every label as the view draws them, so each has its box.
    void DrawLabels() {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        for (int i = 0; i < Pieces(); ++i)
            for (qorb::C2DText& t : Piece(i).m_Texts) {
                t.GenListsForFonts();
                t.Display(45.0, false);
            }
        w.view->GetGL().EndScene();
    }
    void Click(QPoint at) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    int LastCode() {
        const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
        return codes.size() == 1 ? codes[0] : -100;
    }
    void Undo() { w.modelView->GetEditEngine().UnDo(); }
    void Redo() { w.modelView->GetEditEngine().ReDo(); }
    void ClearLabels() {
        for (int i = 0; i < Pieces(); ++i) Piece(i).m_Texts.clear();
    }
};

TEST_F(PatTexts, PickTextAtCursorSelectsTheLabelsUnderTheCursorAndKeepsTheFirstPoint) {
    for (int i = 0; i < Pieces(); ++i) Piece(i).m_Texts.clear();
    EXPECT_FALSE(E().PickTextAtCursor(At(Middle(0))));
    const qorb::Pnt3 a = Middle(0), b = Middle(1);
    AddLabel(0, a);
    AddLabel(1, b);
    DrawLabels();
    const qorb::C2DText& la = Piece(0).m_Texts[0];
    ASSERT_GT(la.GetWidth(), 0.0);
    // A point inside the first label's box: a fifth of its width along, half its height up.
    const qorb::Pnt3 inside = a + qorb::Pnt3(la.GetWidth() * la.GetScale() * 0.2, la.GetHeight() * la.GetScale() * 0.5, 0);
    const CPoint at = At(inside);
    ASSERT_TRUE(E().PickTextAtCursor(at));
    EXPECT_TRUE(Piece(0).m_Texts[0].GetSelected());
    EXPECT_FALSE(Piece(1).m_Texts[0].GetSelected());
    const qorb::Pnt3 cursor = ModelOf(at);
    EXPECT_NEAR(w.view->textDragPoint.x, cursor.x, 1e-9);
    EXPECT_NEAR(w.view->textDragPoint.y, cursor.y, 1e-9);
    // Below the box: no hit, and the earlier selection goes.
    EXPECT_FALSE(E().PickTextAtCursor(At(a - qorb::Pnt3(0, la.GetHeight() * la.GetScale(), 0))));
    EXPECT_FALSE(Piece(0).m_Texts[0].GetSelected());
    // A label on a hidden layer is not hit.
    qorb::cvector<bool> shown = M().GetIsLayerShowArray();
    const int layer = Piece(0).GetUnwrappedMeshLayerId();
    if (int(shown.size()) <= layer) shown.resize(layer + 1, true);
    shown[layer] = false;
    M().SetIsLayerShowArray(&shown);
    if (Piece(1).GetUnwrappedMeshLayerId() != layer) { EXPECT_FALSE(E().PickTextAtCursor(at)); }
}

TEST_F(PatTexts, TheTextToolPlacesALabelInTheDialogsFontAndTheOtherLabelsKeepTheirs) {
    CPatView& v = *w.view;
    ASSERT_GE(Pieces(), 3);
    ClearLabels();
    LOGFONTA old = Font(-20);
    qorb::C2DText::SetFaceName(old, "DejaVu Sans");
    Piece(1).m_Texts.push_back(qorb::C2DText(CString("A"), Middle(1), old, Piece(1).m_MeshId, 0, 0, 45.0, 0));
    Piece(2).m_Texts.push_back(qorb::C2DText(CString("B"), Middle(2), old, Piece(2).m_MeshId, 0, 0, 45.0, 0));
    // A label in the trailing work slot, which is no piece: no step stages it.
    qorb::CToyMesh& slot = *M().GetUnwrappedMesh(Pieces());
    slot.m_Texts.push_back(qorb::C2DText(CString("W"), Middle(2), old, slot.m_MeshId, 0, 0, 45.0, 0));
    v.currentMeshId = 0;
    v.toolMode = 14;
    const int depth = w.History().GetUndoDepth();
    const QPoint at = Q(Middle(0));
    AnswerDialog("左耳");
    Click(at);
    ASSERT_EQ(Piece(0).m_Texts.size(), 1u);
    qorb::C2DText& t = Piece(0).m_Texts[0];
    EXPECT_EQ(std::string(t.GetString().view()), "左耳");
    const qorb::Pnt3 cursor = ModelOf(CPoint(at.x(), at.y()));
    EXPECT_NEAR(t.GetPos().x, cursor.x, 1e-9);
    EXPECT_EQ(t.GetPieceId(), Piece(0).m_MeshId);
    EXPECT_EQ(t.GetScale(), 45.0);
    const LOGFONTA chosen = t.GetLogFont();
    EXPECT_NE(std::memcmp(&chosen, &old, sizeof old), 0);
    EXPECT_EQ(std::memcmp(&v.textFont, &chosen, sizeof chosen), 0) << "the view keeps the font";
    for (int i : {1, 2}) EXPECT_EQ(std::memcmp(&Piece(i).m_Texts[0].GetLogFont(), &old, sizeof old), 0) << i;
    EXPECT_EQ(std::memcmp(&slot.m_Texts[0].GetLogFont(), &old, sizeof old), 0) << "the work slot";
    slot.m_Texts.clear();
    EXPECT_TRUE(w.doc.State().m_bTextsChanged);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 54);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_EQ(E().GetTextCount(), 3);
    // One undo takes the label back, one redo brings it in its font.
    Undo();
    EXPECT_TRUE(Piece(0).m_Texts.empty());
    Redo();
    ASSERT_EQ(Piece(0).m_Texts.size(), 1u);
    EXPECT_EQ(std::memcmp(&Piece(0).m_Texts[0].GetLogFont(), &chosen, sizeof chosen), 0);
    for (int i : {1, 2}) EXPECT_EQ(std::memcmp(&Piece(i).m_Texts[0].GetLogFont(), &old, sizeof old), 0) << i;
}

TEST_F(PatTexts, ALabelGoesToTheSelectedPieceWithoutACurrentOneAndIsRefusedWithoutEither) {
    CPatView& v = *w.view;
    ClearLabels();
    v.toolMode = 14;
    v.currentMeshId = -1;
    M().SetSelUnwrappedMeshIdx(2);
    const QPoint at = Q(Middle(2));
    AnswerDialog("B");
    Click(at);
    EXPECT_EQ(Piece(2).m_Texts.size(), 1u);
    // Neither: the label has no piece to go to and nothing is recorded.
    M().SetSelUnwrappedMeshIdx(-1);
    const int depth = w.History().GetUndoDepth();
    v.toolMode = 14;
    AnswerDialog("C");
    Click(at);
    EXPECT_EQ(E().GetTextCount(), 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // Cancel and an empty text change nothing either.
    v.currentMeshId = 0;
    v.toolMode = 14;
    AnswerDialog("D", false);
    Click(at);
    v.toolMode = 14;
    AnswerDialog("");
    Click(at);
    EXPECT_EQ(E().GetTextCount(), 1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    // The held items are let go in every case.
    EXPECT_EQ(w.doc.State().m_nSelMark, -1);
    EXPECT_EQ(v.sel2DGrainLine, -1);
}

TEST_F(PatTexts, ADoubleClickEditsTheLabelUnlessItsPieceIsFrozen) {
    CPatView& v = *w.view;
    ClearLabels();
    const qorb::Pnt3 a = Middle(0);
    AddLabel(0, a, "旧");
    DrawLabels();
    const qorb::C2DText& la = Piece(0).m_Texts[0];
    const QPoint at = Q(a + qorb::Pnt3(la.GetWidth() * la.GetScale() * 0.5, la.GetHeight() * la.GetScale() * 0.5, 0));
    v.currentMeshId = 0;
    const int depth = w.History().GetUndoDepth();
    int shownSize = 0;
    AnswerDialog("新", true, [&](QDialog* d) {
        shownSize = qobject_cast<QComboBox*>(DialogControl(d, 414))->currentText().toInt();
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(DialogControl(d, 183))->toPlainText().toStdString(), "旧");
    });
    w.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    // 12 pixels at the screen's pixels per inch, in points.
    EXPECT_EQ(shownSize, MulDiv(12, 72, w.Widget()->logicalDpiY()));
    EXPECT_EQ(std::string(Piece(0).m_Texts[0].GetString().view()), "新");
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 54);
    Undo();
    EXPECT_EQ(std::string(Piece(0).m_Texts[0].GetString().view()), "旧");
    // A frozen piece keeps its label: no dialog opens.
    Piece(0).m_bFrozen = true;
    DrawLabels();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    w.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(std::string(Piece(0).m_Texts[0].GetString().view()), "旧");
}

TEST_F(PatTexts, DraggingSelectedLabelsStartsAfterFourPixelsAndIsOneStep) {
    CPatView& v = *w.view;
    ClearLabels();
    // Away from the lines: a press near a control point would grab it before the label.
    const qorb::Pnt3 a = AwayFromLines(0);
    AddLabel(0, a);
    AddLabel(0, a + qorb::Pnt3(0, 200, 0));
    DrawLabels();
    EditPiece(0);
    v.showTexts = true;
    const qorb::C2DText& la = Piece(0).m_Texts[0];
    ASSERT_GT(la.GetWidth(), 0.0);
    // The press lands inside the first label's box, where the default selection picks it.
    const QPoint at = Q(a + qorb::Pnt3(la.GetWidth() * la.GetScale() * 0.2, la.GetHeight() * la.GetScale() * 0.5, 0));
    const qorb::Pnt3 press = ModelOf(CPoint(at.x(), at.y()));
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    EXPECT_TRUE(v.selCtrlIndices.empty());
    ASSERT_TRUE(Piece(0).m_Texts[0].GetSelected());
    EXPECT_FALSE(Piece(0).m_Texts[1].GetSelected());
    EXPECT_NEAR(v.textDragPoint.x, press.x, 1e-9);
    EXPECT_NEAR(v.textDragPoint.y, press.y, 1e-9);
    const int depth = w.History().GetUndoDepth();
    EXPECT_FALSE(v.MoveTexts(CPoint(at.x() + 2, at.y() + 1)));
    EXPECT_EQ(Piece(0).m_Texts[0].GetPos().x, a.x) << "3 pixels move nothing";
    EXPECT_TRUE(v.MoveTexts(CPoint(at.x() + 30, at.y())));
    const qorb::Pnt3 d = ModelOf(CPoint(at.x() + 30, at.y())) - press;
    EXPECT_NEAR(Piece(0).m_Texts[0].GetPos().x, a.x + d.x, 1e-9);
    EXPECT_EQ(Piece(0).m_Texts[1].GetPos().y, a.y + 200) << "not selected: stays";
    // A real move of the held button goes the same way.
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(at.x() + 40, at.y() - 10), Qt::LeftButton);
    const qorb::Pnt3 d2 = ModelOf(CPoint(at.x() + 40, at.y() - 10)) - press;
    EXPECT_NEAR(Piece(0).m_Texts[0].GetPos().x, a.x + d2.x, 1e-9);
    EXPECT_NEAR(Piece(0).m_Texts[0].GetPos().y, a.y + d2.y, 1e-9);
    EXPECT_EQ(Piece(0).m_Texts[1].GetPos().y, a.y + 200);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(at.x() + 40, at.y() - 10));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 54);
    Undo();
    EXPECT_EQ(Piece(0).m_Texts[0].GetPos().x, a.x);
    EXPECT_EQ(Piece(0).m_Texts[0].GetPos().y, a.y);
    // Texts hidden: nothing moves.
    v.showTexts = false;
    v.leftDown = true;
    EXPECT_FALSE(v.MoveTexts(CPoint(at.x() + 30, at.y())));
    v.leftDown = false;
}

TEST_F(PatTexts, LabelsAreDrawnInTheirFaceAndColour) {
    CPatView& v = *w.view;
    ClearLabels();
    const qorb::Pnt3 a = Middle(0);
    LOGFONTA big = Font(-40);
    Piece(0).m_Texts.push_back(qorb::C2DText(CString("纸样"), a, big, Piece(0).m_MeshId, 0, 0, 45.0, 0xFF0000));
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    Cgl& gl = v.GetGL();
    gl.BeginScene();
    v.SetProjection();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    v.ShowText();
    glFinish();
    const view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
    gl.EndScene();
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        std::vector<std::uint8_t> shot = f.px;
        for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
        QImage(shot.data(), f.w, f.h, QImage::Format_RGBA8888).save(QString(dir) + "/pat_texts.png");
    }
    const qorb::C2DText& t = Piece(0).m_Texts[0];
    ASSERT_TRUE(t.IsBuilt());
    const int listBase = t.GetListBase();
    // Blue glyph pixels inside the label's box, none outside a margin around it.
    const CPoint lo = At(a), hi = At(a + qorb::Pnt3(t.GetWidth() * t.GetScale(), t.GetHeight() * t.GetScale(), 0));
    int inside = 0, outside = 0;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const std::uint32_t c = f.At(x, y);
            const bool blue = (c & 0xFF) > 150 && ((c >> 16) & 0xFF) < 120;
            if (!blue) continue;
            const bool in = x >= lo.x - 2 && x <= hi.x + 2 && y >= hi.y - 2 && y <= lo.y + 6;
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    // A second frame builds no glyphs again.
    gl.BeginScene();
    v.SetProjection();
    v.ShowText();
    gl.EndScene();
    EXPECT_EQ(t.GetListBase(), listBase);
    // A hidden piece shows no label.
    Piece(0).m_bVisible = false;
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    gl.BeginScene();
    v.SetProjection();
    glClear(GL_COLOR_BUFFER_BIT);
    v.ShowText();
    glFinish();
    const view2dtest::Frame g{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
    gl.EndScene();
    int blue = 0;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) blue += (g.At(x, y) & 0xFF) > 150 && ((g.At(x, y) >> 16) & 0xFF) < 120;
    EXPECT_EQ(blue, 0);
}

TEST_F(PatTexts, TheSamplesOwnNamesReadBackByPilInTheFaceFontconfigGives) {
    if (!corvane::testing::HavePythonModule("PIL")) GTEST_SKIP() << "no PIL";
    CPatView& v = *w.view;
    // The sample's labels, each text a candidate for every other.
    std::vector<std::string> names;
    int labels = 0;
    for (int i = 0; i < Pieces(); ++i)
        for (const qorb::C2DText& t : Piece(i).m_Texts) {
            const std::string s(t.GetString().view());
            if (std::find(names.begin(), names.end(), s) == names.end()) names.push_back(s);
            ++labels;
        }
    ASSERT_GE(labels, 4) << "the sample names its pieces";
    ASSERT_GE(names.size(), 4u);
    int read = 0;
    for (int i = 0; i < Pieces(); ++i) {
        qorb::CToyMesh& p = Piece(i);
        if (p.m_Texts.empty()) continue;
        DrawLabels();
        // The piece's labels fill the window, so that their glyphs are tens of pixels high.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const qorb::C2DText& t : p.m_Texts) {
            const qorb::Pnt3 a = const_cast<qorb::C2DText&>(t).GetPos();
            x0 = std::min(x0, a.x), y0 = std::min(y0, a.y);
            x1 = std::max(x1, a.x + t.GetWidth() * t.GetScale()), y1 = std::max(y1, a.y + t.GetHeight() * t.GetScale());
        }
        const double margin = 0.15 * std::max(x1 - x0, y1 - y0);
        v.ZoomInRegion(qorb::Pnt3(x0 - margin, y0 - margin, 0), qorb::Pnt3(x1 + margin, y1 + margin, 0));
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        v.ShowText();
        glFinish();
        const view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        gl.EndScene();
        if (i == 0) view2dtest::KeepFrame(f, "pat_sample_names");
        for (qorb::C2DText& t : p.m_Texts) {
            const std::string text(t.GetString().view());
            const CPoint lo = At(t.GetPos()),
                         hi = At(t.GetPos() + qorb::Pnt3(t.GetWidth() * t.GetScale(), t.GetHeight() * t.GetScale(), 0));
            // Round the label's box by half its size: the glyphs' ink, whatever the box's rounding.
            const int mx = (hi.x - lo.x) / 2, my = (lo.y - hi.y) / 2;
            const view2dtest::InkCrop c = view2dtest::CropInk(f, lo.x - mx, hi.y - my, hi.x + mx, lo.y + my, [&](int x, int y) {
                const std::uint32_t q = f.At(x, y);
                return int((q >> 16) & 0xFF) + int((q >> 8) & 0xFF) + int(q & 0xFF) < 3 * 128;
            });
            ASSERT_GT(c.h, 12) << "piece " << i << " label " << text;
            const qorb::OutlineFontRef face = qorb::CreateOutlineFont(t.GetLogFont());
            ASSERT_TRUE(face) << text;
            const std::vector<view2dtest::PilReading> r =
                view2dtest::ReadWithPil({c}, names, qorb::OutlineFontFile(*face), w.home.path());
            ASSERT_EQ(r.size(), 1u) << "PIL failed";
            EXPECT_EQ(r[0].best, text) << "piece " << i << " score " << r[0].score << " crop " << c.x0 << "," << c.y0 << " "
                                       << c.w << "x" << c.h << " box " << lo.x << "," << hi.y << " " << hi.x - lo.x << "x"
                                       << lo.y - hi.y;
            EXPECT_GT(r[0].score, 0.75) << "piece " << i << " " << text;
            ++read;
        }
    }
    EXPECT_EQ(read, labels);
}

TEST_F(PatTexts, TheSamplesOwnNameIsPickedDraggedAndEditedAsSteps) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    ASSERT_FALSE(p.m_Texts.empty()) << "the sample names its pieces";
    DrawLabels();
    EditPiece(0);
    v.showTexts = true;
    const std::string name(p.m_Texts[0].GetString().view());
    const qorb::Pnt3 a = p.m_Texts[0].GetPos();
    const double W = p.m_Texts[0].GetWidth() * p.m_Texts[0].GetScale(), H = p.m_Texts[0].GetHeight() * p.m_Texts[0].GetScale();
    ASSERT_GT(W, 0.0);
    const QPoint at = Q(a + qorb::Pnt3(W * 0.5, H * 0.5, 0));
    const qorb::Pnt3 press = ModelOf(CPoint(at.x(), at.y()));
    const int depth = w.History().GetUndoDepth();
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    ASSERT_TRUE(p.m_Texts[0].GetSelected()) << "the press inside the name picks it";
    const QPoint to = at + QPoint(40, -12);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, at + QPoint(10, 0), Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    const qorb::Pnt3 d = ModelOf(CPoint(to.x(), to.y())) - press;
    EXPECT_NEAR(p.m_Texts[0].GetPos().x, a.x + d.x, 1e-9);
    EXPECT_NEAR(p.m_Texts[0].GetPos().y, a.y + d.y, 1e-9);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCode(), 54);
    Undo();
    EXPECT_EQ(p.m_Texts[0].GetPos().x, a.x);
    EXPECT_EQ(p.m_Texts[0].GetPos().y, a.y);
    // A double click opens its text in the dialog; the new name is one step.
    DrawLabels();
    v.currentMeshId = 0;
    std::string shown;
    const std::string renamed = name + "二";
    AnswerDialog(renamed.c_str(), true, [&](QDialog* dlg) {
        shown = qobject_cast<QPlainTextEdit*>(DialogControl(dlg, 183))->toPlainText().toStdString();
    });
    w.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    EXPECT_EQ(shown, name);
    EXPECT_EQ(std::string(p.m_Texts[0].GetString().view()), name + "二");
    EXPECT_EQ(LastCode(), 54);
    Undo();
    EXPECT_EQ(std::string(p.m_Texts[0].GetString().view()), name);
}

TEST_F(PatTexts, DeletingTheTextsOfALayerEmptiesExactlyItsPieces) {
    ASSERT_GE(Pieces(), 4);
    // The sample's names on pieces of two layers: the first and third on layer 1, the rest on 0.
    std::vector<std::string> names;
    for (int i = 0; i < Pieces(); ++i) {
        Piece(i).SetUnwrappedMeshLayerId(i == 0 || i == 2 ? 1 : 0);
        if (Piece(i).m_Texts.empty()) AddLabel(i, Middle(i), "名");
        names.push_back(std::string(Piece(i).m_Texts[0].GetString().view()));
    }
    const int total = E().GetTextCount();
    E().DeleteTextsOfLayer(7);
    EXPECT_EQ(E().GetTextCount(), total) << "a layer without pieces";
    E().DeleteTextsOfLayer(1);
    for (int i = 0; i < Pieces(); ++i) {
        if (i == 0 || i == 2) {
            EXPECT_TRUE(Piece(i).m_Texts.empty()) << i;
        } else {
            ASSERT_FALSE(Piece(i).m_Texts.empty()) << i;
            EXPECT_EQ(std::string(Piece(i).m_Texts[0].GetString().view()), names[size_t(i)]) << i;
        }
    }
    E().DeleteTextsOfLayer(0);
    EXPECT_EQ(E().GetTextCount(), 0);
}

} // namespace
