// The id look-ups of the network and of a spline answer as a walk over the list would, while the
// list changes under them: lines added, deleted, squeezed out, the list refilled to the same length,
// replaced in place, copied over and moved.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "core/lines/C3DSpline.h"
#include "core/lines/tests/LineFixtures.h"

using namespace linefix;

namespace {

int Walk(const CSeamLine& net, int id) {
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        if (net.GetCLine(i).id == id) return int(i);
    return -1;
}

int Walk(const qorb::C3DSpline& s, int id) {
    for (int k = 0; k < s.GetCLineSize(); ++k)
        if (s.GetCLineId(k) == id) return k;
    return -1;
}

// Every id from below the smallest to beyond the largest, absent ones included.
template <class List>
void ExpectSameAnswers(const List& list, int maxId, int step) {
    for (int id = -2; id <= maxId + 2; ++id) ASSERT_EQ(list.GetClineIdBySplId(id), Walk(list, id)) << "step " << step << " id " << id;
}

C3DLine LineWithId(int id, double y, bool point = false) {
    return Line(Pnt3(0, y, 0), 0, Pnt3(point ? 0 : 1, y, 0), 0, 0, 0, id);
}

} // namespace

TEST(IdLookups, NetworkAnswersAsAWalkWhileItChanges) {
    std::mt19937 rng(57);
    CSeamLine net, other;
    for (int i = 0; i < 40; ++i) other.AddCLine(LineWithId(other.GetNewId(), i));
    int maxId = 0;
    for (int step = 0; step < 600; ++step) {
        const unsigned n = net.GetCLineSize();
        switch (rng() % 10) {
        case 0:
        case 1: {  // new lines, now and then a repeated id as a damaged file may hold
            const int id = rng() % 10 == 0 && n > 0 ? net.GetCLine(rng() % n).id : net.GetNewId();
            net.AddCLine(LineWithId(id, step, rng() % 6 == 0));
            break;
        }
        case 2:
            if (n > 0) net.DeleteCLine(rng() % n);
            break;
        case 3:  // the lines of no length leave in one pass, later lines moving up
            net.DeletePointCLines();
            break;
        case 4: {  // emptied and refilled to the same length in the same storage
            net.Clear();
            for (unsigned i = 0; i < n; ++i) net.AddCLine(LineWithId(net.GetNewId(), i));
            break;
        }
        case 5:
            if (n > 1) {  // a line replaced in place by another
                net.GetCLine(rng() % n) = LineWithId(net.GetNewId(), step);
                net.MarkLineIdsChanged();
            }
            break;
        case 6: {  // the whole network copied over, then its own lines again
            const CSeamLine kept = net;
            ExpectSameAnswers(kept, net.GetMaxId(), step);
            net = other;
            ExpectSameAnswers(net, std::max(net.GetMaxId(), maxId), step);
            net = kept;
            break;
        }
        case 7: {  // moved away and back
            CSeamLine moved(std::move(net));
            ExpectSameAnswers(moved, moved.GetMaxId(), step);
            net = std::move(moved);
            break;
        }
        case 8:  // cut short and grown past its old length with new lines, unmarked, as the fit-spline edit does
            if (n > 2) {
                net.clines.resize(n / 2);
                for (unsigned i = 0; i < n / 2 + 2; ++i) net.AddCLine(LineWithId(net.GetNewId(), i));
            }
            break;
        default:
            if (n > 0) std::swap(net.GetCLine(0), net.GetCLine(n - 1)), net.SetLinesChangedFlag();
            break;
        }
        maxId = std::max(maxId, net.GetMaxId());
        ExpectSameAnswers(net, maxId, step);
        for (unsigned i = 0; i < net.GetCLineSize(); ++i)
            ASSERT_EQ(net.GetCLineById(net.GetCLine(i).id), &net.GetCLine(unsigned(Walk(net, net.GetCLine(i).id))));
    }
}

TEST(IdLookups, SplineAnswersAsAWalkWhileItChanges) {
    std::mt19937 rng(58);
    qorb::C3DSpline s, other;
    qorb::cvector<int> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(100 + i);
    other.SetClineIdOf3DSpline(ids);
    int fresh = 200;
    for (int step = 0; step < 400; ++step) {
        const int n = s.GetCLineSize();
        switch (rng() % 6) {
        case 0:
            s.m_ClineIds.push_back(int(rng() % 130));  // repeats too: the first position counts
            break;
        case 1: {  // the list set anew at the same length
            qorb::cvector<int> anew;
            for (int k = 0; k < n; ++k) anew.push_back(int(rng() % 130));
            s.SetClineIdOf3DSpline(anew);
            break;
        }
        case 2:
            if (n > 0) {
                s.m_ClineIds[rng() % unsigned(n)] = int(rng() % 130);
                s.MarkClineIdsChanged();
            }
            break;
        case 3: {
            const qorb::C3DSpline kept = s;
            ExpectSameAnswers(kept, fresh, step);
            s = other;
            ExpectSameAnswers(s, fresh, step);
            s = kept;
            break;
        }
        case 4:
            if (n > 4) s.m_ClineIds.resize(unsigned(n / 2));
            break;
        default:  // cut short and grown past its old length with the ids of new lines
            if (n > 2) {
                s.m_ClineIds.resize(unsigned(n / 2));
                for (int k = 0; k < n / 2 + 2; ++k) s.m_ClineIds.push_back(fresh++);
            }
            break;
        }
        ExpectSameAnswers(s, fresh, step);
        for (int k = 0; k < s.GetCLineSize(); ++k) EXPECT_TRUE(s.IsClineInSplArray(s.GetCLineId(k)));
    }
    s.Clear();
    EXPECT_FALSE(s.IsClineInSplArray(100));
}
