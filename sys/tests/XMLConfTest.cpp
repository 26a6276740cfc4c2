#include "sys/XMLConf.h"

#include "sys/tests/ConfigTestUtil.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using hemrin_test::ReadBytes;
using hemrin_test::WriteBytes;

namespace {

const CFGDEF kTable[] = {
    {0, 1, 0, 0, 0, "General"},
    {6, 2, 0, 0, 1, nullptr},
    {5, 3, 0, 10, 5, nullptr},
    {4, 5, 0, 0, 0, "0.25"},
    {1, 10, 0, 0, 0, "View"},
    {4, 11, 0, 0, 0, "灯"},
    {2, 20, 0, 0, 0, "Detail"},
    {3, 30, 2, 0, 0, "Pair"},
    {5, 31, -5, 5, -1, nullptr},
    {6, 32, 0, 0, 0, nullptr},
    {4, 33, 0, 0, 0, "after group"},
    {0, 40, 0, 0, 0, "Other"},
    {5, 41, 0, 100, 7, nullptr},
    {-1, 0, 0, 0, 0, nullptr},
};

const char* kDefaultsXml =
    "<?xml version=\"1.0\"?>\r\n"
    "<Settings>\r\n"
    "\t<Section id=\"1\" name=\"General\">\r\n"
    "\t\t<bool id=\"2\" value=\"1\" />\r\n"
    "\t\t<number id=\"3\" MinValue=\"0\" MaxValue=\"10\" value=\"5\" />\r\n"
    "\t\t<string id=\"5\" value=\"0.25\" />\r\n"
    "\t\t<Subsection id=\"10\" name=\"View\">\r\n"
    "\t\t\t<string id=\"11\" value=\"灯\" />\r\n"
    "\t\t\t<Subsubsection id=\"20\" name=\"Detail\">\r\n"
    "\t\t\t\t<Item id=\"30\" members=\"2\" name=\"Pair\">\r\n"
    "\t\t\t\t\t<number id=\"31\" MinValue=\"-5\" MaxValue=\"5\" value=\"-1\" />\r\n"
    "\t\t\t\t\t<bool id=\"32\" value=\"0\" />\r\n"
    "\t\t\t\t</Item>\r\n"
    "\t\t\t\t<string id=\"33\" value=\"after group\" />\r\n"
    "\t\t\t</Subsubsection>\r\n"
    "\t\t</Subsection>\r\n"
    "\t</Section>\r\n"
    "\t<Section id=\"40\" name=\"Other\">\r\n"
    "\t\t<number id=\"41\" MinValue=\"0\" MaxValue=\"100\" value=\"7\" />\r\n"
    "\t</Section>\r\n"
    "</Settings>\r\n";

bool XmllintAccepts(const fs::path& p) {
    std::string cmd = "xmllint --noout '" + p.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

class XmlConf : public ::testing::Test {
protected:
    corvane::testing::ScopedHome home;
    fs::path file = home.path() / "config" / "Settings.xml";
};

TEST_F(XmlConf, DefaultsFlushAndReload) {
    {
        CXMLConf conf("Settings.xml");
        EXPECT_EQ(conf.GetFilePath(), file.string());
        conf.MakeConfList(kTable);
        EXPECT_EQ(conf.GetBool(2), 1);
        EXPECT_EQ(conf.GetNum(3), 5);
        EXPECT_FLOAT_EQ(conf.GetFloatNum(5), 0.25f);
        EXPECT_EQ(conf.GetString(11), "灯");
        EXPECT_EQ(conf.GetNum(31), -1);
        EXPECT_EQ(conf.GetBool(32), 0);
        EXPECT_EQ(conf.GetString(33), "after group");
        EXPECT_EQ(conf.GetNum(41), 7);
        ASSERT_TRUE(conf.Flush());
        EXPECT_EQ(ReadBytes(file), kDefaultsXml);
        EXPECT_TRUE(XmllintAccepts(file));

        EXPECT_EQ(conf.SetBool(2, 0), 1);
        EXPECT_EQ(conf.SetNum(3, 9), 1);
        EXPECT_EQ(conf.SetNum(31, -4), 1);
        EXPECT_EQ(conf.SetString(11, "新 \"<&>\"\r\n行"), 1);
        EXPECT_EQ(conf.SetFloatNum(5, 1.5f), 1);
        EXPECT_EQ(conf.GetString(5), "1.500000");
    }  // the destructor writes
    EXPECT_TRUE(XmllintAccepts(file));
    EXPECT_NE(ReadBytes(file).find("<string id=\"5\" value=\"1.500000\" />"), std::string::npos);

    CXMLConf again("Settings.xml");
    again.MakeConfList(kTable);
    EXPECT_EQ(again.GetBool(2), 0);
    EXPECT_EQ(again.GetNum(3), 9);
    EXPECT_EQ(again.GetNum(31), -4);
    EXPECT_EQ(again.GetString(11), "新 \"<&>\"\r\n行");
    EXPECT_FLOAT_EQ(again.GetFloatNum(5), 1.5f);
    CXMLConf copy = again;
    EXPECT_EQ(copy.GetNum(3), 9);
}

TEST_F(XmlConf, FileOfAnotherStructureIsNotTakenOver) {
    {
        CXMLConf conf("Settings.xml");
        conf.MakeConfList(kTable);
        conf.SetNum(3, 9);
    }
    std::vector<CFGDEF> grown(std::begin(kTable), std::end(kTable));
    grown.insert(grown.end() - 1, CFGDEF{6, 42, 0, 0, 1, nullptr});
    CXMLConf conf("Settings.xml");
    conf.MakeConfList(grown.data());
    EXPECT_EQ(conf.GetNum(3), 5);
    EXPECT_EQ(conf.GetBool(42), 1);

    WriteBytes(file, "<Settings><Section id=\"1\"");  // not XML at all
    CXMLConf broken("Settings.xml");
    broken.MakeConfList(kTable);
    EXPECT_EQ(broken.GetNum(3), 5);
}

// A damaged file nested 50 000 levels deep is compared and refused without a stack frame per level.
TEST_F(XmlConf, DeeplyNestedFileIsRefusedWithoutRecursion) {
    std::string deep = "<?xml version=\"1.0\"?>\r\n<Settings>";
    constexpr int kLevels = 50000;
    for (int i = 0; i < kLevels; ++i) deep += "<Section id=\"1\">";
    for (int i = 0; i < kLevels; ++i) deep += "</Section>";
    deep += "</Settings>\r\n";
    fs::create_directories(file.parent_path());
    WriteBytes(file, deep);
    CXMLConf conf("Settings.xml");
    conf.MakeConfList(kTable);
    EXPECT_EQ(conf.GetNum(3), 5);
    EXPECT_EQ(conf.GetBool(2), 1);
}

TEST_F(XmlConf, NumberFormsAndMissingIds) {
    std::string xml = kDefaultsXml;
    auto put = [&](const std::string& from, const std::string& to) { xml.replace(xml.find(from), from.size(), to); };
    put("MaxValue=\"10\" value=\"5\"", "MaxValue=\"10\" value=\"999\"");  // outside its range: kept
    put("<bool id=\"32\" value=\"0\"", "<bool id=\"32\" value=\"yes\"");
    put("value=\"0.25\"", "value=\"abc\"");
    put("MaxValue=\"100\" value=\"7\"", "value=\" 12 \"");  // range attributes absent: defaults stay
    WriteBytes(file, xml);

    CXMLConf conf("Settings.xml");
    conf.MakeConfList(kTable);
    EXPECT_EQ(conf.GetNum(3), 999);
    EXPECT_EQ(conf.GetBool(32), 0);
    EXPECT_EQ(conf.GetFloatNum(5), 0.0f);
    EXPECT_EQ(conf.GetString(5), "abc");
    EXPECT_EQ(conf.GetNum(41), 12);

    EXPECT_EQ(conf.GetBool(3), 0);  // only a number has id 3
    EXPECT_EQ(conf.GetNum(2), 0);
    EXPECT_EQ(conf.GetString(99), "");
    EXPECT_EQ(conf.GetFloatNum(99), 0.0f);
    EXPECT_EQ(conf.SetBool(3, 1), 0);
    EXPECT_EQ(conf.SetNum(99, 1), 0);
    EXPECT_EQ(conf.SetString(99, "x"), 0);
    EXPECT_EQ(conf.SetFloatNum(2, 1.0f), 0);
    EXPECT_EQ(conf.SetString(11, "bell\x07"), 0);  // XML cannot hold it
    EXPECT_EQ(conf.SetString(11, "\xff"), 0);
    EXPECT_EQ(conf.GetString(11), "灯");

    EXPECT_EQ(conf.SetFloatNum(5, -0.1f), 1);
    EXPECT_EQ(conf.GetString(5), "-0.100000");
    ASSERT_TRUE(conf.Flush());
    EXPECT_NE(ReadBytes(file).find("MinValue=\"0\" MaxValue=\"100\" value=\"12\""), std::string::npos);
}

TEST_F(XmlConf, WithoutTableNothingIsWritten) {
    WriteBytes(file, "keep me");
    {
        CXMLConf conf("Settings.xml");
        EXPECT_FALSE(conf.Flush());
    }
    EXPECT_EQ(ReadBytes(file), "keep me");
}

TEST_F(XmlConf, TablesThatSkipLevelsKeepOneRoot) {
    const CFGDEF table[] = {
        {6, 1, 0, 0, 1, nullptr},       // before any section
        {0, 2, 0, 0, 0, "S"},
        {2, 3, 0, 0, 0, "Deep"},        // no subsection in between
        {3, 4, 0, 0, 0, "Empty"},       // a group of no members
        {5, 5, 0, 9, 3, nullptr},
        {3, 6, 3, 0, 0, "Short"},       // its members end early
        {4, 7, 0, 0, 0, "in group"},
        {1, 8, 0, 0, 0, "Sub"},
        {7, 9, 0, 0, 0, "unknown type"},
        {6, 10, 0, 0, 1, nullptr},
        {-1, 0, 0, 0, 0, nullptr},
    };
    CXMLConf conf("Settings.xml");
    conf.MakeConfList(table);
    ASSERT_TRUE(conf.Flush());
    EXPECT_TRUE(XmllintAccepts(file));
    EXPECT_EQ(ReadBytes(file),
              "<?xml version=\"1.0\"?>\r\n"
              "<Settings>\r\n"
              "\t<bool id=\"1\" value=\"1\" />\r\n"
              "\t<Section id=\"2\" name=\"S\">\r\n"
              "\t\t<Subsubsection id=\"3\" name=\"Deep\">\r\n"
              "\t\t\t<Item id=\"4\" members=\"0\" name=\"Empty\" />\r\n"
              "\t\t\t<number id=\"5\" MinValue=\"0\" MaxValue=\"9\" value=\"3\" />\r\n"
              "\t\t\t<Item id=\"6\" members=\"3\" name=\"Short\">\r\n"
              "\t\t\t\t<string id=\"7\" value=\"in group\" />\r\n"
              "\t\t\t</Item>\r\n"
              "\t\t</Subsubsection>\r\n"
              "\t\t<Subsection id=\"8\" name=\"Sub\">\r\n"
              "\t\t\t<bool id=\"10\" value=\"1\" />\r\n"
              "\t\t</Subsection>\r\n"
              "\t</Section>\r\n"
              "</Settings>\r\n");
    EXPECT_EQ(conf.GetBool(1), 1);
    EXPECT_EQ(conf.GetNum(5), 3);
}

} // namespace
