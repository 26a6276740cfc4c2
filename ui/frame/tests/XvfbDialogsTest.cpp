// On a real X server (Xvfb): the text, button-hole, shrinkage and piece-property dialogs shown on
// screen and grabbed from the root window; the text dialog's colour list raised while the real cursor
// is over it and sunk again at the first tick of its hover timer after the cursor left.
#include "DesignWindow.h"
#include "DialogControls.h"

#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/frame/BtnHoleDlg.h"
#include "ui/frame/ColorComboBox.h"
#include "ui/frame/InputTextDlg.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/frame/ShrinkageDlg.h"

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
    if (const char* dir = std::getenv("CORVANE_SHOT_DIR")) shot.save(QString::fromUtf8(dir) + "/xvfb-" + name);
    return shot;
}

int Count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& pred) {
    int n = 0;
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += pred(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

// Dark pixels (text, frames) in a grab: a dialog drawn, not a blank window.
int Ink(const QImage& image) {
    return Count(image, image.rect(), [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 90; });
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
        EXPECT_GT(Count(shot, at, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }), 40);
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

TEST(XvfbDialogs, TheFourDialogsOnScreenAndTheColourListsHover) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* dir = std::getenv("CORVANE_SHOT_DIR")) extra.emplace_back("CORVANE_SHOT_DIR", dir);
    corvane::testing::ExpectXvfbChildPasses("XvfbDialogsChild.*", "1024x768x24", extra);
}
