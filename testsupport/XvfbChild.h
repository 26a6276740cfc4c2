#pragma once
// Runs this test program again on a real X server (xvfb-run) with a filter naming disabled child
// tests, and checks that exactly one of them ran and passed.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

inline bool HaveXvfb() {
    return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

// screen: "1024x768x24"; extra: environment entries for the child.
inline void ExpectXvfbChildPasses(const QString& filter, const QString& screen,
                                  const std::vector<std::pair<QString, QString>>& extra = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X client libraries unload modules whose allocations leak checking can no longer name.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
    env.remove("EGL_PLATFORM");
    env.remove("CORVANE_OFFSCREEN_GL");
    for (const auto& [key, value] : extra) env.insert(key, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStandardPaths::findExecutable("xvfb-run"),
                {"-a", "-s", "-screen 0 " + screen, QCoreApplication::applicationFilePath(),
                 "--gtest_also_run_disabled_tests", "--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(300000));
    const std::string out = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

} // namespace corvane::testing
