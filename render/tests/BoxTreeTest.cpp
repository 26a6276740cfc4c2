// The box tree's build rules, and its line query against CGAL's AABB_tree on a public scanned mesh
// (the Stanford bunny of CGAL's demo data).
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include "render/PickCull.h"
#include "testsupport/CgalDemoData.h"

using qorb::Pnt3;
namespace fs = std::filesystem;

namespace {

TBBoxLeaf* LeavesAt(const std::vector<Pnt3>& centres, double half = 0.5) {
    auto* leaves = new TBBoxLeaf[centres.size()];
    for (size_t i = 0; i < centres.size(); ++i) {
        const Pnt3 h(half, half, half);
        leaves[i] = TBBoxLeaf(int(i), TBBox(centres[i] - h, centres[i] + h));
    }
    return leaves;
}

struct Mesh {
    std::vector<Pnt3> v;
    std::vector<std::array<int, 3>> f;
};

// The bunny from the demo data archive, unpacked into a folder of the test's own.
bool LoadBunny(Mesh& m) {
    if (!corvane::testing::HaveCgalDemoData()) return false;
    const fs::path dir = fs::temp_directory_path() / ("corvane-bunny-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const bool ok = corvane::testing::ExtractCgalDemoMeshes(dir, {"bunny00.off"});
    bool read = false;
    if (ok) {
        std::ifstream in(corvane::testing::CgalDemoMesh(dir, "bunny00.off"));
        std::string head;
        int nv = 0, nf = 0, ne = 0;
        if (in >> head >> nv >> nf >> ne && head == "OFF" && nv > 0 && nf > 0) {
            m.v.resize(size_t(nv));
            for (Pnt3& p : m.v) in >> p.x >> p.y >> p.z;
            for (int i = 0; i < nf; ++i) {
                int k = 0;
                std::array<int, 3> t{};
                in >> k >> t[0] >> t[1] >> t[2];
                if (k == 3) m.f.push_back(t);
            }
            read = bool(in) && !m.f.empty();
        }
    }
    fs::remove_all(dir);
    return read;
}

} // namespace

TEST(BoxTreeBuild, TwoLeavesEqualCentresAndNodeCount) {
    {
        TBBoxTree tree;
        tree.BuildTree(LeavesAt({Pnt3(0, 0, 0), Pnt3(5, 0, 0)}), 2);
        EXPECT_EQ(tree.nodeCount, 1);
        const TBBoxInternal* root = tree.RootNode();
        ASSERT_TRUE(root && root->lower && root->upper);
        EXPECT_TRUE(root->lower->IsLeaf());
        EXPECT_TRUE(root->upper->IsLeaf());
        EXPECT_EQ(static_cast<const TBBoxLeaf*>(root->lower)->index, 0) << "below the centre: first child";
        EXPECT_EQ(static_cast<const TBBoxLeaf*>(root->upper)->index, 1);
    }
    {
        // Every centre on the split axis equal (x wins the tie of equal extents): halves by count.
        std::vector<Pnt3> c(7, Pnt3(1, 2, 3));
        TBBoxTree tree;
        tree.BuildTree(LeavesAt(c, 3.0), 7);
        std::function<int(const TBBoxNode*)> count = [&](const TBBoxNode* n) -> int {
            if (!n) return 0;
            if (n->IsLeaf()) return 1;
            auto* in = static_cast<const TBBoxInternal*>(n);
            return count(in->lower) + count(in->upper);
        };
        EXPECT_EQ(count(tree.RootNode()->lower), 3);
        EXPECT_EQ(count(tree.RootNode()->upper), 4);
    }
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int n : {2, 3, 17, 1000}) {
        std::vector<Pnt3> c;
        for (int i = 0; i < n; ++i) c.push_back(Pnt3(u(rng), u(rng), u(rng)));
        TBBoxTree tree;
        tree.BuildTree(LeavesAt(c), n);
        EXPECT_LE(tree.nodeCount, n - 1) << n;
    }
}

// Every face a ray meets (by CGAL) is among the leaves the query returns; the exact triangle test on
// those leaves then gives CGAL's set exactly.
TEST(BoxTreeQuery, RayHitsAgreeWithCgalOnTheBunny) {
    Mesh m;
    if (!LoadBunny(m)) GTEST_SKIP() << "libcgal-demo data not installed";
    using K = CGAL::Simple_cartesian<double>;
    std::vector<K::Triangle_3> tris;
    std::vector<int> faceOf;
    const int nf = int(m.f.size());
    auto* leaves = new TBBoxLeaf[size_t(nf)];
    int n = 0;
    for (int i = 0; i < nf; ++i) {
        const Pnt3 &a = m.v[size_t(m.f[size_t(i)][0])], &b = m.v[size_t(m.f[size_t(i)][1])], &c = m.v[size_t(m.f[size_t(i)][2])];
        if ((b - a).Cross(c - a).GetLength() == 0) continue;  // CGAL refuses degenerate triangles
        tris.emplace_back(K::Point_3(a.x, a.y, a.z), K::Point_3(b.x, b.y, b.z), K::Point_3(c.x, c.y, c.z));
        TBBox box;
        box.SetEmpty();
        box.Include(a);
        box.Include(b);
        box.Include(c);
        leaves[n] = TBBoxLeaf(n, box);
        faceOf.push_back(i);
        ++n;
    }
    TBBoxTree tree;
    tree.BuildTree(leaves, n);
    using Prim = CGAL::AABB_triangle_primitive<K, std::vector<K::Triangle_3>::const_iterator>;
    CGAL::AABB_tree<CGAL::AABB_traits<K, Prim>> cgal(tris.cbegin(), tris.cend());

    Pnt3 lo = m.v[0], hi = m.v[0];
    for (const Pnt3& p : m.v) {
        lo = qorb::Min(lo, p);
        hi = qorb::Max(hi, p);
    }
    const Pnt3 mid = (lo + hi) * 0.5, ext = hi - lo;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::normal_distribution<double> g(0, 1);
    int rays = 0, hits = 0;
    for (int r = 0; r < 200; ++r) {
        const Pnt3 origin = mid + Pnt3(u(rng) * ext.x, u(rng) * ext.y, u(rng) * ext.z) * 3.0;
        const Pnt3 target = mid + Pnt3(u(rng) * ext.x, u(rng) * ext.y, u(rng) * ext.z) * 0.8;
        const Pnt3 dir = target - origin;
        std::vector<Prim::Id> ids;
        cgal.all_intersected_primitives(K::Ray_3(K::Point_3(origin.x, origin.y, origin.z), K::Vector_3(dir.x, dir.y, dir.z)),
                                        std::back_inserter(ids));
        std::set<int> expect;
        for (auto id : ids) expect.insert(int(id - tris.cbegin()));

        std::vector<int> cand;
        CollectLeavesNearLine(tree, origin, dir, 0, cand);
        std::set<int> candidates(cand.begin(), cand.end());
        for (int f : expect) ASSERT_TRUE(candidates.count(f)) << "ray " << r << " face " << f;
        std::set<int> got;
        for (int f : cand) {
            const K::Triangle_3& t = tris[size_t(f)];
            const Pnt3 a(t[0].x(), t[0].y(), t[0].z()), b(t[1].x(), t[1].y(), t[1].z()), c(t[2].x(), t[2].y(), t[2].z());
            const Pnt3 e1 = b - a, e2 = c - a, p = dir.Cross(e2);
            const double det = e1.dotmultiple(p);
            if (det == 0) continue;
            const Pnt3 s = origin - a;
            const double uu = s.dotmultiple(p) / det, vv = dir.dotmultiple(s.Cross(e1)) / det;
            const double tt = e2.dotmultiple(s.Cross(e1)) / det;
            if (uu >= 0 && vv >= 0 && uu + vv <= 1 && tt >= 0) got.insert(f);
        }
        EXPECT_EQ(got, expect) << "ray " << r;
        EXPECT_LT(cand.size(), size_t(n) / 10) << "the query prunes";
        ++rays;
        hits += !expect.empty();
    }
    EXPECT_EQ(rays, 200);
    EXPECT_GT(hits, 50);
    (void)faceOf;
}
