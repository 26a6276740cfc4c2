// A setting chosen in the design window's dialogs is in the configuration file as soon as it is
// chosen, while the program runs on: the background colour from the settings menu, for both views.
#include "SampleWindow.h"
#include "UserHands.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "ui/view3d/ModelView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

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

TEST(SettingsWrittenAtOnce, TheBackgroundColourChosenIsInTheConfigurationFileAtOnce) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    platform::PromptRecorder prompts;
    SampleDesignWindow w;
    ASSERT_NE(w.model, nullptr);
    Design& d = w.d;
    MainWindow& mw = w.mw;
    hands::Click(d.frame->m_pModelView->GetSafeWidget(), QPoint(20, 20));
    mw.app.OnIdle(0);
    const COLORREF chosen = RGB(0x12, 0x34, 0x56);
    prompts.AnswerColors({chosen});
    ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 32955));
    ASSERT_EQ(d.frame->m_pModelView->m_Colors.crBackground, chosen);
    // The views are still there: nothing has been destroyed that would write them.
    EXPECT_EQ(Upper(OnDisk("ModelViewColor", "Background")), "563412");
    EXPECT_EQ(Upper(OnDisk("PatViewColor", "Background")), "563412");
}
