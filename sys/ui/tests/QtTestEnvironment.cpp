// One QApplication for the whole test program (offscreen).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    // Qt and fontconfig keep some allocations until the process ends.
    return "leak:libQt6\nleak:libfontconfig\nleak:libdbus\nleak:libxcb\nleak:libX11\nleak:libEGL\nleak:libGLX\n"
           "leak:libgallium\nleak:libLLVM\nleak:dri\n";
}

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "hemrin_ui_tests";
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

const auto* g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
