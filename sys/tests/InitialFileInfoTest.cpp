#include "sys/InitialFileInfo.h"

#include "platform/Paths.h"
#include "sys/tests/ConfigTestUtil.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using hemrin_test::ReadBytes;
using hemrin_test::WriteBytes;

namespace {

// What a store writes for a new file.
const std::string kNewFile =
    "\r\n [CompanyName]\r\n Name=https://www.corvane.example\r\n"
    "\r\n [ModelViewColor]\r\n Background=FFFFFF\r\n BackgroundGrid=C8C8C8\r\n Model=bfbfbf\r\n"
    " ModelMesh=000000\r\n SelectedPatch=ff00ff\r\n 3DPatch=3affff\r\n DrawLine=2C0B5F0\r\n"
    " ControlPoint=0000FF\r\n"
    "\r\n [PatViewColor]\r\n Background=FFFFFF\r\n BackgroundGrid=C8C8C8\r\n Pattern=0xE8E8E8\r\n"
    " BoundaryLine=FF0000\r\n PatternCtrlPt=1A4D7F\r\n"
    "\r\n [DeformColor]\r\n StretchColor=ff0000\r\n CompressColor=0000ff\r\n"
    "\r\n [Light]\r\n LightNum=1\r\n name0=light0\r\n AmbiendColor0=ABABAB\r\n DiffuseColor0=FFFFFF\r\n"
    " SpecularColor0=222222\r\n Enable0=1\r\n Angle0=180\r\n x0=0\r\n y0=0\r\n z0=10000\r\n";

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    std::size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

class ConfigStore : public ::testing::Test {
protected:
    corvane::testing::ScopedHome home;
    fs::path ini = home.path() / "config" / "Wy.ini";
};

TEST_F(ConfigStore, GlobalTouchesNoFileUntilFirstUse) {
    EXPECT_FALSE(fs::exists(home.path() / "config"));
    EXPECT_FALSE(fs::exists(fs::path(platform::ProgramDir()) / "Wy.ini"));
    EXPECT_EQ(_WYConfigure.GetValue("Background", "ModelViewColor"), "FFFFFF");
    EXPECT_EQ(_WYConfigure.GetFilePath(), ini.string());
    EXPECT_EQ(ReadBytes(ini), kNewFile);
    EXPECT_FALSE(fs::exists(fs::path(platform::ProgramDir()) / "Wy.ini"));
}

TEST_F(ConfigStore, NoFileOrBlankFileGetsTheNewFileSet) {
    for (const char* start : {"", "\n", " "}) {
        SCOPED_TRACE(testing::PrintToString(start));
        if (*start || fs::exists(ini)) WriteBytes(ini, start);
        if (!*start) fs::remove(ini);
        CInitialFileInfo store("Wy.ini");
        EXPECT_TRUE(store.Initialize());
        EXPECT_EQ(ReadBytes(ini), kNewFile);
        EXPECT_EQ(store.GetValue("Model", "ModelViewColor"), "bfbfbf");
        // A second start adds nothing.
        CInitialFileInfo again("Wy.ini");
        EXPECT_TRUE(again.Initialize());
        EXPECT_EQ(ReadBytes(ini), kNewFile);
    }
}

TEST_F(ConfigStore, RoundTripKeepsCommentsMarkersOrderAndDuplicates) {
    const std::string file = "; top comment\r\n orphan=1\r\n" + kNewFile +
                             "\r\n# about extras\r\n [Extra]\r\n#Old=1\r\n dup=first\r\n dup=second\r\n"
                             " k=v=w\r\n a = b\r\n"
                             "\r\n;[Hidden]\r\n h=1\r\n; closing comment\r\n";
    WriteBytes(ini, file);
    CInitialFileInfo store("Wy.ini");
    EXPECT_TRUE(store.Initialize());
    EXPECT_EQ(ReadBytes(ini), file);  // nothing was missing, nothing written

    EXPECT_EQ(store.GetValue("orphan", ""), "1");
    EXPECT_EQ(store.GetValue("Old", "Extra"), "1");
    ASSERT_EQ(store.GetRecord("Old", "Extra").size(), 1u);
    EXPECT_EQ(store.GetRecord("Old", "Extra")[0].marker, '#');
    EXPECT_EQ(store.GetValue("k", "Extra"), "v=w");
    EXPECT_EQ(store.GetValue("a ", "Extra"), " b");
    EXPECT_EQ(store.GetValue("h", "Hidden"), "1");
    EXPECT_TRUE(store.SectionExists("Hidden"));
    EXPECT_EQ(store.GetValue("dup", "Extra"), "first");
    auto section = store.GetSection("Extra");
    ASSERT_EQ(section.size(), 5u);
    EXPECT_EQ(section[0].commentText, "");
    EXPECT_EQ(store.GetSectionNames().back(), "Hidden");

    ASSERT_TRUE(store.SetValue("dup", "changed", "Extra"));
    EXPECT_EQ(ReadBytes(ini), Replace(file, " dup=first", " dup=changed"));
    EXPECT_EQ(store.GetSection("Extra")[2].value, "second");
}

TEST_F(ConfigStore, ReaderDetails) {
    WriteBytes(ini, kNewFile + "\r\n [R]\r\n#just a note\r\n key = value  \r\n;a=1\r\n");
    CInitialFileInfo store("Wy.ini");
    EXPECT_EQ(store.GetValue("key ", "R"), " value");
    auto rec = store.GetRecord("a", "R");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].marker, ';');
    EXPECT_EQ(rec[0].commentText, "");
    EXPECT_EQ(store.GetRecord("key ", "R")[0].commentText, "#just a note\r\n");
    EXPECT_EQ(store.GetValue("missing", "R"), "");
    EXPECT_EQ(store.GetValue("key ", "Nope"), "");
    EXPECT_FALSE(store.RecordExists("", "R"));  // an empty key names no record
}

TEST_F(ConfigStore, MalformedFileLosesNoLine) {
    // No leading line break, bare line feeds, a section line without "]", stray text, a line with both
    // "[" and "=", a key line without a key, and text after the last line feed.
    const std::string file =
        "[CompanyName]\n Name=me\n[Broken\nstray words\n[A]=b\n=nokey\n after=1\n"
        "[ModelViewColor]\n Model=123\nlast=2";
    WriteBytes(ini, file);
    CInitialFileInfo store("Wy.ini");
    EXPECT_TRUE(store.Initialize());
    const std::string now = ReadBytes(ini);
    for (const char* line : {"[CompanyName]", "Name=me", "[Broken", "stray words", "[A]=b", "=nokey", "after=1",
                             "[ModelViewColor]", "Model=123", "last=2"})
        EXPECT_NE(now.find(line), std::string::npos) << line;
    EXPECT_LT(now.find("[Broken"), now.find("after=1"));
    EXPECT_EQ(store.GetValue("Name", "CompanyName"), "me");
    EXPECT_EQ(store.GetValue("after", "CompanyName"), "1");  // the broken line changes no section
    EXPECT_EQ(store.GetValue("Model", "ModelViewColor"), "123");
    EXPECT_EQ(store.GetValue("last", "ModelViewColor"), "2");
    EXPECT_EQ(store.GetValue("DrawLine", "ModelViewColor"), "2C0B5F0");  // only missing keys added
    EXPECT_EQ(store.GetValue("3DPatch", "ModelViewColor"), "7fffff");

    CInitialFileInfo again("Wy.ini");  // what it wrote reads back without change
    EXPECT_TRUE(again.Initialize());
    EXPECT_EQ(ReadBytes(ini), now);
    EXPECT_EQ(again.Content(), store.Content());

    WriteBytes(ini, "x");  // one byte that is not blank is a line, not an empty file
    CInitialFileInfo tiny("Wy.ini");
    EXPECT_TRUE(tiny.Initialize());
    const std::string kept = ReadBytes(ini);  // kept behind the added keys, as nothing followed it
    EXPECT_EQ(kept.substr(kept.size() - 3), "x\r\n");
    EXPECT_EQ(tiny.GetValue("3DPatch", "ModelViewColor"), "7fffff");
}

TEST_F(ConfigStore, UnreadableFileIsNeverReplaced) {
    const std::string file = "\r\n [X]\r\n a=\xff\xff\r\n";  // neither GB18030 nor UTF-8
    WriteBytes(ini, file);
    CInitialFileInfo store("Wy.ini");
    EXPECT_FALSE(store.Initialize());
    EXPECT_EQ(store.GetValue("Background", "ModelViewColor"), "FFFFFF");  // defaults in memory
    EXPECT_FALSE(store.SetValue("SaveFlag", "1", "Autosave"));
    EXPECT_EQ(store.GetValue("SaveFlag", "Autosave"), "1");
    EXPECT_EQ(ReadBytes(ini), file);
}

TEST_F(ConfigStore, OneMissingKeyLandsBehindItsSectionLine) {
    WriteBytes(ini, Replace(kNewFile, " DrawLine=2C0B5F0\r\n", ""));
    CInitialFileInfo store("Wy.ini");
    EXPECT_TRUE(store.Initialize());
    EXPECT_EQ(ReadBytes(ini), Replace(kNewFile, " DrawLine=2C0B5F0\r\n", "")
                                  .insert(kNewFile.find(" Background=FFFFFF"), " DrawLine=2C0B5F0\r\n"));
}

TEST_F(ConfigStore, MissingSectionIsAppendedWithAddedKeysReversed) {
    std::string file = kNewFile;
    std::size_t a = file.find("\r\n [PatViewColor]"), b = file.find("\r\n [DeformColor]");
    file.erase(a, b - a);
    WriteBytes(ini, file);
    CInitialFileInfo store("Wy.ini");
    store.Initialize();
    EXPECT_EQ(ReadBytes(ini), file + "\r\n [PatViewColor]\r\n PatternCtrlPt=1A4D7F\r\n BoundaryLine=FF0000\r\n"
                                     " Pattern=E8E8E8\r\n BackgroundGrid=C8C8C8\r\n Background=FFFFFF\r\n");
}

TEST_F(ConfigStore, LightGroup) {
    // LightNum present: the section is left alone even though light keys are missing.
    WriteBytes(ini, Replace(kNewFile, " name0=light0\r\n AmbiendColor0=ABABAB\r\n", ""));
    {
        CInitialFileInfo store("Wy.ini");
        store.Initialize();
        EXPECT_EQ(ReadBytes(ini), Replace(kNewFile, " name0=light0\r\n AmbiendColor0=ABABAB\r\n", ""));
    }
    // LightNum missing: all ten keys are set, an existing one takes the group's value.
    std::string file = kNewFile.substr(0, kNewFile.find("\r\n [Light]")) + "\r\n [Light]\r\n SpecularColor0=123456\r\n";
    WriteBytes(ini, file);
    CInitialFileInfo store("Wy.ini");
    store.Initialize();
    EXPECT_EQ(store.GetValue("SpecularColor0", "Light"), "222222");
    EXPECT_EQ(ReadBytes(ini), kNewFile.substr(0, kNewFile.find("\r\n [Light]")) +
                                  "\r\n [Light]\r\n name0=light0\r\n AmbiendColor0=ABABAB\r\n DiffuseColor0=FFFFFF\r\n"
                                  " Enable0=1\r\n Angle0=180\r\n x0=0\r\n y0=0\r\n z0=10000\r\n LightNum=1\r\n"
                                  " SpecularColor0=222222\r\n");
}

TEST_F(ConfigStore, CommentedOutDefaultCountsAsPresent) {
    const std::string file = Replace(kNewFile, " Model=bfbfbf", "#Model=bfbfbf");
    WriteBytes(ini, file);
    CInitialFileInfo store("Wy.ini");
    store.Initialize();
    EXPECT_EQ(ReadBytes(ini), file);
    EXPECT_EQ(store.GetValue("Model", "ModelViewColor"), "bfbfbf");
}

TEST_F(ConfigStore, LineBreakOnlyFileGetsTheMissingKeySet) {
    WriteBytes(ini, "\r\n");
    CInitialFileInfo store("Wy.ini");
    EXPECT_TRUE(store.Initialize());
    EXPECT_EQ(ReadBytes(ini),
              "\r\n [CompanyName]\r\n Name=https://www.corvane.example\r\n"
              "\r\n [ModelViewColor]\r\n ControlPoint=0000FF\r\n DrawLine=2C0B5F0\r\n SelectedPatch=Afffff\r\n"
              " 3DPatch=7fffff\r\n ModelMesh=000000\r\n Model=7FD8D8\r\n BackgroundGrid=C8C8C8\r\n Background=FFFFFF\r\n"
              "\r\n [PatViewColor]\r\n PatternCtrlPt=1A4D7F\r\n BoundaryLine=FF0000\r\n Pattern=E8E8E8\r\n"
              " BackgroundGrid=C8C8C8\r\n Background=FFFFFF\r\n"
              "\r\n [DeformColor]\r\n CompressColor=0000ff\r\n StretchColor=ff0000\r\n"
              "\r\n [Light]\r\n name0=light0\r\n AmbiendColor0=ABABAB\r\n DiffuseColor0=FFFFFF\r\n"
              " SpecularColor0=222222\r\n Enable0=1\r\n Angle0=180\r\n x0=0\r\n y0=0\r\n z0=10000\r\n LightNum=1\r\n");
}

TEST_F(ConfigStore, SetValuePlacementAndRereading) {
    CInitialFileInfo store("Wy.ini");
    ASSERT_TRUE(store.Initialize());
    ASSERT_TRUE(store.SetValue("New", "1", "PatViewColor"));
    EXPECT_NE(ReadBytes(ini).find(" [PatViewColor]\r\n New=1\r\n Background=FFFFFF\r\n"), std::string::npos);
    ASSERT_TRUE(store.SetValue("SaveFlag", "1", "Autosave"));
    std::string now = ReadBytes(ini);
    const std::string tail = "\r\n [Autosave]\r\n SaveFlag=1\r\n";
    EXPECT_EQ(now.substr(now.size() - tail.size()), tail);

    // A change made to the file from outside is seen by the next SetValue.
    WriteBytes(ini, now + " TimeSpace=5\r\n");
    ASSERT_TRUE(store.SetValue("AutoSave", "0", "GlobalParameters"));
    EXPECT_EQ(store.GetValue("TimeSpace", "Autosave"), "5");
    EXPECT_NE(ReadBytes(ini).find(" TimeSpace=5\r\n"), std::string::npos);
}

TEST_F(ConfigStore, RefusesWhatWouldNotReadBackTheSame) {
    CInitialFileInfo store("Wy.ini");
    ASSERT_TRUE(store.Initialize());
    const std::string before = ReadBytes(ini);
    struct Case { const char* key; const char* value; const char* section; };
    for (const Case& c : {Case{"k", "a\r\nb", "S"}, Case{"k", "a\nb", "S"}, Case{"k", "x[1]", "S"},
                          Case{"k", "trailing ", "S"}, Case{"k=x", "1", "S"}, Case{"k[", "1", "S"},
                          Case{"#k", "1", "S"}, Case{" k", "1", "S"}, Case{"", "1", "S"},
                          Case{"k", "1", "S]"}, Case{"k", "1", "S\n"}, Case{"k", "\xff", "S"}}) {
        SCOPED_TRACE(testing::Message() << c.key << "|" << c.value << "|" << c.section);
        EXPECT_FALSE(store.SetValue(c.key, c.value, c.section));
    }
    EXPECT_FALSE(store.RenameSection("Light", "Li]ght"));
    EXPECT_FALSE(store.AddSection("A\r\nB"));
    EXPECT_EQ(ReadBytes(ini), before);
    EXPECT_FALSE(store.SectionExists("S"));
}

TEST_F(ConfigStore, UnwritableFileKeepsEveryChangeInMemory) {
    CInitialFileInfo store("Wy.ini");
    ASSERT_TRUE(store.Initialize());
    ASSERT_TRUE(store.SetValue("Old", "1", "Mine"));
    // A plain file where the folder should be: nothing can be written, whoever runs the test.
    fs::remove_all(home.path() / "config");
    WriteBytes(home.path() / "config", "not a folder");
    EXPECT_FALSE(store.SetValue("SaveFlag", "1", "Autosave"));
    EXPECT_FALSE(store.SetValue("TimeSpace", "5", "Autosave"));
    EXPECT_FALSE(store.DeleteRecord("Old", "Mine"));
    EXPECT_EQ(store.GetValue("SaveFlag", "Autosave"), "1");
    EXPECT_EQ(store.GetValue("TimeSpace", "Autosave"), "5");
    EXPECT_FALSE(store.RecordExists("Old", "Mine"));
    EXPECT_EQ(store.GetValue("Background", "ModelViewColor"), "FFFFFF");

    fs::remove(home.path() / "config");
    EXPECT_TRUE(store.SetValue("AutoSave", "0", "GlobalParameters"));
    CInitialFileInfo reread("Wy.ini");
    EXPECT_EQ(reread.GetValue("SaveFlag", "Autosave"), "1");
    EXPECT_EQ(reread.GetValue("TimeSpace", "Autosave"), "5");
    EXPECT_EQ(reread.GetValue("AutoSave", "GlobalParameters"), "0");
    EXPECT_FALSE(reread.RecordExists("Old", "Mine"));
    // No temporary file is left beside it.
    int files = 0;
    for (auto& e : fs::directory_iterator(home.path() / "config")) { (void)e; ++files; }
    EXPECT_EQ(files, 1);
}

TEST_F(ConfigStore, TextIsGB18030OnDisk) {
    CInitialFileInfo store("Wy.ini");
    ASSERT_TRUE(store.SetValue("name1", "灯", "Light"));
    std::string bytes = ReadBytes(ini);
    EXPECT_NE(bytes.find(" name1=\xb5\xc6\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("灯"), std::string::npos);

    WriteBytes(ini, bytes + "\r\n [\xc9\xe8\xd6\xc3]\r\n \xc3\xfb=\xb5\xc6\r\n");  // [设置] 名=灯
    CInitialFileInfo gbk("Wy.ini");
    EXPECT_EQ(gbk.GetValue("名", "设置"), "灯");
    EXPECT_EQ(gbk.GetValue("name1", "Light"), "灯");
}

// The store's own operations, on a file without the default keys.
class ConfigStoreOps : public ConfigStore {
protected:
    CInitialFileInfo store{"Wy.ini"};
    void SetUp() override {
        ASSERT_TRUE(store.Create());
        EXPECT_EQ(ReadBytes(ini), "");
    }
    void UseFile(const std::string& text) {
        ASSERT_TRUE(store.Create());
        WriteBytes(ini, text);
    }
};

TEST_F(ConfigStoreOps, SortAscendingAndDescending) {
    ASSERT_TRUE(store.SetValue("x", "2", "B"));
    ASSERT_TRUE(store.SetValue("y", "1", "B"));  // new keys come first: y, x
    ASSERT_TRUE(store.AddSection("A"));
    EXPECT_EQ(store.Content(), "[B]\r\ny=1\r\nx=2\r\n[A]\r\n");
    ASSERT_TRUE(store.Sort(false));
    EXPECT_EQ(store.Content(), "[A]\r\n[B]\r\nx=2\r\ny=1\r\n");
    EXPECT_EQ(ReadBytes(ini), "\r\n [A]\r\n\r\n [B]\r\n x=2\r\n y=1\r\n");
    ASSERT_TRUE(store.Sort(true));
    EXPECT_EQ(store.Content(), "[B]\r\ny=1\r\nx=2\r\n[A]\r\n");
}

TEST_F(ConfigStoreOps, SortKeepsLooseKeysAndTwinSections) {
    UseFile(" loose=1\r\n\r\n [Z]\r\n a=1\r\n\r\n [Y]\r\n c=3\r\n\r\n [Z]\r\n b=2\r\n");
    ASSERT_TRUE(store.Sort(false));
    EXPECT_EQ(store.Content(), "loose=1\r\n[Y]\r\nc=3\r\n[Z]\r\na=1\r\nb=2\r\n[Z]\r\n");
    EXPECT_EQ(store.GetValue("loose", ""), "1");
}

TEST_F(ConfigStoreOps, EmptyStore) {
    EXPECT_FALSE(store.AddSection("A"));
    EXPECT_FALSE(store.Sort(false));
    EXPECT_FALSE(store.CommentSection('#', "A"));
    EXPECT_FALSE(store.DeleteRecord("k", "A"));
    EXPECT_EQ(store.Content(), "");
    EXPECT_TRUE(store.GetSectionNames().empty());
}

TEST_F(ConfigStoreOps, CommentsAndMarkers) {
    UseFile("\r\n [Y]\r\n c=3\r\n d=4\r\n");
    ASSERT_TRUE(store.SetSectionComments(";note", "Y"));
    EXPECT_EQ(ReadBytes(ini), "\r\n;note\r\n [Y]\r\n c=3\r\n d=4\r\n");
    ASSERT_TRUE(store.SetSectionComments("#", "Y"));  // one character gets its line end too
    EXPECT_EQ(ReadBytes(ini), "\r\n#\r\n [Y]\r\n c=3\r\n d=4\r\n");
    EXPECT_FALSE(store.SetRecordComments("#a=b", "c", "Y"));  // would read back as a key
    EXPECT_FALSE(store.SetSectionComments(";x", "Nope"));
    ASSERT_TRUE(store.SetRecordComments("# one\n# two", "d", "Y"));
    EXPECT_EQ(store.GetRecord("d", "Y")[0].commentText, "# one\r\n# two\r\n");

    ASSERT_TRUE(store.CommentRecord(CInitialFileInfo::CommentSemicolon, "c", "Y"));
    EXPECT_EQ(store.GetValue("c", "Y"), "3");
    EXPECT_NE(ReadBytes(ini).find("\r\n;c=3\r\n"), std::string::npos);
    EXPECT_FALSE(store.CommentRecord(CInitialFileInfo::CommentHash, "zz", "Y"));
    ASSERT_TRUE(store.UnCommentRecord("c", "Y"));
    EXPECT_NE(ReadBytes(ini).find("\r\n c=3\r\n"), std::string::npos);

    EXPECT_TRUE(store.CommentSection('#', "Nope"));  // writes even when nothing matched
    EXPECT_FALSE(store.CommentSection('x', "Y"));
    ASSERT_TRUE(store.CommentSection('#', "Y"));
    EXPECT_EQ(ReadBytes(ini), "\r\n#\r\n#[Y]\r\n#c=3\r\n# one\r\n# two\r\n#d=4\r\n");
    CInitialFileInfo reread("Wy.ini");
    EXPECT_EQ(reread.GetValue("d", "Y"), "4");
    ASSERT_TRUE(store.UnCommentSection("Y"));
    ASSERT_TRUE(store.RenameSection("Y", "W"));
    EXPECT_EQ(store.GetValue("c", "W"), "3");
    ASSERT_TRUE(store.DeleteRecord("d", "W"));
    EXPECT_EQ(ReadBytes(ini), "\r\n#\r\n [W]\r\n c=3\r\n");
    ASSERT_TRUE(store.DeleteSection("W"));
    EXPECT_EQ(ReadBytes(ini), "");
}

} // namespace
