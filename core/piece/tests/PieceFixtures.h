/*
 * Builds test data in memory: a flat triangulated sheet, a spline from control points, and a piece
 * that carries both along with its other records. FilledPiece starts from a Grid of 2 x 1 squares,
 * and the mesh ids it stores refer to that sheet, so a change to the grid's size or numbering has
 * to be carried over to them. The builders return by value and keep no state between calls. The
 * comparison macro evaluates each point argument once.
 */
#pragma once
// Small pieces built in code for the piece tests.
#include "core/piece/CToyMesh.h"

// Points agree coordinate by coordinate within tol.
#define EXPECT_PNT_NEAR(a, b, tol)                \
    do {                                          \
        const qorb::Pnt3 pa_ = (a), pb_ = (b);    \
        EXPECT_NEAR(pa_.x, pb_.x, tol) << "x";    \
        EXPECT_NEAR(pa_.y, pb_.y, tol) << "y";    \
        EXPECT_NEAR(pa_.z, pb_.z, tol) << "z";    \
    } while (0)

namespace piece_fixtures {

using namespace qorb;

// n x m unit squares in the plane z = 0, two triangles each; the 2D positions equal the 3D ones.
inline ZBaseMesh Grid(int n, int m) {
    // Faces name vertices by index, counted from 0 row by row, so the vertex at (i, j) has index j
    // * (n + 1) + i.
    ZBaseMesh g;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) {
            ZVert v;
            v.Co3d() = Pnt3(i, j, 0);
            v.Co2d() = Pnt3(i, j, 0);
            g.SetV(v);
        }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            // The corners run counterclockwise from the lower left, and both triangles share the
            // diagonal a-c. For n = 2, i = 1, j = 0 they are 1, 2, 5, 4, giving faces (1, 2, 5)
            // and (1, 5, 4).
            int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            ZFace f1, f2;
            f1.SetVertex(a, b, c);
            f2.SetVertex(a, c, d);
            g.SetF(f1);
            g.SetF(f2);
        }
    // Edges follow from the faces, so this comes after the last SetF. Grid(2, 1) has 6 vertices, 4
    // faces and 9 edges.
    g.CreateEdgeInfoOfMesh();
    return g;
}

inline CSpline Spline(std::initializer_list<Pnt3> pts, unsigned mode = 1, int generate = 0) {
    CSpline s;
    for (const Pnt3& p : pts) s.AddCtrlPt(p);
    s.ChangeMode(mode);
    s.SetSplineGenerateMd(generate);
    return s;
}

// A flattened piece with one entry in every list of the record.
inline CToyMesh FilledPiece() {
    CToyMesh t(Grid(2, 1));
    t.m_Type = 2;
    t.m_MeshId = 4;
    t.m_DeformLabel.label = String("-1.00% ~ +2.00%");
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(2, 1, 0)}));
    CLineArray2D line;
    // A segment holds the start x, y and then the end x, y: this one runs from (0, 0) to (2, 0),
    // and the division point below is its middle.
    line.segments.push_back(Pnt4(0, 0, 2, 0));
    line.divPoints.push_back(Pnt3(1, 0, 0));
    t.m_LineArr.push_back(line);
    t.m_UnlinkedSplEnds.push_back(_UnlinkedSplEnd{0, true, false});
    t.m_Texts.push_back(PieceTextLabel());
    t.m_MarkPts.push_back(CMarkPoint());
    CNotch3D n3;
    n3.lines.push_back(C3DLine());
    n3.traces1.push_back(cvector<int>(3, 1));
    t.m_Notch3D.push_back(n3);
    t.m_Notch2D.push_back(CNotch2D());
    CWrinkle w;
    // Set by hand; UpdateParaLine would replace it with ends computed from foldCount.
    w.firstEnds.push_back(Pnt3(1, 1, 0));
    w.splines.push_back(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
    t.m_Wrinkles.push_back(w);
    CGline g;
    g.seg2D.push_back(Pnt3(0, 0, 0));
    g.partPts[0].push_back(Pnt3(1, 0, 0));
    t.m_Arrows.push_back(g);
    t.m_GLines2D.push_back(C3DLine());
    t.m_GLine2DPts.push_back(Pnt3(1, 2, 0));
    t.m_FeaLinePts.faceIds.push_back(1);
    // The weights belong to the face id above and sum to 1.
    t.m_FeaLinePts.bary.push_back(Pnt3(0.2, 0.3, 0.5));
    t.m_FeaLinePts.pts2D.push_back(Pnt3(1, 1, 0));
    t.m_FeaLinePts.has2D = true;
    t.m_Flags1.push_back(true);
    t.m_TensionValues.push_back(0.5);
    t.m_LoopPts.push_back(Pnt3(3, 3, 0));
    t.m_ButtonHoles.push_back(_ButtonHole());
    t.m_PatternName = CString("前片");
    t.m_MaterialName = CString("棉布");
    t.m_MsLayerId = 3;
    t.m_VertValues.push_back(0.25);
    t.m_Ori3DCline.AddCLine(C3DLine());
    t.m_IdList.push_back(7);
    t.m_Ntoo.push_back(5);
    t.m_3DCline.AddCLine(C3DLine());
    t.m_LineLoopDirs.push_back(IntVec2(2, 1));
    _clineInformIn2D trace;
    trace.edgeIds.push_back(1);
    trace.clineId = 6;
    t.m_ClineInfo2D.push_back(trace);
    t.m_LineInfo2D.push_back(trace);
    t.m_ClineInfo2D3.push_back(trace);
    t.m_IdLists.push_back(cvector<int>(2, 9));
    t.m_SeamLines2D.push_back(line);
    t.m_SeamBoundSpls.push_back(ExSpline(Spline({Pnt3(0, 0, 0), Pnt3(0, 1, 0)}), 0xFF0000u));
    t.m_SplBoundFlags.push_back(true);
    t.m_DiscreteFlags.push_back(-1);
    t.m_AuxData.points.push_back(Pnt3(1, 1, 1));
    t.m_AuxData.lists1.push_back(cvector<int>(1, 1));
    t.m_CvFlags.push_back(false);
    CFreehandLine pencil;
    pencil.faceIds.push_back(0);
    t.m_PencilLines.push_back(pencil);
    t.m_TexFileName = String("fabric.bmp");
    // Index 2 is the sheet's corner at (2, 0).
    t.m_SharpVertices.push_back(2);
    t.m_bUnwrapped = true;
    return t;
}

}  // namespace piece_fixtures
