/*
 * Hands out a box tree per mesh, building it on demand and keeping it under the mesh's address. A
 * look-up compares the geometry stamp and the vertex and face counts with those of the stored
 * tree, and rebuilds on a difference. While a hold is active, a mesh already looked up skips even
 * that comparison. The returned reference lasts until that tree is rebuilt or the map is emptied.
 */
#include "ui/edit3d/MeshPickTrees.h"

#include <cassert>
#include <cstring>

namespace {

// Keeps a few meshes; pieces come and go, and a stale entry only costs memory.
constexpr size_t kMaxTrees = 256;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t Bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

[[maybe_unused]] std::uint64_t Fingerprint(const qorb::ZBaseMesh& mesh) {
    std::uint64_t h = Mix(std::uint64_t(mesh.GetVSize()), std::uint64_t(mesh.GetFSize()));
    for (int i = 0; i < mesh.GetVSize(); ++i) {
        const qorb::Pnt3& p = mesh.GetV(i).Co3d();
        h = Mix(h, Bits(p.x) ^ (Bits(p.y) * 31) ^ (Bits(p.z) * 1031));
    }
    for (int i = 0; i < mesh.GetFSize(); ++i) {
        const qorb::ZFace& f = mesh.GetF(i);
        // Two indexes share one word, the second in the upper half. The 32-bit cast keeps a
        // negative first index from spilling into it.
        h = Mix(h, std::uint64_t(std::uint32_t(f.GetIndex(0))) | (std::uint64_t(std::uint32_t(f.GetIndex(1))) << 32));
        h = Mix(h, std::uint64_t(std::uint32_t(f.GetIndex(2))));
    }
    return h;
}

} // namespace

const TBBoxTree& CMeshPickTrees::TreeFor(const qorb::ZBaseMesh& mesh) {
    auto it = m_trees.find(&mesh);
    if (m_holds > 0 && it != m_trees.end() && it->second.tree && m_checked.count(&mesh)) return *it->second.tree;
    if (m_holds > 0) m_checked.insert(&mesh);
    const Key key{mesh.GetGeometryStamp(), mesh.GetVSize(), mesh.GetFSize()};
    if (it != m_trees.end() && it->second.tree && it->second.key == key) {
        // A writer that moved vertices without marking the mesh would leave the tree behind.
        assert(it->second.fingerprint == Fingerprint(mesh));
        return *it->second.tree;
    }
    if (it == m_trees.end()) {
        if (m_trees.size() >= kMaxTrees) m_trees.clear();
        it = m_trees.emplace(&mesh, Entry{}).first;
    }
    const int n = mesh.GetFSize(), nv = mesh.GetVSize();
    auto* leaves = new TBBoxLeaf[size_t(n > 0 ? n : 1)];
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const qorb::ZFace& f = mesh.GetF(i);
        TBBox box;
        box.SetEmpty();
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const int v = f.GetIndex(k);
            if (v < 0 || v >= nv) {
                ok = false;
                break;
            }
            box.Include(mesh.GetV(v).Co3d());
        }
        // A face with an index outside the vertices gets no leaf, but the others keep their face
        // numbers: if face 1 of three is bad, the leaves are 0 and 2.
        if (ok) leaves[used++] = TBBoxLeaf(i, box);
    }
    auto tree = std::make_unique<TBBoxTree>();
    tree->BuildTree(leaves, used);
    it->second.tree = std::move(tree);
    it->second.key = key;
#ifndef NDEBUG
    it->second.fingerprint = Fingerprint(mesh);
#endif
    ++m_builds;
    return *it->second.tree;
}
