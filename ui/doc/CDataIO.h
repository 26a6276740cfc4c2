#pragma once
// The reader and writer of the mesh files the document exchanges with other programs: Wavefront OBJ
// (import and export) and the scene exchange file ".kq" (import). One object for the process, made on
// first use and never freed before exit, so nothing can hold a freed one.
//
// A read or write that fails shows its message ("读入数据失败!" / "保存数据失败!") and returns false;
// the reason is kept in LastError. A failed read leaves the caller's objects as they were.
#include <string>

#include "platform/CString.h"
#include "ui/doc/ObjReader.h"
#include "ui/doc/SceneExchange.h"

namespace qorb {
class C3DScene;
class CToyMesh;
}  // namespace qorb

class CDataIO {
public:
    static CDataIO* GetInstance();
    CDataIO(const CDataIO&) = delete;
    CDataIO& operator=(const CDataIO&) = delete;

    // The OBJ file into mesh: vertices and faces (texture coordinates when there is one per vertex)
    // with edges and normals built. Coordinates are taken as they stand.
    bool ReadObj(const CString& path, qorb::CToyMesh& mesh, lumvane::ObjReadStats* stats = nullptr);
    // The mesh as OBJ in millimetres (coordinates divided by scale, model units per millimetre). The
    // file is replaced only once the new one is whole.
    bool WriteObj(const CString& path, const qorb::CToyMesh& mesh, double scale);
    // The ".kq" file, decompressed by the system manager into its work file "tmp.kq", into out; the
    // first mesh gets its edges and normals. Paint images become new textures of scene; a failed read
    // removes those it added.
    bool ReadKQ(const CString& path, qorb::C3DScene& scene, lumvane::ExchangeScene& out);

    const std::string& LastError() const { return m_error; }

private:
    CDataIO() = default;
    bool Fail(const std::string& why, const char* message);

    std::string m_error;
};
