// The pieces pass of the frame: every piece as a translucent skin lifted a little along its vertex
// normals, textured or in its deformation colours, then the engine's patch in the highlight colour.
// Triangles go to OpenGL as vertex arrays, so a frame makes one draw call per piece and pass.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// The corners of the chosen faces of a piece, with what each pass needs of them.
class PieceTriangles {
public:
    PieceTriangles(const CToyMesh& piece, double offset) : m_piece(piece), m_offset(offset) {}

    void Add(int f, bool withUV, const float* alphaColor = nullptr) {
        const qorb::ZFace& face = m_piece.GetF(f);
        for (int k = 0; k < 3; ++k) {
            const qorb::ZVert& v = m_piece.GetV(face.p(k));
            const Pnt3& n = v.Normal();
            const Pnt3 p = v.Co3d() + n * m_offset;
            m_pos.insert(m_pos.end(), {p.x, p.y, p.z});
            m_normal.insert(m_normal.end(), {n.x, n.y, n.z});
            if (withUV) m_uv.insert(m_uv.end(), {v.UV().x, v.UV().y});
            if (alphaColor) {
                const qorb::CfColor& c = v.Color();
                m_color.insert(m_color.end(), {c[0], c[1], c[2], *alphaColor});
            }
        }
    }
    bool Valid(int f) const {
        const qorb::ZFace& face = m_piece.GetF(f);
        for (int k = 0; k < 3; ++k)
            if (face.p(k) < 0 || face.p(k) >= m_piece.GetVSize()) return false;
        return true;
    }
    void Draw() const {
        if (m_pos.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, m_pos.data());
        glNormalPointer(GL_DOUBLE, 0, m_normal.data());
        if (!m_uv.empty()) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_DOUBLE, 0, m_uv.data());
        }
        if (!m_color.empty()) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, m_color.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_pos.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

private:
    const CToyMesh& m_piece;
    double m_offset;
    std::vector<double> m_pos, m_normal, m_uv;
    std::vector<float> m_color;
};

// The face's normal faces the viewer.
bool IsFrontFace(const qorb::ZFace& face, const Pnt3& viewDir) { return face.Normal().dotmultiple(viewDir) > 1e-6; }

// A translucent skin without self-overlap: the nearest front faces into the depth buffer, then
// blended once in the current colour.
void DrawSkinTwoPass(const PieceTriangles& front) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glColor4f(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    front.Draw();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(saved);
    glEnable(GL_BLEND);
    front.Draw();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColor4fv(saved);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// The texture drawn last in this pieces pass: pieces that share it need no new upload.
const qorb::Texture* g_passTexture = nullptr;

}  // namespace

void CModelView::DrawPieces() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    for (bool on : m_bTextureTools)
        if (on) return;
    const int n = model->GetUnwrappedMeshSize();
    if (n <= 1) {
        SwitchAnalysisOff();
        return;
    }
    CModelViewDialogHost* host = m_pDialogHost;
    glEnable(GL_BLEND);
    // Textured pieces go last, by texture, so that each image is uploaded once a frame.
    std::vector<std::pair<int, int>> textured;
    for (int i = 0; i + 1 < n; ++i) {
        const CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || (piece->m_Type != 3 && m_bStretchMode)) continue;
        if (piece->m_Type == 2) {
            const qorb::cvector<Pnt3>& pts = piece->m_LoopPts;
            if (pts.empty()) continue;
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0xF0F0);
            glLineWidth(2);
            glColor4f(0, 0, 1, 1);
            glBegin(GL_LINES);
            for (unsigned k = 0; k + 1 < pts.size(); ++k) {
                glVertex3d(pts[k].x, pts[k].y, pts[k].z);
                glVertex3d(pts[k + 1].x, pts[k + 1].y, pts[k + 1].z);
            }
            glEnd();
            glDisable(GL_LINE_STIPPLE);
            continue;
        }
        if (!model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow) continue;
        if (!m_pColorScaleDlg || !host || host->IsColorScaleClosing(*m_pColorScaleDlg)) {
            m_bShowDeform = false;
        } else if (m_bShowDeform && host->ColorScaleNeedsRefresh(*m_pColorScaleDlg)) {
            UpdateDeformColors();
            host->MarkColorScaleRefreshed(*m_pColorScaleDlg);
        }
        if (m_bShowDeform) {
            DrawPieceDeformColors(*piece);
        } else if (m_nRenderMode == 2) {
            if (piece->IsHasTexFile() && piece->GetTexIdx() != -1)
                textured.emplace_back(piece->GetTexIdx(), i);
            else
                DrawPiece(i, 1);
        } else {
            DrawPiece(i, m_nRenderMode);
        }
    }
    std::stable_sort(textured.begin(), textured.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    g_passTexture = nullptr;
    for (const auto& [texture, i] : textured) DrawPiece(i, 2);
    g_passTexture = nullptr;
    if (!textured.empty()) SwitchAnalysisOff();
    glDisable(GL_BLEND);
}

void CModelView::DrawPiece(int index, int renderMode) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc || index < 0) return;
    const CToyMesh* piece = model->GetUnwrappedMesh(index);
    if (!piece || !piece->m_bShow || piece->GetFSize() == 0) return;
    const int faces = piece->GetFSize();

    qorb::C3DScene& scene = doc->GetScene();
    const int t = piece->GetTexIdx();
    // A piece whose index names no loaded image, or that has no coordinates, is drawn untextured.
    if (renderMode == 2 && piece->IsHasTexFile() && t >= 0) {
        if (t >= int(scene.GetTextureCount()) || !piece->m_bHasTexCoord) {
            renderMode = 1;
        } else {
            qorb::Texture* texture = scene.GetTexture(t);
            glColor4f(1, 1, 1, 1);
            if (texture == g_passTexture) {
                glEnable(GL_TEXTURE_2D);
            } else {
                m_gl.SetTexture(texture);
                g_passTexture = texture;
            }
            PieceTriangles tris(*piece, m_dSurfaceOffset);
            for (int f = 0; f < faces; ++f)
                if (tris.Valid(f)) tris.Add(f, true);
            tris.Draw();
            m_gl.ReleaseTexture(texture);
            return;
        }
    }

    const int current = model->GetSelUnwrappedMeshIdx();
    const qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    const bool isSelected = index == current || std::find(selected.begin(), selected.end(), index) != selected.end();
    const unsigned long own = piece->m_Color;
    float rgb[3];
    if (piece->m_bColorFlag) {
        const float c[3] = {(own & 0xFF) / 255.0f, ((own >> 8) & 0xFF) / 255.0f, ((own >> 16) & 0xFF) / 255.0f};
        for (int k = 0; k < 3; ++k) rgb[k] = isSelected ? 1 - c[k] : c[k];
    } else {
        const COLORREF c = isSelected ? m_Colors.crSelectedPatch : m_Colors.cr3DPatch;
        rgb[0] = GetRValue(c) / 255.0f, rgb[1] = GetGValue(c) / 255.0f, rgb[2] = GetBValue(c) / 255.0f;
    }
    const double t3 = m_dPieceOpacity * m_dPieceOpacity * m_dPieceOpacity;
    glColor4f(rgb[0], rgb[1], rgb[2], float(t3));

    PieceTriangles tris(*piece, m_dSurfaceOffset);
    if (renderMode == 1 || renderMode == 3) {
        const qorb::CToyMesh& surface = model->Get3DMesh();
        const int modelFaces = surface.GetFSize();
        // A face over a hidden part of the model is left out (type-3 pieces always show).
        auto onHiddenFace = [&](const qorb::ZFace& face) {
            if (piece->m_Type == 3) return false;
            for (int k = 0; k < 3; ++k) {
                const int m = piece->GetV(face.p(k)).parentFaceId;
                if (m >= 0 && m < modelFaces && !surface.GetF(m).GetVisible()) return true;
            }
            return false;
        };
        for (int f = 0; f < faces; ++f)
            if (tris.Valid(f) && !onHiddenFace(piece->GetF(f))) tris.Add(f, false);
        glShadeModel(GL_SMOOTH);
        tris.Draw();
        return;
    }
    for (int f = 0; f < faces; ++f)
        if (tris.Valid(f) && IsFrontFace(piece->GetF(f), m_ViewDir)) tris.Add(f, false);
    DrawSkinTwoPass(tris);
}

void CModelView::DrawPieceDeformColors(const CToyMesh& piece) {
    if (piece.GetFSize() == 0 || !piece.GetF(0).GetVisible()) return;
    const float alpha = float(m_dPieceOpacity);
    PieceTriangles tris(piece, m_dSurfaceOffset);
    for (int f = 0; f < piece.GetFSize(); ++f)
        if (tris.Valid(f)) tris.Add(f, false, &alpha);
    glShadeModel(GL_SMOOTH);
    tris.Draw();
}

void CModelView::DrawWorkPatch() {
    const CToyMesh& patch = m_EditEngine.m_patchMesh;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    const COLORREF c = m_Colors.crPatchHighlight;
    const float r = GetRValue(c) / 255.0f, g = GetGValue(c) / 255.0f, b = GetBValue(c) / 255.0f;
    if (m_nRenderMode == 0)
        glColor3f(r, g, b);
    else
        glColor4f(r + 0.03f, g, b, float(m_dPieceOpacity));
    PieceTriangles tris(patch, m_dSurfaceOffset);
    for (int f = 0; f < patch.GetFSize(); ++f) {
        if (!tris.Valid(f)) continue;
        if (m_nRenderMode == 0 || IsSharpAngleOf2Vectors(patch.GetF(f).Normal(), m_ViewDir)) tris.Add(f, false);
    }
    if (m_nRenderMode == 0)
        DrawSkinTwoPass(tris);
    else
        tris.Draw();
    for (const qorb::CGline& arrow : patch.m_Arrows) {
        if (m_pArrowMesh == &patch)
            DrawSelGrainLine();
        else
            DrawGrainLine(patch, arrow);
    }
    glColor4fv(saved);
}
