#pragma once
// What the record benchmarks share: their piece, a timer, and their yardstick, a piece's positions,
// normals and faces (corners and sub-mesh id) written and read straight through a stream, with the
// separators the records write between values and nothing else: no tags, no counts, no rebuild after
// reading.
#include <chrono>
#include <memory>

#include "core/piece/CToyMesh.h"
#include "qorb/Stream.h"

namespace bench_raw {

// A grid of about `faces` triangles, gently curved so the normals vary.
inline std::unique_ptr<qorb::CToyMesh> CurvedGrid(int faces, int id = -1) {
    using qorb::Pnt3;
    int n = 1;
    while (2 * n * n < faces) ++n;
    auto t = std::make_unique<qorb::CToyMesh>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            qorb::ZVert v;
            v.Co3d() = Pnt3(i, j, 0.001 * (i * i + j * j));
            v.Co2d() = Pnt3(i, j, 0);
            v.Normal() = Pnt3(0, 0, 1);
            t->SetV(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            qorb::ZFace f1, f2;
            f1.SetVertex(a, b, c);
            f2.SetVertex(a, c, d);
            t->SetF(f1);
            t->SetF(f2);
        }
    t->m_MeshId = id;
    return t;
}

inline double Seconds(auto&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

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
