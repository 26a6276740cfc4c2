// The shop's material and piece-name lists: their byte form (read back by Python's gb18030 codec),
// reading of hand-edited files of any line and field length, and the shrinkage and pattern-property
// dialogs that read and write them, run for real and filled by control id.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "PatDialogTesting.h"
#include "DesignWindow.h"
#include "platform/Prompt.h"
#include "platform/TextEncoding.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/DataLists.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/frame/ShrinkageDlg.h"

using namespace frametest;
namespace fs = std::filesystem;

namespace {

CMaterialList List(std::initializer_list<std::array<const char*, 3>> rows) {
    CMaterialList l;
    for (const auto& r : rows) {
        l.names.emplace_back(r[0]);
        l.yValues.emplace_back(r[1]);
        l.xValues.emplace_back(r[2]);
    }
    return l;
}

std::vector<std::string> Strings(const std::vector<CString>& v) {
    std::vector<std::string> out;
    for (const CString& s : v) out.push_back(s.str());
    return out;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lines that Python prints for a script given on its standard input.
std::vector<std::string> Python(const std::string& script) {
    const std::string file = (fs::temp_directory_path() / ("datalists-" + std::to_string(getpid()) + ".py")).string();
    std::ofstream(file) << script;
    std::vector<std::string> lines;
    if (FILE* f = popen(("/usr/bin/python3 " + file).c_str(), "r")) {
        char buf[4096];
        while (fgets(buf, sizeof buf, f)) {
            std::string l(buf);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        pclose(f);
    }
    fs::remove(file);
    return lines;
}

// Runs a modal dialog; f acts on it once it is up, and Escape ends it when f left it open.
} // namespace

TEST(DataLists, TheMaterialListIsGB18030WithCRLFAsPythonReadsIt) {
    corvane::testing::ScopedHome home;
    const std::string path = DataListWritePath("matlist.txt");
    const CMaterialList list = List({{"棉布", "2.50", "1.00"}, {"毛绒_短毛", "5", "3.25"}, {"Fleece", "0.00", "20.00"}});
    ASSERT_TRUE(WriteMaterialList(path, list));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    const auto lines = Python("data = open('" + path + "', 'rb').read()\n"
                              "assert data.count(b'\\n') == data.count(b'\\r\\n') == 3\n"
                              "for line in data.decode('gb18030').split('\\r\\n')[:-1]:\n"
                              "    print('|'.join(line.split(' ')))\n"
                              "print(data[:4].hex())\n");
    // "棉" is C3DE and "布" B2BC in GBK, which GB18030 keeps.
    EXPECT_EQ(lines, (std::vector<std::string>{"棉布|2.50|1.00", "毛绒_短毛|5|3.25", "Fleece|0.00|20.00", "c3deb2bc"}));
    CMaterialList back;
    ASSERT_TRUE(ReadMaterialList(path, back));
    EXPECT_EQ(Strings(back.names), Strings(list.names));
    EXPECT_EQ(Strings(back.yValues), Strings(list.yValues));
    EXPECT_EQ(Strings(back.xValues), Strings(list.xValues));
}

TEST(DataLists, HandEditedListsOfAnyLengthReadWhole) {
    const std::string longName(4000, 'n'), longValue(300, '7');
    // LF or CRLF, tabs and runs of blanks between the fields, a blank line, a short line, a fourth field.
    const std::string text = "a 1 2\n" + longName + "\t" + longValue + "   3\r\n\r\n   \nshort\nb 4 5 extra\n棉 6 7";
    const CMaterialList m = ParseMaterialList(platform::ToGB18030(text));
    EXPECT_EQ(Strings(m.names), (std::vector<std::string>{"a", longName, "short", "b", "棉"}));
    EXPECT_EQ(Strings(m.yValues), (std::vector<std::string>{"1", longValue, "", "4", "6"}));
    EXPECT_EQ(Strings(m.xValues), (std::vector<std::string>{"2", "3", "", "5", "7"}));
    // A name line keeps its blanks and loses its line end, whatever end the editor wrote.
    const std::string longLine = std::string(250, 'x') + " y";
    const auto names = ParsePieceNameList(platform::ToGB18030("头部 左片\r\n" + longLine + "\n\n身体\r耳朵"));
    EXPECT_EQ(Strings(names), (std::vector<std::string>{"头部 左片", longLine, "", "身体", "耳朵"}));
    // A name typed with blanks and tabs is stored as one field.
    EXPECT_EQ(MaterialNameForList("短 毛\t绒").str(), "短_毛_绒");
    EXPECT_TRUE(ParseMaterialList("").names.empty());
    CMaterialList none;
    EXPECT_FALSE(ReadMaterialList("/nonexistent/matlist.txt", none));
    EXPECT_EQ(none.Size(), 0u);
}

// ---- the shrinkage dialog ----

class ShrinkageDlgTest : public ::testing::Test {
protected:
    std::string Path() const { return DataListWritePath("matlist.txt"); }
    CSysManager* manager = ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
};

TEST_F(ShrinkageDlgTest, OpensWithThePieceValuesAndTheListAndFillsFromAChoice) {
    WriteBytes(Path(), FormatMaterialList(List({{"棉布", "2.5", "1"}, {"毛绒", "5.00", "3.25"}})));
    CShrinkageDlg dlg;
    dlg.m_strMaterial = "丝绸";
    dlg.m_fShrinkY = 1.5f;
    dlg.m_fShrinkX = 0.25f;
    RunModal(dlg, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "缩率");
        auto* combo = qobject_cast<QComboBox*>(Control(w, 443));
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0).toStdString(), "");
        EXPECT_EQ(combo->itemText(2).toStdString(), "毛绒");
        EXPECT_EQ(combo->currentText().toStdString(), "丝绸");
        EXPECT_EQ(Text(Control(w, 495)), "1.50");
        EXPECT_EQ(Text(Control(w, 213)), "0.25");
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 493))->isChecked());
        Shot(w, "shrinkage.png");
        // Choosing a material shows its values as the list has them.
        combo->setCurrentIndex(2);
        emit combo->activated(2);
        EXPECT_EQ(Text(Control(w, 495)), "5.00");
        EXPECT_EQ(Text(Control(w, 213)), "3.25");
        QTest::mouseClick(Control(w, 494), Qt::LeftButton, Qt::NoModifier, QPoint(6, Control(w, 494)->height() / 2));
    });
    EXPECT_EQ(dlg.m_nScope, 1);
    // A missing list is an empty one: the piece's values are shown all the same.
    fs::remove(Path());
    CShrinkageDlg bare;
    bare.m_strMaterial = "丝绸";
    bare.m_fShrinkY = 2;
    RunModal(bare, [](QDialog* w) {
        EXPECT_EQ(qobject_cast<QComboBox*>(Control(w, 443))->count(), 1);
        EXPECT_EQ(Text(Control(w, 495)), "2.00");
        EXPECT_EQ(Text(Control(w, 213)), "0.00");
    });
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(ShrinkageDlgTest, OkChecksTheRangeAndBringsTheListUpToDate) {
    WriteBytes(Path(), FormatMaterialList(List({{"棉布", "2.5", "1"}, {"毛绒", "5.00", "3.25"}, {"丝", "0", "0"}})));
    struct Row {
        const char *name, *y, *x;
        bool accepted;
        std::vector<std::string> lines;  // the file after OK
    };
    const std::vector<std::string> before = {"棉布 2.5 1", "毛绒 5.00 3.25", "丝 0 0"};
    const Row rows[] = {
        {"毛绒", "20", "0.5", true, {"棉布 2.5 1", "毛绒 20 0.5", "丝 0 0"}},  // a known one, in its place
        {"短 毛 绒", "1.25", "2", true, {"棉布 2.5 1", "毛绒 5.00 3.25", "丝 0 0", "短_毛_绒 1.25 2"}},
        {"棉布", "20.5", "1", false, before},
        {"棉布", "-1", "1", false, before},
        {"", "3", "4", true, before},  // no name, no entry
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.y + " " + r.x);
        WriteBytes(Path(), FormatMaterialList(List({{"棉布", "2.5", "1"}, {"毛绒", "5.00", "3.25"}, {"丝", "0", "0"}})));
        prompts.Clear();
        CShrinkageDlg dlg;
        const INT_PTR result = RunModal(dlg, [&](QDialog* w) {
            Type(w, 443, r.name);
            Type(w, 495, r.y);
            Type(w, 213, r.x);
            QTest::keyClick(Control(w, 213), Qt::Key_Return);
            EXPECT_EQ(w->isVisible(), !r.accepted);
        });
        EXPECT_EQ(result, r.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(prompts.Messages(), r.accepted ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"尺寸值超出范围，请重新设置。"});
        std::vector<std::string> lines;
        std::istringstream in(platform::FromGB18030(ReadBytes(Path())));
        for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
        EXPECT_EQ(lines, r.lines);
        if (r.accepted) {
            EXPECT_EQ(dlg.m_strMaterial.str(), MaterialNameForList(r.name).str());
            EXPECT_FLOAT_EQ(dlg.m_fShrinkY, float(std::atof(r.y)));
            EXPECT_FLOAT_EQ(dlg.m_fShrinkX, float(std::atof(r.x)));
        }
    }
}

TEST_F(ShrinkageDlgTest, AListThatCannotBeWrittenIsReportedAndTheDialogStays) {
    // The list's folder is a file: nothing can be written under it.
    WriteBytes((home.path() / "config" / "Data").string(), "not a folder");
    CShrinkageDlg dlg;
    const INT_PTR result = RunModal(dlg, [&](QDialog* w) {
        Type(w, 443, "棉布");
        Type(w, 495, "2");
        QTest::mouseClick(Control(w, 1), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"保存文件失败！请重新保存。"});
    });
    EXPECT_EQ(result, IDCANCEL);
}

// ---- the pattern-property dialog ----

class PtnPropertyDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelOf(doc, {Square(1, 0, 0, 10), Square(2, 30, 0, 10)});
        dlg.m_pDoc = &doc;
        dlg.m_RedrawView = [this] { ++redraws; };
    }
    void Open() {
        ASSERT_TRUE(dlg.Create(CPtnPropertyDlg::IDD, nullptr));
        QCoreApplication::processEvents();
    }
    QWidget* W() const { return dlg.GetSafeWidget(); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Control(W(), id)); }
    std::vector<std::string> Items(int id) const {
        std::vector<std::string> out;
        for (int i = 0; i < Combo(id)->count(); ++i) out.push_back(Combo(id)->itemText(i).toStdString());
        return out;
    }

    CSysManager* manager = ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CWyDoc doc;
    CPtnPropertyDlg dlg;
    int redraws = 0;
};

TEST_F(PtnPropertyDlgTest, WithoutACurrentPieceItShowsTheDefaultsAndRefusesOk) {
    Open();
    EXPECT_EQ(W()->windowTitle().toStdString(), "纸样属性");
    EXPECT_EQ(Text(Control(W(), 461)), "1");
    EXPECT_EQ(Combo(444)->currentText().toStdString(), "任意");
    EXPECT_EQ(Text(Control(W(), 496)), "0.00");
    EXPECT_EQ(Text(Control(W(), 497)), "0.00");
    // No list files: the direction words are still offered.
    EXPECT_EQ(Items(444), (std::vector<std::string>{"任意", "单向", "双向", "任意"}));
    QTest::mouseClick(Control(W(), 1), Qt::LeftButton);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"没有选中的纸样！"});
    EXPECT_EQ(redraws, 0);
    QTest::mouseClick(Control(W(), 2), Qt::LeftButton);
    EXPECT_FALSE(W()->isVisible());
}

TEST_F(PtnPropertyDlgTest, ANamePastedWithLineEndsIsStoredAsOneLine) {
    qorb::CToyMesh* piece = doc.GetUnwrappedMesh(1);
    doc.GetModel()->SetSelUnwrappedMeshIdx(1);
    Open();
    const struct {
        const char* pasted;
        const char* stored;
    } rows[] = {{"耳\r\n朵", "耳朵"}, {"左片\n", "左片"}, {"\r身体\r", "身体"}, {"\r\n毛", "毛"}, {"头部 左片", "头部 左片"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pasted);
        Type(W(), 443, r.pasted);
        EXPECT_EQ(Combo(443)->currentText().toStdString(), r.pasted) << "the edit takes the paste as it is";
        QTest::mouseClick(Control(W(), 1), Qt::LeftButton);
        EXPECT_EQ(piece->m_PatternName.str(), r.stored);
    }
    EXPECT_TRUE(prompts.Messages().empty());
    dlg.DestroyWindow();
}

TEST_F(PtnPropertyDlgTest, ShowsTheCurrentPieceAndOkWritesItsProperties) {
    WriteBytes(DataListWritePath("namelist.txt"), platform::ToGB18030("头部 左片\r\n身体\r\n"));
    WriteBytes(DataListWritePath("matlist.txt"), FormatMaterialList(List({{"棉布", "2", "1"}, {"毛绒", "5", "3"}})));
    qorb::CToyMesh* piece = doc.GetUnwrappedMesh(1);
    piece->m_PatternName = "耳朵";
    piece->m_CutCount = 2;
    piece->m_GrainMode = 2;
    piece->m_MaterialName = "毛绒";
    piece->m_PropertyNote1 = "备注";
    piece->m_Shrinkage1 = 0.05f;
    piece->m_Shrinkage2 = 0.0325f;
    doc.GetModel()->SetSelUnwrappedMeshIdx(1);
    Open();
    EXPECT_EQ(Items(443), (std::vector<std::string>{"", "头部 左片", "身体"}));
    EXPECT_EQ(Items(445), (std::vector<std::string>{"", "棉布", "毛绒"}));
    EXPECT_EQ(Combo(443)->currentText().toStdString(), "耳朵");
    EXPECT_EQ(Text(Control(W(), 461)), "2");
    EXPECT_EQ(Combo(444)->currentText().toStdString(), "双向");
    EXPECT_EQ(Combo(445)->currentText().toStdString(), "毛绒");
    EXPECT_EQ(Text(Control(W(), 213)), "备注");
    EXPECT_EQ(Text(Control(W(), 496)), "5.00");
    EXPECT_EQ(Text(Control(W(), 497)), "3.25");
    Shot(W(), "pattern_property.png");
    // A name chosen from the list, a quantity that is no number, a direction that is no word.
    Combo(443)->setCurrentIndex(1);
    emit Combo(443)->activated(1);
    Type(W(), 461, "x3");
    Type(W(), 444, "斜向");
    Type(W(), 446, "第二");
    QTest::mouseClick(Control(W(), 1), Qt::LeftButton);
    EXPECT_EQ(piece->m_PatternName.str(), "头部 左片");
    EXPECT_EQ(piece->m_CutCount, 0);
    EXPECT_EQ(piece->m_GrainMode, 0);
    EXPECT_EQ(piece->m_PropertyNote2.str(), "第二");
    EXPECT_FLOAT_EQ(piece->m_Shrinkage1, 0.05f);  // shown only
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(W()->isVisible());
    // The next refresh follows the current piece.
    doc.GetModel()->SetSelUnwrappedMeshIdx(0);
    dlg.UpdateFromSelection();
    EXPECT_EQ(Combo(443)->currentText().toStdString(), "");
    EXPECT_EQ(Text(Control(W(), 461)), "1");
    EXPECT_TRUE(prompts.Messages().empty());
    dlg.DestroyWindow();
}
