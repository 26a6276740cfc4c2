#pragma once
// The main of a benchmark that needs a Qt application: offscreen windows and, for OpenGL, EGL without
// a display, unless the environment says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace benchtime {

inline int RunOffscreenQtBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchtime
