// The INI-like configuration store ("Wy.ini"): a file of any content read, queried, changed and
// written back.
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "sys/InitialFileInfo.h"

#include <filesystem>

namespace {

// Seeds and target both go through this path, which must be where CInitialFileInfo keeps
// "Fuzz.ini".
std::string StorePath() { return platform::PathJoin(platform::ConfigDir(), "Fuzz.ini"); }

}  // namespace

static void Seeds(corvane::fuzz::Seeds& out) {
    // Starts from no file, so the seed holds only what is set here.
    std::filesystem::remove(StorePath());
    {
        // The inner block destroys the store before its file is read back below.
        CInitialFileInfo ini("Fuzz.ini");
        ini.SetValue(CString("Size"), CString("12"), CString("Toy"));
        ini.SetValue(CString("Name"), CString("熊"), CString("Toy"));
        ini.SetSectionComments(CString("# made by the seeds"), CString("Toy"));
        // Comes after SetValue because it needs an existing Size record to comment out.
        ini.CommentRecord(CInitialFileInfo::CommentSemicolon, CString("Size"), CString("Toy"));
    }
    out.add("written", corvane::fuzz::ReadWholeFile(StorePath()));
    // Covers text before any section, a header with no closing bracket, a commented-out key and a
    // trailing comment.
    out.add("hand-edited", "stray text\r\n[Toy\r\nKey = Value\r\n[Other]\r\n;Old=1\r\nNew=2\r\n# trailing\r\n");
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = StorePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    CInitialFileInfo ini("Fuzz.ini");
    // The queries come before the changes, so they see the input as it was read.
    for (const CString& s : ini.GetSectionNames()) ini.GetSection(s);
    ini.GetValue(CString("Size"), CString("Toy"));
    ini.SetValue(CString("Size"), CString("13"), CString("Toy"));
    // The hand-edited seed has a section of this name.
    ini.DeleteSection(CString("Other"));
    ini.Sort(false);
    return 0;
}
