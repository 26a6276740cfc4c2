// The resource script reader (the built-in scripts and the language files of the same form).
#include "fuzz/FuzzSupport.h"
#include "platform/Resources.h"

#include <filesystem>

static void Seeds(corvane::fuzz::Seeds& out) {
    // Our own scripts, cut into pieces the fuzzer can work on.
    for (const auto& e : std::filesystem::directory_iterator(std::string(CORVANE_SOURCE_DIR) + "/res")) {
        if (e.path().extension() != ".rc") continue;
        std::string text = corvane::fuzz::ReadWholeFile(e.path().string());
        for (std::size_t at = 0, k = 0; at < text.size() && k < 8; ++k) {
            std::size_t end = text.find("\nEND\n", at + 2048);
            end = end == std::string::npos ? text.size() : end + 5;
            out.add(e.path().stem().string() + "." + std::to_string(k), text.substr(at, end - at));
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
