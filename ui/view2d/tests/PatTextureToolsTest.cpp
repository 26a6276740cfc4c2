// The texture tools of the 2D view on the sample design, with real Qt events in the real design
// window and images made by PIL: drags in the three placement modes with their one undo step, the
// scale limits and the smallest step, copies, drops from the texture library (one piece and all),
// the arrow keys, the 3D view's arrow nudge, and the tension colours drawn flat.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PatItemsFixture.h"
#include "platform/ui/IdleFrame.h"
#include "qorb/Scene.h"
#include "testsupport/PythonRun.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/TextureSettingDlg.h"

#include <QListWidget>

using corvane::testing::CommandOutput;
using view2dtest::PatItems;
using qorb::Pnt3;

namespace {

class PatTextureTools : public PatItems {
protected:
    void SetUp() override {
        PatItems::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(dir);
        // Stripes the size of the scene's texture (a smaller image leaves the rest white), so that a moved, turned or scaled image is a different image.
        image = (dir / "stripes.png").string();
        CommandOutput("/usr/bin/python3 -c \"from PIL import Image, ImageDraw; im = Image.new('RGB', (512, 512), (0, 160, 0)); "
              "d = ImageDraw.Draw(im); [d.rectangle([x, 0, x + 31, 511], fill=(200, 0, 0)) for x in range(0, 512, 64)]; "
              "im.save('" + image + "')\"");
        ASSERT_TRUE(std::filesystem::exists(image)) << "PIL did not write the image";
        w.view->SetFocus();
    }
    void TearDown() override {
        if (w.modelView) w.modelView->DestroyColorScaleDlg();
        std::filesystem::remove_all(dir);
    }
    CModelEditEngine& Engine() { return w.modelView->GetEditEngine(); }
    // Piece i carries the image with the identity placement and is the model's current piece.
    void Texture(int i) {
        Engine().ApplyTextureToMesh(CString(image), &Piece(i), Pnt3(1, 1, 1), Pnt3(), 0);
        ASSERT_TRUE(Piece(i).IsHasTexFile());
        ASSERT_TRUE(Piece(i).m_bHasTexCoord);
        M().SetSelUnwrappedMeshIdx(i);
    }
    std::vector<Pnt3> UVs(int i) {
        std::vector<Pnt3> out;
        for (const qorb::ZVert& v : Piece(i).m_vertices) out.emplace_back(v.UV().x, v.UV().y, 0);
        return out;
    }
    static double Apart(const std::vector<Pnt3>& a, const std::vector<Pnt3>& b) {
        double m = a.size() == b.size() ? 0 : 1e300;
        for (size_t k = 0; k < a.size() && k < b.size(); ++k) m = std::max(m, (a[k] - b[k]).GetLength());
        return m;
    }
    void Drag(QPoint from, QPoint to, int steps) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
        for (int s = 1; s <= steps; ++s)
            w.Mouse(QEvent::MouseMove, Qt::NoButton, from + (to - from) * s / steps, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    }
    void Click(QPoint at) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    qorb::cvector<CTexRecord>& Pending() { return w.doc.State().m_Pending.texRecords; }
    // Barycentric weights of p in the triangle a, b, c, in x and y.
    static Pnt3 Bary(const Pnt3& p, const Pnt3& a, const Pnt3& b, const Pnt3& c) {
        const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const double u = ((b.x - p.x) * (c.y - p.y) - (c.x - p.x) * (b.y - p.y)) / d;
        const double t = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / d;
        return Pnt3(u, t, 1 - u - t);
    }
    // Every piece's corners in the model view's window pixels (y down), with their depth.
    std::vector<std::vector<Pnt3>> ModelViewCorners() {
        CScreenProjection proj;
        EXPECT_TRUE(proj.Capture(w.modelView));
        std::vector<std::vector<Pnt3>> screen(Pieces());
        for (int i = 0; i < Pieces(); ++i)
            for (const qorb::ZVert& q : Piece(i).m_vertices) {
                double x = 0, y = 0, z = -1;
                proj.Project(q.Co3d(), x, y, z);
                screen[i].emplace_back(x, y, z);
            }
        return screen;
    }
    // The largest face of piece i in the model view that no face of any piece hides at its centre
    // pixel, with that pixel; -1 when there is none.
    int VisibleFace(int i, CPoint& at) {
        const std::vector<std::vector<Pnt3>> screen = ModelViewCorners();
        auto corners = [&](int j, int f, int k) { return screen[j][Piece(j).GetF(f).p(k)]; };
        std::vector<std::pair<double, int>> bySize;
        for (int f = 0; f < Piece(i).GetFSize(); ++f) {
            const Pnt3 a = corners(i, f, 0), b = corners(i, f, 1), c = corners(i, f, 2);
            if (a.z >= 0 && b.z >= 0 && c.z >= 0)
                bySize.emplace_back(std::fabs((b - a).x * (c - a).y - (c - a).x * (b - a).y) / 2, f);
        }
        std::sort(bySize.rbegin(), bySize.rend());
        for (const auto& [area, f] : bySize) {
            if (area < 40) break;
            const Pnt3 a = corners(i, f, 0), b = corners(i, f, 1), c = corners(i, f, 2);
            at = CPoint(int(std::lround((a.x + b.x + c.x) / 3)), int(std::lround((a.y + b.y + c.y) / 3)));
            const Pnt3 px(at.x, at.y, 0);
            const Pnt3 wf = Bary(px, a, b, c);
            const double depth = wf.x * a.z + wf.y * b.z + wf.z * c.z;
            bool hidden = false;
            for (int j = 0; j < Pieces() && !hidden; ++j)
                for (int g = 0; g < Piece(j).GetFSize() && !hidden; ++g) {
                    if (j == i && g == f) continue;
                    const Pnt3 A = corners(j, g, 0), B = corners(j, g, 1), C = corners(j, g, 2);
                    const Pnt3 wg = Bary(px, A, B, C);
                    hidden = wg.x > -1e-9 && wg.y > -1e-9 && wg.z > -1e-9 && wg.x * A.z + wg.y * B.z + wg.z * C.z < depth - 1e-7;
                }
            if (!hidden) return f;
        }
        return -1;
    }
    // A left click of real Qt events on the model view.
    void ClickModelView(CPoint at) {
        QWidget* widget = w.modelView->GetSafeWidget();
        const QPointF p(at.x, at.y);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, p, widget->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &e);
        }
    }
    // A key pressed and released on the model view, as real Qt events.
    void KeyOnModelView(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* widget = w.modelView->GetSafeWidget();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, key, mods);
            QApplication::sendEvent(widget, &e);
        }
        QCoreApplication::processEvents();
    }
    // The codes of the step last recorded: 29 for a placement drag, 27 for a copy or a drop.
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = w.History().GetStepCodes(w.History().GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    // In the window's own home: tests running side by side must not share the images.
    std::filesystem::path dir = w.home.path() / "pat_texture_tools";
    std::string image;
};

TEST_F(PatTextureTools, EachPlacementDragIsOneStepThatUndoAndRedoTakeBackAndRepeat) {
    struct Case {
        int mode;
        const char* what;
    } cases[] = {{21, "scale"}, {22, "move"}, {23, "rotate"}};
    Texture(0);
    w.view->currentMeshId = 0;
    const QPoint from = Q(AwayFromLines(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CTexRecord before = CModelEditEngine::TexturePlacementOf(Piece(0));
        const std::vector<Pnt3> uvBefore = UVs(0);
        const int depth = w.History().GetUndoDepth();
        w.view->toolMode = c.mode;
        // Rightwards and a little down: the scale step takes x, the larger part.
        Drag(from, from + QPoint(30, 8), 6);
        const CTexRecord after = CModelEditEngine::TexturePlacementOf(Piece(0));
        const std::vector<Pnt3> uvAfter = UVs(0);
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1) << "one step for the whole drag";
        EXPECT_EQ(LastCodes(), std::vector<int>{29});
        EXPECT_TRUE(Pending().empty());
        EXPECT_GT(Apart(uvBefore, uvAfter), 1e-6);
        ASSERT_EQ(M().GetSelUnwrappedMeshIdxArr().size(), 1u);
        EXPECT_EQ(M().GetSelUnwrappedMeshIdxArr()[0], 0);
        if (c.mode == 21) {
            // Six steps to the right: six shrinking factors of 0.97f on u and v, w kept.
            EXPECT_NEAR(after.scale.x, before.scale.x * std::pow(double(0.97f), 6), 1e-12);
            EXPECT_NEAR(after.scale.y, before.scale.y * std::pow(double(0.97f), 6), 1e-12);
            EXPECT_EQ(after.scale.z, before.scale.z);
        } else if (c.mode == 22) {
            // The whole drag times the texture length over the u scale.
            const Pnt3 d = ModelOf(CPoint(from.x() + 30, from.y() + 8)) - ModelOf(CPoint(from.x(), from.y()));
            const Pnt3 moved = after.translation - before.translation;
            const double k = M().m_TexLength / before.scale.x;
            EXPECT_NEAR(moved.x, d.x * k, 1e-6 * k);
            EXPECT_NEAR(moved.y, d.y * k, 1e-6 * k);
        } else {
            // The angle about the piece's mean from the first to the last point of the drag (the press
            // and the first step only seed it).
            const double turn = Piece(0).ComputerRotateAngle(ModelOf(CPoint(from.x() + 5, from.y() + 1)),
                                                             ModelOf(CPoint(from.x() + 30, from.y() + 8)), 0,
                                                             Pnt3(0, 0, 1));
            EXPECT_NEAR(after.angle - before.angle, turn, 1e-6);
            EXPECT_GT(std::fabs(turn), 1e-4);
        }
        Engine().UnDo();
        EXPECT_LT(Apart(UVs(0), uvBefore), 1e-9);
        Engine().ReDo();
        EXPECT_LT(Apart(UVs(0), uvAfter), 1e-9);
    }
    // A click without a drag records nothing.
    const int depth = w.History().GetUndoDepth();
    w.view->toolMode = 22;
    Click(from);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_TRUE(Pending().empty());
    // A drag released outside the view is still its step, and leaves no record behind for the next.
    Drag(from, QPoint(w.Widget()->width() + 40, from.y()), 6);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{29});
    EXPECT_TRUE(Pending().empty());
}

TEST_F(PatTextureTools, ScaleStopsAtTenAndAtTheHundredthAndTinyStepsDoNothing) {
    Texture(0);
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const double per = PerPixel();
    auto step = [&](double dx) {
        const Pnt3 at = v.lastTexturePoint + Pnt3(dx, 0, 0);
        v.TextureDisposeOnMouseMove(&p, at);
    };
    v.toolMode = 21;
    v.lastTexturePoint = Middle(0);
    // Growing (leftwards, 1.03f): never past 10.
    p.m_TexScale = Pnt3(9.8, 9.8, 1);
    step(-per);
    EXPECT_DOUBLE_EQ(p.m_TexScale.x, 9.8);
    p.m_TexScale = Pnt3(9.5, 9.5, 1);
    step(-per);
    EXPECT_NEAR(p.m_TexScale.x, 9.5 * double(1.03f), 1e-12);
    // Shrinking (rightwards, 0.97f): never below 0.01, where a move step would have no bound.
    p.m_TexScale = Pnt3(0.0102, 0.0102, 1);
    step(per);
    EXPECT_DOUBLE_EQ(p.m_TexScale.x, 0.0102);
    p.m_TexScale = Pnt3(0.0105, 0.0105, 1);
    step(per);
    EXPECT_NEAR(p.m_TexScale.x, 0.0105 * double(0.97f), 1e-12);
    Pending().clear();
    // A step below 0.001 model units: no change and no record.
    const std::vector<Pnt3> uv = UVs(0);
    const CTexRecord was = CModelEditEngine::TexturePlacementOf(p);
    for (int mode : {21, 22, 23}) {
        v.toolMode = mode;
        step(0.0009);
        EXPECT_LT(Apart(UVs(0), uv), 1e-12) << mode;
        EXPECT_TRUE(Pending().empty()) << mode;
    }
    EXPECT_DOUBLE_EQ(p.m_TexScale.x, was.scale.x);
    EXPECT_DOUBLE_EQ(p.m_TexOffset.x, was.translation.x);
    // A piece without a texture file ignores the tools.
    qorb::CToyMesh& bare = Piece(1);
    ASSERT_FALSE(bare.IsHasTexFile());
    v.toolMode = 22;
    v.lastTexturePoint = Middle(1);
    v.TextureDisposeOnMouseMove(&bare, Middle(1) + Pnt3(5, 5, 0));
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(bare.m_TexOffset.GetLength(), 0.0);
}

TEST_F(PatTextureTools, ACopyPutsTheDocumentsTextureOnTheClickedPieceAsOneStep) {
    Texture(0);
    DocState& s = w.doc.State();
    s.m_CurTextureFile = qorb::String(image.c_str());
    s.m_CurTexture = Piece(0).GetTexIdx();
    s.m_CurTextureScale[0] = s.m_CurTextureScale[1] = 2.0;
    s.m_CurTextureOffset[0] = 3.0;
    s.m_CurTextureRotation = 0.5;
    CPatView& v = *w.view;
    v.toolMode = 56;
    const int depth = w.History().GetUndoDepth();
    // Far outside every piece: nothing.
    EXPECT_FALSE(v.TextureCopyOnLBDown(CPoint(2, 2)));
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    ASSERT_FALSE(Piece(1).IsHasTexFile());
    Click(Q(AwayFromLines(1)));
    qorb::CToyMesh& t = Piece(1);
    EXPECT_EQ(std::string(t.GetTexFileName().c_str()), image);
    EXPECT_EQ(t.GetTexIdx(), Piece(0).GetTexIdx());
    EXPECT_DOUBLE_EQ(t.m_TexScale.x, 2.0);
    EXPECT_DOUBLE_EQ(t.m_TexOffset.x, 3.0);
    EXPECT_DOUBLE_EQ(t.m_TexAngle, 0.5);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{27});
    EXPECT_TRUE(Pending().empty());
    // The piece that was current stays current and alone selected.
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    ASSERT_EQ(M().GetSelUnwrappedMeshIdxArr().size(), 1u);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdxArr()[0], 0);
    // The same copy again changes nothing: no step.
    Click(Q(AwayFromLines(1)));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    Engine().UnDo();
    EXPECT_FALSE(Piece(1).IsHasTexFile());
    EXPECT_EQ(Piece(1).GetTexIdx(), -1);
    Engine().ReDo();
    EXPECT_EQ(std::string(Piece(1).GetTexFileName().c_str()), image);
}

TEST_F(PatTextureTools, ALibraryTextureDroppedOnAPieceOrOnAllIsOneStep) {
    CPatView& v = *w.view;
    CModelView& mv = *w.modelView;
    v.SetRenderFlag(1);
    mv.SetRenderMode(0);
    const int n = Pieces();
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) EditPiece(i);
    const int depth = w.History().GetUndoDepth();
    // A drop beside every piece applies nothing and puts the modes back (a wire 3D view becomes solid).
    mv.m_strTexFile = CString(image);
    mv.m_bTexturePickMode = true;
    Click(QPoint(2, 2));
    EXPECT_FALSE(mv.m_bTexturePickMode);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_EQ(v.GetRenderFlag(), 1);
    EXPECT_EQ(mv.GetRenderMode(), 1);
    // Onto piece 1.
    mv.m_bTexturePickMode = true;
    Click(Q(AwayFromLines(1)));
    EXPECT_FALSE(mv.m_bTexturePickMode);
    EXPECT_TRUE(Piece(1).IsHasTexFile());
    EXPECT_FALSE(Piece(0).IsHasTexFile());
    EXPECT_EQ(v.GetRenderFlag(), 2);
    EXPECT_EQ(w.doc.State().m_RenderMode2D, 2);
    EXPECT_EQ(mv.GetRenderMode(), 2);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{27});
    // Drawn: both colours of the stripes on piece 1, neither on the untextured piece 0.
    auto stripes = [&](int i, const char* shot = nullptr) {
        const view2dtest::Frame f = view2dtest::RenderAndRead(v, shot);
        const CPoint c = At(AwayFromLines(i));
        int red = 0, green = 0;
        for (int y = c.y - 12; y <= c.y + 12; ++y)
            for (int x = c.x - 12; x <= c.x + 12; ++x) {
                const unsigned px = f.At(x, y);
                red += px == 0xC80000u;
                green += px == 0x00A000u;
            }
        return std::min(red, green);
    };
    EXPECT_GT(stripes(1, "texture_drop"), 20);
    EXPECT_EQ(stripes(0), 0);
    Engine().UnDo();
    EXPECT_FALSE(Piece(1).IsHasTexFile());
    EXPECT_EQ(stripes(1), 0);
    Engine().ReDo();
    EXPECT_TRUE(Piece(1).IsHasTexFile());
    // Onto all: every piece but the trailing work slot, one step that one undo takes back.
    mv.m_bTexturePickMode = mv.m_bTexAllPieces = true;
    Click(QPoint(2, 2));
    for (int i = 0; i < n; ++i) EXPECT_TRUE(Piece(i).IsHasTexFile()) << i;
    EXPECT_FALSE(M().GetUnwrappedMesh(n)->IsHasTexFile()) << "the work slot";
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 2);
    EXPECT_EQ(LastCodes(), std::vector<int>{27});
    EXPECT_TRUE(Pending().empty());
    Engine().UnDo();
    for (int i = 0; i < n; ++i) EXPECT_EQ(Piece(i).IsHasTexFile(), i == 1) << i;
}

TEST_F(PatTextureTools, AThumbnailDraggedFromTheTextureLibraryOntoAPieceIsOneStep) {
    // The library's own format, in a library folder of the test's own.
    const std::filesystem::path lib = dir / "Texture";
    std::filesystem::create_directories(lib);
    const std::string bmp = (lib / "stripes.bmp").string();
    CommandOutput("/usr/bin/python3 -c \"from PIL import Image; Image.open('" + image + "').save('" + bmp + "')\"");
    ASSERT_TRUE(std::filesystem::exists(bmp));
    for (int i = 0; i < Pieces(); ++i) EditPiece(i);
    CModelView& mv = *w.modelView;
    CTextureSettingDlg dlg(&mv);
    dlg.m_strTextureFolder = CString(lib.string());
    ASSERT_TRUE(dlg.Create(CTextureSettingDlg::IDD, &mv));
    dlg.ShowWindow(SW_SHOW);
    dlg.LoadTextureList();
    while (dlg.DecodePending(10)) {}
    ASSERT_EQ(dlg.m_arrFiles.size(), 2u);
    dlg.m_nApplyRange = 1;  // the selected piece, not all
    dlg.UpdateData(FALSE);
    QListWidget* list = dlg.m_listTexture.List();
    ASSERT_NE(list, nullptr);
    QWidget* port = list->viewport();
    const QPoint on = list->visualItemRect(list->item(1)).center();
    auto send = [&](QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    const int depth = w.History().GetUndoDepth();
    send(QEvent::MouseButtonPress, on, port->mapToGlobal(on), Qt::LeftButton);
    EXPECT_FALSE(mv.m_bTexturePickMode) << "a press alone is no drag";
    send(QEvent::MouseMove, on + QPoint(30, 0), port->mapToGlobal(on + QPoint(30, 0)), Qt::LeftButton);
    EXPECT_TRUE(mv.m_bTexturePickMode);
    EXPECT_FALSE(mv.m_bTexAllPieces);
    EXPECT_EQ(mv.m_strTexFile.str(), bmp);
    EXPECT_EQ(w.view->GetCurCursorId(), 115u);
    // Released over piece 1 in the 2D view.
    const QPoint target = w.Widget()->mapToGlobal(Q(AwayFromLines(1)));
    send(QEvent::MouseButtonRelease, on, target, Qt::NoButton);
    EXPECT_FALSE(mv.m_bTexturePickMode);
    EXPECT_EQ(std::string(Piece(1).GetTexFileName().c_str()), bmp);
    EXPECT_FALSE(Piece(0).IsHasTexFile());
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{27});
    Engine().UnDo();
    EXPECT_FALSE(Piece(1).IsHasTexFile());
    Engine().ReDo();
    EXPECT_TRUE(Piece(1).IsHasTexFile());
    // Dropped over the dialog itself: nothing, and no later click drops it.
    send(QEvent::MouseButtonPress, on, port->mapToGlobal(on), Qt::LeftButton);
    send(QEvent::MouseMove, on + QPoint(30, 0), port->mapToGlobal(on + QPoint(30, 0)), Qt::LeftButton);
    ASSERT_TRUE(mv.m_bTexturePickMode);
    send(QEvent::MouseButtonRelease, on, port->mapToGlobal(on), Qt::NoButton);
    EXPECT_FALSE(mv.m_bTexturePickMode);
    Click(Q(AwayFromLines(2)));
    EXPECT_FALSE(Piece(2).IsHasTexFile());
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    dlg.DestroyWindow();
}

TEST_F(PatTextureTools, ArrowKeysMoveTheTextureOnlyInTheMoveTool) {
    Texture(0);
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    M().ClearSelUnwrappedMeshIdxArr();
    M().AddSelUnwrappedMeshIdx(0);
    const int depth = w.History().GetUndoDepth();
    const std::vector<Pnt3> uv = UVs(0);
    const Pnt3 centre = Middle(0);
    const double per = PerPixel();
    // Scale and rotate: the texture is applied again unchanged, the piece stays.
    for (int mode : {21, 23}) {
        v.toolMode = mode;
        w.Press(Qt::Key_Right);
        EXPECT_LT(Apart(UVs(0), uv), 1e-12) << mode;
        EXPECT_LT((Middle(0) - centre).GetLength(), 1e-12) << mode;
    }
    // Move: five pixels over a hundred, in the texture's coordinates; Shift makes it one pixel.
    v.toolMode = 22;
    w.Press(Qt::Key_Right);
    EXPECT_NEAR(p.m_TexOffset.x, 5 * per / 100, 1e-6);
    EXPECT_NEAR(p.m_TexOffset.y, 0, 1e-6);
    EXPECT_GT(Apart(UVs(0), uv), 1e-6);
    w.Key(QEvent::KeyPress, Qt::Key_Shift);
    w.Press(Qt::Key_Down, Qt::ShiftModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_NEAR(p.m_TexOffset.y, -per / 100, 1e-6) << "down is minus y in the pattern plane";
    EXPECT_LT((Middle(0) - centre).GetLength(), 1e-12);
    EXPECT_EQ(w.History().GetUndoDepth(), depth) << "key nudges record no step";
    EXPECT_TRUE(Pending().empty());
    // Outside the texture tools the keys move the selected piece, textured or not.
    v.toolMode = -1;
    w.Press(Qt::Key_Right);
    EXPECT_GT((Middle(0) - centre).GetLength(), per / 2);
}

TEST_F(PatTextureTools, TheModelViewsArrowNudgeMovesTheTextureThroughThePatternMoveStep) {
    Texture(0);
    CModelView& mv = *w.modelView;
    mv.ZoomToModel();
    mv.m_nToolMode = TOOL_TEXTURE_MOVE;
    mv.m_TexToolPieces.clear();
    mv.m_TexToolPieces.push_back(0);
    const std::vector<Pnt3> uv = UVs(0);
    const Pnt3 offset = Piece(0).m_TexOffset;
    const int depth = w.History().GetUndoDepth();
    EXPECT_TRUE(mv.NudgeTextureByKey(VK_RIGHT));
    EXPECT_GT((Piece(0).m_TexOffset - offset).GetLength(), 1e-6);
    EXPECT_GT(Apart(UVs(0), uv), 1e-6);
    EXPECT_EQ(w.view->toolMode, -1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_TRUE(Pending().empty()) << "no record left for a later step to take as its own";
    // A last texture-tool piece without a texture, or none: nothing.
    mv.m_TexToolPieces.push_back(1);
    const Pnt3 kept = Piece(0).m_TexOffset;
    EXPECT_FALSE(mv.NudgeTextureByKey(VK_LEFT));
    mv.m_TexToolPieces.clear();
    EXPECT_FALSE(mv.NudgeTextureByKey(VK_LEFT));
    EXPECT_EQ((Piece(0).m_TexOffset - kept).GetLength(), 0.0);
}

TEST_F(PatTextureTools, ArrowKeysReleasedOnTheModelViewNudgeFivePixelsOrOneWithShiftAndNoneWithAlt) {
    Texture(0);
    CModelView& mv = *w.modelView;
    CPatView& v = *w.view;
    mv.ZoomToModel();
    mv.m_nToolMode = TOOL_TEXTURE_MOVE;
    mv.m_TexToolPieces.clear();
    mv.m_TexToolPieces.push_back(0);
    qorb::CToyMesh& p = Piece(0);
    // The anchor: the centre of the piece's central triangle, in the pattern and on the screen.
    const qorb::ZFace& F = p.GetF(p.GetCentralTriFaceId());
    Pnt3 flat, solid;
    for (int k = 0; k < 3; ++k) {
        flat = flat + p.GetV(F.p(k)).Co2d() * (1.0 / 3);
        solid = solid + p.GetV(F.p(k)).Co3d() * (1.0 / 3);
    }
    CScreenProjection proj;
    ASSERT_TRUE(proj.Capture(&mv));
    double ax = 0, ay = 0, az = 0;
    ASSERT_TRUE(proj.Project(solid, ax, ay, az));
    // Where a pattern point of the piece lies on the model view's screen.
    auto onScreen = [&](const Pnt3& q, double& x, double& y) {
        for (int f = 0; f < p.GetFSize(); ++f) {
            const qorb::ZFace& g = p.GetF(f);
            const Pnt3 b = Bary(q, p.GetV(g.p(0)).Co2d(), p.GetV(g.p(1)).Co2d(), p.GetV(g.p(2)).Co2d());
            if (b.x < -1e-9 || b.y < -1e-9 || b.z < -1e-9) continue;
            const Pnt3 r = p.GetV(g.p(0)).Co3d() * b.x + p.GetV(g.p(1)).Co3d() * b.y + p.GetV(g.p(2)).Co3d() * b.z;
            double z = 0;
            return proj.Project(r, x, y, z);
        }
        return false;
    };
    const int depth = w.History().GetUndoDepth();
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int dx, dy;  // the screen step; none at all with Alt
        bool moves;
    } rows[] = {
        {Qt::Key_Right, Qt::NoModifier, 5, 0, true},    {Qt::Key_Left, Qt::NoModifier, -5, 0, true},
        {Qt::Key_Up, Qt::NoModifier, 0, -5, true},      {Qt::Key_Down, Qt::NoModifier, 0, 5, true},
        {Qt::Key_Right, Qt::ShiftModifier, 1, 0, true}, {Qt::Key_Up, Qt::ShiftModifier, 0, -1, true},
        {Qt::Key_Right, Qt::AltModifier, 0, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key << " " << r.mods.toInt());
        const int held = r.mods & Qt::ShiftModifier ? Qt::Key_Shift : r.mods & Qt::AltModifier ? Qt::Key_Alt : 0;
        const Pnt3 offset = p.m_TexOffset;
        const std::vector<Pnt3> uv = UVs(0);
        v.lastTexturePoint = Pnt3(1e9, 1e9, 0);
        if (held) {
            QKeyEvent down(QEvent::KeyPress, held, r.mods);
            QApplication::sendEvent(mv.GetSafeWidget(), &down);
        }
        KeyOnModelView(r.key, r.mods);
        if (held) {
            QKeyEvent up(QEvent::KeyRelease, held, Qt::NoModifier);
            QApplication::sendEvent(mv.GetSafeWidget(), &up);
        }
        if (!r.moves) {
            EXPECT_EQ((p.m_TexOffset - offset).GetLength(), 0.0);
            EXPECT_EQ(Apart(UVs(0), uv), 0.0);
            continue;
        }
        // The pattern point the texture was moved to lies under the anchor's pixel moved by the step.
        double x = 0, y = 0;
        ASSERT_TRUE(onScreen(v.lastTexturePoint, x, y)) << "the moved point is on the piece";
        EXPECT_NEAR(x, std::lround(ax) + r.dx, 0.75);
        EXPECT_NEAR(y, std::lround(ay) + r.dy, 0.75);
        // The offset follows that pattern move from the anchor (the 2D move step's scale).
        const double k = M().m_TexLength / p.m_TexScale.x;
        EXPECT_NEAR(p.m_TexOffset.x - offset.x, (v.lastTexturePoint.x - flat.x) * k, 1e-9 * k);
        EXPECT_NEAR(p.m_TexOffset.y - offset.y, (v.lastTexturePoint.y - flat.y) * k, 1e-9 * k);
        EXPECT_GT(Apart(UVs(0), uv), 1e-9);
        EXPECT_EQ(v.toolMode, -1);
    }
    EXPECT_EQ(w.History().GetUndoDepth(), depth) << "nudges are no undo steps";
    EXPECT_TRUE(Pending().empty());
    // Out of the move tool the same key leaves the texture.
    mv.m_nToolMode = TOOL_TEXTURE_SCALE;
    const Pnt3 offset = p.m_TexOffset;
    KeyOnModelView(Qt::Key_Right);
    EXPECT_EQ((p.m_TexOffset - offset).GetLength(), 0.0);
}

TEST_F(PatTextureTools, AnImageChosenInTheModelViewShowsOnThePatternView) {
    CModelView& mv = *w.modelView;
    CPatView& v = *w.view;
    mv.ZoomToModel();
    v.SetRenderFlag(1);
    for (int i = 0; i < Pieces(); ++i) EditPiece(i);
    CPoint at;
    ASSERT_GE(VisibleFace(1, at), 0);
    // Chosen from the library, then a click on the model: beside every piece nothing happens.
    mv.m_strTexFile = CString(image);
    mv.m_bTexturePickMode = true;
    ClickModelView(CPoint(2, 2));
    EXPECT_FALSE(mv.m_bTexturePickMode);
    EXPECT_EQ(v.GetRenderFlag(), 1);
    // On piece 1: it gets the image and the pattern view switches to textures.
    mv.m_bTexturePickMode = true;
    ClickModelView(at);
    EXPECT_FALSE(mv.m_bTexturePickMode);
    ASSERT_TRUE(Piece(1).IsHasTexFile());
    EXPECT_EQ(v.GetRenderFlag(), 2);
    EXPECT_EQ(w.doc.State().m_RenderMode2D, 2);
    // Seen: both colours of the stripes on piece 1 in the pattern view.
    const view2dtest::Frame f = view2dtest::RenderAndRead(v, "texture_chosen_in_3d");
    const CPoint c = At(AwayFromLines(1));
    int red = 0, green = 0;
    for (int y = c.y - 12; y <= c.y + 12; ++y)
        for (int x = c.x - 12; x <= c.x + 12; ++x) {
            red += f.At(x, y) == 0xC80000u;
            green += f.At(x, y) == 0x00A000u;
        }
    EXPECT_GT(std::min(red, green), 20);
}

TEST_F(PatTextureTools, TensionColoursOfTheModelViewAreDrawnOnTheFlatPieces) {
    CModelView& mv = *w.modelView;
    mv.SetDialogHost(&CWyModelViewDialogs::Instance());
    mv.ShowDeformation();
    ASSERT_TRUE(mv.m_bTensionDisplay);
    CPatView& v = *w.view;
    const int face = Piece(0).GetFSize() / 2;
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    Cgl& gl = v.GetGL();
    gl.BeginScene();
    v.SetProjection();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    v.ShowPrincipalTensionDirectionIn2D(&Piece(0));
    glFinish();
    view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
    gl.EndScene();
    // At a face's centroid the smooth shading gives the mean of its corners' tension colours.
    const qorb::ZFace& F = Piece(0).GetF(face);
    double mean[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) mean[c] += Piece(0).GetV(F.p(k)).Color()[c] * 255.0 / 3;
    const CPoint at = At(Centroid(0, face));
    const unsigned px = f.At(at.x, at.y);
    EXPECT_NEAR(double((px >> 16) & 255), mean[0], 6);
    EXPECT_NEAR(double((px >> 8) & 255), mean[1], 6);
    EXPECT_NEAR(double(px & 255), mean[2], 6);
    EXPECT_NE(px, 0xFFFFFFu);
}

TEST_F(PatTextureTools, AMoveDragOnATurnedTextureIsUndoneAndRedoneExactly) {
    // Turned textures: the drag goes along the texture's own directions, the undo along the pattern's.
    Texture(0);
    w.view->currentMeshId = 0;
    const QPoint from = Q(AwayFromLines(0));
    for (double angle : {0.6, -2.2}) {
        SCOPED_TRACE(angle);
        Engine().ApplyTextureToMesh(CString(image), &Piece(0), Pnt3(1, 1, 1), Pnt3(), angle);
        Piece(0).m_TexAngle += angle;
        const std::vector<Pnt3> uvBefore = UVs(0);
        const Pnt3 offsetBefore = Piece(0).m_TexOffset;
        const int depth = w.History().GetUndoDepth();
        w.view->toolMode = 22;
        Drag(from, from + QPoint(25, -14), 5);
        ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(LastCodes(), std::vector<int>{29});
        const std::vector<Pnt3> uvAfter = UVs(0);
        ASSERT_GT(Apart(uvBefore, uvAfter), 1e-3);
        // The piece's offset is the drag times the texture length over the u scale, as unturned.
        const Pnt3 d = ModelOf(CPoint(from.x() + 25, from.y() - 14)) - ModelOf(CPoint(from.x(), from.y()));
        const double k = M().m_TexLength / Piece(0).m_TexScale.x;
        EXPECT_NEAR(Piece(0).m_TexOffset.x - offsetBefore.x, d.x * k, 1e-6 * k);
        EXPECT_NEAR(Piece(0).m_TexOffset.y - offsetBefore.y, d.y * k, 1e-6 * k);
        for (int round = 0; round < 2; ++round) {
            Engine().UnDo();
            EXPECT_LT(Apart(UVs(0), uvBefore), 1e-9);
            Engine().ReDo();
            EXPECT_LT(Apart(UVs(0), uvAfter), 1e-9);
        }
    }
}

TEST_F(PatTextureTools, ATexturePressInTheModelViewAnchorsThePatternPointUnderIt) {
    CModelView& mv = *w.modelView;
    CPatView& v = *w.view;
    mv.ZoomToModel();
    mv.m_nToolMode = TOOL_TEXTURE_MOVE;
    // The anchor's weights in face f of piece i's pattern: about a third each at the face's centre.
    auto expectAnchorAtCentre = [&](int i, int f) {
        ASSERT_TRUE(v.textureAnchorSet);
        const qorb::ZFace& F = Piece(i).GetF(f);
        const Pnt3 wt = Bary(v.textureAnchor, Piece(i).GetV(F.p(0)).Co2d(), Piece(i).GetV(F.p(1)).Co2d(),
                             Piece(i).GetV(F.p(2)).Co2d());
        EXPECT_NEAR(wt.x, 1.0 / 3, 0.12);
        EXPECT_NEAR(wt.y, 1.0 / 3, 0.12);
        EXPECT_NEAR(wt.z, 1.0 / 3, 0.12);
    };
    CPoint at0, at1;
    const int f0 = VisibleFace(0, at0), f1 = VisibleFace(1, at1);
    ASSERT_GE(f0, 0);
    ASSERT_GE(f1, 0);
    // With piece 0 current.
    const int depth = w.History().GetUndoDepth();
    M().SetSelUnwrappedMeshIdx(0);
    ClickModelView(at0);
    expectAnchorAtCentre(0, f0);
    // Beside the current piece: no point, and the anchor counts as not set.
    const Pnt3 kept = v.textureAnchor;
    ClickModelView(CPoint(2, 2));
    EXPECT_FALSE(v.textureAnchorSet);
    EXPECT_EQ((v.textureAnchor - kept).GetLength(), 0.0);
    // Without a current piece the press makes the piece under it current and anchors on it.
    M().SetSelUnwrappedMeshIdx(-1);
    ClickModelView(at1);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 1);
    expectAnchorAtCentre(1, f1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth) << "a press alone records nothing";
}

} // namespace
