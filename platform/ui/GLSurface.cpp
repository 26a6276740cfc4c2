#include "platform/ui/GLSurface.h"

#include "platform/ui/Wnd.h"

#include <GL/gl.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>

#include <cstdlib>
#include <cstring>

namespace platform::ui {

OffscreenSurface::OffscreenSurface(int width, int height, const OffscreenSurface* share, const void* owner,
                                   std::function<void()> draw)
    : IGLSurface(owner, std::move(draw)), m_gl(width, height, share ? &share->m_gl : nullptr) {}

void OffscreenSurface::SwapBuffers() {
    // The picture stays in the framebuffer for whoever reads it.
    if (m_gl.IsCurrent()) glFlush();
}

bool UseOffscreenGL() {
    if (std::getenv("CORVANE_OFFSCREEN_GL")) return true;
    const QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal";
}

namespace {

class GLWidget : public QOpenGLWidget {
public:
    GLWidget(QWidget* parent, IdleFrame& frame, std::function<void()> ending)
        : QOpenGLWidget(parent), m_frame(frame), m_ending(std::move(ending)) {
        QSurfaceFormat f = QSurfaceFormat::defaultFormat();
        f.setRenderableType(QSurfaceFormat::OpenGL);
        f.setProfile(QSurfaceFormat::CompatibilityProfile);  // immediate mode and GL_SELECT picking
        f.setDepthBufferSize(24);
        f.setStencilBufferSize(8);
        setFormat(f);
        // The framebuffer keeps the last frame between paints, so a repaint shows it as it is.
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    bool heldCurrent = false;  // current for a paint or for the context's last release
    // A frame drawn outside a paint went into the current framebuffer: the next paint shows it.
    void FrameDrawn() { m_bLost = false; }
    unsigned Contexts() const { return m_nContexts; }
    // Qt deletes the context in its own destructor, when this part of the widget is gone already.
    ~GLWidget() override { disconnect(m_endingLink); }
    // The surface goes before the widget, which its window deletes later.
    void Orphan() { m_ending = nullptr; }

protected:
    void initializeGL() override {
        ++m_nContexts;
        m_bLost = true;
        // The context goes when the widget moves into another top-level window; Qt lets it be made
        // current once more before that.
        m_endingLink = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
            if (!m_ending) return;
            makeCurrent();
            heldCurrent = true;
            m_ending();
            heldCurrent = false;
            doneCurrent();
        });
    }
    void resizeGL(int, int) override { m_bLost = true; }
    void paintGL() override {
        // Frames are drawn when the loop is idle; a paint shows the one kept, and draws only into a
        // framebuffer that is new (first shown, resized).
        heldCurrent = true;
        if (m_bLost) m_frame.Draw();
        m_bLost = false;
        heldCurrent = false;
    }

private:
    IdleFrame& m_frame;
    std::function<void()> m_ending;
    QMetaObject::Connection m_endingLink;
    bool m_bLost = true;
    unsigned m_nContexts = 0;
};

class WidgetSurface : public IGLSurface {
public:
    WidgetSurface(CWnd* view, std::function<void()> draw) : IGLSurface(view, std::move(draw)), m_view(view) {
        QWidget* host = view->GetSafeWidget();
        m_widget = new GLWidget(host, Frame(), [this] { ContextEnding(); });
        m_widget->setGeometry(host->rect());
        m_widget->setFocusPolicy(Qt::NoFocus);  // the view keeps the keys
        m_widget->setMouseTracking(true);
        m_widget->show();
        m_follower = std::make_unique<Follower>(this);
        host->installEventFilter(m_follower.get());
        m_widget->installEventFilter(m_follower.get());
    }
    ~WidgetSurface() override {
        if (m_widget) m_widget->Orphan();
        if (m_view && m_view->GetSafeWidget()) m_view->GetSafeWidget()->removeEventFilter(m_follower.get());
    }
    bool MakeCurrent() override {
        if (m_widget->heldCurrent) return true;  // already current, its framebuffer bound
        // Between a move to another window and its first paint there the widget has no context, and
        // makeCurrent leaves whatever context was current.
        m_widget->makeCurrent();
        return m_widget->context() && QOpenGLContext::currentContext() == m_widget->context();
    }
    void DoneCurrent() override {
        if (!m_widget->heldCurrent) m_widget->doneCurrent();  // paintGL must end current
    }
    void SwapBuffers() override {
        if (m_widget->heldCurrent) return;
        m_widget->FrameDrawn();
        m_widget->update();
    }
    int Width() const override { return m_widget->width(); }
    int Height() const override { return m_widget->height(); }
    unsigned DefaultFramebuffer() const override { return m_widget->defaultFramebufferObject(); }
    bool Resize(int width, int height) override {
        m_widget->resize(width, height);
        return true;
    }
    bool IsOffscreen() const override { return false; }
    unsigned ContextSerial() const override { return m_widget->Contexts(); }

protected:
    std::vector<std::uint8_t> ReadFramebuffer() override {
        const QImage img = m_widget->grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);
        std::vector<std::uint8_t> out(size_t(img.width()) * size_t(img.height()) * 4);
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(out.data() + size_t(y) * size_t(img.width()) * 4, img.constScanLine(y), size_t(img.width()) * 4);
        return out;
    }

private:
    // Keeps the GL widget over the whole view and hands its input to the view's handlers.
    class Follower : public QObject {
    public:
        explicit Follower(WidgetSurface* s) : m_s(s) {}
        bool eventFilter(QObject* obj, QEvent* e) override {
            QWidget* host = m_s->m_view ? m_s->m_view->GetSafeWidget() : nullptr;
            if (obj == host && e->type() == QEvent::Resize) m_s->m_widget->setGeometry(host->rect());
            if (obj == m_s->m_widget && host) {
                switch (e->type()) {
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonRelease:
                case QEvent::MouseButtonDblClick:
                case QEvent::MouseMove:
                case QEvent::Wheel:
                case QEvent::ContextMenu:
                    // Same origin, so the coordinates hold for the view too. The view has had it:
                    // accepted, Qt does not hand it to the view a second time as this widget's parent.
                    QCoreApplication::sendEvent(host, e);
                    e->accept();
                    return true;
                default:
                    break;
                }
            }
            return false;
        }

    private:
        WidgetSurface* m_s;
    };

    CWnd* m_view;
    QPointer<GLWidget> m_widget;
    std::unique_ptr<Follower> m_follower;
};

} // namespace

std::unique_ptr<IGLSurface> CreateGLSurface(CWnd* view, std::function<void()> draw) {
    if (!view || !view->GetSafeWidget()) return nullptr;
    QWidget* w = view->GetSafeWidget();
    if (UseOffscreenGL()) {
        auto s = std::make_unique<OffscreenSurface>(std::max(1, w->width()), std::max(1, w->height()), nullptr, view,
                                                    std::move(draw));
        if (!s->IsValid()) return nullptr;
        return s;
    }
    return std::make_unique<WidgetSurface>(view, std::move(draw));
}

} // namespace platform::ui
