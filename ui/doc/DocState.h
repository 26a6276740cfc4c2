#pragma once
// What the design document holds besides the window objects: the design model it owns, the units and
// scales, the editing settings, the texture and render settings, the auto-save and colour settings and
// the pending undo data that edits fill before an undo step is recorded. Plain data, no Qt, so that the
// file sections and the document's rules are tested without a window.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/lines/C3DLine.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CFreehandLine.h"
#include "core/lines/CGline.h"
#include "core/pattern/C2DText.h"
#include "core/pattern/CPattern.h"
#include "core/pattern/TexPaint.h"
#include "core/piece/Annotations.h"
#include "core/piece/CWrinkle.h"
#include "core/piece/LineRecords.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {
class ZModel;
class CToyMesh;
}

// Pending change of the cut-line network (and the 3D line clipboard).
struct _CutlineSet {
    qorb::cvector<qorb::C3DLine> lines;
    qorb::cvector<qorb::C3DSpline> splines;
    qorb::cvector<int> lineKinds;
    qorb::cvector<int> splineKinds;
    int maxLineId = 0;  // the network's largest line id when the step was recorded
    void Clear() {
        lines.clear();
        splines.clear();
        lineKinds.clear();
        splineKinds.clear();
        maxLineId = 0;
    }
};

// The model's shape before a transforming edit.
struct _CutlineSnapshot {
    qorb::cvector<qorb::Pnt3> vertices;
    qorb::cvector<qorb::_TexPaintRecord> facePaint;  // one record per face
    qorb::cvector<qorb::C3DLine> lines;
    qorb::cvector<qorb::C3DSpline> splines;
    // The step deleted lines and made them again, so their number may differ between the records.
    bool linesRemade = false;
};

// A texture placement.
struct CTexRecord {
    int texture = -1;
    qorb::String fileName;
    qorb::Pnt3 scale{1, 1, 1};
    qorb::Pnt3 translation;
    double angle = 0;
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// The pattern side of a piece, or of its refined mesh, that re-orienting the piece after an arrow drag
// changes (undo code 11 carries it with the arrows).
struct _PatternTurnState {
    int meshId = -1;
    bool refined = false;
    qorb::cvector<qorb::Pnt3> vertices2D;
    qorb::cvector<qorb::CSpline> splines;
    qorb::cvector<qorb::CLineArray2D> lines;
    qorb::cvector<qorb::C3DLine> grainLines2D;
    qorb::cvector<qorb::Pnt3> grainPoints2D;
    qorb::cvector<qorb::CFreehandLine> pencilLines;
    qorb::cvector<qorb::CNotch3D> notches;
};

// Everything an edit puts aside for the undo step it is about to record. The pieces it points to are
// not owned: the history takes them over when it records.
struct _PendingUndo {
    _CutlineSet cutlines;
    _CutlineSet lineClipboard;
    int savedLargestLineId = -1;
    qorb::cvector<qorb::CToyMesh*> pieces;
    qorb::cvector<qorb::CToyMesh*> refinedMeshes;
    qorb::cvector<qorb::CPattern> patterns;
    qorb::cvector<qorb::cvector<qorb::CMarkPoint>> m_MarkBackups;
    int m_nMarkBackupPos = -1;
    qorb::cvector<qorb::cvector<unsigned char>> faceFlags;
    qorb::cvector<_CutlineSnapshot> m_TransformSnapshots;
    qorb::cvector<qorb::cvector<qorb::CGline>> arrows;
    bool keepArrows = false;
    // Before states then after states, in the same order (code 11).
    qorb::cvector<_PatternTurnState> patternTurns;
    qorb::cvector<qorb::cvector<qorb::C3DLine>> grainLines;
    qorb::cvector<qorb::cvector<qorb::Pnt3>> grainPoints;
    qorb::cvector<qorb::cvector<qorb::CNotch3D>> notches3D;
    qorb::cvector<qorb::cvector<qorb::CFreehandLine>> m_PencilBackups;
    qorb::cvector<qorb::CFreehandLine> m_PencilEdit;
    qorb::cvector<qorb::cvector<qorb::CLineArray2D>> lines2D;
    qorb::cvector<qorb::cvector<qorb::CSpline>> splines2D;
    qorb::cvector<qorb::cvector<qorb::CNotch2D>> notches2D;
    qorb::cvector<qorb::cvector<qorb::C2DText>> texts;
    qorb::cvector<qorb::cvector<qorb::_ButtonHole>> buttonHoles;
    qorb::cvector<qorb::cvector<qorb::CWrinkle>> wrinkles;
    qorb::cvector<CTexRecord> texRecords;
    qorb::Pnt3 pieceMove, pieceCentre;
    // Code 34 with a shift of its own for each listed piece (in the order of the step's ids) in place
    // of the one pieceMove: pieces moved by different amounts in one step.
    qorb::cvector<qorb::Pnt3> pieceShifts;
    double pieceAngle = 0;
    qorb::Pnt3 chartMove, chartCentre;
    double chartAngle = 0;
    qorb::Pnt3 layoutMove, layoutCentre, layoutMove2;
    double layoutAngle = 0;
    qorb::cvector<int> notchPieces;
    bool notchChanged = false;
    // Feature-line sets of pieces, before then after (codes 25, 26).
    qorb::cvector<qorb::_FacePointInfo> featureLines;
    qorb::cvector<int> stagedIds;

    // Empties everything; the pieces pointed to are left alone.
    void Clear() { *this = _PendingUndo(); }
};

// An entry of the model tree (nothing fills it yet).
struct _ModelTreeEntry {
    bool shown = true;
    qorb::String name;
};

class DocState {
public:
    DocState();
    ~DocState();
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    // The design model: `m_pModel` is the current one (null when none); the document owns every model
    // it made and frees them all when the scene is cleared.
    qorb::ZModel* m_pModel = nullptr;
    std::vector<std::unique_ptr<qorb::ZModel>> m_Models;
    // Takes ownership of a model and makes it current.
    qorb::ZModel* AdoptModel(std::unique_ptr<qorb::ZModel> model);
    // A new, empty design model (model mesh and work slot present), made current.
    qorb::ZModel* NewModel();
    // Frees every model; no current model afterwards.
    void FreeModels();
    // Something worth saving: the model mesh has a vertex, there is a piece, or a cut line.
    bool HasDesign() const;

    // Changed flag: set by edits, cleared when the design is saved, made new or imported.
    unsigned char m_bChanged = 0;

    // Scale: model units per millimetre, and the second scale set with it (point-mark size).
    double m_MeshScale = 1.0;
    double m_MeshScale2 = 1.0;
    void SetMeshScale(double m);  // also sets the seam width to 4 × m
    double m_SeamWidth = 4.0;     // model units
    double m_UnitFactor = 1.0;    // display units per centimetre
    double m_LengthFactor = 0.1;
    int m_PrevUnit = 0;
    qorb::Pnt3 m_ViewCorner[2];

    // Editing settings.
    bool m_bSnap = true;
    double m_PickRange = 10.0;
    unsigned char m_bLinePick = 0;
    int m_nSelItem3D = -1;
    int m_nSelMark = -1;
    int m_nSelPencilLine = -1;
    int m_nPickedPoint = -1;
    int m_PointType = 1;
    double m_PointSize = 2.0;
    bool m_bPointSizeComputed = false;
    int m_NotchKind = 0;
    int m_MarkType = 0;
    double m_MarkSize = 2.0;
    int m_ArrowSetting = 1;
    int m_ArrowStyle = 1;
    bool m_bArrowLower = false;  // "GNDN": head at the lower end
    bool m_bArrowUpper = false;  // "GNUP": head at the upper end
    unsigned char m_GrainDown = 0;  // "GRAN": 1 when the grain points down
    bool m_bShowPencil = true;
    unsigned char m_bSeamChart = 0;
    bool m_bSeamChartNumber = false;
    bool m_bCutLine3D[2] = {false, false};
    bool m_bKnifePleat[3] = {false, false, false};
    bool m_bMarksChanged = false, m_bNotchesChanged = false, m_bTextsChanged = false;
    qorb::cvector<int> m_EditPieces;
    qorb::cvector<int> m_PastedPieces;
    qorb::Pnt3 m_LayoutShift, m_LayoutShiftSum;
    qorb::cvector<qorb::CPattern> m_SeamChartBackup;
    bool m_bSeamChartBackupValid = false;

    // Textures, background and render modes.
    int m_RenderMode3D = 0;
    int m_RenderMode2D = 0;
    int m_ClipTexture = -1;
    qorb::String m_ClipTextureFile;
    qorb::Pnt3 m_ClipTexturePlace[2];
    double m_ClipTextureAngle = 0;
    int m_CurTexture = -1;
    qorb::String m_CurTextureFile;
    double m_CurTextureScale[3] = {1, 1, 1};
    double m_CurTextureOffset[3] = {0, 0, 0};
    double m_CurTextureRotation = 0;
    qorb::cvector<CTexRecord> m_TexRecords;
    bool m_bBGImage = false;
    int m_BGWidth = 0, m_BGHeight = 0;
    int m_BGTexture = -1;
    qorb::cvector<unsigned> m_TextureIds[2];
    int m_DisplayLists = 0;
    qorb::String m_ExportExtension = ".dxf";
    CString m_FileName[2];
    std::vector<_ModelTreeEntry> m_ModelTree;

    // Material switch of the model mesh ("MATR ").
    bool m_bMatProperty = false;
    int m_MaterialId = -1;  // "MAID "

    // Auto-save and colour settings.
    unsigned char m_bAutoSave = 0;
    int m_AutoSaveMinutes = 20;
    int m_DeformColor[6] = {255, 0, 0, 0, 0, 255};  // maximum r, g, b; minimum r, g, b

    _PendingUndo m_Pending;

    // Back to the state of a fresh document, keeping the settings that belong to the program (units,
    // auto-save, colours). Frees the models.
    void ResetDesign();
};

// Display units per centimetre of a unit code (0 cm, 1 mm, 2 inch).
double UnitFactorOf(int unit);
// f(b) / f(a) with f = 0.01, 0.001, 0.0254 and, for other units, the float value of 0.01.
double RatioBetweenUnits(int a, int b);
