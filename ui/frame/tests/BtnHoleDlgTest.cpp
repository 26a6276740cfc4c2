// The button-hole dialog run for real and filled by control id: its units, the figures it opens with,
// the preview, Cancel, Enter, and the row it hands back, drawn by the pattern's hole drawing in a real
// offscreen context where the dialog placed it.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "DesignWindow.h"
#include "core/draw/tests/GLTestScene.h"
#include "core/pattern/CPattern.h"
#include "platform/Prompt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/BtnHoleDlg.h"

using namespace frametest;

namespace {

// The whole value at once, as a paste (typing "-" alone would be refused by the check as it goes).
void Put(QWidget* dlg, int id, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
    ASSERT_NE(e, nullptr) << id;
    e->setText(text);
    emit e->textEdited(e->text());
}

qorb::_ButtonHole Hole(float length, float offset, float width) {
    qorb::_ButtonHole h;
    h.kind = 1;
    h.count = 2;
    h.step = qorb::Pnt3(7, 7, 0);
    h.holeLength = length;
    h.holeOffset = offset;
    h.holeWidth = width;
    return h;
}

class BtnHoleDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelOf(doc, {Square(1, 0, 0, 100), Square(2, 300, 0, 100)});
        doc.GetModel()->SetSelUnwrappedMeshIdx(0);
        dlg.m_pDoc = &doc;
        dlg.m_nPiece = 0;
        dlg.m_ptPos = qorb::Pnt3(30, 40, 0);
        dlg.m_Preview = [this](const qorb::_ButtonHole& h) { previews.push_back(h); };
    }
    // Runs the dialog; f acts on it once it is up, then Cancel ends it when it is still open.
    INT_PTR Run(std::function<void(QDialog*)> f) {
        QTimer::singleShot(0, [f] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            f(w);
            if (w->isVisible()) QTest::mouseClick(Control(w, 2), Qt::LeftButton);
        });
        return dlg.DoModal();
    }
    qorb::CToyMesh* Piece() { return doc.GetUnwrappedMesh(0); }

    CSysManager* manager = ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CWyDoc doc;
    CBtnHoleDlg dlg;
    std::vector<qorb::_ButtonHole> previews;
};

} // namespace

TEST_F(BtnHoleDlgTest, EachUnitOpensWithTheDefaultsAndGivesMillimetresBack) {
    struct Row {
        int unit;
        const char* name;
        const char *length, *start, *width;
    };
    const Row rows[] = {
        {2, "英寸", "0.787402", "0.19685", "0.314961"},
        {0, "厘米", "2", "0.5", "0.8"},
        {1, "毫米", "20", "5", "8"},
        {7, "毫米", "20", "5", "8"},  // an unknown unit counts as millimetres
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unit);
        CBtnHoleDlg d;
        d.m_pDoc = &doc;
        d.m_nPiece = 0;
        d.m_nUnit = r.unit;
        d.m_ptPos = qorb::Pnt3(30, 40, 0);
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(Text(Control(w, 591)), r.length);
            EXPECT_EQ(Text(Control(w, 592)), r.start);
            EXPECT_EQ(Text(Control(w, 593)), r.width);
            EXPECT_EQ(Text(Control(w, 594)), "0");
            EXPECT_EQ(Text(Control(w, 595)), "1");
            EXPECT_EQ(Text(Control(w, 598)), "0");
            EXPECT_EQ(Text(Control(w, 613)), "0");
            for (int id : {602, 603, 604, 606, 608}) EXPECT_EQ(Text(Control(w, id)), r.name) << id;
            if (r.unit == 2)
                if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) w->grab().save(QString(dir) + "/button_hole.png");
            QTest::mouseClick(Control(w, 601), Qt::LeftButton);
        });
        ASSERT_EQ(d.DoModal(), IDOK);
        EXPECT_EQ(d.m_hole.kind, 1);
        EXPECT_EQ(d.m_hole.count, 1);
        EXPECT_NEAR(d.m_hole.holeLength, 20, 1e-4);
        EXPECT_NEAR(d.m_hole.holeOffset, 5, 1e-4);
        EXPECT_NEAR(d.m_hole.holeWidth, 8, 1e-4);
        EXPECT_EQ(d.m_hole.position.x, 30);
        EXPECT_EQ(d.m_hole.position.y, 40);
        EXPECT_EQ(d.m_hole.step.x + d.m_hole.step.y + d.m_hole.step.z, 0);
        EXPECT_EQ(d.m_hole.value3 + d.m_hole.value4 + d.m_hole.value6 + d.m_hole.value7, 0);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(BtnHoleDlgTest, TheLastHoleGivesTheSizesButNeverTheSteps) {
    Piece()->m_ButtonHoles.push_back(Hole(30, 6, 10));
    Piece()->m_ButtonHoles.push_back(Hole(12, 3, 0.0004f));  // a width below 0.001 mm
    dlg.m_nUnit = 1;
    Run([](QDialog* w) {
        EXPECT_EQ(Text(Control(w, 591)), "12");
        EXPECT_EQ(Text(Control(w, 592)), "3");
        EXPECT_EQ(Text(Control(w, 593)), "8");
        EXPECT_EQ(Text(Control(w, 598)), "0");
        EXPECT_EQ(Text(Control(w, 613)), "0");
        EXPECT_EQ(Text(Control(w, 595)), "1");
    });
    EXPECT_EQ(dlg.m_arrSaved.size(), 2u);
}

TEST_F(BtnHoleDlgTest, EditsPreviewTheRowCancelRestoresTheListAndEnterDoesNothing) {
    Piece()->m_ButtonHoles.push_back(Hole(30, 6, 10));
    const qorb::cvector<qorb::_ButtonHole> before = Piece()->m_ButtonHoles;
    // A view that shows the preview in the piece's own list, so that Cancel has something to undo.
    dlg.m_Preview = [this](const qorb::_ButtonHole& h) {
        previews.push_back(h);
        Piece()->m_ButtonHoles.push_back(h);
    };
    dlg.m_nUnit = 0;
    const INT_PTR result = Run([&](QDialog* w) {
        EXPECT_TRUE(previews.empty());  // opening is no edit
        Type(w, 598, "1.5");
        ASSERT_FALSE(previews.empty());
        EXPECT_DOUBLE_EQ(previews.back().step.x, 15);
        Type(w, 595, "3");
        EXPECT_EQ(previews.back().count, 3);
        // Count 0 is refused by its range and previews nothing.
        const std::size_t shown = previews.size();
        prompts.Clear();
        Type(w, 595, "0");
        EXPECT_EQ(previews.size(), shown);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于1和10000之间的数值。"});
        Type(w, 595, "2");
        QTest::keyClick(Control(w, 595), Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        EXPECT_GT(Piece()->m_ButtonHoles.size(), before.size());
        QTest::mouseClick(Control(w, 2), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(Piece()->m_ButtonHoles.size(), before.size());
    EXPECT_EQ(Piece()->m_ButtonHoles[0].holeLength, 30);
    EXPECT_EQ(Piece()->m_ButtonHoles[0].step.x, 7);
}

TEST_F(BtnHoleDlgTest, WithoutACurrentPieceConfirmStaysAndNothingIsPreviewed) {
    doc.GetModel()->SetSelUnwrappedMeshIdx(-1);
    const INT_PTR result = Run([&](QDialog* w) {
        Type(w, 591, "25");
        QTest::mouseClick(Control(w, 601), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(previews.empty());
}

TEST_F(BtnHoleDlgTest, TheConfirmedRowDrawsWhereTheDialogPlacedIt) {
    dlg.m_nUnit = 0;
    dlg.m_ptPos = qorb::Pnt3(30, 90, 0);
    ASSERT_EQ(Run([](QDialog* w) {
        Type(w, 591, "3");   // 30 mm long
        Type(w, 592, "1");   // starting 10 mm before the point
        Type(w, 593, "1.2"); // bars of 12 mm
        Type(w, 595, "3");
        Type(w, 598, "0");
        Put(w, 613, "-2.5");  // each next hole 25 mm lower
        Type(w, 594, "90");    // turned upright about the point
        QTest::mouseClick(Control(w, 601), Qt::LeftButton);
    }), IDOK);
    EXPECT_EQ(dlg.m_hole.count, 3);
    EXPECT_DOUBLE_EQ(dlg.m_hole.step.y, -25);
    EXPECT_FLOAT_EQ(dlg.m_hole.angle, 90);
    gltest::Scene s(0, 128, 0, 128, 128);
    REQUIRE_SCENE(s);
    qorb::CPattern p;
    p.m_ButtonHoles.push_back(dlg.m_hole);
    glColor3f(1, 1, 1);
    p.ShowBtnHole();
    s.Read();
    auto lit = [](const gltest::Rgba& c) { return c.r > 0; };
    // Upright from (30, 80) to (30, 110) about the point (30, 90), each next hole 25 lower: the holes'
    // middles and their bar ends are lit, beside them nothing is.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double dy = -25.0 * k;
        EXPECT_GT(s.CountAround(30, 95 + dy, 1, lit), 0) << "the middle of a hole";
        EXPECT_GT(s.CountAround(36, 80 + dy, 1, lit), 0) << "a bar end";
        EXPECT_GT(s.CountAround(24, 110 + dy, 1, lit), 0) << "a bar end";
        EXPECT_EQ(s.CountAround(42, 95 + dy, 2, lit), 0) << "beside the hole";
    }
    EXPECT_EQ(s.CountAround(30, 20, 2, lit), 0) << "below the third hole";
}
