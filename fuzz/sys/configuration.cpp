// The XML configuration file: a file of any content taken over (or refused) against a table.
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "sys/XMLConf.h"

#include <filesystem>

namespace {

// The second column holds the ids that the calls below use, such as 3, 5, 11 and 32.
const CFGDEF kTable[] = {
    {0, 1, 0, 0, 0, "General"},  {6, 2, 0, 0, 1, nullptr},     {5, 3, 0, 10, 5, nullptr},
    {4, 5, 0, 0, 0, "0.25"},     {1, 10, 0, 0, 0, "View"},     {4, 11, 0, 0, 0, "灯"},
    {2, 20, 0, 0, 0, "Detail"},  {3, 30, 2, 0, 0, "Pair"},     {5, 31, -5, 5, -1, nullptr},
    {6, 32, 0, 0, 0, nullptr},   {4, 33, 0, 0, 0, "after"},    {0, 40, 0, 0, 0, "Other"},
    {5, 41, 0, 100, 7, nullptr}, {-1, 0, 0, 0, 0, nullptr},
};

// Must name the same file that CXMLConf opens for the bare name "Fuzz.xml".
std::string ConfigPath() { return platform::PathJoin(platform::ConfigDir(), "Fuzz.xml"); }

}  // namespace

static void Seeds(corvane::fuzz::Seeds& out) {
    // A file left by an earlier run would otherwise flow into the seed.
    std::filesystem::remove(ConfigPath());
    {
        CXMLConf conf("Fuzz.xml");
        conf.MakeConfList(kTable);
        // 9 lies within the 0 to 10 of row 3 and differs from its 5, so the written file shows a
        // changed value.
        conf.SetNum(3, 9);
        // The ampersand and angle brackets need escaping in XML, and the bear is non-ASCII.
        conf.SetString(11, "熊 & <bear>");
        conf.Flush();
    }
    out.add("written", corvane::fuzz::ReadWholeFile(ConfigPath()));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = ConfigPath();
    // fopen creates the file but not its folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Mode "wb" empties the file first, so nothing of the previous input remains.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    CXMLConf conf("Fuzz.xml");
    conf.MakeConfList(kTable);
    conf.GetNum(3);
    conf.GetString(11);
    conf.GetFloatNum(5);
    conf.GetBool(32);
    return 0;
}
