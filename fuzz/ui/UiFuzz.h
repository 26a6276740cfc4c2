#pragma once
// What the targets over the window layer share: one offscreen application, the profile file the
// input becomes, and quiet leak reports for the libraries that keep memory until the process ends.
#include <QApplication>

#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Settings.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6\nleak:libfontconfig\nleak:libdbus\nleak:libxcb\nleak:libX11\nleak:libEGL\nleak:libGLX\n"
           "leak:libgallium\nleak:libLLVM\nleak:dri\n";
}

namespace corvane::fuzz {

inline QApplication& App() {
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "corvane_fuzz";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The input becomes the whole profile (Registry.ini).
inline void WriteProfile(const std::uint8_t* data, std::size_t size) {
    std::string path = platform::RegistryFilePath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace corvane::fuzz
