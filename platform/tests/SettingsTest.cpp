#include "platform/Settings.h"
#include "platform/Paths.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

} // namespace

TEST(Settings, EveryTextRoundTrips) {
    corvane::testing::ScopedHome home;
    struct Case { const char* key; const char* name; const char* value; } cases[] = {
        {"HKEY_CLASSES_ROOT\\WYFile\\DefaultIcon", "", "C:\\PROGRA~1\\icon\\wyicon.bmp,0"},
        {"HKEY_CLASSES_ROOT\\WYFile\\shell\\open\\command", "", "/opt/corvane/corvane \"%1\""},
        {"HKEY_CLASSES_ROOT\\.wy\\ShellNew", "NullFile", ""},
        {"HKEY_CURRENT_USER\\Software\\Drevlin\\Quarnet", "Path", "  spaces kept  "},
        {"K", "a=b", "x=y;z"},
        {"K", "@", "at sign name"},
        {"K", "[not a section]", "line1\nline2\r\n%41"},
        {"K", ";comment-like", "#hash"},
        {"中文键", "名字", "值：设置"},
    };
    std::string path = RegistryFilePath();
    {
        SettingsFile f(path);
        ASSERT_TRUE(f.Load());
        for (const auto& c : cases) f.Set(c.key, c.name, c.value);
        ASSERT_TRUE(f.Save());
    }
    SettingsFile g(path);
    ASSERT_TRUE(g.Load());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        auto v = g.Get(c.key, c.name);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.value);
    }
    EXPECT_EQ(g.Names("K").size(), 4u);
    // Keys and names as in the registry: case does not matter, the first spelling stays.
    EXPECT_EQ(g.Get("hkey_current_user\\software\\DREVLIN\\quarnet", "PATH"), "  spaces kept  ");
    g.Set("k", "A=B", "changed");
    EXPECT_EQ(g.Names("K").front(), "a=b");
    EXPECT_EQ(g.Get("K", "a=b"), "changed");
    EXPECT_TRUE(g.Remove("K", "A=b"));
    EXPECT_FALSE(g.Get("K", "a=b").has_value());
    EXPECT_TRUE(g.RemoveKey("k"));
    EXPECT_FALSE(g.Get("K", "@").has_value());
    EXPECT_FALSE(g.Remove("K", "@"));
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(PathFolder(path))) { (void)e; ++files; }
    EXPECT_EQ(files, 1);
}

TEST(Settings, DamagedFileLosesNothing) {
    corvane::testing::ScopedHome home;
    std::string path = RegistryFilePath();
    std::string damaged =
        "garbage before any section\n"
        "=no name\n"
        "[Good]\n"
        "Value=1\n"
        "this line has no equals sign\n"
        "\x01\xff\xfe binary \x80\n"
        "[unclosed section\n"
        "Bad%zzPercent=100%\n"
        "[Good]\n"
        "Second=2\r\n";
    WriteFile(path, damaged);
    {
        SettingsFile f(path);
        ASSERT_TRUE(f.Load());
        EXPECT_EQ(f.Get("Good", "Value"), "1");
        EXPECT_EQ(f.Get("Good", "Second"), "2");  // a repeated section adds to the first
        EXPECT_EQ(f.Get("Good", "Bad%zzPercent"), "100%");
        f.Set("Good", "Value", "3");
        f.Set("New", "Name", "v");
        ASSERT_TRUE(f.Save());
    }
    std::string after = ReadFile(path);
    for (const char* kept : {"garbage before any section", "=no name", "this line has no equals sign",
                             "\x01\xff\xfe binary \x80", "[unclosed section"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
    SettingsFile g(path);
    ASSERT_TRUE(g.Load());
    EXPECT_EQ(g.Get("Good", "Value"), "3");
    EXPECT_EQ(g.Get("New", "Name"), "v");
    // Saving what was read gives the same bytes again.
    ASSERT_TRUE(g.Save());
    EXPECT_EQ(ReadFile(path), after);

    // A malformed line with more than one carriage return before its line end: the first save
    // settles it, the next ones keep the file as it is.
    WriteFile(path, "[uncl\r\r\n[Good]\nValue=1\n");
    SettingsFile h(path);
    ASSERT_TRUE(h.Load());
    ASSERT_TRUE(h.Save());
    std::string settled = ReadFile(path);
    SettingsFile k(path);
    ASSERT_TRUE(k.Load());
    ASSERT_TRUE(k.Save());
    EXPECT_EQ(ReadFile(path), settled);
    EXPECT_EQ(k.Get("Good", "Value"), "1");
}

TEST(Settings, UnreadableFileIsLeftAlone) {
    corvane::testing::ScopedHome home;
    std::string path = RegistryFilePath();
    // Too large to be ours: neither read nor overwritten.
    std::string big(17u << 20, 'x');
    WriteFile(path, big);
    SettingsFile f(path);
    EXPECT_FALSE(f.Load());
    f.Set("K", "N", "v");
    EXPECT_FALSE(f.Save());
    EXPECT_FALSE(RegistrySet("K", "N", "v"));
    EXPECT_EQ(fs::file_size(path), big.size());
    EXPECT_FALSE(RegistryGet("K", "N").has_value());
    // A folder in the way.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_FALSE(RegistrySet("K", "N", "v"));
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(Settings, ApplicationProfile) {
    corvane::testing::ScopedHome home;
    SetRegistryKey("Halvenor");
    EXPECT_EQ(ProfileKey("Recent File List"), "HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Recent File List");
    EXPECT_EQ(std::string(GetProfileString("Recent File List", "File1", "none")), "none");
    EXPECT_TRUE(WriteProfileString("Recent File List", "File1", "/home/u/熊.wy"));
    EXPECT_TRUE(WriteProfileString("Recent File List", "File2", "/home/u/b.wy"));
    EXPECT_EQ(std::string(GetProfileString("Recent File List", "File1")), "/home/u/熊.wy");
    EXPECT_EQ(RegistryGet("HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Recent File List", "File2"), "/home/u/b.wy");

    struct Case { const char* stored; UINT want; } ints[] = {
        {"42", 42}, {"-1", UINT(-1)}, {"4294967295", 4294967295u}, {"12x", 7}, {"", 7}, {" 5", 7}, {"99999999999", 7},
    };
    for (const auto& c : ints) {
        ASSERT_TRUE(WriteProfileString("Settings", "N", c.stored));
        EXPECT_EQ(GetProfileInt("Settings", "N", 7), c.want) << c.stored;
    }
    EXPECT_TRUE(WriteProfileInt("Settings", "N", -12));
    EXPECT_EQ(int(GetProfileInt("Settings", "N", 0)), -12);

    EXPECT_TRUE(WriteProfileString("Recent File List", "File1", nullptr));  // null value: entry removed
    EXPECT_EQ(std::string(GetProfileString("Recent File List", "File1", "gone")), "gone");
    EXPECT_EQ(std::string(GetProfileString("Recent File List", "File2")), "/home/u/b.wy");
    EXPECT_TRUE(WriteProfileString("Recent File List", nullptr, nullptr));  // null entry: section removed
    EXPECT_EQ(std::string(GetProfileString("Recent File List", "File2", "gone")), "gone");
    SetRegistryKey(nullptr);
}

// 32 000 sections: loaded and looked up in linear time; the registry reads the file once per change
// and sees every change made from outside, also one made right after a read.
TEST(Settings, LargeFileIsIndexedAndReadOncePerChange) {
    corvane::testing::ScopedHome home;
    std::string path = RegistryFilePath();
    constexpr int kSections = 32000;
    std::string data;
    for (int i = 0; i < kSections; ++i)
        data += "[HKEY_CURRENT_USER\\Software\\S" + std::to_string(i) + "]\nA=" + std::to_string(i) + "\nB=x\n";
    WriteFile(path, data);

    auto seconds = [](auto&& f) {
        auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double load = seconds([&] {
        SettingsFile f(path);
        ASSERT_TRUE(f.Load());
        for (int i = 0; i < kSections; i += 97)
            EXPECT_EQ(f.Get("hkey_current_user\\software\\s" + std::to_string(i), "a"), std::to_string(i));
        f.Set("HKEY_CURRENT_USER\\Software\\S5", "B", "y");
        EXPECT_EQ(f.Get("HKEY_CURRENT_USER\\Software\\S5", "b"), "y");
        EXPECT_EQ(f.Names("HKEY_CURRENT_USER\\Software\\S5").size(), 2u);
    });
    // Linear, not quadratic: a sixteenth of the sections takes about a sixteenth of the time (a linear
    // search per section made it 1/256). The wide margin keeps a busy machine from deciding it.
    std::string quarter;
    for (int i = 0; i < kSections / 16; ++i)
        quarter += "[HKEY_CURRENT_USER\\Software\\S" + std::to_string(i) + "]\nA=" + std::to_string(i) + "\nB=x\n";
    const std::string quarterPath = path + ".quarter";
    WriteFile(quarterPath, quarter);
    auto loadTime = [&](const std::string& file) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run)
            best = std::min(best, seconds([&] { SettingsFile f(file); ASSERT_TRUE(f.Load()); }));
        return best;
    };
    EXPECT_LT(loadTime(path), 64 * loadTime(quarterPath));
    std::remove(quarterPath.c_str());

    std::this_thread::sleep_for(std::chrono::milliseconds(80));  // past the file time's tick
    EXPECT_EQ(RegistryGet("HKEY_CURRENT_USER\\Software\\S7", "A"), "7");
    double gets = seconds([&] {
        for (int i = 0; i < 200; ++i) EXPECT_EQ(RegistryGet("HKEY_CURRENT_USER\\Software\\S9", "A"), "9");
    });
    EXPECT_LT(gets, 10 * load / 2);  // far less than a read each: the file did not change

    // A change from outside, of the same size and at once after a read: seen.
    std::string changed = data;
    const std::size_t at = changed.find("S9]\nA=9\n") + 4;
    changed.replace(at, 4, "A=8\n");
    WriteFile(path, changed);
    EXPECT_EQ(RegistryGet("HKEY_CURRENT_USER\\Software\\S9", "A"), "8");
    changed.replace(at, 4, "A=6\n");
    WriteFile(path, changed);
    EXPECT_EQ(RegistryGet("HKEY_CURRENT_USER\\Software\\S9", "A"), "6");
    // Our own writes are read back without a new read, and the file holds them.
    ASSERT_TRUE(RegistrySet("HKEY_CURRENT_USER\\Software\\S9", "C", "new"));
    EXPECT_EQ(RegistryGet("HKEY_CURRENT_USER\\Software\\S9", "c"), "new");
    SettingsFile g(path);
    ASSERT_TRUE(g.Load());
    EXPECT_EQ(g.Get("HKEY_CURRENT_USER\\Software\\S9", "C"), "new");
    EXPECT_TRUE(RegistryDelete("HKEY_CURRENT_USER\\Software\\S9", "C"));
    EXPECT_FALSE(RegistryGet("HKEY_CURRENT_USER\\Software\\S9", "C").has_value());
    // Removing a whole key keeps the others found.
    EXPECT_TRUE(g.RemoveKey("HKEY_CURRENT_USER\\Software\\S3"));
    EXPECT_FALSE(g.Get("HKEY_CURRENT_USER\\Software\\S3", "A").has_value());
    EXPECT_EQ(g.Get("HKEY_CURRENT_USER\\Software\\S31999", "A"), "31999");
}
