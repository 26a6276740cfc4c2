// The textured faces of a piece in the 2D view and the material label of the selected piece. A
// piece's texture index comes from its file or from renumbering: it is used only when it names a
// texture of the scene, and a texture holding another file is looked up again by the piece's name.
#include <GL/gl.h>

#include <string>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "qorb/Scene.h"
#include "qorb/Texture.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

namespace {

// Whether the scene texture's file (a found path) is the piece's stored name: the same text, or a
// path ending in it after a folder separator.
bool NamesFile(const std::string& path, const std::string& stored) {
    if (path == stored) return true;
    const size_t cut = stored.find_last_of("/\\");
    const std::string base = cut == std::string::npos ? stored : stored.substr(cut + 1);
    return !base.empty() && path.size() > base.size() && path.compare(path.size() - base.size(), base.size(), base) == 0 &&
           (path[path.size() - base.size() - 1] == '/' || path[path.size() - base.size() - 1] == '\\');
}

} // namespace

void CPatView::ShowTextureIn2D(qorb::CToyMesh* piece) {
    CWyDoc* doc = GetDocument();
    if (!piece || !doc || !piece->IsHasTexFile() || piece->GetTexIdx() == -1) return;
    qorb::C3DScene& scene = doc->GetScene();
    const int count = int(scene.GetTextureCount());
    int index = piece->GetTexIdx();
    if (count == 0 || index < 0 || index >= count) return;
    const std::string stored(piece->GetTexFileName().c_str());
    if (!NamesFile(std::string(scene.GetTexture(index)->GetName().c_str()), stored)) {
        index = doc->TextureOfFile(doc->FindTextureFile(stored));
        if (index < 0 || index >= int(scene.GetTextureCount())) return;
        piece->m_TexIdx = index;
    }
    qorb::Texture* texture = scene.GetTexture(index);
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glColor3f(1, 1, 1);
    m_gl.SetTexture(texture);
    const int nv = piece->GetVSize();
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < piece->GetFSize(); ++f) {
        const qorb::ZFace& face = piece->GetF(f);
        if (face.p(0) < 0 || face.p(1) < 0 || face.p(2) < 0 || face.p(0) >= nv || face.p(1) >= nv || face.p(2) >= nv)
            continue;
        for (int k = 0; k < 3; ++k) {
            const qorb::ZVert& v = piece->GetV(face.p(k));
            glTexCoord2d(v.UV().x, v.UV().y);
            glVertex3d(v.Co2d().x, v.Co2d().y, v.Co2d().z);
        }
    }
    glEnd();
    m_gl.ReleaseTexture(texture);
    glColor4fv(saved);
}

void CPatView::ShowMaterialName() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetUnwrappedMeshSize() < 2 || model->GetSelUnwrappedMeshIdxArr().size() != 1) return;
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur < 0 || cur >= model->GetUnwrappedMeshSize() - 1) return;
    const qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur);
    if (!piece || !piece->GetMatProperty() || piece->GetName().IsEmpty()) return;
    CRect client;
    GetClientRect(&client);
    qorb::Pnt3 at = m_gl.Conv2Dto3D(10, client.Height() - 10, qorb::Pnt3(0, 0, 0));
    at.z = 1000;
    CString text;
    text.Format("Material: %s", piece->GetName().GetString());
    COpenGLText label;
    label.SetPosition(at);
    label.SetScale(TextScale(700.0));
    label.Display(text, GetTextAgent());
}
