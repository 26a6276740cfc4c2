#pragma once
// The model surface as OpenGL buffers: one vertex buffer (position and normal of every vertex), the
// triangles of the visible faces and their edges, each once, as index buffers. They are built once and drawn
// on every frame; only a change of the mesh or of the faces' visible flags (Invalidate, or a vertex
// or face count that no longer matches) builds them again. For a closed surface the passes leave out
// its side turned away from the viewer (HiddenSide.h): its triangles, and the edges of that side,
// whose list is made again when the view direction changes. An OpenGL context must be
// current, the same one each time.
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
    int LineCount() const { return m_nLines; }
    // The lines the last outline pass drew.
    int DrawnLineCount() const { return m_nDrawnLines; }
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
    // Each edge of the visible faces as one line (an edge two visible faces share is drawn once);
    // of a closed surface only the edges of faces turned towards the viewer.
    void DrawOutlines(const qorb::ZBaseMesh& mesh);
    // Deletes the buffer objects; the context they were made in must be current.
    void Release();

private:
    void Update(const qorb::ZBaseMesh& mesh);
    void BindVertices();
    void UnbindVertices();

    unsigned m_Vbo = 0, m_TriIbo = 0, m_LineIbo = 0, m_SeenIbo = 0;
    int m_nTriangles = 0, m_nLines = 0, m_nDrawnLines = 0;
    CHiddenSide m_Hidden;
    bool m_bCullHidden = true;
    std::uint64_t m_nSeenUploaded = 0;  // the generation of seen lines in m_SeenIbo
    int m_nSeenLines = 0;
    int m_nVertices = -1, m_nFaces = -1;
    bool m_bValid = false;
    int m_nBuilds = 0;
};
