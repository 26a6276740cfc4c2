// The pieces pass of the frame: every piece as a translucent skin lifted a little along its vertex
// normals, textured or in its deformation colours, then the engine's patch in the highlight colour.
// Triangles come from buffers built once per change of the piece (PieceBuffers.h), so a frame makes
// one draw call per piece and pass and builds nothing when nothing changed.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"
#include "ui/view3d/PieceBuffers.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// The face's normal faces the viewer.
bool IsFrontFace(const qorb::ZFace& face, const Pnt3& viewDir) { return face.Normal().dotmultiple(viewDir) > 1e-6; }

// A translucent skin without self-overlap: the nearest front faces into the depth buffer, then
// blended once in the current colour.
template <class Draw>
void DrawSkinTwoPass(Draw front) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glColor4f(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    front();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(saved);
    glEnable(GL_BLEND);
    front();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColor4fv(saved);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// The view direction as the key of the faces chosen by it.
std::uint64_t DirectionKey(const Pnt3& dir) {
    CFingerprint k;
    k.Add(dir);
    return k.Value();
}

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
    // Textured pieces go last, grouped by texture.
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
    for (const auto& [texture, i] : textured) DrawPiece(i, 2);
    if (!textured.empty()) SwitchAnalysisOff();
    glDisable(GL_BLEND);
}

void CModelView::DrawPiece(int index, int renderMode) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc || index < 0) return;
    const CToyMesh* piece = model->GetUnwrappedMesh(index);
    if (!piece || !piece->m_bShow || piece->GetFSize() == 0) return;

    qorb::C3DScene& scene = doc->GetScene();
    const int t = piece->GetTexIdx();
    // A piece whose index names no loaded image, or that has no coordinates, is drawn untextured.
    if (renderMode == 2 && piece->IsHasTexFile() && t >= 0) {
        if (t >= int(scene.GetTextureCount()) || !piece->m_bHasTexCoord) {
            renderMode = 1;
        } else {
            qorb::Texture* texture = scene.GetTexture(t);
            glColor4f(1, 1, 1, 1);
            CPieceBuffers& buffers = m_PieceBuffers.Of(*piece);
            buffers.Prepare(*piece, m_dSurfaceOffset, CPieceBuffers::kCoords);
            m_gl.SetTexture(texture);
            buffers.Draw(CPieceBuffers::kCoords);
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

    CPieceBuffers& buffers = m_PieceBuffers.Of(*piece);
    buffers.Prepare(*piece, m_dSurfaceOffset, 0);
    if (renderMode == 1 || renderMode == 3) {
        const qorb::CToyMesh& surface = model->Get3DMesh();
        const int modelFaces = surface.GetFSize();
        auto hidden = [&](int m) { return m >= 0 && m < modelFaces && !surface.GetF(m).GetVisible(); };
        // The choice follows the shown flags of the model faces under the piece's vertices.
        CFingerprint key;
        key.Add(std::uint64_t(piece->m_Type == 3));
        if (piece->m_Type != 3)
            for (const qorb::ZVert& v : piece->m_vertices) key.Add(std::uint64_t(hidden(v.parentFaceId)));
        // A face over a hidden part of the model is left out (type-3 pieces always show).
        auto shown = [&](int f) {
            if (piece->m_Type == 3) return true;
            const qorb::ZFace& face = piece->GetF(f);
            for (int k = 0; k < 3; ++k)
                if (hidden(piece->GetV(face.p(k)).parentFaceId)) return false;
            return true;
        };
        glShadeModel(GL_SMOOTH);
        buffers.Draw(0, CPieceBuffers::kShownFaces, key.Value(), shown);
        return;
    }
    auto front = [&](int f) { return IsFrontFace(piece->GetF(f), m_ViewDir); };
    DrawSkinTwoPass([&] { buffers.Draw(0, CPieceBuffers::kFrontFaces, DirectionKey(m_ViewDir), front); });
}

void CModelView::DrawPieceDeformColors(const CToyMesh& piece) {
    if (piece.GetFSize() == 0 || !piece.GetF(0).GetVisible()) return;
    CPieceBuffers& buffers = m_PieceBuffers.Of(piece);
    buffers.Prepare(piece, m_dSurfaceOffset, CPieceBuffers::kColors, float(m_dPieceOpacity));
    glShadeModel(GL_SMOOTH);
    buffers.Draw(CPieceBuffers::kColors);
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
    CPieceBuffers& buffers = m_PieceBuffers.Of(patch);
    buffers.Prepare(patch, m_dSurfaceOffset, 0);
    if (m_nRenderMode == 0) {
        DrawSkinTwoPass([&] { buffers.Draw(0); });
    } else {
        auto facing = [&](int f) { return IsSharpAngleOf2Vectors(patch.GetF(f).Normal(), m_ViewDir); };
        buffers.Draw(0, CPieceBuffers::kFrontFaces, DirectionKey(m_ViewDir), facing);
    }
    for (const qorb::CGline& arrow : patch.m_Arrows) {
        if (m_pArrowMesh == &patch)
            DrawSelGrainLine();
        else
            DrawGrainLine(patch, arrow);
    }
    glColor4fv(saved);
}

void CModelView::ReleaseUnusedDrawData() {
    // Piece buffers last while their piece is in the model, drawn or not.
    std::vector<const qorb::ZBaseMesh*> pieces{&m_EditEngine.m_patchMesh};
    if (qorb::ZModel* model = GetModel())
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
            if (const CToyMesh* piece = model->GetUnwrappedMesh(i)) pieces.push_back(piece);
    m_PieceBuffers.KeepOnly(pieces);
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    // A texture object lasts while a piece (its user count), the background image or a texture group
    // of the model surface names its texture.
    const qorb::C3DScene& scene = doc->GetScene();
    const int count = int(scene.GetTextureCount());
    std::vector<const qorb::Texture*> used;
    auto use = [&](int t) {
        if (t >= 0 && t < count) used.push_back(scene.GetTexture(t));
    };
    if (qorb::ZModel* model = GetModel()) {
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
            if (const CToyMesh* piece = model->GetUnwrappedMesh(i)) use(piece->GetTexIdx());
        for (int t : model->Get3DMesh().m_TexPaint.m_ImageTextures) use(t);
    }
    use(doc->State().m_BGTexture);
    m_gl.KeepTextures(used);
}
