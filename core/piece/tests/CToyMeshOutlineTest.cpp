// The outline loop of a piece and the check of its outline splines, with the messages they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "core/piece/tests/PieceFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;
using piece_fixtures::Spline;

namespace {

// A rectangle of four two-point splines; flip[k] draws side k backwards.
void AddRectangle(CToyMesh& t, double x0, double y0, double x1, double y1, std::vector<bool> flip = {},
                  bool clockwise = false) {
    // Corners start at (x0, y0) and go counter-clockwise; reversing the list gives the same
    // rectangle clockwise.
    std::vector<Pnt3> c{Pnt3(x0, y0, 0), Pnt3(x1, y0, 0), Pnt3(x1, y1, 0), Pnt3(x0, y1, 0)};
    if (clockwise) std::reverse(c.begin(), c.end());
    for (int k = 0; k < 4; ++k) {
        Pnt3 a = c[k], b = c[(k + 1) % 4];
        // Only the spline's own direction is swapped, not its place in the list. Sides beyond the
        // end of flip stay as they are, so the empty default flips none.
        if (k < int(flip.size()) && flip[k]) std::swap(a, b);
        t.m_SplineVarray.push_back(Spline({a, b}));
    }
}

std::vector<int> LoopIds(const CToyMesh& t) {
    std::vector<int> ids;
    for (const CSpline& s : t.m_SplineVarray) ids.push_back(s.m_LoopId);
    return ids;
}

// Runs the check and returns its result and the messages it showed.
std::pair<bool, std::vector<std::string>> Check(CToyMesh& t) {
    // The recorder has to exist before the check runs to catch its prompts, and the messages are
    // copied into the result before it goes out of scope.
    platform::PromptRecorder prompts;
    const bool ok = t.CheckBoundaryValidity();
    return {ok, prompts.Messages()};
}

}  // namespace

TEST(BoundaryValidity, TableOfCasesWithTheirTexts) {
    // The short text for a faulty connection. The overlong chain and GetOutLoop report the same
    // fault with a longer text, so the two are compared separately.
    const std::string bad = "纸样的边界连接不正确！";
    struct Case {
        const char* name;
        std::function<void(CToyMesh&)> build;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases{
        {"no spline", [](CToyMesh&) {}, false, "纸样的边界不存在！请修改后再更新。"},
        {"closed spline",
         [](CToyMesh& t) {
             t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, 4));
         },
         true, ""},
        {"open spline closing within 0.01",
         [](CToyMesh& t) {
             t.m_SplineVarray.push_back(
                 Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0.01, 0, 0)}));
         },
         true, ""},
        {"rectangle, mixed directions", [](CToyMesh& t) { AddRectangle(t, 0, 0, 30, 20, {false, true, true, false}); },
         true, ""},
        {"ends 0.019 apart",
         [](CToyMesh& t) {
             AddRectangle(t, 0, 0, 30, 20);
             // The last side now stops 0.019 from the first one's start at (0, 0) and still counts
             // as joined. The next case opens the gap to 0.02 and is refused, so the distance must
             // be strictly below 0.02.
             t.m_SplineVarray[3].GetCtrlPointArr().back() = Pnt3(0.019, 0, 0);
         },
         true, ""},
        {"ends 0.02 apart",
         [](CToyMesh& t) {
             AddRectangle(t, 0, 0, 30, 20);
             t.m_SplineVarray[3].GetCtrlPointArr().back() = Pnt3(0, -0.02, 0);
         },
         false, bad},
        {"three ends at one point",
         [](CToyMesh& t) {
             AddRectangle(t, 0, 0, 30, 20);
             // Sides 0 and 3 already meet at (0, 0), so a third end there leaves it unclear which
             // spline continues the chain.
             t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(-10, -10, 0)}));
         },
         false, bad},
        {"free end",
         [](CToyMesh& t) {
             t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}));
             t.m_SplineVarray.push_back(Spline({Pnt3(10, 0, 0), Pnt3(10, 10, 0)}));
         },
         false, bad},
    };
    for (const Case& c : cases) {
        CToyMesh t;
        c.build(t);
        // A loop id that the check would not assign here. Success must replace it with 0 on every
        // spline, and failure must leave it, which shows whether anything was written.
        for (CSpline& s : t.m_SplineVarray) s.m_LoopId = 7;
        const auto [ok, messages] = Check(t);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_TRUE(messages.empty()) << c.name;
            for (int id : LoopIds(t)) EXPECT_EQ(id, 0) << c.name;
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0], c.text) << c.name;
            for (int id : LoopIds(t)) EXPECT_EQ(id, 7) << c.name << ": nothing written on failure";
        }
    }
}

TEST(BoundaryValidity, NestedSquaresRenumberedAndDartsLeftOut) {
    CToyMesh t;
    AddRectangle(t, 40, 40, 60, 60);   // inner first: chain 0
    AddRectangle(t, 0, 0, 100, 100);   // outer: chain 1
    // It starts on the outer square's corner and ends in free space, so counting it as outline
    // would give three ends at (0, 0) and a free end at (50, 50), and the check would fail.
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(50, 50, 0)}, 1, 4));  // a dart outline
    ASSERT_TRUE(Check(t).first);
    // The outer square gets 0 although it was added second, so the ids depend on which chain
    // encloses the other and not on the order of the splines.
    EXPECT_EQ(LoopIds(t), (std::vector<int>{-1, -1, -1, -1, 0, 0, 0, 0, -1}));
}

TEST(BoundaryValidity, LongChainStopsWithItsText) {
    CToyMesh t;
    // A closed polygon of 2100 sides: the chain takes more than 2000 steps.
    const int n = 2100;
    for (int k = 0; k < n; ++k) {
        // Each side is about 3 long, far above the joining distance, and the last one returns to
        // the first point up to rounding. The polygon is therefore well connected, and only the
        // number of steps can make the check fail.
        const double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
        t.m_SplineVarray.push_back(
            Spline({Pnt3(1000 * std::cos(a0), 1000 * std::sin(a0), 0), Pnt3(1000 * std::cos(a1), 1000 * std::sin(a1), 0)}));
    }
    const auto [ok, messages] = Check(t);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "纸样的边界连接不正确！请修改后再更新。");
}

TEST(OutLoop, RectangleComesBackCounterClockwise) {
    // Both drawing orders are combined with sides drawn along and against the loop, four inputs
    // that must all give the same orientation.
    for (bool clockwise : {true, false})
        for (std::vector<bool> flip : {std::vector<bool>{}, std::vector<bool>{true, false, true, true}}) {
            CToyMesh t;
            AddRectangle(t, 0, 0, 30, 20, flip, clockwise);
            cvector<Pnt3> out;
            ASSERT_TRUE(t.GetOutLoop(out));
            // Four corners and the first one repeated to close the loop.
            ASSERT_EQ(out.size(), 5u);
            EXPECT_PNT_NEAR(out[0], out[4], 0);
            double s = 0;
            for (int i = 0; i < 4; ++i) {
                // Sums twice the signed area, which is positive for a counter-clockwise loop: 1200
                // for this 30 x 20 rectangle.
                s += out[i].x * out[i + 1].y - out[i].y * out[i + 1].x;
                EXPECT_EQ(out[i].z, 0);
            }
            EXPECT_GT(s, 0);
            for (int i = 0; i < 4; ++i) {
                // The loop may begin at any corner, so membership is tested and not a fixed order.
                const bool corner = (out[i].x == 0 || out[i].x == 30) && (out[i].y == 0 || out[i].y == 20);
                EXPECT_TRUE(corner);
            }
        }
}

TEST(OutLoop, OuterChainIsRightmostAndAnOpenChainFails) {
    CToyMesh t;
    AddRectangle(t, 0, 0, 10, 10);
    AddRectangle(t, 20, 0, 40, 10);
    cvector<Pnt3> out;
    ASSERT_TRUE(t.GetOutLoop(out));
    // The second rectangle spans x = 20 to 40 and the first ends at 10, so a single point taken
    // from the first would fail here.
    for (const Pnt3& p : out) EXPECT_GE(p.x, 20);

    CToyMesh open;
    open.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}));
    open.m_SplineVarray.push_back(Spline({Pnt3(10, 0, 0), Pnt3(10, 10, 0)}));
    // Created after the successful call, so the one message counted below can only come from the
    // open chain.
    platform::PromptRecorder prompts;
    cvector<Pnt3> none;
    EXPECT_FALSE(open.GetOutLoop(none));
    // On failure the output stays empty, with no partly built chain left in it.
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "纸样的边界连接不正确！请修改后再更新。");
}
