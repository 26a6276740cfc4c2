// OBJ text of a mesh.
#include "ui/doc/ObjWriter.h"

#include <charconv>

#include "core/piece/CToyMesh.h"

namespace lumvane {

namespace {

void Put(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void Put(std::string& out, int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

std::string WriteObjText(const qorb::CToyMesh& mesh, double scale) {
    const int V = mesh.GetVSize(), F = mesh.GetFSize();
    const bool uv = mesh.m_bHasTexCoord;
    std::string out;
    out.reserve(std::size_t(V) * (uv ? 64 : 40) + std::size_t(F) * (uv ? 48 : 28) + 64);
    out += "# Corvane OBJ\n";
    for (int i = 0; i < V; ++i) {
        const qorb::Pnt3& p = mesh.GetV(i).Co3d();
        out += "v ";
        Put(out, p.x / scale);
        out += ' ';
        Put(out, p.y / scale);
        out += ' ';
        Put(out, p.z / scale);
        out += '\n';
    }
    if (uv)
        for (int i = 0; i < V; ++i) {
            const qorb::Pnt2& t = mesh.GetV(i).UV();
            out += "vt ";
            Put(out, t.x);
            out += ' ';
            Put(out, t.y);
            out += '\n';
        }
    for (int i = 0; i < F; ++i) {
        const qorb::ZFace& f = mesh.GetF(i);
        out += 'f';
        for (int k = 0; k < 3; ++k) {
            out += ' ';
            const int n = f.GetIndex(k) + 1;
            Put(out, n);
            if (uv) {
                out += '/';
                Put(out, n);
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace lumvane
