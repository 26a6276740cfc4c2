#pragma once
// One annotation text of an OpenGL view: a string, its colour, position and scale, drawn and measured
// through a view's text agent. Drawing and measuring need that view's context current.
#include "platform/CString.h"
#include "qorb/Pnt.h"

#include <cstdint>

class CTextAgent;

class COpenGLText {
public:
    COpenGLText() = default;
    COpenGLText(const COpenGLText&) = default;
    COpenGLText& operator=(const COpenGLText&) = default;

    void SetText(const CString& text) {
        m_strText = text;
        m_bBoxValid = false;
    }
    CString& GetText() { return m_strText; }
    bool IsEmpty() const { return m_strText.IsEmpty(); }
    // Red in the low byte, then green, then blue.
    void SetColor(unsigned long color) { m_nColor = std::uint32_t(color); }
    unsigned long GetColor() const { return m_nColor; }
    void SetPosition(const qorb::Pnt3& p) { m_Position = p; }
    qorb::Pnt3 GetPosition() const { return m_Position; }
    void SetScale(double s) { m_dScale = s; }
    double GetScale() const { return m_dScale; }

    // The measured box in font units, and in world units.
    double GetHeight() const { return m_dHeight; }
    double GetWidth() const { return m_dWidth; }
    double GetScaledHeight() const { return m_dHeight * m_dScale; }
    double GetScaledWidth() const { return m_dWidth * m_dScale; }

    // Measures the text once; false for an empty text or an agent without a font.
    bool GetBoundaryBox(CTextAgent& agent);
    void Display(CTextAgent& agent);
    // Takes the string as the text without measuring it again, then draws it.
    void Display(const CString& text, CTextAgent& agent);
    // Draws at another place; the stored position stays.
    void Show(CTextAgent& agent, const qorb::Pnt3& at);
    // Everything back to the start except the colour.
    void Clear();

private:
    CString m_strText;
    std::uint32_t m_nColor = 255;
    qorb::Pnt3 m_Position{0, 0, 0};
    bool m_bBoxValid = false;
    double m_dHeight = 0;
    double m_dWidth = 0;
    double m_dScale = 1.0;
};
