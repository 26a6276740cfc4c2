#pragma once
// One flattened pattern piece as the design keeps it for laying out, printing and plotting: a
// self-contained 2D copy of what is drawn on a flattened mesh piece, plus a reference triangle and the
// barycentric coordinates of every pattern point relative to it, so the whole pattern can be re-placed
// when the triangle moves.
#include <cstdint>

#include "core/lines/C3DLine.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CFreehandLine.h"
#include "core/lines/CGline.h"
#include "core/pattern/C2DText.h"
#include "core/piece/Annotations.h"
#include "core/piece/CWrinkle.h"
#include "core/piece/LineRecords.h"
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"

namespace qorb {

class CToyMesh;
class CStreamBaseO;
class CStreamBaseI;
class C3DScene;

constexpr std::uint32_t kClassIdCPattern = 0xC39263B2u;

class CPattern {
public:
    static constexpr int kTableCount = 15;

    CPattern() = default;
    CPattern(const CPattern&) = default;
    CPattern& operator=(const CPattern&) = default;
    ~CPattern() = default;

    std::uint32_t ClassID() const { return kClassIdCPattern; }

    // Empties the outline splines and lines, texts, marks, 3D notches, arrows, G2DB points,
    // seam-allowance splines, seam lines and spline flags; everything else keeps its value.
    void Clear();
    // Fills the pattern from a flattened piece; selection, layout, box, mapping flag and tables stay.
    void GetPatternFromZMesh(const CToyMesh* mesh);

    CSpline& GetSpline(int i) { return m_SplineVarray[i]; }
    int GetSplineSize() const { return int(m_SplineVarray.size()); }
    bool IsSeamBoundarySpl(int i) const;
    bool HasSeamBoundary() const;

    bool GetSelectionStatus() const { return m_bSelected; }
    void SetSelectionStatus(bool s) { m_bSelected = s; }

    void CalBox();
    bool IsPicked(const Pnt3& p);

    void Translate(const Pnt3& d);
    // Counter-clockwise by angle (radians) about centre in the XY plane; texts stay (RotateMs turns them).
    void Rotate(double angle, const Pnt3& centre);
    void RotateMs(const Pnt3& from, const Pnt3& to, const Pnt3& centre);

    void Get3DBaryInfo(const Pnt3& p, const Pnt3* tri, double& u, double& v, double& w) const;
    bool Calculate2DBaryCoordinate();
    // Re-places every mapped point from the tables and m_LocPts. Elements and points added or removed
    // since the tables were built are walked only as far as both hold.
    void Calculate2DCoordinate();
    void ScaleXPattern(float) {}

    // ---- record (CPatternRecord.cpp) ----
    // "BEGIN" ... "ENDXP". The readers fail (false) on a stream error, on damaged counts and on a
    // record that ends before its end tag; members read so far keep their new values.
    bool Save(CStreamBaseO& os, C3DScene& scene) const;
    bool Save(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool binary);
    bool LoadV100(CStreamBaseI& is, float version, CString name);
    bool Load(CStreamBaseI&, C3DScene&) { return false; }

    // ---- display (CPatternDraw.cpp), in pattern coordinates into the current GL context ----
    void DisplayPattern(bool bShowText);
    void Show2DGrainLine();
    void Show3DGrainLine();
    void ShowZPoint();
    void ShowZPoint(const CMarkPoint& mark);
    void Show2DNotch();
    void ShowNotch();
    void ShowOneNotch(const CNotch3D& notch);
    void ShowText();
    void ShowFreehandLine();
    void ShowFeatureLine();
    void ShowBtnHole();

    int m_MeshId = -1;
    cvector<CSpline> m_SplineVarray;
    cvector<CLineArray2D> m_LineArr;
    cvector<C2DText> m_Texts;
    cvector<CMarkPoint> m_MarkPts;
    cvector<CNotch3D> m_Notch3D;
    cvector<CNotch2D> m_Notch2D;
    cvector<CGline> m_Arrows;
    cvector<C3DLine> m_GLines2D;
    int m_ArrowStyle = 0;
    cvector<Pnt3> m_GLine2DPts;
    cvector<_ButtonHole> m_ButtonHoles;
    _FacePointInfo m_FeaLinePts;
    int m_PencilColor = 255;
    cvector<CFreehandLine> m_PencilLines;
    cvector<CWrinkle> m_Wrinkles;
    cvector<ExSpline> m_SeamBoundSpls;
    cvector<CLineArray2D> m_SeamLines2D;
    cvector<bool> m_SplBoundFlags;
    bool m_bSelected = false;
    int m_LayoutNum = 1;
    bool m_bLaidOut = false;
    double m_Box[4] = {0, 0, 0, 0};
    bool m_bBoxValid = false;
    bool m_bLocMapped = false;
    Pnt3 m_LocPts[3];
    int m_LocFaceId = -1;
    cvector<cvector<Pnt3>> m_BaryTables[kTableCount];
};

}  // namespace qorb
