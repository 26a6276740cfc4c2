// On a real X server (Xvfb): the text, button-hole, shrinkage and piece-property dialogs shown on
// screen and grabbed from the root window; the text dialog's colour list raised while the real cursor
// is over it and sunk again at the first tick of its hover timer after the cursor left. The seam
// allowance, knife-pleat, dart and size dialogs on screen, typed into through the X server.
#include "DesignWindow.h"
#include "DialogControls.h"
#include "PatDialogTesting.h"
#include "XvfbScreen.h"

#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "platform/Prompt.h"
#include "ui/doc/DartInsertion.h"
#include "ui/doc/tests/PieceOracle.h"
#include "ui/frame/BtnHoleDlg.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/ColorComboBox.h"
#include "ui/frame/InputSizeDlg.h"
#include "ui/frame/InputTextDlg.h"
#include "ui/frame/InsertDartWrinkleDlg.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/frame/SeamBoundaryDlg.h"
#include "ui/frame/ShrinkageDlg.h"
#include "ui/frame/WrinkleDzDlg.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace frametest;

namespace {

// The dialog's window on the screen as the X server shows it, saved for a person to look at.
QImage Grab(QWidget* w, const char* name) {
    QTest::qWait(150);
    const QRect r = w->frameGeometry();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) shot.save(QString::fromUtf8(dir) + "/xvfb-" + name);
    return shot;
}

// Dark pixels (text, frames) in a grab: a dialog drawn, not a blank window.
int Ink(const QImage& image) {
    return CountIn(image, image.rect(), [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 90; });
}

// Runs the modal dialog; f looks at it once it is on screen, then Escape ends it.
void OnScreen(CDialog& dlg, std::function<void(QDialog*)> f) {
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        f(w);
        if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

// The colour list's top-left edge pixel on screen (light when raised, grey when sunk).
QColor EdgeCorner(QWidget* combo) {
    const QPoint p = combo->mapToGlobal(QPoint(0, 0));
    return QColor(QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y() + combo->height() / 2, 1, 1).toImage().pixel(0, 0));
}

} // namespace

TEST(XvfbDialogsChild, DISABLED_TheFourDialogsOnScreenAndTheColourListsHover) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    CSysManager* manager = ManagerInProgramHome();
    (void)manager;
    corvane::testing::ScopedHome home;
    // The text dialog: its colour list shows red (the default colour) and its face is raised only
    // while the cursor is over it.
    CInputTextDlg text;
    OnScreen(text, [&](QDialog* w) {
        const QImage shot = Grab(w, "text.png");
        EXPECT_GT(Ink(shot), 200);
        QWidget* combo = Control(w, 416);
        ASSERT_NE(combo, nullptr);
        const QRect at(combo->mapTo(w, QPoint(0, 0)) + (w->geometry().topLeft() - w->frameGeometry().topLeft()),
                       combo->size());
        EXPECT_GT(CountIn(shot, at, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }), 40);
        CColorComboBox& list = text.m_ColorList;
        ASSERT_FALSE(list.m_bHover);
        const QColor sunk = EdgeCorner(combo);
        // A real cursor move onto the control.
        QCursor::setPos(combo->mapToGlobal(combo->rect().center()));
        QTest::mouseMove(combo, combo->rect().center());
        QTest::qWait(50);
        ASSERT_TRUE(list.m_bHover);
        combo->update();
        QTest::qWait(350);  // three ticks with the cursor inside: still raised
        EXPECT_TRUE(list.m_bHover);
        const QColor raised = EdgeCorner(combo);
        EXPECT_EQ(raised, QColor(255, 255, 255));
        EXPECT_NE(raised, sunk);
        Grab(w, "text-hover.png");
        // The cursor leaves without a move the control sees: the next tick sinks it.
        QCursor::setPos(w->frameGeometry().bottomRight() + QPoint(40, 40));
        QTest::qWait(250);
        EXPECT_FALSE(list.m_bHover);
        combo->update();
        QTest::qWait(100);
        EXPECT_EQ(EdgeCorner(combo), sunk);
        // The timer stopped with it: no later tick raises it again.
        QTest::qWait(250);
        EXPECT_FALSE(list.m_bHover);
    });

    // The button-hole dialog over a piece of a design.
    CWyDoc doc;
    ModelOf(doc, {Square(1, 0, 0, 100), Square(2, 300, 0, 100)});
    doc.GetModel()->SetSelUnwrappedMeshIdx(0);
    CBtnHoleDlg hole;
    hole.m_pDoc = &doc;
    hole.m_nPiece = 0;
    OnScreen(hole, [&](QDialog* w) { EXPECT_GT(Ink(Grab(w, "button-hole.png")), 200); });

    CShrinkageDlg shrink;
    shrink.m_strMaterial = "丝绸";
    shrink.m_fShrinkY = 1.5f;
    OnScreen(shrink, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "缩率");
        EXPECT_GT(Ink(Grab(w, "shrinkage.png")), 200);
    });

    // The property dialog is modeless.
    CPtnPropertyDlg property;
    property.m_pDoc = &doc;
    ASSERT_TRUE(property.Create(CPtnPropertyDlg::IDD, nullptr));
    property.ShowWindow(SW_SHOW);
    QWidget* pw = property.GetSafeWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pw));
    EXPECT_EQ(pw->windowTitle().toStdString(), "纸样属性");
    EXPECT_GT(Ink(Grab(pw, "piece-property.png")), 200);
    property.DestroyWindow();
}

TEST(XvfbDialogsChild, DISABLED_TheSeamPleatDartAndSizeDialogsOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    CSysManager* manager = ManagerInProgramHome();
    (void)manager;
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    // The allowance of a piece in centimetres: 1.25 typed, 12.5 model units made.
    {
        PieceDoc d({pieceoracle::PolygonPiece(pieceoracle::Rect(200, 100))}, 1.0, 0);
        QTimer::singleShot(0, [] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_EQ(w->windowTitle().toStdString(), "生成缝合边界");
            EXPECT_EQ(Text(Control(w, 185)), "cm");
            TypeInto(w, 184, "1.25");
            EXPECT_GT(Ink(Grab(w, "seam-allowance.png")), 100);
            Click(w, 1);
        });
        EXPECT_EQ(CSeamBoundaryDlg::RunForPieces(d.doc, {0}), IDOK);
        EXPECT_DOUBLE_EQ(d.doc.State().m_SeamWidth, 12.5);
        int seams = 0;
        for (int k = 0; k < d.Piece().GetSplineSize(); ++k) seams += d.Piece().IsSeamBoundarySpl(k);
        EXPECT_GT(seams, 0);

        // The one-line dialog is modeless: its end edit opens when the box is ticked on screen.
        CWnd view;
        ASSERT_TRUE(view.Create(nullptr, "2D", 0, CRect(0, 0, 400, 300), nullptr, 0));
        CChangeSeamBoundaryDlg change(&view);
        change.m_HasOneLine = [] { return true; };
        change.m_EndTool = [] {};
        change.ShowForTool(d.doc);
        QWidget* cw = change.GetSafeWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cw));
        EXPECT_EQ(cw->windowTitle().toStdString(), "修改缝份");
        change.LoadLine(d.doc, &d.Piece().GetSpline(0));
        auto* end = qobject_cast<QLineEdit*>(Control(cw, 186));
        ASSERT_NE(end, nullptr);
        const bool wasReadOnly = end->isReadOnly();
        ClickBox(cw, 289);
        EXPECT_NE(end->isReadOnly(), wasReadOnly);
        EXPECT_GT(Ink(Grab(cw, "change-seam.png")), 100);
        change.DestroyWindow();
        view.DestroyWindow();
    }
    // The knife pleat: three folds typed as five.
    {
        PieceDoc d({pieceoracle::PolygonPiece(pieceoracle::Rect(200, 100))});
        qorb::CWrinkle pleat;
        pleat.kind = 1;
        pleat.foldCount = 3;
        pleat.firstAnchor = qorb::Pnt3(100, 100, 0);
        pleat.secondAnchor = qorb::Pnt3(100, 0, 0);
        pleat.point0 = qorb::Pnt3(100, 50, 0);
        pleat.point3 = qorb::Pnt3(0, 50, 0);
        pleat.point4 = qorb::Pnt3(200, 50, 0);
        pleat.UpdateParaLine();
        CWrinkleDzDlg dlg;
        dlg.m_pDoc = &d.doc;
        dlg.m_pWrinkle = &pleat;
        dlg.m_nCount = pleat.foldCount;
        dlg.m_fDistance1 = dlg.m_fDistance2 = 90;
        dlg.m_Render = [] {};
        OnScreen(dlg, [&](QDialog* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "工字褶");
            EXPECT_EQ(Text(Control(w, 561)), "3");
            TypeInto(w, 561, "5");
            EXPECT_EQ(pleat.foldCount, 5) << "the record follows the typing";
            EXPECT_GT(Ink(Grab(w, "knife-pleat.png")), 100);
        });
        EXPECT_EQ(pleat.foldCount, 3) << "Escape gives the record back";
    }
    // Darts on the bottom line: a width of 1.5 cm gives the total 7.50 for five.
    {
        PieceDoc d({pieceoracle::PolygonPiece(pieceoracle::Rect(200, 100))}, 1.0, 0);
        DartInsertion result;
        CInsertDartWrinkleDlg dlg;
        dlg.m_pDoc = &d.doc;
        dlg.m_CreateDarts = [&](int n, float width, float length) {
            return CreateDartsOnLines(d.Piece(), 0, n, width, length, 1, result);
        };
        dlg.m_SetDartType = [](int) {};
        OnScreen(dlg, [&](QDialog* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "插入省道和褶");
            TypeInto(w, 497, "1.5");
            EXPECT_EQ(Text(Control(w, 512)), "7.50");
            EXPECT_EQ(result.shapes.size(), 5u);
            EXPECT_GT(Ink(Grab(w, "insert-darts.png")), 100);
        });
    }
    // The size of a new piece in millimetres.
    {
        PieceDoc d({});
        CInputSizeDlg dlg;
        dlg.m_pDoc = &d.doc;
        dlg.m_nMode = 9;
        dlg.m_fValue1 = dlg.m_fValue2 = 500;
        OnScreen(dlg, [&](QDialog* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "输入尺寸");
            EXPECT_EQ(Text(Control(w, 431)), "设置纸样的宽度为:");
            TypeInto(w, 499, "250");
            TypeInto(w, 213, "120");
            EXPECT_GT(Ink(Grab(w, "input-size.png")), 100);
            Click(w, 1);
        });
        EXPECT_FLOAT_EQ(dlg.m_fValue1, 250);
        EXPECT_FLOAT_EQ(dlg.m_fValue2, 120);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(XvfbDialogs, TheSeamPleatDartAndSizeDialogsOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) extra.emplace_back("CORVANE_SNAPSHOT_DIR", dir);
    corvane::testing::ExpectXvfbChildPasses("XvfbDialogsChild.DISABLED_TheSeamPleatDartAndSizeDialogsOnScreen", "1024x768x24", extra);
}

TEST(XvfbDialogs, TheFourDialogsOnScreenAndTheColourListsHover) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) extra.emplace_back("CORVANE_SNAPSHOT_DIR", dir);
    corvane::testing::ExpectXvfbChildPasses("XvfbDialogsChild.DISABLED_TheFourDialogsOnScreenAndTheColourListsHover", "1024x768x24", extra);
}
