// The light settings dialog on the real 3D view of a design window: adding up to OpenGL's limit, the
// last light kept, names, and Apply read back from OpenGL with glGetLightfv (EGL offscreen).
#include "DesignWindow.h"
#include "DialogControls.h"

#include "platform/Prompt.h"
#include "testsupport/TestHome.h"
#include "ui/frame/LightSettingDlg.h"
#include "ui/view3d/ModelView.h"

#include <GL/gl.h>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace frametest;

namespace {

struct Lights : ::testing::Test {
    void SetUp() override {
        ManagerInProgramHome();
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        view = d.frame->m_pModelView;
        ASSERT_NE(view, nullptr);
        view->GetLights().clear();
        _LightSource one;
        one.name = "light0";
        view->GetLights().push_back(one);
        view->OnLightSetting();
        dlg = view->m_pLightDlg;
        ASSERT_NE(dlg, nullptr);
        w = dlg->GetSafeWidget();
    }
    // At the left end, where a check box's box is.
    void Click(int id) {
        QWidget* c = Control(w, id);
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    }
    bool Enabled(int id) { return Control(w, id)->isEnabled(); }
    std::array<float, 4> Light(int i, GLenum what) {
        std::array<float, 4> v{-1, -1, -1, -1};
        view->GetGL().BeginScene();
        glGetLightfv(GLenum(GL_LIGHT0 + i), what, v.data());
        view->GetGL().EndScene();
        return v;
    }
    bool On(int i) {
        view->GetGL().BeginScene();
        const bool on = glIsEnabled(GLenum(GL_LIGHT0 + i));
        view->GetGL().EndScene();
        return on;
    }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d{mw};
    CModelView* view = nullptr;
    CLightSettingDlg* dlg = nullptr;
    QWidget* w = nullptr;
};

} // namespace

TEST_F(Lights, AddStopsAtOpenGLsLimitAndTheLastLightCannotGo) {
    GLint most = 0;
    view->GetGL().BeginScene();
    glGetIntegerv(GL_MAX_LIGHTS, &most);
    view->GetGL().EndScene();
    ASSERT_GE(most, 8);
    EXPECT_EQ(dlg->m_nMaxLights, most);
    EXPECT_FALSE(Enabled(464));
    for (int n = 1; n < most; ++n) {
        ASSERT_TRUE(Enabled(463)) << n;
        Click(463);
    }
    EXPECT_EQ(int(dlg->m_Lights.size()), most);
    EXPECT_FALSE(Enabled(463));
    EXPECT_TRUE(Enabled(464));
    EXPECT_EQ(dlg->m_Lights[1].name.str(), "light1");
    auto* list = qobject_cast<QComboBox*>(Control(w, 445));
    EXPECT_EQ(list->count(), most);
    EXPECT_EQ(list->currentIndex(), most - 1);
}

TEST_F(Lights, DeletingTheFirstOfTwoThenAddingRepeatsAName) {
    Click(463);  // light0, light1
    auto* list = qobject_cast<QComboBox*>(Control(w, 445));
    list->setCurrentIndex(0);
    Click(464);
    Click(463);
    ASSERT_EQ(dlg->m_Lights.size(), 2u);
    EXPECT_EQ(dlg->m_Lights[0].name.str(), "light1");
    EXPECT_EQ(dlg->m_Lights[1].name.str(), "light1");
    EXPECT_EQ(Text(Control(w, 282)), "环境光颜色：<128, 255, 128>");
}

TEST_F(Lights, ApplyReachesOpenGLAndADeletedLightGoesDark) {
    Click(463);
    Click(463);  // three lights; the third is selected
    ASSERT_EQ(dlg->m_Lights.size(), 3u);
    prompts.AnswerColors({RGB(10, 20, 30)});
    Click(450);
    EXPECT_EQ(Text(Control(w, 282)), "环境光颜色：<10, 20, 30>");
    Click(289);  // off
    EXPECT_EQ(Text(Control(w, 289)), "关");
    auto* angle = qobject_cast<QLineEdit*>(Control(w, 292));
    angle->selectAll();
    QTest::keyClicks(angle, "45");
    // Nothing reached the view before Apply.
    EXPECT_EQ(view->GetLights().size(), 1u);
    Click(281);
    ASSERT_EQ(view->GetLights().size(), 3u);
    EXPECT_EQ(view->GetLights()[2].cutoff, 45.0f);
    const auto amb = Light(0, GL_AMBIENT), dif = Light(1, GL_DIFFUSE);
    EXPECT_FLOAT_EQ(amb[0], 128 / 255.0f);
    EXPECT_FLOAT_EQ(amb[1], 1.0f);
    EXPECT_FLOAT_EQ(dif[0], 1.0f);
    EXPECT_FLOAT_EQ(dif[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(Light(1, GL_SPECULAR)[3], 1.0f);
    EXPECT_FLOAT_EQ(Light(0, GL_POSITION)[3], 0.0f);  // a direction
    EXPECT_TRUE(On(0) && On(1));
    EXPECT_FALSE(On(2));  // switched off, still in the list
    // Switched on again with its colour and angle.
    Click(289);
    Click(281);
    EXPECT_TRUE(On(2));
    EXPECT_FLOAT_EQ(Light(2, GL_AMBIENT)[0], 10 / 255.0f);
    EXPECT_FLOAT_EQ(Light(2, GL_SPOT_CUTOFF)[0], 45.0f);
    // Deleting two and applying leaves their OpenGL lights off.
    Click(464);
    Click(464);
    Click(281);
    EXPECT_EQ(view->GetLights().size(), 1u);
    EXPECT_TRUE(On(0));
    EXPECT_FALSE(On(1));
    EXPECT_FALSE(On(2));
    // A second opening replaces the first dialog.
    view->OnLightSetting();
    EXPECT_NE(view->m_pLightDlg, nullptr);
}
