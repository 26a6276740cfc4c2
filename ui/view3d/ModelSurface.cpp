/*
 * Draws the model mesh with fixed-function OpenGL, as shaded faces, outlines or a two-pass
 * transparent surface. The pass stores the style, scene and texture helper in members, sets the
 * current colour, and picks one operation by render mode. Each operation sets its own GL state and
 * hands the mesh to one dispatcher, which uses the cached buffers or, for textured faces,
 * immediate mode. The operations read the stored members and take the current colour as input, so
 * the pass has to set both first.
 */
#include "ui/view3d/ModelSurface.h"

#include <GL/gl.h>

#include "core/piece/CToyMesh.h"
#include "qorb/Scene.h"
#include "render/Cgl.h"

namespace {

// The colour in force when an operation starts is the colour when it ends.
class SavedColor {
public:
    // Reads GL state, which is not allowed between glBegin and glEnd, so an instance must be made
    // outside such a pair.
    SavedColor() { glGetFloatv(GL_CURRENT_COLOR, m_c); }
    ~SavedColor() { glColor4fv(m_c); }
    SavedColor(const SavedColor&) = delete;
    SavedColor& operator=(const SavedColor&) = delete;

private:
    GLfloat m_c[4];
};

// COLORREF keeps red in the low byte: 0x0000FF gives red 1.0, green 0 and blue 0.
void SetColor(COLORREF c, double alpha) {
    glColor4d(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, alpha);
}

// The offset pushes filled faces slightly back in depth, so lines drawn on the same surface are
// not broken up by it. Pair it with EndOffset, or the offset stays on for later fills.
void FillBothFacesWithOffset() {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glLineWidth(1);
}

void EndOffset() {
    glDepthMask(GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

} // namespace

void CModelSurface::DrawModelSurface(int renderMode, const qorb::CToyMesh& mesh, const ModelSurfaceStyle& style,
                                     qorb::C3DScene* scene, Cgl* gl) {
    SavedColor saved;
    m_Style = style;
    m_pScene = scene;
    m_pGL = gl;
    // Textured faces start from a light opaque grey; the style's opacity applies to the plain
    // surface alone.
    if (style.showTexture)
        glColor4d(0.8, 0.8, 0.8, 1.0);
    else
        SetColor(style.model, style.opacity);
    if (renderMode == 1)
        DrawSurfaceShaded(mesh);
    else if (renderMode == 0)
        DrawSurfaceWire(mesh);
    else if (renderMode == 2 || renderMode == 3)
        DrawSurfaceTransparent(mesh);
}

void CModelSurface::DrawSurfaceShaded(const qorb::CToyMesh& mesh) {
    SavedColor saved;
    FillBothFacesWithOffset();
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    DrawMeshTriangles(mesh, m_Style.showTexture ? kTextured : kPlain);
    EndOffset();
}

void CModelSurface::DrawSurfaceWire(const qorb::CToyMesh& mesh) {
    SavedColor saved;
    SetColor(m_Style.wire, 1.0);
    DrawMeshTriangles(mesh, kOutline);
}

void CModelSurface::DrawSurfaceTransparent(const qorb::CToyMesh& mesh) {
    SavedColor saved;
    GLfloat model[4];
    // The model colour, alpha included, is read back here because white replaces it for the depth
    // pass; the blended pass restores it.
    glGetFloatv(GL_CURRENT_COLOR, model);
    FillBothFacesWithOffset();
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    const int variant = m_Style.showTexture ? kTextured : kPlain;
    // The nearest surface into the depth buffer first, so that only it is blended in.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    DrawMeshTriangles(mesh, variant);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4fv(model);
    // With alpha 0.6 a pixel becomes 0.6 of the surface colour plus 0.4 of what was there. The
    // same triangles with the same offset meet their own depths from the first pass, so the depth
    // function must accept equal values.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawMeshTriangles(mesh, variant);
    glDisable(GL_BLEND);
    EndOffset();
}

void CModelSurface::DrawMeshTriangles(const qorb::CToyMesh& mesh, int variant) {
    SavedColor saved;
    if (variant == kPlain)
        m_Buffers.DrawTriangles(mesh);
    else if (variant == kOutline)
        m_Buffers.DrawOutlines(mesh);
    else if (variant == kTextured)
        DrawTexturedFaces(mesh);
}

void CModelSurface::DrawTexturedFaces(const qorb::CToyMesh& mesh) {
    if (!m_pScene || !m_pGL) return;
    const qorb::TexPaint& paint = mesh.m_TexPaint;
    const int faces = mesh.GetFSize();
    const int records = int(paint.m_FaceRecords.size());
    // A group needs both a face list and a texture slot, so the shorter array ends the loop.
    for (int g = 0; g < int(paint.m_RecordsPerImage.size()) && g < int(paint.m_ImageTextures.size()); ++g) {
        const int slot = paint.m_ImageTextures[g];
        if (slot < 0 || slot >= int(m_pScene->GetTextureCount())) continue;
        qorb::Texture* texture = m_pScene->GetTexture(slot);
        if (!texture) continue;
        m_pGL->SetTexture(texture);
        glBegin(GL_TRIANGLES);
        for (int f : paint.m_RecordsPerImage[g]) {
            if (f < 0 || f >= faces || f >= records || !mesh.GetF(f).GetVisible()) continue;
            const qorb::_TexPaintRecord& r = paint.m_FaceRecords[f];
            // Corner k takes the first corner of its texture rectangle, the midpoint after it the last.
            auto corner = [&](int k) {
                glTexCoord2d(r.uv[k][0].x, r.uv[k][0].y);
                glNormal3d(r.cornerNormals[k].x, r.cornerNormals[k].y, r.cornerNormals[k].z);
                glVertex3d(r.corners[k].x, r.corners[k].y, r.corners[k].z);
            };
            auto mid = [&](int k) {
                glTexCoord2d(r.uv[k][3].x, r.uv[k][3].y);
                glNormal3d(r.edgeNormals[k].x, r.edgeNormals[k].y, r.edgeNormals[k].z);
                glVertex3d(r.edgeMids[k].x, r.edgeMids[k].y, r.edgeMids[k].z);
            };
            // Each face is drawn as four triangles. This loop makes the three at the corners: k =
            // 0 gives corner 0, mid 0, mid 2; k = 1 gives corner 1, mid 1, mid 0; k = 2 gives
            // corner 2, mid 2, mid 1.
            for (int k = 0; k < 3; ++k) {
                corner(k);
                mid(k);
                mid((k + 2) % 3);
            }
            // The fourth triangle joins the three midpoints, in the same turning direction as the
            // corner ones.
            mid(0);
            mid(1);
            mid(2);
        }
        // The batch must end before the texture is released, since textures cannot be rebound
        // between glBegin and glEnd.
        glEnd();
        m_pGL->ReleaseTexture(texture);
    }
}
