#pragma once
// A private, empty CORVANE_HOME for one test: every per-user file the code writes lands inside it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace corvane::testing {

class ScopedHome {
public:
    ScopedHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        const char* old = std::getenv("CORVANE_HOME");
        if (old) { hadOld_ = true; old_ = old; }
        setenv("CORVANE_HOME", path_.c_str(), 1);
    }
    ~ScopedHome() {
        if (hadOld_) setenv("CORVANE_HOME", old_.c_str(), 1); else unsetenv("CORVANE_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace corvane::testing
