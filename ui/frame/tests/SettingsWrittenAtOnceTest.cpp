// A setting chosen in the design window's dialogs is in the configuration file as soon as it is
// chosen, while the program runs on: the background colour from the settings menu, for both views,
// the model's colour, and the lights applied in the light dialog.
#include "DialogControls.h"
#include "SampleWindow.h"
#include "UserHands.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "ui/frame/LightSettingDlg.h"
#include "ui/view3d/ModelView.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace frametest;

namespace {

// The value of key in section of the file Wy.ini as it is on disk now (lines " key=value" below
// " [section]"); empty when there is none.
std::string OnDisk(const std::string& section, const std::string& key) {
    std::ifstream in(platform::ConfigDir() + "/Wy.ini");
    std::string line, current;
    while (std::getline(in, line)) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line.erase(0, first);
        if (line.front() == '[') current = line.substr(1, line.find(']') - 1);
        else if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(SettingsWrittenAtOnce, TheColoursAndLightsChosenAreInTheConfigurationFileAtOnce) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    platform::PromptRecorder prompts;
    SampleDesignWindow w;
    ASSERT_NE(w.model, nullptr);
    Design& d = w.d;
    MainWindow& mw = w.mw;
    CModelView& view = *d.frame->m_pModelView;
    hands::Click(view.GetSafeWidget(), QPoint(20, 20));
    mw.app.OnIdle(0);
    // The views are still there throughout: nothing has been destroyed that would write them.
    struct Colour {
        UINT command;
        COLORREF chosen;
        std::vector<std::pair<const char*, const char*>> where;  // section, key
    };
    const Colour colours[] = {
        {32955, RGB(0x12, 0x34, 0x56), {{"ModelViewColor", "Background"}, {"PatViewColor", "Background"}}},
        {32956, RGB(0x65, 0x43, 0x21), {{"ModelViewColor", "Model"}}},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.command);
        prompts.AnswerColors({c.chosen});
        ASSERT_TRUE(hands::ChooseMenuItem(mw.main, c.command));
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", unsigned(c.chosen));
        for (const auto& [section, key] : c.where) EXPECT_EQ(Upper(OnDisk(section, key)), hex) << section;
    }

    // A light added in the light dialog, its angle typed and applied.
    ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 33073));
    ASSERT_NE(view.m_pLightDlg, nullptr);
    QWidget* dlg = view.m_pLightDlg->GetSafeWidget();
    const size_t lights = view.GetLights().size();
    hands::Click(Control(dlg, 463));  // add
    auto* angle = qobject_cast<QLineEdit*>(Control(dlg, 292));
    ASSERT_NE(angle, nullptr);
    angle->selectAll();
    QTest::keyClicks(angle, "45");
    hands::Click(Control(dlg, 281));  // apply
    ASSERT_EQ(view.GetLights().size(), lights + 1);
    EXPECT_EQ(OnDisk("Light", "LightNum"), std::to_string(lights + 1));
    EXPECT_EQ(std::atof(OnDisk("Light", "Angle" + std::to_string(lights)).c_str()), 45.0);
}
