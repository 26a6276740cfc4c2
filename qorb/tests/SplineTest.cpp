// The spline: interpolation, joins, closing, arc length against a dense numerical length, the length
// inversion, tangents, control-point edits and its records.
#include "qorb/Spline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qorb/PLines.h"
#include "qorb/Stream.h"

using qorb::CmemStream;
using qorb::CSpline;
using qorb::Pnt3;

namespace {

CSpline Wave(unsigned mode) {
    CSpline s;
    s.ChangeMode(mode);
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(40, 30, 0), Pnt3(90, -10, 5), Pnt3(120, 60, 0), Pnt3(60, 110, -5)}) s.AddCtrlPt(p);
    return s;
}

double Dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }

// The length of segment i from 0 to t as a polyline of many chords.
double DenseLength(const CSpline& s, int i, double t = 1, int steps = 200000) {
    double len = 0;
    Pnt3 prev = s.GetPoint(i, 0);
    for (int k = 1; k <= steps; ++k) {
        Pnt3 p = s.GetPoint(i, t * k / steps);
        len += Dist(prev, p);
        prev = p;
    }
    return len;
}

std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

} // namespace

TEST(Spline, PassesThroughItsControlPointsInEveryMode) {
    for (unsigned mode : {0u, 1u, 4u}) {
        SCOPED_TRACE(mode);
        CSpline s = Wave(mode);
        int n = s.size();
        ASSERT_EQ(s.GetSegmentCount(), mode == 4 ? n : n - 1);
        for (int i = 0; i < s.GetSegmentCount(); ++i) {
            EXPECT_LT(Dist(s.GetPoint(i, 0), s.p(i)), 1e-12);
            EXPECT_LT(Dist(s.GetPoint(i, 1), s.p((i + 1) % n)), 1e-12);
        }
        if (mode == 4) {
            EXPECT_LT(Dist(s.GetPoint(n - 1, 1), s.p(0)), 1e-12);  // closes back to the start
        }
    }
}

TEST(Spline, SegmentsJoinWithOneTangent) {
    for (unsigned mode : {1u, 4u}) {
        SCOPED_TRACE(mode);
        CSpline s = Wave(mode);
        int segs = s.GetSegmentCount();
        const double h = 1e-6;
        for (int i = 0; i + 1 < segs + (mode == 4 ? 1 : 0); ++i) {
            int next = (i + 1) % segs;
            Pnt3 before = (s.GetPoint(i, 1) - s.GetPoint(i, 1 - h)) / h;
            Pnt3 after = (s.GetPoint(next, h) - s.GetPoint(next, 0)) / h;
            EXPECT_LT(Dist(before, after), 1e-3 * before.GetLength()) << "join " << i;
        }
    }
    // Mode 0 is straight between the points.
    CSpline poly = Wave(0);
    EXPECT_LT(Dist(poly.GetPoint(1, 0.25), poly.p(1) + (poly.p(2) - poly.p(1)) * 0.25), 1e-12);
}

TEST(Spline, TensionOneGivesTheChord) {
    CSpline s = Wave(1);
    Pnt3 mid = s.GetPoint(1, 0.5, 1.0);
    EXPECT_LT(Dist(mid, (s.p(1) + s.p(2)) / 2.0), 1e-12);
    EXPECT_GT(Dist(s.GetPoint(1, 0.5, 0.0), mid), 1);
}

TEST(Spline, LengthIsMonotoneAndMatchesADenseArcLength) {
    for (unsigned mode : {0u, 1u, 4u}) {
        SCOPED_TRACE(mode);
        CSpline s = Wave(mode);
        double dense = 0;
        EXPECT_EQ(s.GetLength(0), 0);
        for (int k = 1; k <= s.GetSegmentCount(); ++k) {
            dense += DenseLength(s, k - 1);
            EXPECT_GT(s.GetLength(k), s.GetLength(k - 1));
            EXPECT_NEAR(s.GetLength(k), dense, 1e-6 * dense);
        }
        EXPECT_EQ(s.GetLength(99), s.GetTotalLength());  // clamped
        EXPECT_EQ(s.GetLength(-3), 0);
    }
}

TEST(Spline, PointByLengthInvertsTheLength) {
    CSpline s = Wave(4);
    double total = s.GetTotalLength();
    for (int k = 0; k <= s.GetSegmentCount(); ++k) EXPECT_LT(Dist(s.GetPointByLength(s.GetLength(k)), s.p(k % s.size())), 1e-6 * total);
    for (auto [seg, t] : {std::pair{0, 0.3}, std::pair{2, 0.77}, std::pair{4, 0.5}}) {
        double at = s.GetLength(seg) + DenseLength(s, seg, t);
        EXPECT_LT(Dist(s.GetPointByLength(at), s.GetPoint(seg, t)), 1e-5 * total) << seg << " " << t;
    }
    EXPECT_LT(Dist(s.GetPointByLength(-5), s.p(0)), 1e-12);
    EXPECT_LT(Dist(s.GetPointByLength(total * 2), s.p(0)), 1e-9);  // closed: the end is the start
    // Equal steps of length: no chord is longer than its step, and the chords nearly add up.
    const int steps = 256;
    double chords = 0;
    for (int i = 0; i < steps; ++i) {
        double d = Dist(s.GetPointByLength(total * i / steps), s.GetPointByLength(total * (i + 1) / steps));
        EXPECT_LE(d, total / steps * (1 + 1e-9));
        chords += d;
    }
    EXPECT_NEAR(chords, total, 3e-3 * total);
}

TEST(Spline, LengthFollowsChangesMadeThroughReferences) {
    CSpline s = Wave(1);
    double before = s.GetTotalLength();
    s.GetCtrlPointArr()[4] = Pnt3(500, 500, 0);
    EXPECT_GT(s.GetTotalLength(), before + 100);
    s.p(4) = Pnt3(60, 110, -5);
    EXPECT_DOUBLE_EQ(s.GetTotalLength(), before);
    s.ChangeMode(0);
    EXPECT_LT(s.GetTotalLength(), before);
}

TEST(Spline, DegenerateCurvesStayFinite) {
    CSpline s;
    EXPECT_EQ(s.GetTotalLength(), 0);
    EXPECT_EQ(s.GetPointByLength(3).x, 0);
    s.AddCtrlPt(Pnt3(1, 2, 3));
    EXPECT_EQ(s.GetSegmentCount(), 0);
    EXPECT_EQ(s.GetPoint(0, 0.5).y, 2);
    // A closed curve whose last point repeats the first: the closing segment is that point.
    CSpline c = Wave(4);
    c.AddCtrlPt(c.p(0));
    EXPECT_LT(Dist(c.GetPoint(c.GetSegmentCount() - 1, 0.5), c.p(0)), 1e-12);
    EXPECT_TRUE(std::isfinite(c.GetTotalLength()));
    EXPECT_NEAR(c.GetTotalLength(), c.GetLength(c.GetSegmentCount() - 1), 1e-9);
}

// Curves whose speed is dominated by round-off (close points far from the origin), overflows or is not
// finite: the length comes back at once, finite where the curve is.
TEST(Spline, LengthOfHardCurvesIsQuickAndBounded) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Pnt3> pts;
        double magnitude;  // of a tangent set at point 1; 0 keeps the cardinal tangents
        double length;     // expected, or NaN when only "quickly" matters
    };
    const Case cases[] = {
        {"0.1 apart at x = 1000", {Pnt3(1000, 0, 0), Pnt3(1000.1, 0, 0), Pnt3(1000.2, 0, 0)}, 0, 0.2},
        {"1e-6 apart at x = 1000", {Pnt3(1000, 5, 0), Pnt3(1000 + 1e-6, 5, 0), Pnt3(1000 + 2e-6, 5, 0)}, 0, 2e-6},
        {"at 1e9", {Pnt3(1e9, 1e9, 0), Pnt3(1e9 + 1, 1e9, 0), Pnt3(1e9 + 1, 1e9 + 1, 0)}, 0, kNaN},
        {"huge tangent", {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(2, 0, 0)}, 1e300, kNaN},
    };
    auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpline s;
        for (const Pnt3& p : c.pts) s.AddCtrlPt(p);
        if (c.magnitude > 0) {
            s.AddTangent(Pnt3(1, 0, 0), 1, 1);
            s.AddTangent(Pnt3(0, 1, 0), c.magnitude, c.magnitude);
        }
        double len = s.GetTotalLength();
        if (!std::isnan(c.length)) {
            EXPECT_NEAR(len, c.length, 1e-6 * c.length);  // the points themselves round at 1e-13
        }
        s.GetPointByLength(len / 2);
    }
    // A point made not finite through the reference the edits cannot guard.
    CSpline n = Wave(1);
    n.p(2).x = kNaN;
    n.GetTotalLength();
    n.GetPointByLength(10);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);  // each took seconds to minutes before the tolerance had a floor
}

// Points, directions and magnitudes that are not finite: the edits ignore them, a record holding one fails.
TEST(Spline, NonFiniteValuesAreRefused) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    CSpline s = Wave(1);
    s.AddCtrlPt(Pnt3(kInf, 0, 0));
    s.InsertCtrlPt(1, Pnt3(0, std::nan(""), 0));
    s.SetCtrlPt(0, Pnt3(0, 0, -kInf));
    s.SetTangentOfCtrlPnt(0, Pnt3(kInf, 0, 0));
    s.AddTangent(Pnt3(1, 0, 0), kInf, 1);
    EXPECT_EQ(s.size(), 5);
    EXPECT_EQ(s.p(0).z, 0);
    EXPECT_EQ(s.GetTangentCount(), 0);

    for (bool older : {false, true}) {
        for (int what = 0; what < 2; ++what) {
            SCOPED_TRACE(std::string(older ? "older" : "design") + (what ? " magnitude" : " point"));
            CSpline bad = Wave(1);
            bad.AddTangent(Pnt3(1, 0, 0), 1, 1);
            if (what == 0) bad.p(3).y = std::nan("");
            else bad.SetTangentOfCtrlPnt(0, Pnt3(0, 1, 0));
            CmemStream m;
            older ? bad.Save(m) : bad.SaveV100(m);
            std::string b = Bytes(m);
            if (what == 1) {
                // The first tangent's incoming magnitude, 1.0, becomes infinite.
                double one = 1.0, inf = kInf;
                std::string from(reinterpret_cast<const char*>(&one), 8), to(reinterpret_cast<const char*>(&inf), 8);
                std::size_t at = b.rfind(from);
                ASSERT_NE(at, std::string::npos);
                b.replace(b.rfind(from, at - 1), 8, to);
            }
            CmemStream in;
            in.write(b.data(), unsigned(b.size()));
            CSpline target = Wave(0);
            EXPECT_FALSE(older ? target.Load(in) : target.LoadWY(in, 3.0f, CString(), true));
            EXPECT_EQ(target.size(), 5);
            EXPECT_EQ(target.GetMode(), 0u);
        }
    }
}

TEST(Spline, TangentsDefaultToCardinalAndCanBeSet) {
    CSpline s = Wave(1);
    EXPECT_EQ(s.GetTangentCount(), 0);
    Pnt3 card = (s.p(2) - s.p(0)) / 2.0;
    EXPECT_LT(Dist(s.GetTangentOfCtrlPnt(1), card.Normalize()), 1e-12);
    EXPECT_NEAR(s.GetMagnitudeOfTangent(1, 0), card.GetLength(), 1e-12);
    EXPECT_LT(Dist(s.GetTangentOfCtrlPnt(0), (s.p(1) - s.p(0)).Normalize()), 1e-12);  // one-sided end

    // Setting a direction keeps the magnitudes, and a unit round trip changes nothing.
    Pnt3 mid = s.GetPoint(1, 0.5);
    s.SetTangentOfCtrlPnt(1, s.GetTangentOfCtrlPnt(1) * 7.0);
    EXPECT_EQ(s.GetTangentCount(), 2);
    EXPECT_LT(Dist(s.GetPoint(1, 0.5), mid), 1e-9);
    s.SetTangentOfCtrlPnt(1, Pnt3(0, 1, 0));
    EXPECT_GT(Dist(s.GetPoint(1, 0.5), mid), 1);
    EXPECT_LT(Dist(s.GetPoint(1, 0), s.p(1)), 1e-12);  // still through the point

    // Rebuilding a spline from read tangents gives the same curve.
    CSpline copy;
    copy.ChangeMode(1);
    for (int i = 0; i < s.size(); ++i) {
        copy.AddCtrlPt(s.p(i));
        copy.AddTangent(s.GetTangentOfCtrlPnt(i), s.GetMagnitudeOfTangent(i, 0), s.GetMagnitudeOfTangent(i, 1));
    }
    for (int i = 0; i < s.GetSegmentCount(); ++i) EXPECT_LT(Dist(copy.GetPoint(i, 0.3), s.GetPoint(i, 0.3)), 1e-9);
}

TEST(Spline, ControlPointEdits) {
    CSpline s = Wave(1);
    s.AddTangent(Pnt3(1, 0, 0), 1, 2);
    s.AddTangent(Pnt3(0, 1, 0), 3, 4);
    s.AddTangent(Pnt3(0, 0, 1), 5, 6);
    s.InsertCtrlPt(1, Pnt3(7, 7, 7));  // after point 1
    EXPECT_EQ(s.size(), 6);
    EXPECT_EQ(s.p(2).x, 7);
    EXPECT_EQ(s.GetTangentCount(), 4);
    EXPECT_EQ(s.GetMagnitudeOfTangent(3, 1), 6);  // the later tangent moved with its point
    s.DelCtrlPt(2);
    EXPECT_EQ(s.p(2).x, 90);
    EXPECT_EQ(s.GetMagnitudeOfTangent(2, 0), 5);
    s.DelCtrlPt(0);
    EXPECT_EQ(s.p(0).x, 40);
    EXPECT_EQ(s.GetMagnitudeOfTangent(0, 0), 3);
    EXPECT_EQ(s.pBack().y, 110);

    CSpline r = Wave(1);
    r.SetTangentOfCtrlPnt(0, Pnt3(1, 0, 0));
    r.RotateZ(Pnt3(10, 0, 0), M_PI / 2);
    EXPECT_NEAR(r.p(0).x, 10, 1e-12);
    EXPECT_NEAR(r.p(0).y, -10, 1e-12);
    EXPECT_NEAR(r.GetTangentOfCtrlPnt(0).y, 1, 1e-12);

    CSpline copy = r;  // independent
    copy.ClearCtrlPt();
    EXPECT_EQ(r.size(), 5);
    EXPECT_EQ(copy.GetTangentCount(), 0);
}

TEST(Spline, DesignRecordConsumesExactlyItsBytesInBothForms) {
    CSpline s = Wave(4);
    s.SetName("领口 line");
    s.SetType(3);
    s.SetSplineGenerateMd(2);
    s.m_LoopId = -2;
    s.m_dStartSeamWidth = 5.5;
    s.m_dEndSeamWidth = -1.0;
    s.m_nStartCornerType = 2;
    s.m_nEndCornerType = 4;
    s.SetTangentOfCtrlPnt(1, Pnt3(0, 1, 0));
    s.p(2) = Pnt3(1.0 / 3, 1e-300, -0.0);

    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        CmemStream m;
        m.SetAsciiMode(text);
        ASSERT_TRUE(s.SaveV100(m));
        m.write("NEXT", 4);
        CSpline back;
        ASSERT_TRUE(back.LoadWY(m, 3.0f, CString("file.wy"), !text));
        char tag[5] = {};
        ASSERT_EQ(m.read(tag, 4), 4u);
        EXPECT_STREQ(tag, "NEXT");
        EXPECT_EQ(back.GetMode(), 4u);
        EXPECT_EQ(back.GetName(), CString("领口 line"));
        EXPECT_EQ(back.GetType(), 3);
        EXPECT_EQ(back.GetSplineGenerateMd(), 2);
        EXPECT_EQ(back.m_LoopId, -2);
        EXPECT_EQ(back.m_dStartSeamWidth, 5.5);
        EXPECT_EQ(back.m_dEndSeamWidth, -1.0);
        EXPECT_EQ(back.m_nEndCornerType, 4);
        ASSERT_EQ(back.size(), 5);
        EXPECT_EQ(back.p(2).x, 1.0 / 3);
        EXPECT_EQ(back.p(2).y, 1e-300);
        ASSERT_EQ(back.GetTangentCount(), 2);
        EXPECT_EQ(back.GetTotalLength(), s.GetTotalLength());
        if (text) {  // the earliest files: the same text read without separators
            m.initialize();
            CSpline v100;
            ASSERT_TRUE(v100.LoadV100(m, 1.0f, CString()));
            EXPECT_EQ(v100.GetTotalLength(), s.GetTotalLength());
        }
    }
}

TEST(Spline, OlderRecordRoundTripsInBinary) {
    CSpline s = Wave(1);
    s.SetName("布");
    s.AddTangent(Pnt3(0, 0, 1), 2, 3);
    s.m_nStartCornerType = 1;
    CmemStream m;
    ASSERT_TRUE(s.Save(m));
    m << 77;
    CSpline back;
    ASSERT_TRUE(back.Load(m));
    int after = 0;
    m >> after;
    EXPECT_EQ(after, 77);
    EXPECT_EQ(back.GetName(), CString("布"));
    EXPECT_EQ(back.size(), 5);
    EXPECT_EQ(back.GetMagnitudeOfTangent(0, 1), 3);
    EXPECT_EQ(back.m_nStartCornerType, 1);
    EXPECT_EQ(back.GetTotalLength(), s.GetTotalLength());
}

TEST(Spline, DamagedRecordsLeaveTheSpline) {
    CSpline s = Wave(1);
    CmemStream m;
    s.SaveV100(m);
    std::string good = Bytes(m);
    std::string unknown = good;
    unknown.replace(unknown.find("SGEN"), 4, "SXXX");
    std::string huge = good;
    std::size_t cpt = huge.find("SCPT ") + 5;
    huge[cpt + 3] = 0x40;  // a count of about a billion points
    struct Case {
        const char* name;
        std::string bytes;
        bool throws;
    };
    const Case cases[] = {{"unknown tag", unknown, false}, {"no end", good.substr(0, good.size() - 5), false},
                          {"huge count", huge, true}, {"cut inside a value", good.substr(0, cpt + 20), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmemStream in;
        in.write(c.bytes.data(), unsigned(c.bytes.size()));
        CSpline target = Wave(0);
        if (c.throws) {
            EXPECT_THROW(target.LoadWY(in, 3.0f, CString(), true), qorb::IOException);
        } else {
            EXPECT_FALSE(target.LoadWY(in, 3.0f, CString(), true));
        }
        EXPECT_EQ(target.size(), 5);
        EXPECT_EQ(target.GetMode(), 0u);
    }
}

TEST(PolylineBuilder, ControlPointsAreTheAddedVertices) {
    qorb::TLine line;
    for (int i = 0; i < 4; ++i) line.Add(Pnt3(i, i * i, 0));
    CSpline s = Wave(4);
    s.AddTangent(Pnt3(1, 0, 0), 1, 1);
    line.ChangeToSpline(s);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s.p(3).y, 9);
    EXPECT_EQ(s.GetTangentCount(), 0);
    EXPECT_EQ(s.GetMode(), 4u);  // left to the caller

    qorb::CPLineSeg seg(2, 5);
    seg.Add(3);
    seg.Add(1);
    qorb::CPLines lines;
    lines.Add(seg);
    seg.Add(0);
    EXPECT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines[0].GetCount(), 2);  // a copy was added
    EXPECT_EQ(lines[0].GetKind(), 2);
    EXPECT_EQ(lines[0].GetLineIdx(), 5);
}

// What the 2D pattern view relies on, in each mode: the length up to the last control point leads
// back to it, a copy is a curve of its own (its cached lengths too), and a chain of straight segments
// measures exactly its chords.
TEST(Spline, PatternViewContract) {
    for (unsigned mode : {0u, 1u, 4u}) {
        SCOPED_TRACE(mode);
        CSpline s = Wave(mode);
        const int n = s.size();
        const double total = s.GetTotalLength();
        EXPECT_LT(Dist(s.GetPointByLength(s.GetLength(n - 1)), s.p(n - 1)), 1e-9 * total);
        EXPECT_LT(Dist(s.GetPointByLength(0), s.p(0)), 1e-12);

        CSpline copy(s);
        CSpline assigned;
        assigned = s;
        copy.SetCtrlPt(n - 1, Pnt3(500, 500, 0));
        assigned.ClearCtrlPt();
        EXPECT_EQ(s.size(), n);
        EXPECT_EQ(s.p(n - 1).x, 60.0);
        EXPECT_EQ(s.GetTotalLength(), total);
        EXPECT_GT(copy.GetLength(n - 1), s.GetLength(n - 1));
        EXPECT_EQ(copy.GetMode(), mode);
        EXPECT_EQ(assigned.size(), 0);

        // The seam-allowance record and the generate mode travel with the copy.
        s.m_dStartSeamWidth = 4.5;
        s.m_nEndCornerType = 3;
        s.SetSplineGenerateMd(2);
        CSpline seam = s;
        EXPECT_EQ(seam.m_dStartSeamWidth, 4.5);
        EXPECT_EQ(seam.m_nEndCornerType, 3);
        EXPECT_EQ(seam.GetSplineGenerateMd(), 2);
    }
    CSpline chain = Wave(0);
    double sum = 0;
    for (int k = 1; k < chain.size(); ++k) {
        sum += Dist(chain.p(k - 1), chain.p(k));
        EXPECT_NEAR(chain.GetLength(k), sum, 1e-12 * sum) << k;
    }
    // Halfway along a straight segment is its middle.
    const double half = chain.GetLength(1) + 0.5 * Dist(chain.p(1), chain.p(2));
    EXPECT_LT(Dist(chain.GetPointByLength(half), (chain.p(1) + chain.p(2)) * 0.5), 1e-9);
}
