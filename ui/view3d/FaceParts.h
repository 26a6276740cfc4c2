#pragma once
// The connected parts of a triangle mesh across its face neighbours, from one union-find pass over
// the faces in order (no queue jumping about the mesh).
#include <algorithm>
#include <numeric>
#include <vector>

// One label per face: the smallest face index of its part. next(f, k) is neighbour k (0..2) of face
// f, -1 or out of range for none.
template <class Next>
std::vector<int> FaceComponents(int faces, Next next) {
    std::vector<int> parent(static_cast<size_t>(faces > 0 ? faces : 0));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int a) {
        while (parent[size_t(a)] != a) {
            parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
            a = parent[size_t(a)];
        }
        return a;
    };
    for (int f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k) {
            const int g = next(f, k);
            if (g < 0 || g >= faces) continue;
            const int a = find(f), b = find(g);
            if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
        }
    for (int f = 0; f < faces; ++f) parent[size_t(f)] = find(f);
    return parent;
}
