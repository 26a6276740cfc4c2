#pragma once
// Checks that a mesh changed in place is still a surface.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/piece/CToyMesh.h"

namespace flatfix {

using namespace qorb;

// The mesh is still a surface: each edge once, every face's references and neighbours agreeing
// with its corners, each inner edge between two faces that run it in opposite directions.
inline void ExpectConsistent(CToyMesh& m, const std::string& name) {
    std::set<std::pair<int, int>> seen;
    for (int e = 0; e < m.GetESize(); ++e) {
        const int a = m.GetE(e).p(0), b = m.GetE(e).p(1);
        EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << name << ": edge doubled " << a << " " << b;
        for (int s = 0; s < 2; ++s) {
            const int f = m.GetE(e).GetFIdx(s);
            if (f < 0) continue;
            ASSERT_LT(f, m.GetFSize());
            EXPECT_GE(m.GetF(f).CornerOf(a), 0) << name;
            EXPECT_GE(m.GetF(f).CornerOf(b), 0) << name;
        }
    }
    for (int f = 0; f < m.GetFSize(); ++f) {
        const ZFace& face = m.GetF(f);
        for (int i = 0; i < 3; ++i) {
            const int e = face.GetEdgeRef(i);
            ASSERT_GE(e, 0) << name;
            const ZEdge& E = m.GetE(e);
            const int u = face.p(i), w = face.p((i + 1) % 3);
            EXPECT_TRUE((E.p(0) == u && E.p(1) == w) || (E.p(0) == w && E.p(1) == u)) << name;
            const int other = E.GetFIdx(0) == f ? E.GetFIdx(1) : E.GetFIdx(0);
            EXPECT_EQ(face.GetAdjacent(i), other) << name;
            if (other >= 0) {
                const ZFace& g = m.GetF(other);
                const int k = g.CornerOf(w);
                ASSERT_GE(k, 0);
                EXPECT_EQ(g.p((k + 1) % 3), u) << name << ": faces " << f << " and " << other << " disagree";
            }
        }
        for (int i = 0; i < 3; ++i) {
            bool listed = false;
            for (int g : m.GetV(face.p(i)).AdjF()) listed |= g == f;
            EXPECT_TRUE(listed) << name;
        }
    }
}

}  // namespace flatfix
