#pragma once
// One box tree over the faces of each mesh the pickers look at, kept until the mesh's vertices or
// faces change (the mesh's geometry stamp moves), so that a pick draws only the faces near its line
// instead of the whole mesh. Builds with assertions also check a fingerprint of the geometry.
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "core/mesh/ZBaseMesh.h"
#include "core/slice/BBoxTree.h"

class CMeshPickTrees {
public:
    // The tree of mesh, built now when the mesh is new or changed since the last call.
    const TBBoxTree& TreeFor(const qorb::ZBaseMesh& mesh);
    int BuildCount() const { return m_builds; }
    // While one lives, a mesh is checked only at its first look-up: nothing moves during one pick.
    class Hold {
    public:
        explicit Hold(CMeshPickTrees& t) : m_t(t) { ++m_t.m_holds; }
        ~Hold() {
            if (--m_t.m_holds == 0) m_t.m_checked.clear();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CMeshPickTrees& m_t;
    };
    void Clear() { m_trees.clear(); }

private:
    struct Key {
        std::uint64_t stamp = 0;
        int vertices = -1, faces = -1;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::uint64_t fingerprint = 0;  // checked only by builds with assertions
        std::unique_ptr<TBBoxTree> tree;
    };
    std::map<const qorb::ZBaseMesh*, Entry> m_trees;
    int m_builds = 0;
    int m_holds = 0;
    std::set<const qorb::ZBaseMesh*> m_checked;
};
