#pragma once
// The scene graph: a tree of nodes with transformation matrices and animation controllers, and the
// scene, which is its own root node and owns the objects, properties, deformers, materials and
// textures of a scene.
//
// Ownership: a node owns its children and the scene owns what is added to it, so neither is ever
// copied (a copy would delete the same objects a second time). The node's object pointer is not
// owned.
#include <cstdint>
#include <vector>

#include "qorb/CMesh.h"
#include "qorb/Math.h"
#include "qorb/ObjectBase.h"
#include "qorb/Texture.h"

namespace qorb {

class CBaseTree {
public:
    CBaseTree() = default;
    CBaseTree(const CBaseTree&) = delete;
    CBaseTree& operator=(const CBaseTree&) = delete;
    virtual ~CBaseTree();

    virtual CBaseTree* NewChild() = 0;
    virtual void OnRecursion(int) {}

    CBaseTree* GetParent() const { return m_pParent; }
    CBaseTree* GetChild(int i) const { return m_Children[i]; }
    int GetChildCount() const { return int(m_Children.size()); }
    // Index of the first equal pointer; the child count when absent.
    int GetChildIndex(const CBaseTree* child) const;

    void DeleteChild(int i);
    void DeleteChild(CBaseTree* child);
    void ClearChildren();
    // Leaves the old parent's list (when there is one) and joins the end of the new parent's.
    void ChangeParent(CBaseTree* parent);
    // OnRecursion(k) on this node, then on each subtree in order: a pre-order walk.
    void Recursion(int k);

protected:
    void SetParent(CBaseTree* parent) { m_pParent = parent; }

    CBaseTree* m_pParent = nullptr;
    cvector<CBaseTree*> m_Children;
};

// Position and scaling keys share one shape; a record on disk is 40 bytes.
struct CCtrlKey3 {
    int time = 0;
    Pnt3 value;
    bool flag = false;
};

// The key track of the position and the scaling controllers, which share one record form.
class CCtrlKey3Track {
public:
    using Key = CCtrlKey3;
    static constexpr unsigned kRecordSize = 40;

    Key& GetKey(int i) { return m_Keys[i]; }
    const Key& GetKey(int i) const { return m_Keys[i]; }
    int GetKeyCount() const { return int(m_Keys.size()); }
    cvector<Key>& GetKeys() { return m_Keys; }

    // Binary: the count (unsigned long), then one record per key: time at 0, x, y, z at 8, 16, 24,
    // the flag at 32, the other bytes zero. The stream is switched to binary mode and stays so.
    bool Save(CStreamBaseO& out);
    bool Load(CStreamBaseI& in);
    // Exchange form: the count, then per key time, flag, x, y, z; with separated set one separator
    // character follows every value, the count included.
    bool LoadKQ(CStreamBaseI& in, bool separated);

private:
    cvector<Key> m_Keys;
};

class CCtrlPos : public CCtrlKey3Track {};
class CCtrlScl : public CCtrlKey3Track {};

class CCtrlRot {
public:
    struct Key {
        int time = 0;
        CQuat value;  // four doubles, zero until read
        bool flag = false;
    };
    static constexpr unsigned kRecordSize = 48;

    Key& GetKey(int i) { return m_Keys[i]; }
    const Key& GetKey(int i) const { return m_Keys[i]; }
    int GetKeyCount() const { return int(m_Keys.size()); }
    cvector<Key>& GetKeys() { return m_Keys; }

    // As the position controller, with 48-byte records: four doubles at 8 .. 32, the flag at 40.
    bool Save(CStreamBaseO& out);
    bool Load(CStreamBaseI& in);
    // The exchange form holds three components; the fourth is set to zero.
    bool LoadKQ(CStreamBaseI& in, bool separated);

private:
    cvector<Key> m_Keys;
};

class CFabricMaterial {
public:
    CFabricMaterial() = default;

    String m_Name;
    std::uint32_t m_Params[16] = {};  // no member interprets them
    double m_dValue = 0;
    std::vector<std::uint32_t> m_List;
};

class C3DNode : public CBaseTree, public CName {
public:
    C3DNode();
    C3DNode(const C3DNode&) = delete;
    C3DNode& operator=(const C3DNode&) = delete;
    ~C3DNode() override;

    CBaseTree* NewChild() override;
    // k = 0 recomputes the global matrix (local times the parent's global, the local alone for a
    // root) and its inverse.
    void OnRecursion(int k) override;

    MatX4& GetBaseMatrix() { return m_Base; }
    MatX4& GetLocalMatrix() { return m_Local; }
    MatX4& GetGlobalMatrix() { return m_Global; }
    MatX4& GetInverseGlobalMatrix() { return m_InvGlobal; }
    const MatX4& GetGlobalMatrix() const { return m_Global; }
    const MatX4& GetInverseGlobalMatrix() const { return m_InvGlobal; }
    CCtrlPos& GetPositionController() { return m_Pos; }
    const CCtrlPos& GetPositioController() const { return m_Pos; }
    CCtrlScl& GetScalingController() { return m_Scl; }
    CCtrlRot& GetRotationController() { return m_Rot; }

    void SetObject(CGeoObj* object) { m_pObject = object; }
    CGeoObj* GetObject() const { return m_pObject; }
    void SetMaterialID(unsigned id) { m_nMaterialID = id; }
    unsigned GetMaterialID() const { return m_nMaterialID; }
    void SetVisible(bool v) { m_bVisible = v; }
    bool GetVisible() const { return m_bVisible; }
    cvector<CMesh>& GetMeshes() { return m_Meshes; }

    Pnt3 Transform(const Pnt3& p) const { return p * m_Global; }
    Pnt3 InverseTransform(const Pnt3& p) const { return p * m_InvGlobal; }

    void SetIdentity();
    void CalcChild();

    // Relative transforms. With ref null the operation works in the parent's frame (local := local ·
    // M), with ref this node in its own frame (local := M · local), with another node in that node's
    // frame. Angles in radians, with the sense of MatX4::SetRotate. Each recomputes the subtree.
    void Rotate(const C3DNode* ref, const Pnt3& axis, double angle);
    void Translate(const C3DNode* ref, const Pnt3& offset);
    void Translate(const Pnt3& offset) { Translate(nullptr, offset); }
    void Scale(const C3DNode* ref, const Pnt3& factors);
    void Scale(double fx, double fy, double fz) { Scale(nullptr, Pnt3(fx, fy, fz)); }

    // Children, controllers, meshes and matrices back to their start state.
    virtual void Clear();

    // Reads a node of an exchange scene: name, local matrix, the three controllers, the material
    // id, the visible flag and the children, each child recursively. With separated set one
    // separator character follows every value. Counts are checked against the bytes left.
    bool LoadKQ(CStreamBaseI& in, C3DScene& scene, bool separated);

    using CBaseTree::SetParent;

protected:
    void ApplyRelative(const C3DNode* ref, const MatX4& m);
    // The node's own fields of LoadKQ, up to and with its child count.
    bool ReadNodeKQ(CStreamBaseI& in, bool separated, unsigned long& children);

    MatX4 m_Base;
    MatX4 m_Local;
    MatX4 m_Global;
    MatX4 m_InvGlobal;
    CCtrlPos m_Pos;
    CCtrlScl m_Scl;
    CCtrlRot m_Rot;
    cvector<int> m_Ints;  // no member interprets them
    CGeoObj* m_pObject = nullptr;
    cvector<CMesh> m_Meshes;
    int m_nReserved = 0;
    unsigned m_nMaterialID = 0;
    bool m_bVisible = true;
};

class C3DScene : public C3DNode {
public:
    C3DScene() = default;
    C3DScene(const C3DScene&) = delete;
    C3DScene& operator=(const C3DScene&) = delete;
    ~C3DScene() override;

    C3DNode* GetRootNode() { return this; }

    unsigned GetObjectCount() const { return m_Objects.size(); }
    unsigned GetPropertyCount() const { return m_Properties.size(); }
    unsigned GetDeformerCount() const { return m_Deformers.size(); }
    unsigned GetMaterialCount() const { return m_Materials.size(); }
    unsigned GetTextureCount() const { return m_Textures.size(); }

    CGeoObj* GetObjectA(int i) const { return m_Objects[i]; }
    CNodeProperty* GetProperty(int i) const { return m_Properties[i]; }
    CGeoDeformer* GetDeformer(int i) const { return m_Deformers[i]; }
    Texture* GetTexture(int i) const { return m_Textures[i]; }
    CFabricMaterial& GetMaterial(int i) { return m_Materials[i]; }

    // The scene owns what is added from then on.
    unsigned AddObject(CGeoObj* object);
    unsigned AddProperty(CNodeProperty* property);
    unsigned AddDeformer(CGeoDeformer* deformer);
    unsigned CreateTexture();
    unsigned CreateMaterial();

    void DeleteObject(unsigned i);
    void DeleteProperty(unsigned i);
    void DeleteDeformer(unsigned i);
    // Later textures move down one index; callers holding indices renumber them.
    void DeleteTexture(unsigned i);
    void DeleteMaterial(unsigned i);

    void ClearObject();
    void ClearProperty();
    void ClearDeformer();
    void ClearTexture();
    void ClearMaterial();
    void Clear() override;
    // Empties the five lists of scene information.
    void ClearInfo();

private:
    cvector<CGeoObj*> m_Objects;
    cvector<CNodeProperty*> m_Properties;
    cvector<CGeoDeformer*> m_Deformers;
    cvector<CFabricMaterial> m_Materials;
    cvector<Texture*> m_Textures;
    cvector<void*> m_Info[5];  // storage only, nothing in them is owned
};

} // namespace qorb
