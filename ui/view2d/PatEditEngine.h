#pragma once
// The 2D pattern view's companion object: the document and view it works for and the two pick sizes
// of the 2D tools' queries. A plain member of its view, bound by Init when the frame makes its panes.
class CWyDoc;
class CPatView;

class CPatEditEngine {
public:
    // Unbound and disabled until Init.
    CPatEditEngine() = default;
    CPatEditEngine(const CPatEditEngine&) = delete;
    CPatEditEngine& operator=(const CPatEditEngine&) = delete;

    // Binds the engine to the document and the view and enables it.
    void Init(CWyDoc* doc, CPatView* view) {
        m_pDoc = doc;
        m_pView = view;
        m_bEnabled = true;
    }
    CWyDoc* GetDocument() const { return m_pDoc; }
    CPatView* GetView() const { return m_pView; }
    bool IsEnabled() const { return m_bEnabled; }

    // Clears the selected flag of every text of every piece of the document's design.
    void DeselectAllTexts();

    // ---- members in their order ----
    CWyDoc* m_pDoc = nullptr;
    CPatView* m_pView = nullptr;
    bool m_bEnabled = false;
    // Side in pixels of the pick square of the item picks and of the snap square; half of it sizes
    // the marks at marked spline ends.
    double m_dPickSize = 10.0;
    // The tolerance of the snapping and control-point picks.
    double m_dTolerance = 10.0;
    // The picked line of the current piece, tried first by some picks; -1 for none.
    int m_nCurIndex = -1;
    bool m_bFlag = false;
};
