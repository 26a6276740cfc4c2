#pragma once
// One offscreen QApplication for a whole test program, and the leak suppressions for the libraries
// that keep allocations until the process ends (so the program also runs cleanly outside ctest).
// Include this in exactly one source file of a test program.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6\nleak:libfontconfig\nleak:libdbus\nleak:libxcb\nleak:libX11\nleak:libEGL\nleak:libGLX\n"
           "leak:libgallium\nleak:libLLVM\nleak:dri\n";
}

namespace corvane::testing {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "corvane_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

inline const auto* const g_qtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace corvane::testing
