#pragma once
// The model surface as OpenGL buffers: one vertex buffer (position and normal of every vertex) and the
// triangles of the visible faces as an index buffer; for the wireframe, the triangles' corners with the
// weights that tell a pixel's distance from its sides (shared between triangles where they can be). They are built once (the
// wireframe's when it is first drawn) and drawn on every frame; only a change of the mesh or of the
// faces' visible flags (Invalidate, or a vertex or face count that no longer matches) builds them
// again. For a closed surface the passes leave out its side turned away from the viewer
// (HiddenSide.h). An OpenGL context must be current, the same one each time.
#include <cstdint>
#include <vector>

#include "ui/view3d/HiddenSide.h"

namespace qorb {
class ZBaseMesh;
}

class CSurfaceBuffers {
public:
    CSurfaceBuffers() = default;
    CSurfaceBuffers(const CSurfaceBuffers&) = delete;
    CSurfaceBuffers& operator=(const CSurfaceBuffers&) = delete;
    ~CSurfaceBuffers() = default;  // Release (with the context current) frees the buffer objects

    // The next draw builds the buffers again.
    void Invalidate() { m_bValid = false; }
    bool IsValid() const { return m_bValid; }
    // How often the buffers were built: a frame where nothing changed adds nothing.
    int BuildCount() const { return m_nBuilds; }
    int TriangleCount() const { return m_nTriangles; }
    // The edges of the visible faces, each once.
    int LineCount() const { return m_nLines; }
    // The corners of the wireframe's triangles (a vertex copied where its triangles need it); 0 until
    // the wireframe is first drawn.
    int WireCornerCount() const { return m_nWireCorners; }
    // Whether the surface is closed, so that the hidden-line passes can leave its far side out; the
    // setting turns that off (on by default).
    bool IsClosed() const { return m_Hidden.IsClosed(); }
    void SetCullHiddenSide(bool on) {
        if (on != m_bCullHidden) m_bValid = false;
        m_bCullHidden = on;
    }

    // One triangle list over the visible faces, each corner with its vertex normal; of a closed
    // surface only the side turned towards the viewer (the one the picture and the depth that hides
    // lines behind the surface need).
    void DrawTriangles(const qorb::ZBaseMesh& mesh);
    // Each edge of the visible faces as a line a pixel wide in the current colour, with the depth of
    // the nearest surface, so that the edges behind it stay hidden; an edge with a visible face on one
    // side only shows too. Of a closed surface only the faces turned towards the viewer are drawn.
    void DrawOutlines(const qorb::ZBaseMesh& mesh);
    // Deletes the buffer objects; the context they were made in must be current.
    void Release();

private:
    void Update(const qorb::ZBaseMesh& mesh);
    void UpdateWire(const qorb::ZBaseMesh& mesh);
    void BindVertices();
    void UnbindVertices();

    unsigned m_Vbo = 0, m_TriIbo = 0, m_WireVbo = 0, m_WireIbo = 0, m_WireProgram = 0;
    int m_nTriangles = 0, m_nLines = 0, m_nWireCorners = 0;
    std::vector<std::uint32_t> m_Triangles;  // as in m_TriIbo, for the wireframe's corners
    std::vector<std::uint8_t> m_Open;        // per triangle: bit k, its side across from corner k has no drawn face beyond
    CHiddenSide m_Hidden;
    bool m_bCullHidden = true;
    int m_nVertices = -1, m_nFaces = -1;
    bool m_bValid = false, m_bWireValid = false;
    int m_nBuilds = 0;
};
