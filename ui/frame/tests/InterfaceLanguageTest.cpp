// The interface in the user's language: every dialog template of the English language files fits
// its texts; on a real X server (Xvfb), under an English and under a Chinese locale, the design
// window with the sample design, each of its menus opened by a click on the menu bar, three dialogs
// and a message box show the texts of that language, none cut off, and are grabbed from the screen
// (the pictures of the user's manual come from these grabs). What the program writes does not change
// with the language: the sample design saved and its pieces exported as DXF (both dialects) and HPGL
// give the same bytes under both (the DXF's date and time of writing aside).
#include "DesignWindow.h"
#include "DialogControls.h"
#include "SampleWindow.h"
#include "TextFit.h"
#include "XvfbScreen.h"

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "platform/ui/QtPrompts.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/BtnHoleDlg.h"
#include "ui/frame/PtnPropertyDlg.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>

using namespace frametest;

namespace {

bool HasChinese(const QString& s) {
    for (QChar c : s)
        if ((c.unicode() >= 0x3000 && c.unicode() <= 0x303F) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "\n  " + x;
    return s;
}

// The interface language of the on-screen test: "en" or "zh", from LANGUAGE.
std::string Language() {
    const char* l = std::getenv("LANGUAGE");
    return l && std::string(l).rfind("en", 0) == 0 ? "en" : "zh";
}

// The window as the X server shows it, saved in $CORVANE_SCREENSHOT_DIR as <language>-<name>.png.
QImage Grab(QWidget* w, const std::string& name) {
    QTest::qWait(200);
    const QRect r = w->frameGeometry();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    if (const char* dir = std::getenv("CORVANE_SCREENSHOT_DIR"))
        shot.save(QString::fromUtf8(dir) + "/" + QString::fromStdString(Language() + "-" + name) + ".png");
    return shot;
}

// Dark pixels (drawn text) of the grab inside the widget's area.
int InkOf(const QImage& shot, QWidget* top, QWidget* w) {
    const QRect r(w->mapTo(top, QPoint(0, 0)) + (top->geometry().topLeft() - top->frameGeometry().topLeft()), w->size());
    return CountIn(shot, r, [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 100; });
}

// Every control text of a dialog on the screen: in the interface language, drawn, and not cut off.
void ExpectDialogTexts(QWidget* dlg, const std::string& name, int minTexts = 3) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    const QImage shot = Grab(dlg, name);
    const bool english = Language() == "en";
    EXPECT_FALSE(dlg->windowTitle().isEmpty());
    if (english) {
        EXPECT_FALSE(HasChinese(dlg->windowTitle())) << dlg->windowTitle().toStdString();
    }
    int texts = 0;
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        if (text.trimmed().isEmpty()) continue;
        ++texts;
        if (english) {
            EXPECT_FALSE(HasChinese(text)) << text.toStdString();
        }
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GT(InkOf(shot, dlg, w), 8) << text.toStdString();
        }
    }
    EXPECT_GE(texts, minTexts);
    EXPECT_TRUE(CutTexts(dlg).empty()) << Joined(CutTexts(dlg));
}

// Runs what `open` does, which shows a modal window; `look` sees that window on the screen, then
// Escape ends it.
void WhileShown(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    QTimer poll;
    bool seen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || seen) return;
        seen = true;
        poll.stop();
        look(w);
        if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
    });
    poll.start(50);
    open();
    EXPECT_TRUE(seen) << "no modal window came up";
}

} // namespace

TEST(EnglishInterface, EveryDialogTemplateFitsItsEnglishTexts) {
    InterfaceLanguage english("en_US");
    ASSERT_TRUE(english.Loaded());
    int dialogs = 0;
    for (const char* library : {"hemrin", "lumvane"}) {
        const platform::ResourceModule* module = platform::FindResourceModule(library);
        ASSERT_NE(module, nullptr);
        ASSERT_NE(module->Language(), nullptr) << library;
        for (const auto& [id, t] : module->Language()->dialogs) {
            SCOPED_TRACE(std::string(library) + " dialog " + std::to_string(id) + " " + t.caption.str());
            CDialog dlg(id);
            ASSERT_TRUE(dlg.Create(id, nullptr));
            ASSERT_EQ(dlg.GetSafeWidget()->windowTitle().toStdString(), t.caption.str());
            EXPECT_TRUE(CutTexts(dlg.GetSafeWidget()).empty()) << Joined(CutTexts(dlg.GetSafeWidget()));
            dlg.DestroyWindow();
            ++dialogs;
        }
    }
    EXPECT_GT(dialogs, 20);
}

TEST(XvfbInterfaceChild, DISABLED_DesignWindowMenusDialogsAndAMessageBox) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const bool english = Language() == "en";
    // Chinese and English texts of what the test reaches, by the language it runs in.
    auto say = [english](const char* zh, const char* en) { return std::string(english ? en : zh); };
    InterfaceLanguage language(english ? "en_US" : "zh_CN");
    ASSERT_EQ(language.Loaded(), english);
    platform::ui::InstallQtPrompts();
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    QTest::mouseClick(d.frame->m_pModelView->GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::qWait(300);
    Grab(screen.top, "design-window");
    QMainWindow* main = screen.mw.main.GetMainWindow();

    // The status bar's prompt and the toolbar buttons' tooltips.
    const std::string prompt = screen.mw.status.GetPaneText(0).str();
    if (english) {
        EXPECT_EQ(prompt, "Ready");
    } else {
        EXPECT_TRUE(prompt == "就绪" || prompt == "准备") << prompt;
    }
    int tips = 0;
    for (QToolButton* b : main->findChildren<QToolButton*>()) {
        if (!b->isVisible() || b->toolTip().isEmpty()) continue;
        ++tips;
        if (english) {
            EXPECT_FALSE(HasChinese(b->toolTip())) << b->toolTip().toStdString();
        }
    }
    EXPECT_GT(tips, 10);

    // Each menu of the bar, opened as a user opens it: items in the language with their shortcut texts.
    QMenuBar* bar = main->menuBar();
    std::vector<std::string> titles;
    QAction* settings = nullptr;
    for (QAction* top : bar->actions()) {
        SCOPED_TRACE(top->text().toStdString());
        if (english) {
            EXPECT_FALSE(HasChinese(top->text()));
        }
        titles.push_back(top->text().toStdString());
        if (top->text().toStdString() == say("设置（&S）", "&Settings")) settings = top;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        QTest::qWait(300);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        int items = 0;
        for (QAction* a : popup->actions()) {
            if (a->isSeparator()) continue;
            ++items;
            EXPECT_FALSE(a->text().isEmpty());
            if (english) {
                EXPECT_FALSE(HasChinese(a->text())) << a->text().toStdString();
            }
        }
        EXPECT_GT(items, 0);
        // Named by the menu's mnemonic letter, the same in both languages ("menu-v" for the view menu).
        const int amp = top->text().indexOf('&');
        const QString letter = amp >= 0 && amp + 1 < top->text().size() ? top->text().mid(amp + 1, 1).toLower() : "x";
        const QImage shot = Grab(popup, "menu-" + letter.toStdString());
        // Its texts drawn, greyed ones too (a tool menu of the other pane is all disabled).
        EXPECT_GT(CountIn(shot, shot.rect(), [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 200; }), 20 * items);
        // The whole menu is on the screen beside the bar, none of it clipped.
        EXPECT_GE(popup->width(), popup->sizeHint().width());
        // In one column: a menu taller than the screen wraps its items into more.
        std::set<int> columns;
        for (QAction* a : popup->actions()) columns.insert(popup->actionGeometry(a).left());
        EXPECT_EQ(columns.size(), 1u);
        popup->close();
        QTest::qWait(100);
    }
    if (english) {
        EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "3&D Tools", "2D &Tools", "&Pieces",
                                                    "&Measure", "&Settings", "&Help"}));
    } else {
        EXPECT_EQ(titles.front(), "文件（&F）");
    }

    // The units dialog from Settings > Units and Precision.
    ASSERT_NE(settings, nullptr);
    WhileShown(
        [&] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(settings).center());
            QTest::qWait(300);
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            QAction* units = nullptr;
            for (QAction* a : popup->actions())
                if (a->text().toStdString() == say("单位和精度", "&Units and Precision...")) units = a;
            ASSERT_NE(units, nullptr);
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(units).center());
            platform::ui::DeliverPostedMessages();  // the command the choice posted
        },
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), say("设置测量单位和精度", "Units and Precision"));
            ExpectDialogTexts(w, "units");
        });

    // The button-hole dialog, its unit labels written by the dialog itself.
    CBtnHoleDlg hole;
    hole.m_pDoc = d.doc.get();
    hole.m_nPiece = 0;
    WhileShown([&] { hole.DoModal(); },
               [&](QWidget* w) {
                   const std::string unit = Text(Control(w, 602));
                   if (english) {
                       EXPECT_TRUE(unit == "cm" || unit == "mm" || unit == "in") << unit;
                   } else {
                       EXPECT_TRUE(unit == "厘米" || unit == "毫米" || unit == "英寸") << unit;
                   }
                   ExpectDialogTexts(w, "button-holes");
               });

    // The piece properties with no piece selected: its Apply says so in a message box.
    d.doc->GetModel()->SetSelUnwrappedMeshIdx(-1);
    CPtnPropertyDlg property;
    property.m_pDoc = d.doc.get();
    ASSERT_TRUE(property.Create(CPtnPropertyDlg::IDD, nullptr));
    property.ShowWindow(SW_SHOW);
    QWidget* pw = property.GetSafeWidget();
    ExpectDialogTexts(pw, "piece-properties");
    auto* grain = qobject_cast<QComboBox*>(Control(pw, 444));
    ASSERT_NE(grain, nullptr);
    ASSERT_EQ(grain->count(), 4);
    EXPECT_EQ(grain->itemText(1).toStdString(), say("单向", "One way"));
    WhileShown([&] { QTest::mouseClick(qobject_cast<QAbstractButton*>(Control(pw, 1)), Qt::LeftButton); },
               [&](QWidget* w) {
                   auto* box = qobject_cast<QMessageBox*>(w);
                   ASSERT_NE(box, nullptr);
                   EXPECT_EQ(box->text().toStdString(), say("没有选中的纸样！", "No piece is selected."));
                   ExpectDialogTexts(box, "message-box", 2);
                   // The English title fits the box's title bar beside a window manager's icon and
                   // three buttons (16 + 3 x 24 pixels and their gaps).
                   const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
                   if (english) {
                       EXPECT_GE(box->width(), title.horizontalAdvance(box->windowTitle()) + 100) << box->windowTitle().toStdString();
                   }
                   for (QAbstractButton* b : box->buttons()) EXPECT_EQ(b->text().toStdString(), say("确定", "OK"));
               });
    property.DestroyWindow();
}

// The on-screen half in each language; the grabs go to $CORVANE_SCREENSHOT_DIR, else to the build
// tree's test-pictures folder, where the user's manual takes its pictures from.
void ExpectInterfaceOnScreen(const char* language) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!std::filesystem::exists(std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"))
        GTEST_SKIP() << "no sample design in this tree";
    const char* dir = std::getenv("CORVANE_SCREENSHOT_DIR");
    const std::string pictures = dir ? dir : QCoreApplication::applicationDirPath().toStdString() + "/../test-pictures";
    std::filesystem::create_directories(pictures);
    // A screen tall enough for the view menu in one column, as the manual shows it.
    corvane::testing::ExpectXvfbChildPasses("XvfbInterfaceChild.*", "1024x1280x24",
                                            {{"LANGUAGE", language}, {"CORVANE_SCREENSHOT_DIR", QString::fromStdString(pictures)}});
}

TEST(XvfbInterface, EnglishDesignWindowMenusDialogsAndAMessageBoxOnScreen) { ExpectInterfaceOnScreen("en_US"); }
TEST(XvfbInterface, ChineseDesignWindowMenusDialogsAndAMessageBoxOnScreen) { ExpectInterfaceOnScreen("zh_CN"); }

namespace {

// A written file's bytes with its date and time of writing blanked.
std::string WrittenBytesWithoutClock(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    static const std::regex clock(R"(\d{4}-\d{2}-\d{2}|\d{2}:\d{2}:\d{2})");
    return std::regex_replace(s.str(), clock, "#");
}

} // namespace

TEST(LanguageNeutralFiles, DesignAndExportsAreTheSameInChineseAndEnglish) {
    SampleDesignWindow w;
    ASSERT_NE(w.model, nullptr);
    platform::PromptRecorder prompts;
    CWyDoc& doc = *w.d.doc;
    const int pieces = w.model->GetUnwrappedMeshSize() - 1;
    ASSERT_GT(pieces, 1);

    std::map<std::string, std::map<std::string, std::string>> written;  // language -> file -> contents
    for (const char* language : {"zh_CN", "en_US"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage interfaceLanguage(language);
        if (std::string(language) == "en_US") {
            ASSERT_TRUE(interfaceLanguage.Loaded());
        }
        const std::filesystem::path dir = w.home.path() / language;
        std::filesystem::create_directories(dir);
        w.model->m_SelMeshIdxArr.resize(std::size_t(pieces));
        std::iota(w.model->m_SelMeshIdxArr.begin(), w.model->m_SelMeshIdxArr.end(), 0);
        doc.State().m_EditPieces.clear();  // the pieces of the 2D pane, which the HPGL export writes
        for (int i = 0; i < pieces; ++i) doc.State().m_EditPieces.push_back(w.model->GetUnwrappedMesh(i)->m_MeshId);

        ASSERT_TRUE(doc.SaveDesignAs(CString((dir / "bear.wy").string())));
        doc.m_DxfFlavour = "DXF-AAMA";
        ASSERT_TRUE(doc.SaveDxf(CString((dir / "aama.dxf").string())));
        doc.m_DxfFlavour = "DXF-BASIC";
        ASSERT_TRUE(doc.SaveDxf(CString((dir / "basic.dxf").string())));
        ASSERT_TRUE(doc.SavePlt(CString((dir / "bear.plt").string())));
        for (const char* file : {"bear.wy", "aama.dxf", "basic.dxf", "bear.plt"}) {
            ASSERT_GT(std::filesystem::file_size(dir / file), 100u) << file;
            written[language][file] = WrittenBytesWithoutClock(dir / file);
        }
    }
    EXPECT_TRUE(prompts.Messages().empty());
    for (const auto& [file, zh] : written["zh_CN"]) EXPECT_TRUE(zh == written["en_US"][file]) << file << " differs";
}
