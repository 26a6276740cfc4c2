#pragma once
// What the engine's pickers draw into the selection buffer, and the facing test they share.
#include <GL/gl.h>

#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"
#include "qorb/Pnt.h"

namespace pickdraw {

// A point as single floats, as the pick passes give it.
inline void Point(const qorb::Pnt3& p) {
    glBegin(GL_POINTS);
    glVertex3f(float(p.x), float(p.y), float(p.z));
    glEnd();
}

inline void Segment(const qorb::Pnt3& a, const qorb::Pnt3& b) {
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

// Face f as one triangle, with the vertex normals when asked.
inline void Triangle(const qorb::ZBaseMesh& mesh, int f, bool normals) {
    const qorb::ZFace& face = mesh.GetF(f);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 3; ++k) {
        const qorb::ZVert& v = mesh.GetV(face.GetIndex(k));
        if (normals) glNormal3d(v.Normal().x, v.Normal().y, v.Normal().z);
        glVertex3d(v.Co3d().x, v.Co3d().y, v.Co3d().z);
    }
    glEnd();
}

// A face of mesh turned towards dir.
inline bool FacesDir(const qorb::ZBaseMesh& mesh, int face, const qorb::Pnt3& dir) {
    return face >= 0 && face < mesh.GetFSize() && IsSharpAngleOf2Vectors(mesh.GetF(face).Normal(), dir);
}

} // namespace pickdraw
