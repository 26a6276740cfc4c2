#include <gtest/gtest.h>

#include <bzlib.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/FileLock.h"
#include "platform/Process.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"
#include "testsupport/PermissionChecks.h"
#include "testsupport/TestHome.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A small document of its own: its design data is one line of text, written after "PAT" and ended
// by "FEND" as the real document does.
class TestDocument : public CBaseOperation {
public:
    TestDocument() { CSysManager::GetInstance()->SetPattern(this); }
    ~TestDocument() override { CSysManager::GetInstance()->SetPattern(nullptr); }

    bool IsSaveNecessary() override { return !data.empty() && modifyCount != 0; }
    bool IsSaveAsNecessary() override { return !data.empty(); }

    bool SaveSceneData(qorb::CStreamFile& out) override {
        out << "PAT\n";
        out.write(data.data(), unsigned(data.size()));
        if (writeEnd) out.write("FEND", 4);
        return true;
    }

    bool OnLoadProjData0010(CString& folder, CString& fileName, float version) override {
        loads++;
        lastFolder = folder.str();
        lastName = fileName.str();
        lastVersion = version;
        CSysManager* sm = CSysManager::GetInstance();
        std::string source = version >= 1.1f ? sm->WorkFile("tmp.wy").str() : (fs::path(lastFolder) / lastName).string();
        std::string all = ReadAll(source);
        auto at = all.find("PAT\n");
        if (at == std::string::npos || all.size() < at + 8 || all.compare(all.size() - 4, 4, "FEND") != 0) return false;
        data = all.substr(at + 4, all.size() - at - 8);
        return acceptLoad;
    }

    bool ClearScene(CString&, CString&) override {
        clears++;
        data.clear();
        return true;
    }

    std::string data;
    bool writeEnd = true;
    bool acceptLoad = true;
    int loads = 0;
    int clears = 0;
    std::string lastFolder, lastName;
    float lastVersion = -1;
};

class SysManagerTest : public ::testing::Test {
protected:
    void TearDown() override { delete CSysManager::GetInstance(); }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CSysManager* sm = CSysManager::GetInstance();
    fs::path dir = home.path();
};

// A plain design file of an older version: header lines, then the body as it stands.
std::string PlainDesign(const char* version, const std::string& body, bool withName = true) {
    std::string s = "Corvane Design File\nVER ";
    s += version;
    s += "\n";
    if (withName) s += "NAM old\n";
    s += "STN Bear\nASCI 0\nLED \nPAT\n" + body + "FEND";
    return s;
}

} // namespace

TEST_F(SysManagerTest, SingletonAndFreshState) {
    EXPECT_EQ(sm, CSysManager::GetInstance());
    EXPECT_TRUE(fs::is_directory(sm->GetAutoFilePath().str()));
    EXPECT_EQ(fs::path(sm->GetAutoFilePath().str()).filename(), "~Temp");
    EXPECT_FALSE(sm->IsLegalUnit(0));
    EXPECT_FALSE(sm->IsLegalGrid(0));
    EXPECT_EQ(sm->GetGridSize(0), -1.0);
    EXPECT_FLOAT_EQ(sm->GetCurVersion(), 3.0f);

    sm->SetGridSize(5.0, 1);
    EXPECT_EQ(sm->GetGridSize(0), -1.0);
    sm->SetGridSize(20.0, 0);
    EXPECT_EQ(sm->GetGridSize(0), 20.0);
    EXPECT_EQ(sm->GetGridSize(1), -1.0);
    EXPECT_TRUE(sm->IsLegalGrid(0));
    EXPECT_FALSE(sm->IsLegalGrid(1));

    sm->SetUandP(1, 3, "mm", 0);
    sm->SetUandP(2, 1, "inch", 2);  // ignored
    int unit = 9, precision = 9;
    CString name = "x";
    sm->GetUnitAndPrecision(unit, precision, name, 0);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(precision, 3);
    EXPECT_EQ(name, "mm");
    sm->GetUnitAndPrecision(unit, precision, name, 1);
    EXPECT_EQ(unit, 1);
    EXPECT_TRUE(sm->IsLegalUnit(0));
    EXPECT_FALSE(sm->IsLegalUnit(1));

    // A deleted manager is not reused: the next call makes a new one.
    delete sm;
    sm = CSysManager::GetInstance();
    EXPECT_EQ(sm->GetGridSize(0), -1.0);
}

TEST_F(SysManagerTest, FileNameAndTitle) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"C:\\a\\b.wy", "b.wy"}, {"b.wy", "b.wy"}, {"", ""}, {"/home/u/bear.wy", "bear.wy"}};
    for (const Case& c : cases) {
        sm->SetFilePath(c.path);
        EXPECT_EQ(sm->GetFileName(), c.name) << c.path;
    }
    sm->SetFilePath("");
    sm->ShowSysName();
    sm->ShowSysName();
    auto titles = prompts.EventsOf(platform::PromptRecorder::Event::Title);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].text, "Vantro浏览器2012");
    sm->SetFilePath("/x/bear.wy");
    sm->ShowSysName();
    titles = prompts.EventsOf(platform::PromptRecorder::Event::Title);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1].text, "bear.wy");
}

TEST(BaseOperationTest, DefaultsScalesAndModify) {
    TestDocument doc;
    EXPECT_EQ(doc.unitName, "cm");
    EXPECT_EQ(doc.GetUnitScale(), 10.0);
    EXPECT_EQ(doc.GetPrecision(), "%.2f");
    EXPECT_EQ(doc.gridSize, 10.0);
    struct { int unit; double scale; } scales[] = {{0, 10.0}, {1, 1.0}, {2, 25.399999618530273}, {7, 1.0}};
    for (auto s : scales) {
        doc.unit = s.unit;
        EXPECT_EQ(doc.GetUnitScale(), s.scale);
    }
    struct { int precision; const char* format; } formats[] = {{0, ""}, {1, "%.1f"}, {4, "%.4f"}, {5, ""}};
    for (auto f : formats) {
        doc.precision = f.precision;
        EXPECT_EQ(doc.GetPrecision(), f.format);
    }
    doc.SetModify(false);
    EXPECT_EQ(doc.modifyCount, -1);
    doc.settingsChanged = true;
    doc.ClearModify();
    EXPECT_EQ(doc.modifyCount, 0);
    EXPECT_FALSE(doc.settingsChanged);
    delete CSysManager::GetInstance();
}

TEST_F(SysManagerTest, SaveAndLoadCompressedRoundTrip) {
    TestDocument doc;
    doc.data = std::string("binary\0body", 11) + "玩具";
    doc.SetModify(true);
    sm->toyName = "小熊";
    sm->comment = "two\nlines";
    sm->designDate = "2026-12-16";
    const fs::path target = dir / "bear.wy";
    ASSERT_TRUE(sm->SaveDesignScene(CString(target.string()), false));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(sm->GetFilePath(), target.string());
    EXPECT_EQ(sm->designTitle, "bear");
    EXPECT_TRUE(sm->fileOpen);
    EXPECT_EQ(doc.modifyCount, 0);

    // The header is plain text; the body after "LED " is a bzip2 stream the stock tool reads.
    std::string file = ReadAll(target);
    EXPECT_EQ(file.rfind("Corvane Design File\n", 0), 0u);
    EXPECT_NE(file.find("\nVER 3\n"), std::string::npos);
    EXPECT_NE(file.find("\nNAM bear\n"), std::string::npos);
    EXPECT_NE(file.find("\nCMN two lines\n"), std::string::npos);  // a line break cannot end the header
    auto led = file.find("LED \n");
    ASSERT_NE(led, std::string::npos);
    WriteAll(dir / "body.bz2", file.substr(led + 5));
    auto run = platform::StartProcess("bzip2", {"-dk", (dir / "body.bz2").string()}, {"", true});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadAll(dir / "body"), "PAT\n" + doc.data + "FEND");

    // The saved file is held: another program cannot write it.
    EXPECT_FALSE(platform::FileLock::CanWrite(target.string()));

    std::string saved = doc.data;
    ASSERT_TRUE(sm->CloseScene(false));
    EXPECT_TRUE(platform::FileLock::CanWrite(target.string()));
    EXPECT_TRUE(doc.data.empty());
    sm->toyName = "";
    sm->comment = "";

    ASSERT_TRUE(sm->LoadScene(CString(target.string())));
    EXPECT_EQ(doc.data, saved);
    EXPECT_EQ(doc.lastFolder, dir.string());
    EXPECT_EQ(doc.lastName, "bear.wy");
    EXPECT_FLOAT_EQ(doc.lastVersion, 3.0f);
    EXPECT_EQ(sm->toyName, "小熊");
    EXPECT_EQ(sm->comment, "two lines");
    EXPECT_EQ(sm->designDate, "2026-12-16");
    EXPECT_EQ(sm->asciiFlag, 0);
    EXPECT_EQ(sm->GetFilePath(), target.string());
    EXPECT_FALSE(platform::FileLock::CanWrite(target.string()));
}

TEST_F(SysManagerTest, AWorkFolderRemovedUnderTheProgramIsMadeAgain) {
    TestDocument doc;
    doc.data = "body";
    doc.SetModify(true);
    const fs::path target = dir / "kept.wy";
    ASSERT_TRUE(sm->SaveDesignScene(CString(target.string()), false));
    ASSERT_TRUE(sm->CloseScene(false));
    const fs::path gone = sm->GetAutoFilePath().str();
    fs::remove_all(gone.parent_path());
    ASSERT_TRUE(sm->LoadScene(CString(target.string())));
    EXPECT_EQ(doc.data, "body");
    EXPECT_TRUE(fs::is_directory(sm->GetAutoFilePath().str()));
}

TEST_F(SysManagerTest, LoadsPlainAndVersion11Files) {
    TestDocument doc;
    // Below 1.1 the file is read as it stands, without a work file.
    const fs::path plain = dir / "old.wy";
    WriteAll(plain, PlainDesign("1.0", "plain body"));
    ASSERT_TRUE(sm->LoadScene(CString(plain.string())));
    EXPECT_EQ(doc.data, "plain body");
    EXPECT_FLOAT_EQ(doc.lastVersion, 1.0f);
    EXPECT_EQ(sm->toyName, "Bear");
    EXPECT_FALSE(fs::exists(sm->WorkFile("tmp.wy").str()));

    // 1.1 is the first compressed version.
    std::string body = "PAT\ncompressed body FEND";
    char packed[1024];
    unsigned packedLength = sizeof packed;
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed, &packedLength, body.data(), unsigned(body.size()), 9, 0, 0), BZ_OK);
    const fs::path v11 = dir / "v11.wy";
    WriteAll(v11, "VER 1.1\nNAM v11\nASCI 1\nLED \n" + std::string(packed, packedLength));
    ASSERT_TRUE(sm->LoadScene(CString(v11.string())));
    EXPECT_EQ(doc.data, "compressed body ");
    EXPECT_FLOAT_EQ(doc.lastVersion, 1.1f);
    EXPECT_EQ(sm->asciiFlag, 1);
}

TEST_F(SysManagerTest, LoadFailures) {
    TestDocument doc;
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string body = "PAT\nsome data FEND";
    char packed[1024];
    unsigned packedLength = sizeof packed;
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed, &packedLength, body.data(), unsigned(body.size()), 9, 0, 0), BZ_OK);
    const std::string header = "VER 3\nNAM t\nLED \n";
    Case cases[] = {
        {"truncated.wy", header + std::string(packed, packedLength / 2)},
        {"damaged.wy", header + std::string(packed, 10) + std::string(packedLength - 10, 'x')},
        {"noname.wy", PlainDesign("1.0", "x", false)},
        {"empty.wy", ""},
    };
    for (const Case& c : cases) {
        prompts.Clear();
        doc.loads = 0;
        fs::path p = dir / c.name;
        WriteAll(p, c.bytes);
        EXPECT_FALSE(sm->LoadScene(CString(p.string()))) << c.name;
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!"}) << c.name;
        EXPECT_EQ(doc.loads, 0) << c.name;
        EXPECT_FALSE(sm->IsFileHeld()) << c.name;
    }
    prompts.Clear();
    EXPECT_FALSE(sm->LoadScene(CString((dir / "missing.wy").string())));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!"});

    // The document refusing the data: no message from the manager, and the open design stays.
    WriteAll(dir / "refused.wy", PlainDesign("1.0", "data"));
    doc.acceptLoad = false;
    prompts.Clear();
    int clears = doc.clears;
    EXPECT_FALSE(sm->LoadScene(CString((dir / "refused.wy").string())));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(doc.clears, clears);
    EXPECT_FALSE(sm->IsFileHeld());
}

TEST_F(SysManagerTest, SaveRulesAndFailuresKeepTheOldFile) {
    TestDocument doc;
    const fs::path target = dir / "keep.wy";
    // Nothing to save: true, nothing written.
    EXPECT_TRUE(sm->SaveDesignScene(CString(target.string()), false));
    EXPECT_FALSE(fs::exists(target));

    doc.data = "first";
    doc.SetModify(true);
    EXPECT_FALSE(sm->SaveDesignScene(CString((dir / "upper.WY").string()), false));
    EXPECT_FALSE(fs::exists(dir / "upper.WY"));
    ASSERT_TRUE(sm->SaveDesignScene(CString(target.string()), false));
    const std::string good = ReadAll(target);

    // A body that does not end with FEND is refused and the old file stays as it was.
    doc.data = "second";
    doc.writeEnd = false;
    doc.SetModify(true);
    EXPECT_FALSE(sm->SaveDesignScene(CString(target.string()), false));
    EXPECT_EQ(prompts.Messages().back(), "保存文件失败！请重新保存。");
    EXPECT_EQ(ReadAll(target), good);
    EXPECT_TRUE(sm->IsFileHeld());  // the file held before the save is held again

    // A target another program holds cannot be replaced; the compressor says so.
    doc.writeEnd = true;
    const fs::path other = dir / "other.wy";
    WriteAll(other, "not ours");
    platform::FileLock foreign;
    ASSERT_TRUE(foreign.Open(other.string(), platform::LockMode::DenyWrite));
    EXPECT_FALSE(sm->SaveDesignScene(CString(other.string()), false));
    EXPECT_EQ(prompts.Messages().back(), "文件保存时出错。请重新保存。\n" + other.string() + ": 另一个程序正在使用该文件");
    foreign.Close();
    EXPECT_EQ(ReadAll(other), "not ours");
    EXPECT_EQ(sm->GetFilePath(), target.string());
    for (auto& entry : fs::directory_iterator(dir))  // no temporary file left behind
        EXPECT_EQ(entry.path().filename().string().find(".other.wy."), std::string::npos);
}

// A save into a folder the user may not write, or through a work folder that is full, is refused with
// the file and the reason; so is an open whose unpacking into a full work folder fails.
TEST_F(SysManagerTest, ARefusedSaveOrUnpackingNamesTheFileAndTheReason) {
    TestDocument doc;
    doc.data = "body";
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    {
        corvane::testing::PermissionChecks checks;
        doc.SetModify(true);
        EXPECT_FALSE(sm->SaveDesignScene(CString((locked / "new.wy").string()), false));
    }
    EXPECT_EQ(prompts.Messages().back(), "文件保存时出错。请重新保存。\n" + locked.string() + ": 没有写入该文件夹的权限");
    EXPECT_FALSE(fs::exists(locked / "new.wy"));
    ::chmod(locked.c_str(), 0755);

    // A design to open, and the work file that takes its unpacked body on a device that is always full.
    const fs::path design = dir / "design.wy";
    doc.SetModify(true);
    ASSERT_TRUE(sm->SaveDesignScene(CString(design.string()), false));
    const fs::path work = sm->WorkFile("tmp.wy").str();
    fs::remove(work);
    fs::create_symlink("/dev/full", work);
    prompts.Clear();
    EXPECT_FALSE(sm->LoadScene(CString(design.string())));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"无法打开该文件!\n" + work.string() + ": " + std::strerror(ENOSPC)});
    fs::remove(work);
}

TEST_F(SysManagerTest, SaveACopyKeepsTheDesignBound) {
    TestDocument doc;
    doc.data = "x";
    doc.SetModify(true);
    const fs::path main = dir / "main.wy", copy = dir / "copy.wy";
    ASSERT_TRUE(sm->SaveDesignScene(CString(main.string()), false));
    doc.SetModify(true);
    ASSERT_TRUE(sm->SaveDesignScene(CString(copy.string()), true));
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(sm->GetFilePath(), main.string());
    EXPECT_EQ(sm->GetHeldFilePath(), main.string());
    EXPECT_EQ(doc.modifyCount, 1);
    EXPECT_TRUE(platform::FileLock::CanWrite(copy.string()));
}

TEST_F(SysManagerTest, CloseSceneAnswers) {
    TestDocument doc;
    auto dirty = [&] {
        doc.data = "work";
        doc.modifyCount = 1;
        sm->SetFilePath("/some/where.wy");
    };
    // Cancel keeps everything.
    dirty();
    prompts.AnswerMessages({IDCANCEL});
    EXPECT_FALSE(sm->CloseScene(true));
    EXPECT_EQ(doc.data, "work");
    EXPECT_EQ(sm->GetFilePath(), "/some/where.wy");
    EXPECT_EQ(prompts.Messages().back(), "要保存当前的文件吗？");

    // No discards.
    prompts.AnswerMessages({IDNO});
    EXPECT_TRUE(sm->CloseScene(true));
    EXPECT_TRUE(doc.data.empty());
    EXPECT_TRUE(sm->GetFilePath().IsEmpty());
    EXPECT_EQ(doc.modifyCount, 0);

    // Yes, then cancelling the file dialog, cancels the close: no work is lost.
    dirty();
    prompts.AnswerMessages({IDYES});
    prompts.AnswerFiles({std::nullopt});
    EXPECT_FALSE(sm->CloseScene(true));
    EXPECT_EQ(doc.data, "work");
    auto dialogs = prompts.EventsOf(platform::PromptRecorder::Event::FileDialog);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().file.defExt, "wy");
    EXPECT_EQ(dialogs.back().file.filter, "WY File(*.wy)|*.wy; *.wy||");

    // Yes with a file name saves, then closes.
    const fs::path chosen = dir / "chosen.wy";
    prompts.AnswerMessages({IDYES});
    prompts.AnswerFiles({chosen.string()});
    EXPECT_TRUE(sm->CloseScene(true));
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_TRUE(doc.data.empty());
    EXPECT_FALSE(sm->IsFileHeld());

    // Not asked: closes at once.
    dirty();
    prompts.Clear();
    EXPECT_TRUE(sm->CloseScene(false));
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(SysManagerTest, ProjectOperationsGoToTheDocument) {
    TestDocument doc;
    EXPECT_TRUE(sm->NewProject());
    EXPECT_TRUE(sm->projectCreated);
    EXPECT_TRUE(sm->ClearProject());
    sm->SetModifyClear();
    EXPECT_FALSE(sm->projectCreated);
    EXPECT_TRUE(sm->ImportData(CString("/x.obj")));
    EXPECT_FALSE(sm->IsSaveAsNecessary());
    sm->infoChanged = true;
    EXPECT_TRUE(sm->IsSaveAsNecessary());
}

TEST_F(SysManagerTest, DecompressRules) {
    TestDocument doc;
    EXPECT_FALSE(sm->DecompressFile(CString((dir / "a.txt").string())));
    EXPECT_FALSE(fs::exists(sm->WorkFile("tmp.wy").str()));
    std::string body(5000, 'k');
    char packed[8192];
    unsigned packedLength = sizeof packed;
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed, &packedLength, body.data(), unsigned(body.size()), 9, 0, 0), BZ_OK);
    WriteAll(dir / "scene.kq", "KQ scene\nHEND\n" + std::string(packed, packedLength));
    ASSERT_TRUE(sm->DecompressFile(CString((dir / "scene.kq").string())));
    EXPECT_EQ(ReadAll(sm->WorkFile("tmp.kq").str()), "KQ scene\nHEND\n" + body);
    WriteAll(dir / "UPPER.WY", "VER 3\nLED \n" + std::string(packed, packedLength));
    EXPECT_TRUE(sm->DecompressFile(CString((dir / "UPPER.WY").string())));
}
