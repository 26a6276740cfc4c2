#pragma once
// Small lines, networks and a two-triangle mesh for the cut-line tests.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "qorb/Stream.h"

namespace linefix {

using qorb::C3DLine;
using qorb::CSeamLine;
using qorb::Pnt3;

// A straight line from a (in face fa) to b (in face fb).
inline C3DLine Line(Pnt3 a, int fa, Pnt3 b, int fb, int layer = 0, int type = 0, int id = -1) {
    C3DLine l;
    l.cpt[0] = a;
    l.cpt[1] = b;
    l.cf[0] = fa;
    l.cf[1] = fb;
    l.layer = layer;
    l.type = type;
    l.id = id;
    return l;
}

// The unit square in z = 0 split along (1,0)-(0,1): face 0 = (0,1,2), face 1 = (2,1,3).
inline qorb::ZBaseMesh Square() {
    qorb::ZBaseMesh m;
    m.SetVSize(4);
    m.GetV(0).Co3d() = Pnt3(0, 0, 0);
    m.GetV(1).Co3d() = Pnt3(1, 0, 0);
    m.GetV(2).Co3d() = Pnt3(0, 1, 0);
    m.GetV(3).Co3d() = Pnt3(1, 1, 0);
    m.SetFSize(2);
    m.GetF(0).SetVertex(0, 1, 2);
    m.GetF(1).SetVertex(2, 1, 3);
    m.CreateEdgeInfoOfMesh();
    return m;
}

inline bool Same(const Pnt3& a, const Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
#define EXPECT_PNT(a, b) EXPECT_TRUE(linefix::Same((a), (b)))

inline std::string Bytes(const qorb::CmemStream& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// Little-endian byte forms for spelling out expected binary records.
struct Bin {
    std::string b;
    Bin& tag(const char* t) {
        b += t;
        return *this;
    }
    Bin& i32(int32_t v) {
        uint32_t u = uint32_t(v);
        for (int k = 0; k < 4; ++k) b += char(u >> (8 * k));
        return *this;
    }
    Bin& f64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int k = 0; k < 8; ++k) b += char(u >> (8 * k));
        return *this;
    }
};

}  // namespace linefix
