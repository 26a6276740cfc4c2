// F1 in the design window opens the user's manual of the interface language with the desktop's
// opener (a stand-in for xdg-open at the platform's edge records what it was given); the manuals the
// build made lie beside the program as PDF files in their languages; a manual that is not there is
// said so, and nothing is opened.
#include "DesignWindow.h"
#include "TextFit.h"

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "testsupport/TestHome.h"
#include "ui/frame/WyFrame.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace frametest;
namespace fs = std::filesystem;

namespace {

// xdg-open found first on PATH for the object's life: it writes its arguments to a file, one a line.
class OpenerStandIn {
public:
    explicit OpenerStandIn(const fs::path& home) : m_log(home / "opened.txt") {
        const fs::path bin = home / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << m_log.string()
                                        << "'; done\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + m_oldPath).c_str(), 1);
    }
    ~OpenerStandIn() { setenv("PATH", m_oldPath.c_str(), 1); }
    OpenerStandIn(const OpenerStandIn&) = delete;
    OpenerStandIn& operator=(const OpenerStandIn&) = delete;

    // The arguments of the calls so far, once the opener has had the time to write them.
    std::vector<std::string> Arguments(bool expectSome) const {
        for (int i = 0; expectSome && i < 100 && !fs::exists(m_log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<std::string> out;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        fs::remove(m_log);
        return out;
    }

private:
    fs::path m_log;
    std::string m_oldPath;
};

// F1 pressed in the 3D pane of a new design window.
void PressF1InADesignWindow() {
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
    d.frame->ActivateModelPane();
    QWidget* view = d.frame->m_pModelView->GetSafeWidget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier), release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
}

// The text of a PDF file as poppler's pdftotext reads it.
std::string PdfText(const fs::path& pdf, const fs::path& dir) {
    const fs::path out = dir / "manual.txt";
    const std::string cmd = "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return std::string();
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Manual, F1OpensTheManualOfTheInterfaceLanguage) {
    corvane::testing::ScopedHome home;
    OpenerStandIn opener(home.path());
    platform::PromptRecorder prompts;
    struct Case {
        const char* language;
        const char* file;
        const char* title;    // the manual's first heading
        const char* section;  // and one of its sections
    } cases[] = {
        {"zh_CN", "WY-Manual.pdf", "Corvane 用户手册", "打印、绘图和输出"},
        {"en_US", "WY-Manual_ENU.pdf", "Corvane user's manual", "Printing, plotting and exporting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InterfaceLanguage language(c.language);
        PressF1InADesignWindow();
        const fs::path manual = fs::path(platform::ProgramDir()) / c.file;
        EXPECT_EQ(opener.Arguments(true), std::vector<std::string>{manual.string()});  // one argument, the path as it stands
        EXPECT_TRUE(prompts.Messages().empty());
        // The build made it: a PDF file in its language.
        const std::string text = PdfText(manual, home.path());
        EXPECT_NE(text.find(c.title), std::string::npos) << text.substr(0, 200);
        EXPECT_NE(text.find(c.section), std::string::npos);
    }
}

TEST(Manual, AManualThatIsNotThereIsSaidSo) {
    corvane::testing::ScopedHome home;
    OpenerStandIn opener(home.path());
    platform::PromptRecorder prompts;
    // A language whose manual was never built.
    platform::ResourceModule* lumvane = platform::FindResourceModule("lumvane");
    ASSERT_NE(lumvane, nullptr);
    const fs::path file = home.path() / "lumvane_XXX.res";
    std::ofstream(file) << "STRINGTABLE\nBEGIN\n    41001 \"WY-Manual_XXX.pdf\"\nEND\n";
    ASSERT_TRUE(lumvane->LoadLanguageFile(file.string()));
    PressF1InADesignWindow();
    lumvane->ClearLanguage();
    EXPECT_TRUE(opener.Arguments(false).empty());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "找不到用户手册 " + platform::ProgramDir() + "/WY-Manual_XXX.pdf。");
}
