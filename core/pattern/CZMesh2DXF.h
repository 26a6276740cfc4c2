#pragma once
// Turns the 2D outline lines of one flattened piece into polylines for DXF export. The conversions
// change the piece's outline lines while they run and put them back before they return.
#include <cstddef>
#include <set>

#include "qorb/PLines.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CToyMesh;

// One candidate of the loop search: the cosine of the turn onto a segment of a line.
struct CSearchNode {
    double key = 0;
    int line = -1;
    int segment = -1;
};
struct SearchNodeSortCriterion {
    bool operator()(const CSearchNode& a, const CSearchNode& b) const {
        if (a.key != b.key) return a.key < b.key;
        if (a.line != b.line) return a.line < b.line;
        return a.segment < b.segment;
    }
};
using CSearchNodeSet = std::set<CSearchNode, SearchNodeSortCriterion>;

class CZMesh2DXF {
public:
    explicit CZMesh2DXF(CToyMesh& mesh) : m_pToyMesh(&mesh) {}

    void SetPtnLinePointer(CPLines& lines1, cvector<Pnt3>& pts1, CPLines& lines2, cvector<Pnt3>& pts2,
                           CPLines& lines3, cvector<Pnt3>& pts3);

    // DXF-BASIC: every outline line passing the filter as one open polyline with its notches cut in,
    // then feature lines, arrows, grain lines and notch marks; all into set 1. False without lines
    // or when nothing was written.
    bool ConvertSplineAndSeamBoundary2Plines(bool bSeam);
    // DXF-AAMA: the outer loop into set 1, the segments it does not use into set 3.
    bool ConvertBoundaryline2Plines(bool bSeam, bool bBoth);
    // DXF-AAMA feature lines into set 2, shortened at both ends.
    bool ConvertFeatureLine2Plines();
    // Finds the outer loop into m_LoopNodes, starting from the leftmost line start.
    bool GetBoundingLinkedLoop(bool bSeam);
    // Whether two segments of the found loop cross.
    bool CheckBoundaryLineSelfIntersection() const;

    // Cuts every triangular 2D notch of the piece into its outline lines as a V through the apex, in
    // place. Notches naming no line of the piece are passed over.
    void CreateTriNotchOfSeamBoundary();

    int m_Flags = 63;
    cvector<CSearchNode> m_LoopNodes;
    Pnt3 m_StartPt;
    bool m_bLoopClosed = false;

private:
    struct EndGrid;
    bool PassesFilter(int line, bool bSeam) const;
    // Candidates at C for the way in from P (segment P -> C), found through the end-point grid.
    void GetAdjacentLines(double x1, double y1, double x2, double y2, CSearchNodeSet& out, const EndGrid& grid);
    void SearchLinkedLoop(const CSearchNodeSet& start, const EndGrid& grid);

    CToyMesh* m_pToyMesh;
    CPLines* m_pBoundLines = nullptr;
    cvector<Pnt3>* m_pBoundPts = nullptr;
    CPLines* m_pFeaLines = nullptr;
    cvector<Pnt3>* m_pFeaPts = nullptr;
    CPLines* m_pInnerLines = nullptr;
    cvector<Pnt3>* m_pInnerPts = nullptr;
};

}  // namespace qorb
