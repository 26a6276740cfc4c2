#pragma once
// The editing engine of the 3D model view: it holds the document's one undo history (both views
// record through it), the selection and the per-tool working state of the cut-line, notch and arrow
// edits, and hands out notch ids. A plain member of its view, bound to the view's document by Init.
#include "core/lines/C3DLine.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"
#include "ui/doc/UndoHistory.h"

class CWyDoc;
class CModelView;

class CModelEditEngine {
public:
    CModelEditEngine();
    ~CModelEditEngine();
    CModelEditEngine(const CModelEditEngine&) = delete;
    CModelEditEngine& operator=(const CModelEditEngine&) = delete;

    // Binds the engine to a document and the view that holds it: the history starts afresh for that
    // document, the selection and scratch lists are freed and the patch mesh emptied. The notch
    // counters are kept.
    void Init(CWyDoc* pDoc, CModelView* pView);

    // Records one undo step (code, or -1 with the codes of codes) for the pieces of ids, and raises
    // the document's modify counter when the history took the step. 1 for a recorded step, else 0.
    int RecordUndo(int code, const qorb::cvector<int>* ids, const qorb::cvector<int>* codes = nullptr);
    // Take back (or repeat) the last step that fits the active pane; nothing when there is none.
    void UnDo();
    void ReDo();

    // The next notch id (the first after -1 is 0).
    int NewNotch2DId() { return ++m_lastNotch2DId; }
    int NewNotch3DId() { return ++m_lastNotch3DId; }
    // Both counters from the largest mark and group ids of the design's pieces (-1 without any).
    void InitNotchIds();

    // A piece index names a piece when it lies in 0 .. entries - 2: the last entry of the piece list is
    // the work slot. The piece of such an index, else null (also without a design).
    static bool IsPieceIndex(int index, int entries) { return index >= 0 && index <= entries - 2; }
    qorb::CToyMesh* GetPiece(int index) const;

    CWyDoc* GetDoc() const { return m_pDoc; }
    CModelView* GetView() const { return m_pView; }

    // ---- members in their order ----
    CUndoHistory m_undo;                           // the design's one history, shared by both views
    qorb::CToyMesh m_patchMesh;                    // the patch the patch and arrow tools work on
    double m_pickDist = 10.0;                      // side of the pick square in pixels
    qorb::cvector<int> m_pickedFaces;              // model faces under the cursor, from the last face pick
    bool m_pickedFacesValid = false;               // m_pickedFaces belongs to the current cursor position
    bool m_snapFound = false;                      // the last hover snap found a target
    qorb::cvector<int> m_selCLines;                // selected cut lines (network indices), in selection order
    qorb::cvector<int> m_selLinkDirs;              // end of the line before at which each selected line meets it
    qorb::cvector<int> m_selCtrlPtIds;             // selected line ends and control points as pick ids
    qorb::cvector<int> m_selSplines;               // selected fit splines
    qorb::cvector<int> m_notchedPieces;            // pieces the notch click under way has handled
    CWyDoc* m_pDoc = nullptr;
    CModelView* m_pView = nullptr;
    qorb::cvector<qorb::C3DLine> m_splineSrcLines; // lines of a plane cut on their way into one fit spline
    bool m_singleCtrlPtMove = false;
    double m_notchLength = 0.0;                    // half the mean edge length of the model mesh
    bool m_notchLengthSet = false;
    int m_notchSide = 1;                           // attempt 1 to 9 of the notch placing loop
    int m_lastNotch2DId = -1;
    int m_lastNotch3DId = -1;
    int m_notchFace = -1;
    qorb::Pnt3 m_notchPt0;                         // unit tangent of the cut line at the notch
    qorb::Pnt3 m_notchPt1;                         // the notch point on the surface
    qorb::Pnt3 m_notchPt2;                         // the clicked point, which decides the notch's side
    bool m_notchActive = false;
    int m_notchPiece = -1;
    bool m_bSnapOnCrossing = false;                // the last snap landed on a crossing of two cut lines
};
