// The deformation colour scale on a real design window: its number formats, range checks, colour
// map (against Python's colorsys), its bar as drawn, the colour buttons with the configuration they
// write (read back by configparser), the edits' character filter and its end with the design.
#include "DesignWindow.h"
#include "DialogControls.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "sys/InitialFileInfo.h"
#include "testsupport/IniProbe.h"
#include "testsupport/TestHome.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/view3d/ModelView.h"

using namespace frametest;

namespace {

// Lines of numbers Python prints for a script.
std::vector<std::vector<double>> Python(const std::string& script) {
    std::vector<std::vector<double>> rows;
    FILE* f = popen(("/usr/bin/python3 -c \"" + script + "\"").c_str(), "r");
    if (!f) return rows;
    char buf[512];
    while (fgets(buf, sizeof buf, f)) {
        std::istringstream in(buf);
        std::vector<double> row;
        for (double v; in >> v;) row.push_back(v);
        rows.push_back(row);
    }
    pclose(f);
    return rows;
}

class SetColorDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d.ok);
        d.Model({Square(1, 0, 0, 10), Square(2, 30, 0, 10)});
        view = d.frame->m_pModelView;
        dlg = new CSetColorDlg(view);
        ASSERT_TRUE(dlg->Create(CSetColorDlg::IDD, view));
        view->m_pColorScaleDlg = dlg;
        dlg->ShowWindow(SW_SHOW);
        QCoreApplication::processEvents();
    }
    void TearDown() override { view->DestroyColorScaleDlg(); }
    QWidget* W() const { return dlg->GetSafeWidget(); }
    void Enter(const char* max, const char* min) {
        qobject_cast<QLineEdit*>(Control(W(), 187))->setText(max);
        qobject_cast<QLineEdit*>(Control(W(), 188))->setText(min);
        QTest::keyClick(Control(W(), 187), Qt::Key_Return);
    }

    CSysManager* manager = ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    MainWindow mw{1000, 800};
    Design d{mw};
    CModelView* view = nullptr;
    CSetColorDlg* dlg = nullptr;
    platform::PromptRecorder prompts;
};

constexpr double kTol = 1e-6;

} // namespace

TEST(SetColorDlgFormat, NumbersOfTheEditsAndLabels) {
    const std::pair<double, const char*> rows[] = {
        {0.1, "0.1000"},   {-0.1, "-0.100"},  {15, "15.000"},   {-15, "-15.00"}, {1000, "1000.0"},
        {-1000, "-1000.0"}, {0, " 0.000"},     {0.08, "0.0800"}, {123456789, "123456789.0"}, {5, "5.0000"},
    };
    for (const auto& [v, text] : rows) EXPECT_EQ(CSetColorDlg::FormatValue(v).GetString(), std::string(text)) << v;
    EXPECT_EQ(CSetColorDlg::IntegerDigits(0), 1);
    EXPECT_EQ(CSetColorDlg::IntegerDigits(99999999), 4);
    EXPECT_EQ(CSetColorDlg::IntegerDigits(-99999999), 3);
}

TEST(SetColorDlgFormat, ConversionsAgreeWithColorsys) {
    const float colours[][3] = {{1, 0, 0}, {0, 0, 1}, {0.2f, 0.8f, 0.4f}, {0.9f, 0.1f, 0.7f},
                                {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {1, 1, 0.2f}, {0.3f, 0.1f, 0.2f}};
    std::string script = "import colorsys\nfor c in [";
    for (const auto& c : colours) script += "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "),";
    script += "]:\n  h,s,v=colorsys.rgb_to_hsv(*c)\n  r,g,b=colorsys.hsv_to_rgb(h,s,v)\n  print(h*360,s,v,r,g,b)\n";
    const auto rows = Python(script);
    ASSERT_EQ(rows.size(), std::size(colours));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 6u);
        float h, s, v;
        CSetColorDlg::RgbToHsv(colours[i][0], colours[i][1], colours[i][2], h, s, v);
        const bool grey = colours[i][0] == colours[i][1] && colours[i][1] == colours[i][2];
        // A grey has no hue here (colorsys says 0).
        if (grey) {
            EXPECT_EQ(h, -1.0f);
        } else {
            EXPECT_NEAR(h, rows[i][0], 1e-3);
        }
        EXPECT_NEAR(s, rows[i][1], kTol);
        EXPECT_NEAR(v, rows[i][2], kTol);
        float r, g, b;
        CSetColorDlg::HsvToRgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, rows[i][3], 1e-5);
        EXPECT_NEAR(g, rows[i][4], 1e-5);
        EXPECT_NEAR(b, rows[i][5], 1e-5);
    }
}

TEST(SetColorDlgFormat, TheEditsCharacterFilter) {
    struct Row {
        const char16_t* text;
        int s, e;
        char16_t c;
        bool accepted;
    };
    const Row rows[] = {
        {u"12.345", 6, 6, u'6', false},  // a seventh character
        {u"12.345", 6, 6, 8, true},      // backspace always
        {u"12.345", 0, 6, u'7', true},   // typing over a selection
        {u"1.2345", 6, 6, u'6', false},  // a fifth decimal
        {u"1.234", 5, 5, u'5', true},
        {u"", 0, 0, u'-', true},
        {u"12", 0, 0, u'-', true},
        {u"12", 1, 1, u'-', false},      // a sign only at the start
        {u"12", 2, 2, u'.', true},
        {u"1.2", 3, 3, u'.', false},
        {u"12", 2, 2, u'a', false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::u16string(r.text).size());
        EXPECT_EQ(MySuperEdit::Accepts(r.text, r.s, r.e, 6, 4, r.c), r.accepted);
    }
}

TEST_F(SetColorDlgTest, TheWindowShowsTheRangeAndTheBarFollowsTheMap) {
    EXPECT_EQ(Text(Control(W(), 187)), "0.1000");
    EXPECT_EQ(Text(Control(W(), 188)), "-0.100");
    EXPECT_EQ(Text(Control(W(), 186)), "变形量(%)");
    EXPECT_FALSE(Control(W(), 221)->isVisible());
    EXPECT_FALSE(Control(W(), 194)->isVisible());
    EXPECT_TRUE(W()->windowFlags() & Qt::FramelessWindowHint);
    const QImage shot = W()->grab().toImage();
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) shot.save(QString(dir) + "/color_scale.png");
    const char* labels[9] = {"0.0800", "0.0600", "0.0400", "0.0200", " 0.000", "-0.020", "-0.040", "-0.060", "-0.080"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Text(Control(W(), CSetColorDlg::kLabelIds[i])), labels[i]) << i;
    // The bar's rows: red at the top, white at zero (the middle), blue at the bottom, each row the
    // map's colour of its value, and the image shows them.
    CRect bar;
    dlg->m_BarFrame.GetWindowRect(&bar);
    dlg->ScreenToClient(&bar);
    const int h = bar.Height();
    ASSERT_EQ(int(dlg->m_RowColors.size()), h);
    EXPECT_EQ(dlg->m_RowColors[0], RGB(255, 0, 0));
    EXPECT_EQ(GetBValue(dlg->m_RowColors[h - 1]), 255);
    dlg->InitLegend();
    for (int j = 0; j < h; ++j) {
        const double value = dlg->m_dMin + (dlg->m_dMax - dlg->m_dMin) * double(h - j) / h;
        double r, g, b;
        dlg->BuildColorMap(value, r, g, b);
        const COLORREF c = dlg->m_RowColors[j];
        EXPECT_NEAR(GetRValue(c), r * 255, 1.5) << j;
        EXPECT_NEAR(GetGValue(c), g * 255, 1.5) << j;
        EXPECT_NEAR(GetBValue(c), b * 255, 1.5) << j;
        const QColor p = shot.pixelColor(bar.left + bar.Width() / 2, bar.top + j);
        if (j > 1 && j < h - 2) {
            EXPECT_EQ(RGB(p.red(), p.green(), p.blue()), c) << j;
        }
    }
    const COLORREF middle = dlg->m_RowColors[h / 2];
    EXPECT_GE(GetRValue(middle), 245);
    EXPECT_GE(GetGValue(middle), 245);
    EXPECT_GE(GetBValue(middle), 245);
}

TEST_F(SetColorDlgTest, TheMapOverTheRangesOfThePart) {
    auto colour = [&](double x) {
        double r, g, b;
        dlg->BuildColorMap(x, r, g, b);
        return std::vector<double>{r, g, b};
    };
    auto near = [](const std::vector<double>& a, std::vector<double> b) {
        for (int i = 0; i < 3; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-6) return false;
        return true;
    };
    // Zero-centred: blue, cyan, white at zero, yellow, red; clamped outside the range.
    dlg->m_dMax = 5, dlg->m_dMin = -5;
    dlg->InitLegend();
    EXPECT_TRUE(near(colour(0), {1, 1, 1}));
    EXPECT_TRUE(near(colour(2.5), {1, 1, 0}));
    EXPECT_TRUE(near(colour(5), {1, 0, 0}));
    EXPECT_TRUE(near(colour(9), {1, 0, 0}));
    EXPECT_TRUE(near(colour(-2.5), {0, 1, 1}));
    EXPECT_TRUE(near(colour(-5), {0, 0, 1}));
    EXPECT_TRUE(near(colour(-9), {0, 0, 1}));
    // The linear map: white in the middle, also for a range without a negative part.
    dlg->m_nPreset = 1;
    EXPECT_TRUE(near(colour(0), {1, 1, 1}));
    dlg->m_nPreset = 0;
    dlg->m_dMax = 10, dlg->m_dMin = 0;
    dlg->InitLegend();
    EXPECT_TRUE(near(colour(5), {1, 1, 1}));
    EXPECT_TRUE(near(colour(10), {1, 0, 0}));
    EXPECT_TRUE(near(colour(0), {0, 0, 1}));
    // Both colours grey: from the minimum grey to white at the middle and on to the maximum grey.
    dlg->m_crMax = RGB(128, 128, 128);
    dlg->m_crMin = RGB(0, 0, 0);
    dlg->InitLegend();
    EXPECT_TRUE(dlg->m_bMode[3]);
    EXPECT_TRUE(near(colour(0), {0, 0, 0}));
    EXPECT_TRUE(near(colour(5), {1, 1, 1}));
    const double grey = 128.0 / 255;
    EXPECT_TRUE(near(colour(10), {grey, grey, grey}));
    // Before any colour parts there is no mode: black.
    CSetColorDlg fresh(view);
    double r = 1, g = 1, b = 1;
    fresh.BuildColorMap(0.05, r, g, b);
    EXPECT_EQ(r + g + b, 0.0);
}

TEST_F(SetColorDlgTest, EnterChecksTheRangeAndKeepsTheWindowOpen) {
    struct Row {
        const char *max, *min, *message;
    };
    const Row refused[] = {{"1000.5", "-1", "最大值不能大于1000！"},
                           {"10", "-1000.5", "最小值不能小于-1000！"},
                           {"3", "3", "最大值应该大于最小值！"},
                           {"2", "4", "最大值应该大于最小值！"}};
    for (const Row& r : refused) {
        SCOPED_TRACE(r.message);
        prompts.Clear();
        Enter(r.max, r.min);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{r.message});
        EXPECT_EQ(dlg->m_dMax, double(0.1f));
        EXPECT_EQ(dlg->m_dMin, double(-0.1f));
        EXPECT_EQ(Text(Control(W(), 187)), "0.1000");
    }
    prompts.Clear();
    dlg->m_bColorsApplied = true;
    Enter("1000", "-1000");
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(dlg->m_dLastMax, 1000);
    EXPECT_EQ(dlg->m_dLastMin, -1000);
    EXPECT_FALSE(dlg->m_bColorsApplied);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Text(Control(W(), 187)), "1000.0");
    EXPECT_EQ(Text(Control(W(), 188)), "-1000.0");
    // Escape hides it and marks it closed.
    QTest::keyClick(Control(W(), 187), Qt::Key_Escape);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_TRUE(dlg->m_bHidden);
}

TEST_F(SetColorDlgTest, AColourButtonStoresBothColoursInTheConfiguration) {
    auto* button = qobject_cast<QPushButton*>(Control(W(), 190));
    ASSERT_NE(button, nullptr);
    prompts.AnswerColors({RGB(0x12, 0x34, 0x56), std::nullopt});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dlg->m_crMax, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(dlg->m_MaxButton.GetBackground(), RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(button->styleSheet().contains("rgb(18, 52, 86)"));
    EXPECT_EQ(d.doc->State().m_DeformColor[0], 0x12);
    const auto ini = corvane::testing::ParseIni(_WYConfigure.GetFilePath().str());
    EXPECT_EQ(ini.at("DeformColor/StretchColor"), "563412");
    EXPECT_EQ(ini.at("DeformColor/CompressColor"), "FF0000");
    // Cancel in the colour dialog changes nothing.
    QTest::mouseClick(Control(W(), 191), Qt::LeftButton);
    EXPECT_EQ(dlg->m_crMin, RGB(0, 0, 255));
}

TEST_F(SetColorDlgTest, CleaningTheDocumentsResourcesLeavesNoWindow) {
    QPointer<QWidget> window = W();
    EXPECT_TRUE(d.doc->CleanResource());
    EXPECT_EQ(view->m_pColorScaleDlg, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(d.doc->CleanResource());
}

TEST(SetColorDlgWindow, ClosingTheDesignWindowWithTheScaleOpenLeavesNoWindow) {
    ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    MainWindow mw;
    auto design = std::make_unique<Design>(mw);
    ASSERT_TRUE(design->ok);
    CModelView* view = design->frame->m_pModelView;
    auto* dlg = new CSetColorDlg(view);
    ASSERT_TRUE(dlg->Create(CSetColorDlg::IDD, view));
    view->m_pColorScaleDlg = dlg;
    dlg->ShowWindow(SW_SHOW);
    QPointer<QWidget> window = dlg->GetSafeWidget();
    design.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
