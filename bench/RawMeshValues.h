#pragma once
// The yardstick of the record benchmarks: a piece's positions, normals and faces (corners and
// sub-mesh id) written and read straight through a stream, with the separators the records write
// between values and nothing else: no tags, no counts, no rebuild after reading.
#include "core/piece/CToyMesh.h"
#include "qorb/Stream.h"

namespace bench_raw {

// The stream's own type (not its base) as the records' callers have it, so nothing is left virtual that
// need not be.
template <class Out>
void WriteValues(Out& s, const qorb::CToyMesh& piece) {
    for (const qorb::ZVert& v : piece.m_vertices) s << v.Co3d().x << " " << v.Co3d().y << " " << v.Co3d().z << "\n";
    for (const qorb::ZVert& v : piece.m_vertices)
        s << v.Normal().x << " " << v.Normal().y << " " << v.Normal().z << "\n";
    for (const qorb::ZFace& f : piece.m_faces)
        s << f.GetIndex(0) << " " << f.GetIndex(1) << " " << f.GetIndex(2) << " " << f.GetSubMeshID() << "\n";
}

// Reads what WriteValues wrote into arrays as long as the piece's; binary mode passes over the
// separators one byte each.
template <class In>
void ReadValues(In& s, bool text, const qorb::CToyMesh& piece, qorb::cvector<qorb::ZVert>& verts,
                qorb::cvector<qorb::ZFace>& faces) {
    char c;
    const auto sep = [&] {
        if (!text) s >> c;
    };
    verts.resize(piece.m_vertices.size());
    faces.resize(piece.m_faces.size());
    for (qorb::ZVert& v : verts) {
        s >> v.Co3d().x; sep(); s >> v.Co3d().y; sep(); s >> v.Co3d().z; sep();
    }
    for (qorb::ZVert& v : verts) {
        s >> v.Normal().x; sep(); s >> v.Normal().y; sep(); s >> v.Normal().z; sep();
    }
    for (qorb::ZFace& f : faces) {
        int x[4];
        for (int& k : x) { s >> k; sep(); }
        f.SetVertex(x[0], x[1], x[2]);
    }
}

}  // namespace bench_raw
