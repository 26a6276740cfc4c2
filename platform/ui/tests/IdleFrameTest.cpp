// Frames drawn when the event loop is idle: asks coalesce into one frame per picture, an ask made
// while the picture draws does not draw it again, a frame one picture's drawing asks of another is
// drawn in the same pass, and a picture gone before the loop comes round is not drawn.
#include "platform/ui/IdleFrame.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::ui::IdleFrame;

TEST(IdleFrame, AsksBeforeTheLoopComesRoundDrawOneFramePerPicture) {
    std::vector<std::string> drawn;
    int a = 0, b = 0;
    IdleFrame fa(&a, [&] { drawn.push_back("a"); });
    IdleFrame fb(&b, [&] { drawn.push_back("b"); });
    const std::uint64_t before = platform::ui::FramesDrawn();
    for (int i = 0; i < 60; ++i) fa.Request();
    fb.Request();
    EXPECT_TRUE(drawn.empty()) << "nothing is drawn inside the handler that asks";
    EXPECT_TRUE(fa.IsPending() && platform::ui::AnyFramePending());
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(platform::ui::FramesDrawn() - before, 2u);
    EXPECT_FALSE(platform::ui::AnyFramePending());
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn.size(), 2u) << "no frame without an ask";

    // One picture's frame drawn on its own, the other left for the loop.
    fa.Request();
    fb.Request();
    EXPECT_TRUE(platform::ui::DrawPendingFrameOf(&b));
    EXPECT_FALSE(platform::ui::DrawPendingFrameOf(&b));
    EXPECT_EQ(drawn.back(), "b");
    EXPECT_TRUE(fa.IsPending());
    platform::ui::DrawPendingFrames();
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "b", "b", "a"}));
}

TEST(IdleFrame, AsksMadeWhileDrawingAndPicturesGoneBeforeTheLoop) {
    int drawsA = 0, drawsB = 0;
    IdleFrame fb(nullptr, [&] { ++drawsB; });
    IdleFrame* fa = nullptr;
    IdleFrame a(nullptr, [&] {
        ++drawsA;
        fa->Request();  // what a frame changes while it draws, it shows
        fb.Request();   // it changes what the other picture shows
    });
    fa = &a;
    a.Request();
    platform::ui::DrawPendingFrames();
    EXPECT_EQ(drawsA, 1);
    EXPECT_EQ(drawsB, 1) << "drawn in the same pass";
    QCoreApplication::processEvents();
    EXPECT_EQ(drawsA, 1) << "a frame asking for itself does not draw again";
    EXPECT_FALSE(platform::ui::AnyFramePending());

    int drawsGone = 0;
    auto gone = std::make_unique<IdleFrame>(nullptr, [&] { ++drawsGone; });
    gone->Request();
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawsGone, 0);
    EXPECT_FALSE(platform::ui::AnyFramePending());
}
