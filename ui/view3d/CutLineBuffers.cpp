#define GL_GLEXT_PROTOTYPES 1
#include "ui/view3d/CutLineBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

void CCutLineBuffers::Begin(std::uint64_t stamp, unsigned lineCount) {
    m_Pos.clear();
    m_Color.clear();
    m_Runs.clear();
    m_Lines.assign(lineCount, LineRange{});
    m_DirtyLines.clear();
    m_nStamp = stamp;
    m_bBuilt = false;
}

void CCutLineBuffers::BeginPart(unsigned line, float width, unsigned short stipple) {
    const unsigned at = unsigned(VertexCount());
    if (line < m_Lines.size()) {
        LineRange& r = m_Lines[line];
        if (r.first == r.last) r.first = at;
        r.last = at;
    }
    m_nPartLine = line;
    if (m_Runs.empty() || m_Runs.back().width != width || m_Runs.back().stipple != stipple)
        m_Runs.push_back(Run{at, 0, width, stipple});
}

void CCutLineBuffers::AddSegment(const qorb::Pnt3& a, const qorb::Pnt3& b) {
    if (m_Runs.empty()) return;
    // The same float values glVertex3d would pass on.
    m_Pos.insert(m_Pos.end(), {float(a.x), float(a.y), float(a.z), float(b.x), float(b.y), float(b.z)});
    m_Color.insert(m_Color.end(), 6, 0.0f);
    m_Runs.back().count += 2;
    if (m_nPartLine < m_Lines.size()) m_Lines[m_nPartLine].last = unsigned(VertexCount());
}

void CCutLineBuffers::End() {
    m_bUploadAll = true;
    m_bBuilt = true;
    m_nRecolors = 0;
    ++m_nBuilds;
}

void CCutLineBuffers::SetColor(unsigned line, float r, float g, float b) {
    if (!HasLine(line)) return;
    const LineRange& range = m_Lines[line];
    const float* first = &m_Color[size_t(range.first) * 3];
    if (first[0] == r && first[1] == g && first[2] == b) return;  // every vertex of a line has one colour
    for (unsigned v = range.first; v < range.last; ++v) {
        float* c = &m_Color[size_t(v) * 3];
        c[0] = r, c[1] = g, c[2] = b;
    }
    if (!m_bUploadAll) m_DirtyLines.push_back(line);
    ++m_nRecolors;
}

void CCutLineBuffers::Draw() {
    if (!m_bBuilt || m_Pos.empty()) return;
    if (!m_PosVbo) {
        glGenBuffers(1, &m_PosVbo);
        glGenBuffers(1, &m_ColorVbo);
    }
    if (m_bUploadAll) {
        glBindBuffer(GL_ARRAY_BUFFER, m_PosVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_Pos.size() * sizeof(float)), m_Pos.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, m_ColorVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_Color.size() * sizeof(float)), m_Color.data(), GL_DYNAMIC_DRAW);
        m_bUploadAll = false;
        m_DirtyLines.clear();
    } else if (!m_DirtyLines.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_ColorVbo);
        for (unsigned line : m_DirtyLines) {
            const LineRange& r = m_Lines[line];
            const size_t at = size_t(r.first) * 3 * sizeof(float), bytes = size_t(r.last - r.first) * 3 * sizeof(float);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes), &m_Color[size_t(r.first) * 3]);
        }
        m_DirtyLines.clear();
    }
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    const GLboolean vertexArray = glIsEnabled(GL_VERTEX_ARRAY), colorArray = glIsEnabled(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, m_PosVbo);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m_ColorVbo);
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    const GLboolean stippled = glIsEnabled(GL_LINE_STIPPLE);
    for (const Run& run : m_Runs) {
        if (!run.count) continue;
        glLineWidth(run.width);
        if (run.stipple) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, run.stipple);
        } else {
            glDisable(GL_LINE_STIPPLE);
        }
        glDrawArrays(GL_LINES, GLint(run.first), GLsizei(run.count));
    }
    // The other passes draw from client memory: no array may keep reading from these buffers (after a
    // client-attribute pop Mesa's passes that followed drew nothing).
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    if (!colorArray) glDisableClientState(GL_COLOR_ARRAY);
    if (!vertexArray) glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(color);
    glLineWidth(width);
    if (stippled) glEnable(GL_LINE_STIPPLE);
    else glDisable(GL_LINE_STIPPLE);
}

void CCutLineBuffers::Release() {
    if (m_PosVbo) {
        const GLuint ids[2] = {m_PosVbo, m_ColorVbo};
        glDeleteBuffers(2, ids);
    }
    m_PosVbo = m_ColorVbo = 0;
    m_bBuilt = false;
}
