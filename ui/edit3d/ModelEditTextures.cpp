// Textures of the pieces: attaching, placing, copying and reloading them.
#include <cmath>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

constexpr double kTolerance = 0.0001;
constexpr const char* kNoTextureData = platform::TrNoop("无法找到纹理数据!");
// The texture list's "clear" entry, by its built-in name: a name the list passes, not a text shown here.
constexpr const char* kClearName = platform::TrNoop("清除");

bool IsIdentityScale(const Pnt3& s) { return (s - Pnt3(1, 1, 1)).GetLength() < kTolerance; }
bool IsZero(const Pnt3& p) { return p.GetLength() < kTolerance; }

// The model's texture length, computed once from the document's mesh scale.
double TextureLength(CWyDoc& doc) {
    qorb::ZModel* model = doc.GetModel();
    if (!model) return 0;
    if (!model->m_bTexLengthCalculated) model->CalTextureLength(doc.GetMeshScale());
    return model->m_TexLength;
}

}  // namespace

void CModelEditEngine::TransformTextureCoords(CToyMesh& piece, const Pnt3& scale, const Pnt3& offset,
                                              double rotation) {
    const unsigned n = piece.m_vertices.size();
    if (n == 0) return;
    double cs = 0, ct = 0;
    for (const qorb::ZVert& v : piece.m_vertices) cs += v.UV().x, ct += v.UV().y;
    cs /= n, ct /= n;
    const bool doScale = !IsIdentityScale(scale), doMove = !IsZero(offset);
    const bool doTurn = !(std::fabs(rotation) < kTolerance);
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (qorb::ZVert& v : piece.m_vertices) {
        double x = v.UV().x, y = v.UV().y;
        if (doScale) x = cs + scale.x * (x - cs), y = ct + scale.y * (y - ct);
        if (doMove) x += offset.x, y += offset.y;
        if (doTurn) {
            const double dx = x - cs, dy = y - ct;
            x = cs + c * dx - s * dy;
            y = ct + s * dx + c * dy;
        }
        v.UV().x = x, v.UV().y = y;
    }
}

void CModelEditEngine::ApplyTextureToMesh(const CString& name, CToyMesh* piece, const Pnt3& scale,
                                          const Pnt3& offset, double rotation) {
    if (!piece || !m_pDoc) return;
    const qorb::String texName(name.GetString());
    if (name == CString(kClearName)) {
        if (piece->GetTexFileName().empty()) return;
        piece->SetTexFileName(qorb::String(""));
        piece->SetTexIdx(-1);
        m_pDoc->SetModify(true);
        piece->m_bHasTexCoord = false;
        piece->m_TexScale = Pnt3(1, 1, 1);
        piece->m_TexOffset = Pnt3();
        piece->m_TexAngle = 0;
        return;
    }
    if (!(texName == piece->GetTexFileName())) {
        const int texture = m_pDoc->TextureOfFile(m_pDoc->FindTextureFile(texName.str()));
        if (texture < 0) {
            AfxMessageBox(platform::Tr(kNoTextureData));
            piece->SetTexIdx(-1);
            piece->SetTexFileName(qorb::String(""));
            return;
        }
        piece->SetTexFileName(texName);
        if (!piece->m_bHasTexCoord) piece->CalculateVertST(TextureLength(*m_pDoc));
        // Without coordinates the piece stays untextured: nothing stale is ever drawn.
        piece->SetTexIdx(piece->m_bHasTexCoord ? texture : -1);
    }
    if (m_pView) m_pView->SetRenderMode(2);
    const bool picking = m_pView && m_pView->m_bTexturePickMode;
    if (!picking) TransformTextureCoords(*piece, scale, offset, rotation);
    m_pDoc->SetModify(true);
}

CTexRecord CModelEditEngine::TexturePlacementOf(const CToyMesh& piece) {
    CTexRecord r;
    r.texture = piece.GetTexIdx();
    r.fileName = piece.GetTexFileName();
    r.scale = piece.m_TexScale;
    r.translation = piece.m_TexOffset;
    r.angle = piece.m_TexAngle;
    return r;
}

void CModelEditEngine::ApplyTextureAsStep(const CString& name, const qorb::cvector<int>& indices) {
    if (!m_pDoc) return;
    qorb::cvector<CTexRecord>& records = m_pDoc->State().m_Pending.texRecords;
    qorb::cvector<int> ids;
    for (int i : indices)
        if (CToyMesh* piece = GetPiece(i)) {
            records.push_back(TexturePlacementOf(*piece));
            ids.push_back(piece->m_MeshId);
        }
    {
        CWaitCursor wait;
        for (int i : indices)
            if (CToyMesh* piece = GetPiece(i)) ApplyTextureToMesh(name, piece, Pnt3(1, 1, 1), Pnt3(), 0);
    }
    for (int i : indices)
        if (CToyMesh* piece = GetPiece(i)) records.push_back(TexturePlacementOf(*piece));
    RecordUndo(27, &ids);
}

bool CModelEditEngine::AnyPieceTextured() const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        if (const CToyMesh* p = model->GetUnwrappedMesh(i); p && p->IsHasTexFile()) return true;
    return false;
}

bool CModelEditEngine::CopyTextureBetweenMeshes(const qorb::String& name, CToyMesh* piece, const Pnt3& scale,
                                                const Pnt3& offset, double rotation) {
    if (!piece || !m_pDoc) return false;
    const double length = TextureLength(*m_pDoc);
    if (!name.empty() && !(name == piece->GetTexFileName())) {
        if (!piece->m_bHasTexCoord) piece->CalculateVertST(length);
        piece->SetTexFileName(name);
        piece->SetTexIdx(piece->m_bHasTexCoord ? m_pDoc->State().m_CurTexture : -1);
    }
    if (m_pView) m_pView->SetRenderMode(2);
    if ((scale - piece->m_TexScale).GetLength() < kTolerance && (offset - piece->m_TexOffset).GetLength() < kTolerance &&
        std::fabs(rotation - piece->m_TexAngle) < kTolerance)
        return false;
    piece->CalculateVertST(length);
    piece->m_TexScale = scale;
    piece->m_TexOffset = offset;
    piece->m_TexAngle = rotation;
    TransformTextureCoords(*piece, scale, offset, rotation);
    m_pDoc->SetModify(true);
    return true;
}

bool CModelEditEngine::ReloadTextures() {
    if (!m_pDoc) return true;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    bool missing = false, failureShown = false;
    for (int i = 0; i + 1 < n; ++i) {
        CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i);
        if (!piece || !piece->IsHasTexFile()) continue;
        const std::string file = m_pDoc->FindTextureFile(piece->GetTexFileName().str());
        if (file.empty()) {
            // A missing file is reported but stays on the piece for the next save.
            if (!missing) AfxMessageBox(platform::Tr(kNoTextureData));
            missing = true;
            continue;
        }
        const int texture = m_pDoc->TextureOfFile(file);
        if (texture < 0) {
            piece->SetTexFileName(qorb::String(""));
            piece->SetTexIdx(-1);
            if (!missing && !failureShown) AfxMessageBox(platform::Tr(kNoTextureData));
            failureShown = true;
            continue;
        }
        if (!piece->m_bHasTexCoord) piece->CalculateVertST(TextureLength(*m_pDoc));
        piece->SetTexIdx(piece->m_bHasTexCoord ? texture : -1);
    }
    return true;
}
