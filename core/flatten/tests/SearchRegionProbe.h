/*
 * Forwards calls to the steps of one search and keeps no results of its own, so what one step
 * writes is there for the next and callers read it from the search.
 */
#pragma once
// The private steps of the region search, for the tests and the benchmark.
#include "core/flatten/CSearchRegion.h"
#include "core/lines/C3DLine.h"

namespace qorb {

class SearchRegionProbe {
public:
    explicit SearchRegionProbe(CSearchRegion& s) : s(s) {}
    int Side(int face, Pnt3 a, Pnt3 b, Pnt3 q) { return s.CheckPointInWhichSideOfLine(face, a, b, q); }
    int SideWithMargin(int face, Pnt3 a, Pnt3 b, Pnt3 q) {
        return s.CheckPointInWhichSideOfLineForSpecialCase(face, a, b, q);
    }
    int BorderDirection(const C3DLine& l) const { return s.GetDirectionOfBoundaryline(l); }
    // True means the flood labelled nothing new, as from a seed right beside a cut line.
    bool MarkAllInsideVertices() { return s.MarkAllInsideVertices(); }
    void LabelInsideFaces() { s.LabelInsideFaces(); }
    void SearchDartsClines() { s.SearchDartsClines(); }
    void SearchSuperCline() { s.SearchSuperCline(); }
    void SearchMultipleSuperClines() { s.SearchMultipleSuperClines(); }
    cvector<int> GetInnerEdgesIDs() { return s.GetInnerEdgesIDs(); }
    void AddInfoOfNewCandidateEdge(int loopId) { s.AddInfoOfNewCandidateEdge(loopId); }
    void UpdateInfoOfCandidateEdges(int loopId, int& nextLine, int& nextDirection) {
        s.UpdateInfoOfCandidateEdges(loopId, nextLine, nextDirection);
    }

private:
    // Held by reference, so the search must outlive the probe.
    CSearchRegion& s;
};

}  // namespace qorb
