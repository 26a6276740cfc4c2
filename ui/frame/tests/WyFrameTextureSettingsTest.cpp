// The design window's texture and settings commands: texture copy into the document's clipboard, the
// texture dialog's command and its enabling, the object size and model colour rules, and the unit
// command's ratios when its dialog is cancelled.
#include "DesignWindow.h"
#include "DialogControls.h"

#include "platform/Prompt.h"
#include "testsupport/TestHome.h"
#include "ui/frame/TextureSettingDlg.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace frametest;

namespace {

class TextureCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    void SetCheck(int c) override {
        CCmdUI::SetCheck(c);
        check = c;
    }
    bool enabled = false;
    int check = -1;
};

TextureCmdUI TextureUpdate(CCmdTarget& target, UINT id) {
    TextureCmdUI ui;
    ui.m_nID = id;
    target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}

struct Commands : ::testing::Test {
    void SetUp() override {
        ManagerInProgramHome();
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        d.frame->ActivateModelPane();
    }
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d{mw};
};

} // namespace

TEST_F(Commands, WithoutAModelTheyAreDisabledAndWithPiecesTheTextureDialogOpensOnce) {
    for (UINT id : {32823u, 33047u, 32956u, 32895u, 33298u}) EXPECT_FALSE(TextureUpdate(*d.frame, id).enabled) << id;
    EXPECT_TRUE(TextureUpdate(*d.frame, 32806).enabled);
    qorb::ZModel* model = ModelOf(*d.doc, {Square(1, 0, 0, 10)});
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(TextureUpdate(*d.frame, 32823).enabled);
    EXPECT_TRUE(TextureUpdate(*d.frame, 33047).enabled);
    EXPECT_TRUE(TextureUpdate(*d.frame, 32956).enabled);
    d.frame->m_pModelView->m_bShowModelTexture = true;
    EXPECT_FALSE(TextureUpdate(*d.frame, 32956).enabled);
    d.frame->OnCmdMsg(32823, CN_COMMAND, nullptr, nullptr);
    CTextureSettingDlg* dlg = d.frame->m_pModelView->m_pTextureDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    d.frame->OnCmdMsg(32823, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(d.frame->m_pModelView->m_pTextureDlg, dlg);
}

TEST_F(Commands, TextureCopyTogglesTheToolAndFillsTheClipboard) {
    qorb::ZModel* model = ModelOf(*d.doc, {Square(1, 0, 0, 10), Square(2, 20, 0, 10)});
    qorb::CToyMesh* piece = d.doc->GetUnwrappedMesh(1);
    piece->SetTexFileName(qorb::String("cloth.bmp"));
    piece->SetTexIdx(3);
    piece->m_TexScale = qorb::Pnt3(2, 2, 1);
    piece->m_TexAngle = 0.5;
    model->SetSelUnwrappedMeshIdx(1);
    d.frame->OnCmdMsg(33298, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(d.frame->m_pModelView->m_nToolMode, TOOL_TEXTURE_COPY);
    const DocState& s = d.doc->State();
    EXPECT_EQ(s.m_ClipTexture, 3);
    EXPECT_EQ(s.m_ClipTextureFile.str(), "cloth.bmp");
    EXPECT_EQ(s.m_ClipTexturePlace[0].x, 2);
    EXPECT_EQ(s.m_ClipTextureAngle, 0.5);
    // Again: the tool ends and nothing is copied.
    piece->SetTexIdx(4);
    d.frame->OnCmdMsg(33298, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(d.frame->m_pModelView->m_nToolMode, TOOL_NONE);
    EXPECT_EQ(s.m_ClipTexture, 3);
}

TEST_F(Commands, ACancelledUnitDialogMultipliesThePointSizeByOne) {
    d.doc->unit = 0;
    d.doc->State().m_PointSize = 3.0;
    QTimer::singleShot(0, [] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) w->reject();
    });
    d.frame->OnCmdMsg(32805, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(d.doc->unit, 0);
    EXPECT_EQ(d.doc->State().m_PrevUnit, 0);
    EXPECT_DOUBLE_EQ(d.doc->State().m_PointSize, 3.0);
    EXPECT_DOUBLE_EQ(d.doc->State().m_UnitFactor, 1.0);
    // The ratio the command takes from centimetres to inches.
    EXPECT_DOUBLE_EQ(CWyDoc::RatioBetweenUnits(2, 0), 0.01 / 0.0254);
}

TEST_F(Commands, AnAcceptedUnitDialogCarriesThePointSizeIntoTheNewUnit) {
    d.doc->unit = 0;
    d.doc->State().m_PointSize = 3.0;
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        QWidget* b = Control(w, 5008);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));  // the inch button's indicator
        QTest::keyClick(w, Qt::Key_Return);
    });
    d.frame->OnCmdMsg(32805, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(d.doc->unit, 2);
    EXPECT_EQ(d.doc->State().m_PrevUnit, 0);
    // 3 cm are 1.1811 inches; the factor leads from centimetres, the design's own unit.
    EXPECT_NEAR(d.doc->State().m_PointSize, 3.0 / 2.54, 1e-12);
    EXPECT_DOUBLE_EQ(d.doc->State().m_UnitFactor, CWyDoc::RatioBetweenUnits(2, 0));

    // Back to centimetres: the point size returns to its length.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        QWidget* b = Control(w, 5014);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
        QTest::keyClick(w, Qt::Key_Return);
    });
    d.frame->OnCmdMsg(32805, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(d.doc->unit, 0);
    EXPECT_EQ(d.doc->State().m_PrevUnit, 2);
    EXPECT_NEAR(d.doc->State().m_PointSize, 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(d.doc->State().m_UnitFactor, 1.0);
}
