// OBJ and scene exchange files through the document's one reader and writer.
#include "ui/doc/CDataIO.h"

#include <cmath>
#include <new>

#include "core/piece/CToyMesh.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "sys/ReplaceFile.h"
#include "sys/SysManager.h"
#include "ui/doc/ObjWriter.h"

namespace {

constexpr const char* kReadFailed = platform::TrNoop("读入数据失败!");
constexpr const char* kSaveFailed = platform::TrNoop("保存数据失败!");

// Edges and normals of a mesh that came in bare; false when a face names a missing vertex.
bool BuildTopology(qorb::CToyMesh& mesh, std::string& why) {
    try {
        mesh.CreateEdgeInfoOfMesh();
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    mesh.ComputeNormals(false, true);
    return true;
}

}  // namespace

CDataIO* CDataIO::GetInstance() {
    static CDataIO instance;
    return &instance;
}

bool CDataIO::Fail(const std::string& why, const char* message) {
    m_error = why;
    AfxMessageBox(message);
    return false;
}

bool CDataIO::ReadObj(const CString& path, qorb::CToyMesh& mesh, lumvane::ObjReadStats* stats) {
    m_error.clear();
    CWaitCursor wait;
    try {
        qorb::CToyMesh read;
        std::string why;
        // The reader's reason (the line and the token) goes under the message: the user can mend the file.
        if (!lumvane::ReadObjFile(path.str(), read, why, stats)) return Fail(why, (std::string(platform::Tr(kReadFailed)) + "\n" + why).c_str());
        if (!BuildTopology(read, why)) return Fail(why, platform::Tr(kReadFailed));
        mesh = std::move(read);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory", platform::Tr(kReadFailed));
    }
    return true;
}

bool CDataIO::WriteObj(const CString& path, const qorb::CToyMesh& mesh, double scale) {
    m_error.clear();
    if (!(scale > 0) || !std::isfinite(scale)) return Fail("the mesh scale is not a positive number", platform::Tr(kSaveFailed));
    CWaitCursor wait;
    try {
        if (!hemrin::ReplaceFileContents(platform::NativePath(path.str()), lumvane::WriteObjText(mesh, scale)))
            return Fail("cannot write " + path.str(), platform::Tr(kSaveFailed));
    } catch (const std::bad_alloc&) {
        return Fail("out of memory", platform::Tr(kSaveFailed));
    }
    return true;
}

bool CDataIO::ReadKQ(const CString& path, qorb::C3DScene& scene, lumvane::ExchangeScene& out) {
    m_error.clear();
    CWaitCursor wait;
    if (platform::PathLowerExtension(path.str()) != ".kq") return Fail("not a .kq file: " + path.str(), platform::Tr(kReadFailed));
    CSysManager* sys = CSysManager::GetInstance();
    if (!sys->DecompressFile(path)) return Fail("cannot decompress " + path.str(), platform::Tr(kReadFailed));
    const unsigned texturesBefore = scene.GetTextureCount();
    auto dropNewTextures = [&] {
        while (scene.GetTextureCount() > texturesBefore) scene.DeleteTexture(scene.GetTextureCount() - 1);
    };
    try {
        qorb::CStreamFile in;
        if (!in.open(sys->WorkFile("tmp.kq"), qorb::CStreamFile::modeRead))
            return Fail("cannot read the work file of " + path.str(), platform::Tr(kReadFailed));
        lumvane::ExchangeScene read;
        std::string why;
        if (!lumvane::ReadSceneExchange(in, scene, path, read, why) || !BuildTopology(read.meshes.front(), why)) {
            dropNewTextures();
            return Fail(why, platform::Tr(kReadFailed));
        }
        out = std::move(read);
    } catch (const std::bad_alloc&) {
        dropNewTextures();
        return Fail("out of memory", platform::Tr(kReadFailed));
    }
    return true;
}
