#pragma once
// The screen of the X server the test runs on, once the frames the views asked for are drawn and the
// windows have had settleMs to show them: a frame is drawn when the event loop is idle, so a grab
// right after a change would race it.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <cstdlib>

#include "platform/ui/IdleFrame.h"

namespace corvane::testing {

inline QImage ScreenShot(int settleMs = 300) {
    platform::ui::DrawPendingFrames();
    QTest::qWait(settleMs);
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// A picture kept as name.png in $CORVANE_SNAPSHOT_DIR when that is set, for a person to look at.
inline void KeepPicture(const QImage& picture, const char* name) {
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR"))
        picture.save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(name) + ".png");
}

}  // namespace corvane::testing
