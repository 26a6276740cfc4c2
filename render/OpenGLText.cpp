#include "render/OpenGLText.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include "render/GlColour.h"
#include "render/TextAgent.h"

bool COpenGLText::GetBoundaryBox(CTextAgent& agent) {
    if (m_bBoxValid) return true;
    if (m_strText.IsEmpty() || !agent.GetFont()) return false;
    const FTBBox b = agent.GetFont()->BBox(m_strText.GetString());
    m_dWidth = b.Upper().X() - b.Lower().X();
    m_dHeight = b.Upper().Y() - b.Lower().Y();
    m_bBoxValid = true;
    return true;
}

void COpenGLText::Display(CTextAgent& agent) {
    if (m_strText.IsEmpty() || !agent.GetFont()) return;
    GLboolean lighting = GL_FALSE;
    GLfloat color[4];
    glGetBooleanv(GL_LIGHTING, &lighting);
    glGetFloatv(GL_CURRENT_COLOR, color);
    glFlush();
    GlColour(m_nColor);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslated(m_Position.x, m_Position.y, m_Position.z);
    glScaled(m_dScale, m_dScale, m_dScale);
    agent.GetFont()->Render(m_strText.GetString());
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glColor4fv(color);
    if (lighting) glEnable(GL_LIGHTING);
}

void COpenGLText::Display(const CString& text, CTextAgent& agent) {
    m_strText = text;
    Display(agent);
}

void COpenGLText::Show(CTextAgent& agent, const qorb::Pnt3& at) {
    const qorb::Pnt3 kept = m_Position;
    m_Position = at;
    Display(agent);
    m_Position = kept;
}

void COpenGLText::Clear() {
    m_bBoxValid = false;
    m_dHeight = m_dWidth = 0;
    m_Position = qorb::Pnt3(0, 0, 0);
    m_dScale = 1.0;
    m_strText = CString();
}
