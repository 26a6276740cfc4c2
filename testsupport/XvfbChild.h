#pragma once
// Runs disabled tests of this same test program again in a child process on a private X server
// (xvfb-run), for the checks that need an on-screen window.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <map>
#include <string>

namespace corvane::testing {

inline bool HaveXvfb() {
    return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

struct XvfbRun {
    bool started = false, finished = false;
    int exitCode = -1;
    std::string output;
    bool Passed(int tests) const {
        return finished && exitCode == 0 &&
               output.find("[  PASSED  ] " + std::to_string(tests) + " test") != std::string::npos;
    }
};

// The tests gtestFilter names (disabled ones included) on a screen of the given size, with the
// environment extra added.
inline XvfbRun RunUnderXvfb(const std::string& gtestFilter, const std::string& screen = "800x600x24",
                            const std::map<std::string, std::string>& extra = {}, int timeoutMs = 300000) {
    XvfbRun r;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X client libraries unload modules whose allocations leak checking can no longer name.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
    env.remove("EGL_PLATFORM");
    env.remove("CORVANE_OFFSCREEN_GL");
    for (const auto& [k, v] : extra) env.insert(QString::fromStdString(k), QString::fromStdString(v));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStandardPaths::findExecutable("xvfb-run"),
                {"-a", "-s", QString::fromStdString("-screen 0 " + screen), QCoreApplication::applicationFilePath(),
                 "--gtest_also_run_disabled_tests", QString::fromStdString("--gtest_filter=" + gtestFilter)});
    r.started = child.waitForStarted(30000);
    if (!r.started) return r;
    r.finished = child.waitForFinished(timeoutMs);
    r.exitCode = child.exitCode();
    r.output = child.readAll().toStdString();
    return r;
}

}  // namespace corvane::testing
