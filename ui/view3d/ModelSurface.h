#pragma once
// The model surface pass of the 3D view by render mode: 0 hidden-line wire, 1 smooth shaded, 2 and 3
// transparent; with the model-texture display on, the faces of each texture group with their texture.
// Plain and outline drawing come from buffers built once per change of the mesh (SurfaceBuffers.h).
// Each operation leaves the current colour as it found it.
#include "platform/WinTypes.h"
#include "ui/view3d/SurfaceBuffers.h"

class Cgl;
namespace qorb {
class CToyMesh;
class C3DScene;
}

// What the pass reads of the view.
struct ModelSurfaceStyle {
    COLORREF model = 0;      // red in the low byte
    double opacity = 1.0;    // alpha of the model colour
    COLORREF wire = 0;
    bool showTexture = false;
};

class CModelSurface {
public:
    enum Variant { kPlain = 0, kOutline = 1, kTextured = 2 };
    // Alpha of the model colour in the transparent modes.
    static constexpr double kTransparentOpacity = 0.6;

    // The pass: sets the colour and draws in the render mode; any other mode draws nothing. scene and
    // gl give the textures of the textured variant (none: no textured faces).
    void DrawModelSurface(int renderMode, const qorb::CToyMesh& mesh, const ModelSurfaceStyle& style,
                          qorb::C3DScene* scene, Cgl* gl);
    void DrawSurfaceShaded(const qorb::CToyMesh& mesh);
    void DrawSurfaceWire(const qorb::CToyMesh& mesh);
    void DrawSurfaceTransparent(const qorb::CToyMesh& mesh);
    void DrawMeshTriangles(const qorb::CToyMesh& mesh, int variant);

    CSurfaceBuffers& Buffers() { return m_Buffers; }

private:
    void DrawTexturedFaces(const qorb::CToyMesh& mesh);

    CSurfaceBuffers m_Buffers;
    ModelSurfaceStyle m_Style;
    qorb::C3DScene* m_pScene = nullptr;
    Cgl* m_pGL = nullptr;
};
