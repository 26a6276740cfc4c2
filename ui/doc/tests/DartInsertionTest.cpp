// Darts and pleats spread along the bottom of a 200 x 100 piece: where they sit, how wide they open,
// that the line keeps its ends, and the darted outline judged by GEOS as a simple polygon whose area
// is the bent outline's less the darts' wedges.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/doc/DartInsertion.h"
#include "ui/doc/tests/PieceOracle.h"

using namespace pieceoracle;

namespace {

double Len(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }

// The bottom line's parts, the rest of the outline, and with tips or without.
std::vector<Pnt3> DartedRing(const qorb::CToyMesh& t, const DartInsertion& d, bool tips) {
    std::vector<Pnt3> bottom;
    const int count = int(d.shapes.size());
    for (int k = 0; k <= count; ++k) {
        if (k > 0 && tips) bottom.push_back(d.shapes[k - 1][2]);
        for (const Pnt3& p : d.outline[k]) bottom.push_back(p);
    }
    // The bent line ends within 0.02 of the corner: the corner is its end.
    bottom.back() = Pnt3(200, 0, 0);
    std::vector<std::vector<Pnt3>> lines{bottom};
    for (int i = 1; i < t.GetLineSize(); ++i) lines.push_back(LinePoints(t, i));
    return Chain(lines);
}

double Wedges(const DartInsertion& d) {
    double sum = 0;
    for (const auto& s : d.shapes) sum += std::fabs(Shoelace({s[0], s[2], s[1]}));
    return sum;
}

}  // namespace

TEST(DartInsertion, DartsOpenTheirWidthKeepTheEndsAndCutTheOutlineSimply) {
    struct Case {
        int count;
        float width, length;
    };
    for (const Case& c : {Case{1, 10, 40}, Case{3, 10, 40}, Case{5, 4, 30}, Case{20, 2, 20}}) {
        SCOPED_TRACE(testing::Message() << c.count << " darts of " << c.width);
        const qorb::CToyMesh t = PolygonPiece(Rect(200, 100));
        DartInsertion d;
        ASSERT_TRUE(CreateDartsOnLines(t, 0, c.count, c.width, c.length, 1, d));
        ASSERT_EQ(d.outline.size(), size_t(c.count + 1));
        ASSERT_EQ(d.shapes.size(), size_t(c.count));
        EXPECT_LT(Len(d.outline.front().front(), Pnt3(0, 0, 0)), 1e-9);
        EXPECT_LT(Len(d.outline.back().back(), Pnt3(200, 0, 0)), 0.02);
        for (const auto& s : d.shapes) {
            ASSERT_EQ(s.size(), 4u);
            EXPECT_NEAR(Len(s[0], s[1]), c.width, 1e-6);
            const Pnt3 M = (s[0] + s[1]) / 2;
            // The tip lies inside, the dart length times cos b from the opening; the cap point outside.
            EXPECT_GT(s[2].y, M.y);
            EXPECT_LE(Len(s[2], M), c.length + 1e-9);
            EXPECT_GT(Len(s[2], M), 0.9 * c.length);
            EXPECT_NEAR(Len(s[3], M), 0.2 * c.width, 1e-6);
        }
        const std::vector<Pnt3> darted = DartedRing(t, d, true), bridged = DartedRing(t, d, false);
        ASSERT_FALSE(darted.empty());
        const auto judged = Geos({darted, bridged});
        ASSERT_EQ(judged.size(), 2u);
        EXPECT_TRUE(judged[0].valid);
        EXPECT_TRUE(judged[1].valid);
        EXPECT_NEAR(judged[0].area, judged[1].area - Wedges(d), 1e-6);
        // The line turns left along its length between fixed ends, so it bows out of the piece.
        EXPECT_GT(judged[1].area, 200.0 * 100.0);
    }
}

TEST(DartInsertion, PleatFoldsStandAtRightAnglesToTheirParts) {
    const qorb::CToyMesh t = PolygonPiece(Rect(200, 100));
    DartInsertion d;
    ASSERT_TRUE(CreateDartsOnLines(t, 0, 3, 8, 30, 2, d));
    ASSERT_EQ(d.shapes.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const auto& s = d.shapes[k];
        ASSERT_EQ(s.size(), 5u);
        EXPECT_NEAR(Len(s[2], s[0]), 30, 1e-6);
        EXPECT_NEAR(Len(s[3], s[1]), 30, 1e-6);
        const auto& before = d.outline[k];
        const auto& after = d.outline[k + 1];
        const Pnt3 in = before.back() - before[before.size() - 2], out = after[1] - after.front();
        EXPECT_NEAR((s[2] - s[0]).dotmultiple(in) / in.GetLength(), 0, 1e-6);
        EXPECT_NEAR((s[3] - s[1]).dotmultiple(out) / out.GetLength(), 0, 1e-6);
    }
}

// Width 0 (the opening preview) or darts that would turn the line past 0.9 pi: false, the line cut
// at k * L / (count + 1) and left straight, each dart one line of the dart length along its axis.
TEST(DartInsertion, RefusedDartsLeaveTheLineCutButStraight) {
    struct Case {
        int count;
        float width, length;
    };
    for (const Case& c : {Case{4, 0, 50}, Case{20, 30, 20}}) {
        SCOPED_TRACE(c.width);
        const qorb::CToyMesh t = PolygonPiece(Rect(200, 100));
        DartInsertion d;
        EXPECT_FALSE(CreateDartsOnLines(t, 0, c.count, c.width, c.length, 1, d));
        ASSERT_EQ(d.outline.size(), size_t(c.count + 1));
        for (int k = 0; k < c.count; ++k) {
            const Pnt3 at(200.0 * (k + 1) / (c.count + 1), 0, 0);
            EXPECT_LT(Len(d.outline[k].back(), at), 1e-6);
            EXPECT_LT(Len(d.outline[k + 1].front(), at), 1e-6);
            if (c.width == 0) {
                EXPECT_LT(Len(d.shapes[k][2], at + Pnt3(0, c.length, 0)), 1e-6);
            }
        }
        for (const auto& part : d.outline)
            for (const Pnt3& p : part) EXPECT_EQ(p.y, 0);
    }
    // No line, no count: nothing computed.
    DartInsertion none;
    EXPECT_FALSE(CreateDartsOnLines(PolygonPiece(Rect(200, 100)), 7, 3, 5, 20, 1, none));
    EXPECT_FALSE(CreateDartsOnLines(PolygonPiece(Rect(200, 100)), 0, 0, 5, 20, 1, none));
    EXPECT_TRUE(none.outline.empty());
}

// Kind 3 closes each opening at its middle: the last outline is the whole shortened line.
TEST(DartInsertion, TakenInDartsCloseTheLine) {
    const qorb::CToyMesh t = PolygonPiece(Rect(200, 100));
    DartInsertion d;
    ASSERT_TRUE(CreateDartsOnLines(t, 0, 3, 10, 40, 3, d));
    ASSERT_EQ(d.outline.size(), 5u);
    const auto& whole = d.outline.back();
    EXPECT_LT(Len(whole.front(), Pnt3(0, 0, 0)), 1e-9);
    EXPECT_LT(Len(whole.back(), Pnt3(200, 0, 0)), 0.02);
}

// The search for the radius stops after its trials even when the distance never comes within 0.02. The
// distance is continuous in the radius, so that happens only where the coordinates' rounding is coarser
// than 0.02: a piece some 3e15 from the origin, where doubles lie 0.5 apart. The result then stays true
// and the last trial's bending stands. The line's end is rounded once more by the final alignment (by
// at most half a step in x and in y), so an end farther than 0.02 plus that from the chord shows that
// no trial came within 0.02: the search ended by its count.
TEST(DartInsertion, TheSearchEndsAfterItsTrialsWhenRoundingKeepsTheDistanceAway) {
    const double off = 3e15;
    std::vector<Pnt3> ring = Rect(200, 100);
    for (Pnt3& p : ring) p = p + Pnt3(off, off, 0);
    const qorb::CToyMesh t = PolygonPiece(ring);
    const std::vector<Pnt3> line = LinePoints(t, 0);
    const double chord = Len(line.front(), line.back());
    const double far = off + 200;
    const double step = std::nextafter(far, 2 * far) - far;
    ASSERT_GE(step, 0.5);
    DartInsertion d;
    EXPECT_TRUE(CreateDartsOnLines(t, 0, 5, 20, 40, 1, d));
    ASSERT_EQ(d.outline.size(), 6u);
    EXPECT_EQ(d.outline.front().front().x, line.front().x);
    const double reached = Len(d.outline.front().front(), d.outline.back().back());
    EXPECT_GT(std::fabs(reached - chord), 0.02 + step / std::sqrt(2.0)) << reached;
    // Bent all the same: the darts opened.
    EXPECT_GT(Len(d.shapes[0][0], d.shapes[0][1]), 10);
}
