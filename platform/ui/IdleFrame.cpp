#include "platform/ui/IdleFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform::ui {

namespace {

std::vector<IdleFrame*> g_pending;  // asked for, in the order of the asks
std::uint64_t g_frames = 0;
double g_frameSeconds = 0;
bool g_posted = false;

const QEvent::Type kDrawFrames = static_cast<QEvent::Type>(QEvent::registerEventType());

void Forget(IdleFrame* f) { g_pending.erase(std::remove(g_pending.begin(), g_pending.end(), f), g_pending.end()); }

// Receives the one queued event that stands for all asked-for frames. It is queued behind the
// events that are waiting, at low priority, so the input that came in meanwhile is handled first
// and only changes state; the frames then show the latest.
class FrameDispatcher : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override {
        if (e->type() != kDrawFrames) return QObject::event(e);
        g_posted = false;
        DrawPendingFrames();
        return true;
    }
};

QPointer<FrameDispatcher> g_dispatcher;

void PostDraw() {
    if (g_posted || !QCoreApplication::instance()) return;
    if (!g_dispatcher) g_dispatcher = new FrameDispatcher(QCoreApplication::instance());
    g_posted = true;
    QCoreApplication::postEvent(g_dispatcher, new QEvent(kDrawFrames), Qt::LowEventPriority);
}

} // namespace

IdleFrame::IdleFrame(const void* owner, std::function<void()> draw) : m_pOwner(owner), m_draw(std::move(draw)) {}

IdleFrame::~IdleFrame() { Forget(this); }

void IdleFrame::Request() {
    // What a frame changes while it draws is what it shows: asking again would draw forever.
    if (m_bDrawing || m_bPending) return;
    m_bPending = true;
    g_pending.push_back(this);
    PostDraw();
}

bool IdleFrame::DrawPending() {
    if (!m_bPending) return false;
    Draw();
    return true;
}

void IdleFrame::Draw() {
    if (m_bDrawing) return;
    m_bPending = false;
    Forget(this);
    m_bDrawing = true;
    const auto t0 = std::chrono::steady_clock::now();
    if (m_draw) m_draw();
    g_frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m_bDrawing = false;
    ++m_nFrames;
    ++g_frames;
}

void DrawPendingFrames() {
    // Frames asked for while these draw (one view's frame changing another's) are drawn too; each
    // frame at most once per pass, so that a frame asked for again waits for the next.
    std::vector<IdleFrame*> done;
    for (;;) {
        auto next = std::find_if(g_pending.begin(), g_pending.end(),
                                 [&](IdleFrame* f) { return std::find(done.begin(), done.end(), f) == done.end(); });
        if (next == g_pending.end()) break;
        IdleFrame* f = *next;
        done.push_back(f);
        f->DrawPending();
    }
    if (!g_pending.empty()) PostDraw();
}

bool DrawPendingFrameOf(const void* owner) {
    if (!owner) return false;
    for (IdleFrame* f : g_pending)
        if (f->Owner() == owner) return f->DrawPending();
    return false;
}

bool AnyFramePending() { return !g_pending.empty(); }

std::uint64_t FramesDrawn() { return g_frames; }

double FrameDrawSeconds() { return g_frameSeconds; }

} // namespace platform::ui
