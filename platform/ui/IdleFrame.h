#pragma once
// One picture of a window, drawn when the event loop has handled what was waiting: whoever changes
// what the picture shows asks for a frame, and however often that happens before the loop comes
// round, the picture is drawn once. Reading the picture back, or an input that acts on what the
// last frame showed, draws an asked-for frame first.
#include <cstdint>
#include <functional>

namespace platform::ui {

class IdleFrame {
public:
    // owner: the window the picture belongs to (for DrawPendingFrameOf); draw draws it.
    IdleFrame(const void* owner, std::function<void()> draw);
    ~IdleFrame();
    IdleFrame(const IdleFrame&) = delete;
    IdleFrame& operator=(const IdleFrame&) = delete;

    // Asks for a frame. An ask while this frame is being drawn is one for the next.
    void Request();
    bool IsPending() const { return m_bPending; }
    bool IsDrawing() const { return m_bDrawing; }
    const void* Owner() const { return m_pOwner; }
    // Frames this picture has drawn.
    std::uint64_t Frames() const { return m_nFrames; }
    // Draws the asked-for frame now; false when none was asked for.
    bool DrawPending();
    // Draws a frame now whether asked for or not (the window lost its picture).
    void Draw();

private:
    const void* m_pOwner;
    std::function<void()> m_draw;
    bool m_bPending = false;
    bool m_bDrawing = false;
    std::uint64_t m_nFrames = 0;
};

// Every asked-for frame drawn now, as the loop would draw them (tests read what a frame shows or
// sets right after an event).
void DrawPendingFrames();
// The asked-for frame of the owner's picture drawn now; false when it had none.
bool DrawPendingFrameOf(const void* owner);
// Whether any frame is asked for and not drawn yet.
bool AnyFramePending();
// Frames drawn so far by all pictures, and the wall time their drawing took in all (benchmarks
// count and time them).
std::uint64_t FramesDrawn();
double FrameDrawSeconds();

} // namespace platform::ui
