// The model size dialog against a computation service of the test's own on loopback, resizing CGAL's
// demo bear in a real design window and measuring its box against CGAL's; the document's two resize
// forms; the auto-save dialog's interval rules, timer 10 and the recovery copy it writes.
#include "DesignWindow.h"
#include "DialogControls.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "sys/tests/LoopbackServer.h"
#include "testsupport/CgalDemoObj.h"
#include "testsupport/SphereMesh.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CDataIO.h"
#include "ui/doc/DocWindows.h"
#include "ui/frame/AutoSaveDlg.h"
#include "ui/frame/ChangeModelSizeDlg.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace frametest;
using looptest::LoopbackServer;
using looptest::Peer;

namespace {

void TypeInActiveWindow(QWidget* dlg, int id, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
    ASSERT_NE(e, nullptr);
    (void)QTest::qWaitForWindowExposed(e->window(), 500);
    e->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(e->window(), 500);
    e->setFocus();
    e->selectAll();
    if (*text) QTest::keyClicks(e, text);
    else QTest::keyClick(e, Qt::Key_Backspace);
}

void Click(QWidget* dlg, int id) {
    QWidget* w = Control(dlg, id);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));  // a check box's box is there
}

// Runs what opens a modal dialog; f acts on the dialog, then its close button (2) ends it.
void WithModal(const std::function<void()>& open, const std::function<void(QDialog*)>& f, int closeId = 2) {
    QTimer::singleShot(0, [f, closeId] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        f(w);
        if (w->isVisible()) {
            if (QWidget* c = Control(w, closeId)) QTest::mouseClick(c, Qt::LeftButton);
            else w->reject();
        }
    });
    open();
}

// The service: login, link checks, and model-size requests answered by answer(request).
struct SizeService {
    std::function<std::vector<float>(const std::vector<float>&)> answer;
    std::mutex m;
    std::vector<std::vector<float>> requests;
    LoopbackServer::Handler Handler() {
        return [this](Peer& p) {
            std::int32_t code = 0;
            std::vector<unsigned char> payload;
            while (p.Read(code, payload)) {
                if (code == 8001) p.SendHeader(401, 0);
                else if (code == 4000) p.SendHeader(4000, 7);
                else if (code == 3002) {
                    const std::vector<float> req = looptest::Floats(payload);
                    {
                        std::lock_guard<std::mutex> hold(m);
                        requests.push_back(req);
                    }
                    p.Send(3003, answer(req));
                }
            }
        };
    }
};

// Factors as a service would give them: wanted over current, uniform from the height.
std::vector<float> Ratios(const std::vector<float>& r) {
    return {r[4] / r[1], r[3] / r[0], r[4] / r[1], r[5] / r[2], r[6]};
}

struct Box {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double Extent(int a) const { return hi[a] - lo[a]; }
};

Box BoxOf(const qorb::ZBaseMesh& m) {
    Box b;
    for (int i = 0; i < m.GetVSize(); ++i) {
        const qorb::Pnt3& p = m.GetV(i).Co3d();
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) b.lo[a] = std::min(b.lo[a], c[a]), b.hi[a] = std::max(b.hi[a], c[a]);
    }
    return b;
}

Box BoxOf(const corvane::testing::DemoMesh& sm) {
    Box b;
    for (auto v : sm.vertices()) {
        const auto& p = sm.point(v);
        const double c[3] = {p.x(), p.y(), p.z()};
        for (int a = 0; a < 3; ++a) b.lo[a] = std::min(b.lo[a], c[a]), b.hi[a] = std::max(b.hi[a], c[a]);
    }
    return b;
}

class ModelSize : public ::testing::Test {
protected:
    void SetUp() override {
        sm = ManagerInProgramHome();
        sm->netTimeoutMs = 300;
        sm->SetUserName("bear");
        ASSERT_TRUE(corvane::testing::MakeCgalDemoObj(home.path(), "bear.off", 0, 300, bear, obj));
        ASSERT_TRUE(CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh));
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(mesh);
        d.doc->State().AdoptModel(std::move(model));
        d.doc->BindViewsToDesign();
        d.doc->unit = 1;  // millimetres, model scale 1: the sizes are the box extents
        d.doc->precision = 2;
    }
    void TearDown() override { sm->ClearSever(); }
    bool Connect(LoopbackServer& s) { return sm->TryConnectServer(LoopbackServer::Loopback(), s.port(), "bear"); }
    Box Now() const { return BoxOf(d.doc->GetModel()->Get3DMesh()); }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CSysManager* sm = nullptr;
    corvane::testing::DemoMesh bear;
    std::filesystem::path obj;
    qorb::CToyMesh mesh;
    MainWindow mw;
    Design d{mw};
};

void ExpectBox(const Box& got, const Box& ref, const double f[3]) {
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(got.lo[a], ref.lo[a] * f[a], 1e-9 * std::fabs(ref.Extent(a))) << a;
        EXPECT_NEAR(got.hi[a], ref.hi[a] * f[a], 1e-9 * std::fabs(ref.Extent(a))) << a;
    }
}

} // namespace

TEST_F(ModelSize, TheDocumentsTwoFormsScaleTheBearAndRefuseBadFactors) {
    const Box ref = BoxOf(bear);
    const double one[3] = {1, 1, 1};
    ExpectBox(Now(), ref, one);
    ASSERT_TRUE(d.doc->ChangeModelSize(2.0));
    const double two[3] = {2, 2, 2};
    ExpectBox(Now(), ref, two);
    ASSERT_TRUE(d.doc->ChangeModelSize(0.25, 1.5, 0.75));
    const double three[3] = {0.5, 3, 1.5};
    ExpectBox(Now(), ref, three);
    // The model's stored box follows (the object size reads it).
    const double* b = d.doc->GetModel()->m_ModelBox;
    EXPECT_NEAR(b[4] - b[5], ref.Extent(1) * 3, 1e-9 * ref.Extent(1));
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(d.doc->ChangeModelSize(bad));
        EXPECT_FALSE(d.doc->ChangeModelSize(1.0, bad, 1.0));
    }
    ExpectBox(Now(), ref, three);
}

TEST_F(ModelSize, ApplyResizesByTheServicesFactorsAndShowsTheMeasuredSizes) {
    SizeService svc;
    svc.answer = Ratios;
    LoopbackServer server(svc.Handler());
    ASSERT_TRUE(Connect(server));
    const Box ref = BoxOf(bear);
    WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
        char h[32];
        std::snprintf(h, sizeof h, "%g", float(ref.Extent(1)));
        EXPECT_EQ(Text(Control(w, 583)), h);
        EXPECT_EQ(Text(Control(w, 293)), "毫米");
        // Proportions kept: typing a doubled width doubles the other two.
        char wanted[32];
        std::snprintf(wanted, sizeof wanted, "%.2f", 2 * ref.Extent(0));
        TypeInActiveWindow(w, 580, wanted);
        EXPECT_NEAR(std::atof(Text(Control(w, 579)).c_str()), 2 * ref.Extent(1), 0.02);
        Click(w, 220);
        QTest::keyClick(w, Qt::Key_Return);  // Enter neither applies nor closes
        EXPECT_TRUE(w->isVisible());
    });
    ASSERT_EQ(svc.requests.size(), 1u);
    EXPECT_EQ(svc.requests[0].size(), 7u);
    EXPECT_EQ(svc.requests[0][6], 1.0f);
    const double f = double(svc.requests[0][4] / svc.requests[0][1]);
    const double ff[3] = {f, f, f};
    ExpectBox(Now(), ref, ff);
    EXPECT_NEAR(f, 2.0, 0.001);
    EXPECT_TRUE(prompts.Messages().empty());

    // Proportions off: the three factors along X, Y and Z.
    const Box before = Now();
    WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
        Click(w, 250);
        TypeInActiveWindow(w, 579, "100");
        TypeInActiveWindow(w, 580, "50");
        TypeInActiveWindow(w, 581, "20");
        Click(w, 220);
        EXPECT_NEAR(std::atof(Text(Control(w, 583)).c_str()), 100.0, 1e-3);  // measured again
    });
    const Box after = Now();
    EXPECT_NEAR(after.Extent(1), 100.0, 1e-3);
    EXPECT_NEAR(after.Extent(0), 50.0, 1e-3);
    EXPECT_NEAR(after.Extent(2), 20.0, 1e-3);
    EXPECT_NEAR(after.lo[0] / before.lo[0], 50.0 / before.Extent(0), 1e-5);
}

TEST_F(ModelSize, AnAnswerThatIsNoUsableFactorChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<std::vector<float>(const std::vector<float>&)> answer;
    } cases[] = {
        {"nan", [nan](const std::vector<float>&) { return std::vector<float>{nan, 1, 1, 1}; }},
        {"inf", [inf](const std::vector<float>&) { return std::vector<float>{inf, 1, 1, 1}; }},
        {"zero", [](const std::vector<float>&) { return std::vector<float>{0, 1, 1, 1}; }},
        {"negative", [](const std::vector<float>&) { return std::vector<float>{-2, 1, 1, 1}; }},
        {"huge", [](const std::vector<float>&) { return std::vector<float>{1001, 1, 1, 1}; }},
        {"echo", [](const std::vector<float>& r) { return r; }},
        {"empty", [](const std::vector<float>&) { return std::vector<float>{}; }},
    };
    const Box ref = Now();
    const double one[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizeService svc;
        svc.answer = c.answer;
        LoopbackServer server(svc.Handler());
        ASSERT_TRUE(Connect(server));
        platform::PromptRecorder rec;
        WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
            TypeInActiveWindow(w, 579, "100");
            Click(w, 220);
        });
        EXPECT_EQ(rec.Messages(), std::vector<std::string>{"无法修改模型尺寸！"});
        ExpectBox(Now(), ref, one);
        sm->ClearSever();
    }
    // No service at all: the manager says so, then the dialog.
    platform::PromptRecorder rec;
    WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
        TypeInActiveWindow(w, 579, "100");
        Click(w, 220);
    });
    ASSERT_EQ(rec.Messages().size(), 2u);
    EXPECT_EQ(rec.Messages()[1], "无法修改模型尺寸！");
    ExpectBox(Now(), ref, one);
}

TEST_F(ModelSize, SizesOutsideTheRangeAreRefusedWithoutAskingTheService) {
    SizeService svc;
    svc.answer = Ratios;
    LoopbackServer server(svc.Handler());
    ASSERT_TRUE(Connect(server));
    struct Case {
        int unit, edit;
        const char* text;
        std::string message;
    } cases[] = {
        {1, 580, "0", "宽度数值太小！ 请输入一个在0.001和50000.0000之间的数字。"},
        {1, 579, "50000.5", "高度数值太大！ 请输入一个在0.001和50000.0000之间的数字。"},
        {2, 581, "1968.6", "厚度数值太大！ 请输入一个在0.001和1968.5039之间的数字。"},
        {0, 581, "0.0001", "厚度数值太小！ 请输入一个在0.001和5000.0000之间的数字。"},
    };
    const Box ref = Now();
    const double one[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        d.doc->unit = c.unit;
        platform::PromptRecorder rec;
        WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
            Click(w, 250);  // proportions off: only this edit changes
            TypeInActiveWindow(w, c.edit, c.text);
            Click(w, 220);
        });
        EXPECT_EQ(rec.Messages(), std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(svc.requests.empty());
    ExpectBox(Now(), ref, one);
}

TEST_F(ModelSize, AFlatModelIsRefusedAndProportionsOffAsksBeforeThePiecesGo) {
    // A flat model: no thickness to take a ratio of.
    CChangeModelSizeDlg dlg;
    dlg.m_pView = d.frame->m_pModelView;
    dlg.m_pSysManager = sm;
    dlg.m_dCurrent[0] = 10, dlg.m_dCurrent[1] = 10, dlg.m_dCurrent[2] = 0;
    {
        platform::PromptRecorder rec;
        WithModal([&] { dlg.DoModal(); }, [&](QDialog* w) {
            TypeInActiveWindow(w, 579, "20");
            TypeInActiveWindow(w, 581, "5");
            Click(w, 220);
        });
        EXPECT_EQ(rec.Messages(), std::vector<std::string>{"模型的当前尺寸为0，无法修改模型尺寸！"});
    }
    // With pieces, proportions off asks first; No keeps the design as it is.
    SizeService svc;
    svc.answer = Ratios;
    LoopbackServer server(svc.Handler());
    ASSERT_TRUE(Connect(server));
    qorb::ZModel* model = d.doc->GetModel();
    auto* piece = new qorb::CToyMesh;
    piece->m_MeshId = 5;
    model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
    const int pieces = d.doc->GetUnwrappedMeshSize();
    ASSERT_GT(pieces, 1);
    const Box ref = Now();
    const double one[3] = {1, 1, 1};
    platform::PromptRecorder rec;
    rec.AnswerMessages({IDNO});
    WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
        Click(w, 250);
        TypeInActiveWindow(w, 579, "100");
        Click(w, 220);
    });
    EXPECT_EQ(rec.Messages(), std::vector<std::string>{"修改模型尺寸将删除已展开的纸样，要继续吗？"});
    EXPECT_EQ(d.doc->GetUnwrappedMeshSize(), pieces);
    ExpectBox(Now(), ref, one);
    // Yes: the pieces go, the model is resized.
    platform::PromptRecorder yes;
    yes.AnswerMessages({IDYES});
    WithModal([&] { d.frame->OnSettingObjectsize(); }, [&](QDialog* w) {
        Click(w, 250);
        TypeInActiveWindow(w, 579, "100");
        Click(w, 220);
    });
    EXPECT_EQ(d.doc->GetUnwrappedMeshSize(), 1);
    EXPECT_NEAR(Now().Extent(1), 100.0, 1e-3);
}

// ---- auto-save ----

TEST(AutoSaveDlg, IntervalsOutsideOneToAThousandAreClampedAndKeepTheDialogOpen) {
    struct Case {
        const char* typed;
        bool on;
        const char* shown;  // the edit after OK was refused; empty: OK accepted
        int interval;
    } cases[] = {
        {"0", true, "1", 1},       {"", true, "1", 1},        {"-5", true, "1", 1},
        {"1001", true, "1000", 1000}, {"15.7", true, "", 15}, {nullptr, false, "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "off");
        platform::PromptRecorder rec;
        CAutoSaveDlg dlg;
        // Off, the edit cannot be typed into: the caller's own 0 is refused all the same.
        dlg.m_nInterval = c.typed ? 20 : 0;
        dlg.m_bAutoSave = c.on;
        INT_PTR result = -2;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            auto* e = qobject_cast<QLineEdit*>(Control(w, 314));
            EXPECT_EQ(e->isReadOnly(), !c.on);
            if (c.typed) TypeInActiveWindow(w, 314, c.typed);
            Click(w, 1);
            if (*c.shown) {
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(e->text().toStdString(), c.shown);
                w->reject();
            }
        });
        result = dlg.DoModal();
        if (*c.shown) {
            EXPECT_NE(result, IDOK);
            EXPECT_EQ(rec.Messages(), std::vector<std::string>{"请设置合理时间间隔 1 ~ 1000."});
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(rec.Messages().empty());
        }
        EXPECT_EQ(dlg.m_nInterval, c.interval);
    }
}

TEST(AutoSave, TheCommandSetsTheTimerAndATickWritesARecoveryCopyThatOpensToTheSameModel) {
    CSysManager* sm = ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    d.doc->Register();
    qorb::CToyMesh mesh;
    corvane::testing::AddSphere(mesh, qorb::Pnt3(0, 0, 0), 50, 8, 12);
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(mesh);
    d.doc->State().AdoptModel(std::move(model));
    d.doc->BindViewsToDesign();
    // The user's own file, saved once.
    const std::string user = home.path().string() + "/mine.wy";
    ASSERT_TRUE(d.doc->SaveDesignAs(CString(user.c_str())));
    std::ifstream in(user, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    // 33134 runs the dialog: on, 3 minutes.
    WithModal([&] { d.frame->OnSetAutoSave(); }, [&](QDialog* w) {
        if (!qobject_cast<QCheckBox*>(Control(w, 289))->isChecked()) Click(w, 289);
        TypeInActiveWindow(w, 314, "3");
        Click(w, 1);
    }, 1);
    EXPECT_EQ(d.doc->State().m_AutoSaveMinutes, 3);
    EXPECT_EQ(d.doc->State().m_bAutoSave, 1);
    // A change, then timer 10 on a short interval.
    ASSERT_TRUE(d.doc->ChangeModelSize(1.5));
    const Box changed = BoxOf(d.doc->GetModel()->Get3DMesh());
    const std::string recovery = sm->RecoveryFilePath().str();
    std::filesystem::remove(recovery);
    d.doc->m_pWindows->StartAutoSaveTimer(30);
    for (int i = 0; i < 100 && !std::filesystem::exists(recovery); ++i) QTest::qWait(20);
    d.doc->m_pWindows->StartAutoSaveTimer(60000);
    ASSERT_TRUE(std::filesystem::exists(recovery)) << recovery;
    EXPECT_EQ(recovery.find(platform::StateDir()), 0u);
    // The user's file is as it was; the design still counts as changed.
    std::ifstream again(user, std::ios::binary);
    std::stringstream now;
    now << again.rdbuf();
    EXPECT_EQ(now.str(), saved.str());
    EXPECT_TRUE(sm->IsSaveNecessary());
    // The copy opens to the same model.
    d.doc->State().m_bChanged = 0;
    d.doc->ClearModify();
    ASSERT_TRUE(sm->LoadScene(CString(recovery.c_str())));
    ASSERT_NE(d.doc->GetModel(), nullptr);
    const qorb::CToyMesh& back = d.doc->GetModel()->Get3DMesh();
    EXPECT_EQ(back.GetVSize(), mesh.GetVSize());
    const Box b = BoxOf(back);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b.lo[a] / d.doc->GetMeshScale(), changed.lo[a], 1e-6) << a;
        EXPECT_NEAR(b.hi[a] / d.doc->GetMeshScale(), changed.hi[a], 1e-6) << a;
    }
    EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0];
}
