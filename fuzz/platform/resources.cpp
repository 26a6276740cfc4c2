// The resource script reader (the built-in scripts and the language files of the same form).
#include "fuzz/FuzzSupport.h"
#include "platform/Resources.h"

#include <filesystem>
#include <vector>

static void Seeds(corvane::fuzz::Seeds& out) {
    // Our own scripts and language files, cut into pieces the fuzzer can work on.
    std::vector<std::filesystem::path> scripts;
    for (const char* dir : {"/res", "/res/Languages"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(CORVANE_SOURCE_DIR) + dir))
            if (e.path().extension() == ".rc" || e.path().extension() == ".res") scripts.push_back(e.path());
    for (const std::filesystem::path& path : scripts) {
        std::string text = corvane::fuzz::ReadWholeFile(path.string());
        for (std::size_t at = 0, k = 0; at < text.size() && k < 32; ++k) {
            std::size_t end = text.find("\nEND\n", at + 2048);
            end = end == std::string::npos ? text.size() : end + 5;
            out.add(path.stem().string() + "." + std::to_string(k), text.substr(at, end - at));
            at = end;
        }
    }
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto files = [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        if (name.size() % 3 == 0) return std::vector<std::uint8_t>(name.begin(), name.end());
        return std::nullopt;
    };
    try {
        platform::ResourceSet::Parse(text, "fuzz.rc", files);
    } catch (const platform::ResourceError&) {
    }
    return 0;
}
