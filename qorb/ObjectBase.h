#pragma once
// Root classes of the base library: persisted scene objects (CObjectBase, CGeoObj), deformers and
// node properties, the name holder CName, and the root of named, typed entities (CGeoEntity).
#include <cstdint>

#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class CStreamBaseO;
class CStreamBaseI;
class C3DScene;
class CMesh;

// Class ids identify a class in scenes and files.
constexpr std::uint32_t kClassIdMesh = 0xC21756D1u;
constexpr std::uint32_t kClassIdGeoEntity = 0xC0105FBCu;
constexpr std::uint32_t kClassIdSpline = 0xC02E5009u;

class CObjectBase {
public:
    CObjectBase() = default;
    CObjectBase(const CObjectBase&) = default;
    CObjectBase& operator=(const CObjectBase&) = default;
    virtual ~CObjectBase() = default;

    virtual std::uint32_t ClassID() const = 0;
    virtual bool Save(CStreamBaseO& out, C3DScene& scene) = 0;
    virtual bool Load(CStreamBaseI& in, C3DScene& scene) = 0;
    virtual CObjectBase* CreateMe() const = 0;
    virtual void OnLoadCompleted(C3DScene&) {}
};

class CGeoObj : public CObjectBase {
public:
    CGeoObj() = default;
    CGeoObj(const CGeoObj& o) : CObjectBase(o), m_Verts(o.m_Verts), m_bModified(o.m_bModified) {}
    CGeoObj& operator=(const CGeoObj& o) {
        m_Verts = o.m_Verts;
        m_bModified = o.m_bModified;
        return *this;
    }

    virtual void ConvertToMs(CMesh& target) = 0;

    bool Modified() const { return m_bModified; }
    void SetModifiedFlag(bool flag) { m_bModified = flag; }

    Pnt3& GetVert(int i) { return m_Verts[i]; }
    const Pnt3& GetVert(int i) const { return m_Verts[i]; }
    unsigned GetVertCount() const { return m_Verts.size(); }
    cvector<Pnt3>& GetVertArray() { return m_Verts; }
    const cvector<Pnt3>& GetVertArray() const { return m_Verts; }

protected:
    cvector<Pnt3> m_Verts;
    bool m_bModified = false;
};

class CGeoDeformer : public CObjectBase {
public:
    // Binds the deformer to the objects it works on; its own work follows in Deform.
    virtual bool Attach(C3DScene& scene) = 0;
    virtual bool Deform(C3DScene& scene, int frame) = 0;
    virtual void InitDeform(C3DScene&, int) {}
    virtual void Detach(C3DScene& scene) = 0;
};

// What a scene node carries beside its object; the scene owns them.
class CNodeProperty {
public:
    virtual ~CNodeProperty() = default;
};

// The reader and writer of one mesh file format.
class MeshIO {
public:
    explicit MeshIO(CMesh& mesh) : m_Mesh(mesh) {}
    MeshIO(const MeshIO& o) : m_Mesh(o.m_Mesh) {}
    MeshIO& operator=(const MeshIO&) = delete;
    virtual ~MeshIO() = default;

    virtual bool Read(CStreamBaseI& in) = 0;
    virtual bool Write(CStreamBaseO& out) = 0;

protected:
    CMesh& m_Mesh;
};

class CName {
public:
    CName() = default;
    CName(const char* name) : m_Name(name) {}
    CName(const CName&) = default;
    CName& operator=(const CName&) = default;
    virtual ~CName() = default;

    void SetName(const char* name) { m_Name = name; }
    String GetName() const { return m_Name; }

    // The name as a binary string (its length on disk, then the bytes). The stream is switched to
    // binary mode and stays so.
    bool Save(CStreamBaseO& out);
    bool Load(CStreamBaseI& in);

protected:
    String m_Name;
};

class CGeoEntity {
public:
    CGeoEntity() = default;
    CGeoEntity(const CGeoEntity& o) : m_Name(o.m_Name), m_nType(o.m_nType), m_nReserved(o.m_nReserved) {}

    virtual std::uint32_t ClassID() const { return kClassIdGeoEntity; }
    virtual CGeoEntity* CreateMe() const = 0;
    virtual ~CGeoEntity() = default;
    // Copies the name, the type and the further int.
    virtual CGeoEntity& operator=(const CGeoEntity& o);

    CString GetName() const { return m_Name; }
    void SetName(const CString& name) { m_Name = name; }
    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }

protected:
    CString m_Name;
    int m_nType = 0;
    int m_nReserved = 0;
};

} // namespace qorb
