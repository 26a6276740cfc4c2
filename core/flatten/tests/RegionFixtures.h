#pragma once
// Regions for the region-search tests: a flat grid with a square of cut lines (and darts), and one
// whole search of a loop.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/flatten/CSearchRegion.h"
#include "core/flatten/tests/SearchRegionProbe.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/piece/CToyMesh.h"


namespace regionfix {

using cutfix::FaceOf;
using cutfix::Section;
using qorb::C3DLine;
using qorb::CSearchRegion;
using qorb::CSeamLine;
using qorb::CToyMesh;
using qorb::Pnt3;
using qorb::SearchRegionProbe;

// The square's corners on the 10 x 10 grid, counter-clockwise seen from +z, and the point where the
// bottom side is split for a dart.
inline const Pnt3 kA(2.3, 2.4, 0), kB(7.6, 2.6, 0), kC(7.4, 7.7, 0), kD(2.5, 7.55, 0);
inline const Pnt3 kM = (kA + kB) * 0.5;

inline CToyMesh GridPiece(int n = 10) { return CToyMesh(cutfix::Grid(n)); }

// The linked network of the lines; ids from 1.
inline CSeamLine LinkedNetwork(std::initializer_list<C3DLine> lines) {
    CSeamLine net = cutfix::Network(lines);
    net.MakeLineLinks(true, true);
    return net;
}

// The square as A->M, M->B, B->C, C->D, D->A (lines 0 to 4), then the extra lines.
inline CSeamLine SquareNetwork(const CToyMesh& m, std::initializer_list<C3DLine> extra = {}) {
    CSeamLine net;
    int id = 1;
    for (const auto& [a, b] : {std::pair{kA, kM}, {kM, kB}, {kB, kC}, {kC, kD}, {kD, kA}})
        net.AddCLine(Section(m, a, b, id++));
    for (C3DLine l : extra) {
        l.id = id++;
        net.AddCLine(l);
    }
    net.SetMaxId(id);
    net.MakeLineLinks(true, true);
    return net;
}

// Sets the search up, walks the loop through `line` in `direction` as loop 0, labels the ends of the
// edges it crosses, floods the inside and marks the inside faces.
inline void SearchLoop(CSearchRegion& s, int line, int direction) {
    s.InitializeMultipleSearchInfo();
    s.InitializeMultipleSearch();
    s.PreProcess();
    ASSERT_TRUE(s.GetBoundlineLoop(line, direction, 0));
    s.CheckEdgesIntersectWithOneLoop(0);
    SearchRegionProbe probe(s);
    probe.MarkAllInsideVertices();
    probe.LabelInsideFaces();
}

}  // namespace regionfix
