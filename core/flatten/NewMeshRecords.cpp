// Re-meshing: binding to the piece, the piece's lists, the side table and the copies of split points.
#include <algorithm>

#include "core/flatten/CNewMesh.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

// Binds the re-mesher to one piece and works on the piece's own vertex, face and edge lists
// through pointers, so the piece must outlive this object; the destructor still calls it to report
// changed geometry. Beside those lists stand the side table, indexed by vertex, and the records of
// split points, where duplicatedOriginals and duplicateFirstCopies run in parallel and lead from
// original to copies and back.
CNewMesh::CNewMesh(CToyMesh& piece)
    : mesh(&piece), vertices(&piece.m_vertices), faces(&piece.m_faces), edges(&piece.m_edges) {
    vertexSides.resize(piece.m_vertices.size());
}

CNewMesh::~CNewMesh() {
    if (mesh) mesh->MarkGeometryChanged();
}

bool CNewMesh::IsPtExistedInPolygon(int id, const _Polygon& polygon) const {
    return std::find(polygon.ids.begin(), polygon.ids.end(), id) != polygon.ids.end();
}

// ---- the piece's lists ----

int CNewMesh::GetVSize() const { return int(vertices->size()); }
int CNewMesh::GetESize() const { return int(edges->size()); }
int CNewMesh::GetFSize() const { return int(faces->size()); }
ZVert& CNewMesh::GetV(int i) { return (*vertices)[i]; }
const ZVert& CNewMesh::GetV(int i) const { return (*vertices)[i]; }
ZEdge& CNewMesh::GetE(int i) { return (*edges)[i]; }
const ZEdge& CNewMesh::GetE(int i) const { return (*edges)[i]; }
ZFace& CNewMesh::GetF(int i) { return (*faces)[i]; }
const ZFace& CNewMesh::GetF(int i) const { return (*faces)[i]; }

namespace {

template <class T>
void SetSize(cvector<T>& list, int n) {
    // A negative count empties the list instead of wrapping round to a huge unsigned size.
    const unsigned size = n < 0 ? 0u : unsigned(n);
    if (list.capacity() < size) list.reserve(size);
    list.resize(size);
}

}  // namespace

void CNewMesh::SetVSize(int n) { SetSize(*vertices, n); }
void CNewMesh::SetESize(int n) { SetSize(*edges, n); }
void CNewMesh::SetFSize(int n) { SetSize(*faces, n); }

// ---- sides ----

int CNewMesh::GetSide(int line, int vertex) const {
    if (vertex < 0 || unsigned(vertex) >= vertexSides.size()) return -1;
    for (const IntVec2& p : vertexSides[vertex])
        if (p.x == line) return p.y;
    return -1;
}

void CNewMesh::SetSide(int line, int side, int vertex) {
    if (vertex < 0) return;
    // The table grows to reach the vertex: id 12 with 10 entries makes it 13 long.
    if (unsigned(vertex) >= vertexSides.size()) vertexSides.resize(unsigned(vertex) + 1);
    vertexSides[vertex].push_back(IntVec2(line, side));
}

// ---- copies of split points ----

void CNewMesh::GetCopiedIntersectPtIdx(int, const _IntersectionPoint& point, cvector<int>& ids) const {
    ids.clear();
    ids.push_back(point.id);
    // A mark from 255 up carries the id of a second point: 260 stands for 5, and the copy tables
    // are then not consulted.
    if (point.sideMark >= 255) {
        ids.push_back(point.sideMark - 255);
        return;
    }
    const int n = int(duplicateFirstCopies.size());
    if (n == 0 || duplicatedOriginals.size() != duplicateFirstCopies.size()) return;
    // The copies of entry e: from its first copy up to the next entry's first copy; the last has one.
    auto appendCopies = [&](int e) {
        const int first = duplicateFirstCopies[e];
        // With first copies 100, 103, 107 entry 0 covers 100 to 102, and entry 2 covers 107 alone.
        const int stop = e + 1 < n ? duplicateFirstCopies[e + 1] : first + 1;
        for (int id = first; id < stop; ++id) ids.push_back(id);
    };
    if (point.id < duplicateFirstCopies[0]) {
        const int at = OriginalEntry(point.id);
        if (at < 0) return;
        appendCopies(at);
        return;
    }
    // A copy: the entry whose block holds it, found by binary search over the ascending first copies.
    int e = int(std::lower_bound(duplicateFirstCopies.begin(), duplicateFirstCopies.end(), point.id) -
                duplicateFirstCopies.begin());
    // For id 101 the search over 100, 103, 107 stops at entry 1 and steps back to 0; id 103 stays
    // at 1. The id is at least the first element here, so e cannot fall below 0.
    if (e == n || point.id < duplicateFirstCopies[e]) --e;
    // The original takes the front place, as it does when the list is asked for by the original's
    // own id.
    ids[0] = duplicatedOriginals[e];
    appendCopies(e);
}

int CNewMesh::OriginalEntry(int id) const {
    if (!originalEntries.empty()) return id >= 0 && unsigned(id) < originalEntries.size() ? originalEntries[id] : -1;
    const auto at = std::find(duplicatedOriginals.begin(), duplicatedOriginals.end(), id);
    return at == duplicatedOriginals.end() ? -1 : int(at - duplicatedOriginals.begin());
}

int CNewMesh::FirstCopyEntry(int id) const {
    const auto at = std::lower_bound(duplicateFirstCopies.begin(), duplicateFirstCopies.end(), id);
    return at == duplicateFirstCopies.end() || *at != id ? -1 : int(at - duplicateFirstCopies.begin());
}

void CNewMesh::PushDuplicatedPt(int face, const _IntersectionPoint& point, int side, bool paired) {
    auto record = [&]() {
        _DuplicatedPoint d;
        static_cast<_IntersectionPoint&>(d) = point;
        d.firstFace = face;
        d.sideCode = side;
        d.count = 1;
        d.paired = paired;
        duplicatedPoints.push_back(d);
    };
    // The two pushes of a pair must follow each other directly, because only the last record is
    // compared; the second push just adds its face.
    if (paired) {
        if (!duplicatedPoints.empty() && duplicatedPoints.back().id == point.id)
            duplicatedPoints.back().secondFace = face;
        else
            record();
        return;
    }
    for (_DuplicatedPoint& d : duplicatedPoints)
        if (d.id == point.id) {
            ++d.count;
            // A different side is added while the code is below 3: 1 followed by 2 gives 3, and
            // later pushes only raise the count.
            if (d.sideCode != side && d.sideCode < 3) d.sideCode += side;
            return;
        }
    record();
}

}  // namespace qorb
