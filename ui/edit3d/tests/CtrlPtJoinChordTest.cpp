// Deleting the joint of two plain lines that go round a bump of the model: the one line between
// their far ends runs over the bump, and it is kept only while it is at most 2.5 times as long as
// the straight distance between its ends; a longer one is refused and nothing changes.
#include <cmath>

#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/tests/LineMakingFixture.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kSpread = 20;

// The flat grid with a round bump of the given height at its centre.
qorb::ZBaseMesh Bump(double height) {
    qorb::ZBaseMesh m = linetest::FlatGrid();
    for (int v = 0; v < m.GetVSize(); ++v) {
        Pnt3& p = m.GetV(v).Co3d();
        p.z = height * std::exp(-(p.x * p.x + p.y * p.y) / (2 * kSpread * kSpread));
    }
    m.ComputeNormals(false, true);
    return m;
}

class JoinChord : public linetest::LineMaking {
protected:
    void SetUp() override {}
    // The surface point over (x, y), with its face.
    Pnt3 Lift(double x, double y, int& face) {
        const qorb::ZBaseMesh& m = Model()->Get3DMesh();
        face = linetest::FaceAt(m, x, y);
        EXPECT_GE(face, 0);
        const qorb::ZFace& f = m.GetF(face);
        const Pnt3 a = m.GetV(f.GetIndex(0)).Co3d(), b = m.GetV(f.GetIndex(1)).Co3d(), c = m.GetV(f.GetIndex(2)).Co3d();
        const Pnt3 n = (b - a).Cross(c - a);
        return Pnt3(x, y, a.z - (n.x * (x - a.x) + n.y * (y - a.y)) / n.z);
    }
    // A straight line of the engine between the surface points over two places; its index.
    int Line(double x0, double y0, double x1, double y1) {
        int f0 = -1, f1 = -1;
        const Pnt3 A = Lift(x0, y0, f0);
        Pnt3 B = Lift(x1, y1, f1);
        EXPECT_TRUE(E().CreateStraightCLine(f0, A, f1, B, B, 0, 0, false, Pnt3()));
        return int(Net().GetCLineSize()) - 1;
    }
};

}  // namespace

TEST_F(JoinChord, TheJoinedLineIsKeptOnlyUpToTwoAndAHalfTimesItsChord) {
    const struct {
        double height;
        bool joined;
    } rows[] = {{10, true}, {200, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.height);
        Open(Bump(r.height));
        _CutlineSet& pending = w.doc.State().m_Pending.cutlines;
        pending.Clear();
        // Round the bump: from the left to a joint below it, and on to the right.
        const int a = Line(-75, 3, 3, -90), b = Line(3, -90, 75, 3);
        ASSERT_EQ(Net().GetCLineSize(), 2u);
        Net().MakeLineLinks(true, true);
        const Pnt3 P = Net().GetCLine(unsigned(a)).cpt[0], Q = Net().GetCLine(unsigned(b)).cpt[1];
        const std::string before = Records();
        cvector<int> ids;
        ids.push_back(2 * a + 1);
        ids.push_back(2 * b);
        EXPECT_EQ(E().DeleteCtrlPt(Screen(Net().GetCLine(unsigned(b)).cpt[0]), ids), r.joined);
        if (!r.joined) {
            EXPECT_EQ(Records(), before);
            EXPECT_TRUE(pending.lines.empty());
            // The line over the bump that was refused is the one too long for its chord.
            bool exists = false;
            int fP = -1, fQ = -1;
            Lift(-75, 3, fP);
            Lift(75, 3, fQ);
            Net().Clear();
            ASSERT_TRUE(E().CreateCLineOnPlane(fP, P, fQ, Q, 0, 0, exists, false, nullptr));
            EXPECT_GT(Net().GetCLine(0).GetLength(), 2.5 * (Q - P).GetLength());
            continue;
        }
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        const C3DLine& l = Net().GetCLine(0);
        EXPECT_LT((l.cpt[0] - P).GetLength(), 1e-9);
        EXPECT_LT((l.cpt[1] - Q).GetLength(), 1e-9);
        // Over the bump, so longer than the chord, and within the rule.
        EXPECT_GT(l.GetLength(), 1.01 * (Q - P).GetLength());
        EXPECT_LE(l.GetLength(), 2.5 * (Q - P).GetLength());
        EXPECT_EQ(std::vector<int>(pending.lineKinds.begin(), pending.lineKinds.end()), (std::vector<int>{4, 4, 3}));
    }
}
