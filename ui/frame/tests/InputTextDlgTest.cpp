// The text dialog run for real and filled by control id: its face list against fc-list, the colour,
// size and face it opens with, the style buttons, Enter, Cancel and "确认", the custom colour through
// the real QColorDialog behind the prompt handler, and a label drawn with the chosen face and size
// through the outline fonts, whose pixels match the same text drawn by Qt in that face.
#include <GL/gl.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "core/draw/tests/GLTestScene.h"
#include "core/pattern/C2DText.h"
#include "core/pattern/OutlineFont.h"
#include "platform/Prompt.h"
#include "platform/ui/QtPrompts.h"
#include "ui/frame/InputTextDlg.h"

using namespace frametest;

namespace {

// The family names fc-list gives, each once.
std::set<std::string> FcListFaces() {
    std::set<std::string> faces;
    FILE* f = popen("fc-list : family", "r");
    if (!f) return faces;
    char buf[4096];
    while (fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            faces.insert(line.substr(start, comma - start));
        if (start < line.size()) faces.insert(line.substr(start));
    }
    pclose(f);
    return faces;
}

QComboBox* Combo(QWidget* w, int id) { return qobject_cast<QComboBox*>(Control(w, id)); }

void Choose(QWidget* w, int id, int index) {
    QComboBox* c = Combo(w, id);
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// Runs the dialog; f acts on it once it is up, and Escape ends it when f left it open.
INT_PTR RunDialog(CInputTextDlg& dlg, std::function<void(QDialog*)> f) {
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        f(w);
        if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
    });
    return dlg.DoModal();
}

COLORREF TextColour(QWidget* w) {
    const QColor c = Control(w, 183)->palette().color(QPalette::Text);
    return RGB(c.red(), c.green(), c.blue());
}

std::string Face(const LOGFONTA& f) { return std::string(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE)); }

} // namespace

TEST(InputTextDlg, TheFaceListIsEveryFaceFontconfigHasOnce) {
    const std::set<std::string> expected = FcListFaces();
    ASSERT_FALSE(expected.empty());
    CInputTextDlg dlg;
    RunDialog(dlg, [&](QDialog* w) {
        QComboBox* faces = Combo(w, 410);
        std::vector<std::string> listed;
        for (int i = 0; i < faces->count(); ++i) listed.push_back(faces->itemText(i).toStdString());
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
        EXPECT_EQ(listed.size(), expected.size()) << "a face listed twice";
        // Several fonts answer to "DejaVu Sans" (its condensed and light faces); the list has it once.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "DejaVu Sans"), 1);
    });
}

TEST(InputTextDlg, TheColourSizeAndFaceItOpensWith) {
    struct Row {
        COLORREF colour;
        int size;
        const char* face;
        int colourIndex, sizeIndex;
        bool firstFace;
        LONG height;  // at 96 pixels per inch
    };
    const Row rows[] = {
        {RGB(255, 0, 0), 12, "DejaVu Serif", 1, 4, false, -16},
        {RGB(10, 20, 30), 0, "Arial", 8, 10, true, -32},      // a colour of its own, no size, no such face
        {RGB(255, 255, 255), 13, "DejaVu Sans Mono", 7, -1, false, -17},  // a size the list lacks
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.face);
        LOGFONTA viewFont{};  // the view has no stored font yet
        CInputTextDlg dlg(nullptr, &viewFont);
        dlg.m_Color = r.colour;
        dlg.m_nSize = r.size;
        qorb::C2DText::SetFaceName(dlg.m_LogFont, r.face);
        dlg.m_strText = "纸样A";
        RunDialog(dlg, [&](QDialog* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "输入文字");
            EXPECT_EQ(Combo(w, 416)->currentIndex(), r.colourIndex);
            EXPECT_EQ(dlg.m_ColorList.GetItemRecord(r.colourIndex)->color, r.colour);
            EXPECT_EQ(TextColour(w), r.colour);
            EXPECT_EQ(Combo(w, 414)->currentIndex(), r.sizeIndex);
            EXPECT_EQ(Combo(w, 414)->count(), 20);
            QComboBox* faces = Combo(w, 410);
            EXPECT_EQ(faces->currentText().toStdString(), r.firstFace ? faces->itemText(0).toStdString() : r.face);
            EXPECT_EQ(qobject_cast<QPlainTextEdit*>(Control(w, 183))->toPlainText().toStdString(), "纸样A");
            // The font started from the default GUI font (no stored font); the chosen face won when it was
            // rebuilt, and the view's font is that font.
            EXPECT_EQ(Face(dlg.m_LogFont), faces->currentText().toStdString());
            EXPECT_EQ(dlg.m_LogFont.lfHeight, r.height);
            EXPECT_EQ(Face(viewFont), Face(dlg.m_LogFont));
            EXPECT_EQ(Control(w, 183)->font().family().toStdString(), faces->currentText().toStdString());
            for (int id : {534, 536, 538}) EXPECT_FALSE(qobject_cast<QPushButton*>(Control(w, id))->isChecked());
            if (r.colourIndex == 8) {
                if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) w->grab().save(QString(dir) + "/input_text.png");
                // The drop-down draws each entry's swatch in its colour, in the order of the table.
                QComboBox* colours = Combo(w, 416);
                colours->showPopup();
                QAbstractItemView* view = colours->view();
                const QImage list = view->grab().toImage();
                if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) list.save(QString(dir) + "/colour_list.png");
                const COLORREF table[9] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),
                                           RGB(0, 0, 255),   RGB(255, 255, 0), RGB(255, 0, 255),
                                           RGB(0, 255, 255), RGB(255, 255, 255), RGB(10, 20, 30)};
                for (int i = 0; i < 9; ++i) {
                    const QRect item = view->visualRect(colours->model()->index(i, 0));
                    const QPoint at = view->viewport()->mapTo(view, item.topLeft()) + QPoint(dlg.m_ColorList.m_cxSwatch / 2, item.height() / 2);
                    const QColor c = list.pixelColor(at);
                    EXPECT_EQ(RGB(c.red(), c.green(), c.blue()), table[i]) << i;
                }
                colours->hidePopup();
            }
        });
        const std::set<std::string> faces = FcListFaces();
        EXPECT_EQ(CInputTextDlg::s_bGothicSeen, faces.count("MS UI Gothic") > 0);
    }
}

TEST(InputTextDlg, StyleButtonsEnterCancelAndConfirm) {
    platform::PromptRecorder prompts;
    LOGFONTA viewFont{};
    qorb::C2DText::SetFaceName(viewFont, "DejaVu Sans");
    viewFont.lfItalic = 1;
    {
        // Enter in the text box neither closes nor breaks the line; "取消" ends with IDCANCEL.
        CInputTextDlg dlg(nullptr, &viewFont);
        dlg.m_strText = "ab";
        EXPECT_EQ(RunDialog(dlg, [](QDialog* w) {
            auto* edit = qobject_cast<QPlainTextEdit*>(Control(w, 183));
            edit->setFocus();
            edit->moveCursor(QTextCursor::End);
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(edit->toPlainText().toStdString(), "ab");
            QTest::mouseClick(Control(w, 280), Qt::LeftButton);
        }), IDCANCEL);
    }
    CInputTextDlg dlg(nullptr, &viewFont);
    dlg.m_Color = RGB(0, 255, 0);
    const INT_PTR result = RunDialog(dlg, [&](QDialog* w) {
        // The stored font was read (its italic byte), then rebuilt from the flags: not italic.
        EXPECT_EQ(dlg.m_LogFont.lfItalic, 0);
        QTest::mouseClick(Control(w, 534), Qt::LeftButton);
        EXPECT_EQ(dlg.m_LogFont.lfWeight, FW_BOLD);
        EXPECT_TRUE(qobject_cast<QPushButton*>(Control(w, 534))->isChecked());
        QTest::mouseClick(Control(w, 536), Qt::LeftButton);
        QTest::mouseClick(Control(w, 538), Qt::LeftButton);
        QTest::mouseClick(Control(w, 538), Qt::LeftButton);
        EXPECT_EQ(dlg.m_LogFont.lfItalic, 1);
        EXPECT_EQ(dlg.m_LogFont.lfUnderline, 0);
        EXPECT_TRUE(Control(w, 183)->font().bold());
        EXPECT_TRUE(Control(w, 183)->font().italic());
        const int serif = Combo(w, 410)->findText("DejaVu Serif");
        ASSERT_GE(serif, 0);
        Choose(w, 410, serif);
        Choose(w, 414, 13);  // 36 points
        Choose(w, 416, 3);   // blue
        EXPECT_EQ(TextColour(w), RGB(0, 0, 255));
        qobject_cast<QPlainTextEdit*>(Control(w, 183))->setPlainText("耳朵 Ear");
        QTest::mouseClick(Control(w, 278), Qt::LeftButton);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_strText.str(), "耳朵 Ear");
    EXPECT_EQ(dlg.m_Color, RGB(0, 0, 255));
    EXPECT_EQ(Face(dlg.m_LogFont), "DejaVu Serif");
    EXPECT_EQ(dlg.m_LogFont.lfHeight, -48);
    EXPECT_EQ(dlg.m_LogFont.lfWeight, FW_BOLD);
    EXPECT_EQ(dlg.m_LogFont.lfItalic, 1);
    EXPECT_EQ(std::memcmp(&viewFont, &dlg.m_LogFont, sizeof viewFont), 0);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(InputTextDlg, TheCustomColourComesFromTheColourDialog) {
    // The real colour dialog behind the prompt handler, and no other real prompt.
    platform::ui::InstallQtPrompts();
    platform::ColorHandler qtColour = platform::SetColorHandler({});
    platform::ResetPromptHandlers();
    platform::PromptRecorder prompts;
    platform::SetColorHandler(qtColour);
    auto answerColourDialog = [](std::optional<QColor> colour) {
        QTimer::singleShot(0, [colour] {
            auto* cd = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(cd, nullptr);
            EXPECT_EQ(cd->currentColor(), QColor(255, 0, 0));  // it offers red first
            if (colour) {
                cd->setCurrentColor(*colour);
                cd->accept();
            } else {
                cd->reject();
            }
        });
    };
    CInputTextDlg dlg;
    dlg.m_Color = RGB(1, 2, 3);
    ASSERT_EQ(RunDialog(dlg, [&](QDialog* w) {
        answerColourDialog(QColor(10, 200, 30));
        Choose(w, 416, 8);
        EXPECT_EQ(dlg.m_ColorList.GetItemRecord(8)->color, RGB(10, 200, 30));
        EXPECT_EQ(dlg.m_ColorList.m_crCustom, RGB(10, 200, 30));
        EXPECT_EQ(TextColour(w), RGB(10, 200, 30));
        // Cancelled: the custom colour stays.
        answerColourDialog(std::nullopt);
        Choose(w, 416, 8);
        EXPECT_EQ(dlg.m_ColorList.m_crCustom, RGB(10, 200, 30));
        // A named colour asks nothing.
        Choose(w, 416, 2);
        EXPECT_EQ(TextColour(w), RGB(0, 255, 0));
    }), IDCANCEL);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(InputTextDlg, TheLabelDrawsInTheChosenFaceAndSize) {
    CInputTextDlg dlg;
    ASSERT_EQ(RunDialog(dlg, [](QDialog* w) {
        Choose(w, 410, Combo(w, 410)->findText("DejaVu Serif"));
        Choose(w, 414, 15);  // 72 points
        qobject_cast<QPlainTextEdit*>(Control(w, 183))->setPlainText("Rag");
        QTest::mouseClick(Control(w, 278), Qt::LeftButton);
    }), IDOK);
    const LOGFONTA font = dlg.m_LogFont;
    ASSERT_EQ(font.lfHeight, -96);
    auto face = qorb::CreateOutlineFont(font);
    ASSERT_TRUE(face);
    EXPECT_NE(qorb::OutlineFontFile(*face).find("DejaVuSerif"), std::string::npos);

    // The label drawn with an em of 80 pixels (its scale is the font height x the view scale / 32).
    constexpr int kSize = 256;
    const double viewScale = 80.0 * 32 / 96;
    gltest::Scene s(0, kSize, 0, kSize, kSize);
    REQUIRE_SCENE(s);
    qorb::C2DText label(dlg.m_strText, qorb::Pnt3(20, 100, 0), font, 1, 0, 0, 1, dlg.m_Color);
    ASSERT_EQ(label.GenListsForFonts(), 1);
    label.Display(viewScale, false);
    s.Read();
    std::vector<bool> ours(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const gltest::Rgba p = s.PixelXY(x, kSize - 1 - y);
            ours[std::size_t(y * kSize + x)] = p.r > 128;
        }
    // The same text drawn by Qt in a face, its baseline at the label's anchor.
    auto qt = [&](const char* family) {
        QImage img(kSize, kSize, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        QFont f(family);
        f.setPixelSize(80);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPointF(20, kSize - 100), "Rag");
        p.end();
        std::vector<bool> mask(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) mask[std::size_t(y * kSize + x)] = qRed(img.pixel(x, y)) > 128;
        return mask;
    };
    auto overlap = [&](const std::vector<bool>& other) {
        int both = 0, either = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            both += ours[i] && other[i];
            either += ours[i] || other[i];
        }
        return either ? double(both) / either : 0.0;
    };
    const double serif = overlap(qt("DejaVu Serif")), sans = overlap(qt("DejaVu Sans"));
    std::printf("overlap with Qt's DejaVu Serif %.3f, DejaVu Sans %.3f\n", serif, sans);
    EXPECT_GT(serif, 0.7);
    EXPECT_GT(serif, sans + 0.25);
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        QImage img(kSize, kSize, QImage::Format_RGB32);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) img.setPixel(x, y, ours[std::size_t(y * kSize + x)] ? 0xFFFFFF : 0);
        img.save(QString(dir) + "/label.png");
    }
}
