// samples/bear.wy: the tool writes it again byte for byte, it opens through the document into the
// model the tool builds, and saving what was opened gives the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "samples/BearToy.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"

using namespace qorb;
namespace fs = std::filesystem;

namespace {

// Starts from a source folder set at compile time, not from the working directory.
const std::string kSample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";

// A file that cannot be opened gives an empty vector, not an error, so callers must rule out that
// two empty results compare equal.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in a
// function that returns one.
std::vector<unsigned char> ModelBytes(const ZModel& m) {
    CmemStream out;
    C3DScene scene;
    EXPECT_TRUE(m.SaveWY(out, scene));
    return std::vector<unsigned char>(out.data(), out.data() + out.size());
}

// A fresh folder; the file keeps the sample's name, which the header carries.
std::string FreshFolder(const char* name) {
    // The process id keeps runs at the same time apart; remove_all clears what an earlier run with
    // the same id left.
    const fs::path dir = fs::temp_directory_path() / ("corvane-" + std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace

TEST(BearSample, TheToolWritesTheCommittedFileAgain) {
    platform::PromptRecorder prompts;
    const std::string path = FreshFolder("regenerate") + "/bear.wy";
    ASSERT_EQ(bear::WriteSample(path), "");
    const std::vector<char> committed = Bytes(kSample), written = Bytes(path);
    // Without this, a missing sample and an unreadable output would pass as equal.
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(written == committed) << "samples/bear.wy is out of date: run make_bear samples/bear.wy";
    EXPECT_TRUE(prompts.Messages().empty());
    fs::remove_all(fs::path(path).parent_path());
}

TEST(BearSample, OpensIntoTheSameModelAndSavesTheSameBytes) {
    platform::PromptRecorder prompts;
    CSysManager* sys = CSysManager::GetInstance();
    CWyDoc doc;
    ASSERT_TRUE(sys->LoadScene(CString(kSample)));
    sys->ClearCurFile();
    const ZModel* model = doc.GetModel();
    ASSERT_NE(model, nullptr);
    // Compares the model's own bytes first, so a difference in loading shows up apart from one in
    // the saved file below.
    EXPECT_TRUE(ModelBytes(*model) == ModelBytes(*bear::MakeModel(bear::BuildToy())));

    // Every piece has a flattened outline and a seam allowance, and its pattern carries both.
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 9);
    ASSERT_EQ(model->GetPatternCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const CToyMesh* piece = model->GetUnwrappedMesh(i);
        SCOPED_TRACE(piece->m_PatternName.str());
        int outline = 0, seam = 0;
        for (int s = 0; s < piece->GetSplineSize(); ++s) {
            // Splines and lines share an index, so this guards the GetLine call below.
            ASSERT_LT(s, piece->GetLineSize());
            // Each line adds 1 to its own total only when it has more than two segments: one with
            // 2 adds nothing, one with 3 counts.
            const bool isSeam = piece->IsSeamBoundarySpl(s);
            (isSeam ? seam : outline) += piece->GetLine(s).segments.size() > 2;
        }
        EXPECT_GT(outline, 0);
        EXPECT_GT(seam, 0);
        EXPECT_GT(piece->Get2DArea(), 100.0);
        EXPECT_TRUE(const_cast<ZModel*>(model)->GetPattern(i).HasSeamBoundary());
    }

    // Saved under the same file name in another folder, so the committed sample stays untouched
    // and the header can match.
    const std::string again = FreshFolder("resave") + "/bear.wy";
    ASSERT_TRUE(doc.SaveDesignAs(CString(again)));
    sys->ClearCurFile();
    EXPECT_TRUE(Bytes(again) == Bytes(kSample));
    EXPECT_TRUE(prompts.Messages().empty());
    fs::remove_all(fs::path(again).parent_path());
}
