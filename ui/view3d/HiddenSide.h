#pragma once
// The side of a closed surface that an orthographic view sees from behind. Along every line of
// sight the first point of a closed surface is one whose outside faces the viewer, so the faces
// turned away lie behind those turned towards it: a hidden-line picture needs neither their depth
// nor the edges between two of them. Made once per change of the mesh.
#include <cstdint>
#include <vector>

class CHiddenSide {
public:
    // vertices: a vertex's position first in each run of stride floats; triangles: three vertex
    // indices each; lines: two vertex indices each, lineFaces the two triangles each line borders.
    // The surface counts as closed when every line borders two triangles that run along it in
    // opposite directions and the triangles enclose a volume.
    void Build(const std::vector<float>& vertices, int stride, const std::vector<std::uint32_t>& triangles,
               const std::vector<std::uint32_t>& lines, const std::vector<std::uint32_t>& lineFaces);
    void Clear();
    bool IsClosed() const { return m_nOutward != 0; }

    // For the current projection and model-view matrices of the context: the side OpenGL is to
    // cull (GL_BACK or GL_FRONT) for the turned-away faces, 0 when the view is not one the rule
    // holds for (a perspective or a shear) or the surface is not closed.
    unsigned CullFace() const;

private:
    // The direction of growing depth in model coordinates and the normal of the window plane;
    // false for a view the rule does not hold for.
    static bool ViewOf(double depth[3], double window[3]);

    int m_nOutward = 0;  // +1: the triangles run counter-clockwise seen from outside; -1 clockwise
};
