/*
 * Maintains a tree of nodes with local and global matrices, stores and loads their animation keys,
 * and owns the resources of a scene. A parent owns its children, and walks over the tree use
 * explicit stacks instead of recursion. SetIdentity and the transform operations change a local
 * matrix and end in CalcChild, which refreshes the global matrices from the node downwards. Keys
 * have two forms: fixed-size binary records for Save and Load, and an exchange form for LoadKQ,
 * which the node loader uses while it builds a subtree. The scene extends the node with resource
 * lists addressed by index.
 */
#include "qorb/Scene.h"

#include <cstring>
#include <vector>

#include "qorb/Stream.h"

namespace qorb {

// ---- tree ----

CBaseTree::~CBaseTree() { ClearChildren(); }

// Returns the number of children when the node is not found, which ChangeParent tests for before
// it erases.
int CBaseTree::GetChildIndex(const CBaseTree* child) const {
    int n = int(m_Children.size());
    for (int i = 0; i < n; ++i)
        if (m_Children[i] == child) return i;
    return n;
}

void CBaseTree::DeleteChild(int i) {
    CBaseTree* child = m_Children[i];
    m_Children.erase(m_Children.begin() + i);
    delete child;  // after the erase, so the child's own destructor sees a consistent parent list
}

void CBaseTree::DeleteChild(CBaseTree* child) { DeleteChild(GetChildIndex(child)); }

void CBaseTree::ClearChildren() {
    // Each node's children are taken before it is deleted, so a deep tree (a chain from a damaged
    // file) is freed without one nested destructor per level.
    std::vector<CBaseTree*> doomed(m_Children.begin(), m_Children.end());
    // Emptied before the deletions, so a child's destructor does not find pointers to freed
    // siblings here.
    m_Children.clear();
    while (!doomed.empty()) {
        CBaseTree* c = doomed.back();
        doomed.pop_back();
        if (!c) continue;
        doomed.insert(doomed.end(), c->m_Children.begin(), c->m_Children.end());
        // The children are now in doomed; the destructor run by the next line finds an empty list
        // and does not delete them again.
        c->m_Children.clear();
        delete c;
    }
}

// Moves the node, and with it the ownership, from the old parent to the end of the new parent's
// list. A null parent leaves it a root that the caller must delete. The matrices are not
// refreshed; NewChild calls CalcChild afterwards for that.
void CBaseTree::ChangeParent(CBaseTree* parent) {
    if (m_pParent) {
        int i = m_pParent->GetChildIndex(this);
        if (i < m_pParent->GetChildCount()) m_pParent->m_Children.erase(m_pParent->m_Children.begin() + i);
    }
    m_pParent = parent;
    if (parent) parent->m_Children.push_back(this);
}

// Visits a node before its children, which OnRecursion needs because it reads the parent's
// finished global matrix.
void CBaseTree::Recursion(int k) {
    // Pre-order with a stack of our own: a tree from a file may be as deep as it has nodes.
    std::vector<CBaseTree*> todo{this};
    while (!todo.empty()) {
        CBaseTree* n = todo.back();
        todo.pop_back();
        n->OnRecursion(k);
        // Pushed last to first, so that child 0 is popped first and its whole subtree is visited
        // before child 1.
        for (int i = n->GetChildCount() - 1; i >= 0; --i)
            if (n->m_Children[i]) todo.push_back(n->m_Children[i]);
    }
}

// ---- controllers ----

namespace {

// Key records are written field by field at their offsets, the gaps zero, so the bytes on disk
// never depend on the compiler's layout or on uninitialised padding.
void PutLE(unsigned char* p, std::uint64_t v, int bytes) {
    // Lowest byte first on every machine: 0x0102 in 4 bytes is stored as 02 01 00 00.
    for (int i = 0; i < bytes; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
std::uint64_t GetLE(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}
void PutDouble(unsigned char* p, double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    PutLE(p, v, 8);
}
double GetDouble(const unsigned char* p) {
    std::uint64_t v = GetLE(p, 8);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

// Writes the key count and then N bytes per key: the time in bytes 0 to 3, a zero gap in 4 to 7,
// and from byte 8 on what pack puts there. The stream stays in binary mode.
template <unsigned N, class Key, class Pack>
bool SaveKeys(CStreamBaseO& out, const cvector<Key>& keys, Pack pack) {
    out.SetAsciiMode(false);
    out << (unsigned long)keys.size();
    for (const Key& k : keys) {
        unsigned char rec[N] = {};
        PutLE(rec, std::uint32_t(k.time), 4);
        pack(rec, k);
        out.write(rec, N);
    }
    return true;
}

template <unsigned N, class Key, class Unpack>
bool LoadKeys(CStreamBaseI& in, cvector<Key>& keys, Unpack unpack) {
    in.SetAsciiMode(false);
    unsigned long n = 0;
    in >> n;
    // The space for all records is demanded before the resize, so a damaged count is caught before
    // it leads to a huge allocation.
    in.require(std::uint64_t(n) * N, "controller keys");
    cvector<Key> loaded;
    loaded.resize(unsigned(n));
    for (Key& k : loaded) {
        unsigned char rec[N];
        if (in.read(rec, N) != N) in.throw_exception("controller keys: stream ends inside a key");
        // Passing through 32 bits restores the sign: FF FF FF FF reads as -1, not 4294967295.
        k.time = int(std::int32_t(GetLE(rec, 4)));
        unpack(rec, k);
    }
    // Replaced only after every record has been read, so an exception on the way leaves the old
    // keys in place.
    keys = loaded;
    return true;
}

// One value of the exchange form, then its separator when the form has them.
template <class T>
void ReadKQ(CStreamBaseI& in, T& v, bool separated) {
    in >> v;
    if (separated) {
        char sep;
        if (in.read(&sep, 1) != 1) in.throw_exception("exchange scene: stream ends before a separator");
    }
}

// Each key takes at least time (4), flag (1) and three doubles (24) in binary, and one byte per
// value in text; the count is checked against that before anything is allocated.
template <class Key, class Fill>
bool LoadKeysKQ(CStreamBaseI& in, cvector<Key>& keys, bool separated, Fill fill) {
    unsigned long n = 0;
    ReadKQ(in, n, separated);
    std::uint64_t each = in.ascii() ? 5 : 29;
    // One separator byte follows each of the five values, so a binary key takes at least 29 + 5 =
    // 34 bytes and ten keys 340.
    if (separated) each += 5;
    in.require(std::uint64_t(n) * each, "controller keys");
    cvector<Key> loaded;
    loaded.resize(unsigned(n));
    for (Key& k : loaded) {
        // Starts from the defaults, so that a field the exchange form does not carry has a defined
        // value.
        k = Key();
        ReadKQ(in, k.time, separated);
        ReadKQ(in, k.flag, separated);
        double x, y, z;
        ReadKQ(in, x, separated);
        ReadKQ(in, y, separated);
        ReadKQ(in, z, separated);
        fill(k, x, y, z);
    }
    keys = loaded;
    return true;
}

// Layout after the time: three doubles at 8, 16 and 24, the flag at 32. Unpack3 must use the same
// offsets, and bytes not set here keep the zeros from SaveKeys.
void Pack3(unsigned char* rec, const CCtrlKey3& k) {
    PutDouble(rec + 8, k.value.x);
    PutDouble(rec + 16, k.value.y);
    PutDouble(rec + 24, k.value.z);
    rec[32] = k.flag ? 1 : 0;
}

void Unpack3(const unsigned char* rec, CCtrlKey3& k) {
    k.value = Pnt3(GetDouble(rec + 8), GetDouble(rec + 16), GetDouble(rec + 24));
    k.flag = rec[32] != 0;
}

void Fill3(CCtrlKey3& k, double x, double y, double z) { k.value = Pnt3(x, y, z); }

} // namespace

bool CCtrlKey3Track::Save(CStreamBaseO& out) { return SaveKeys<kRecordSize>(out, m_Keys, Pack3); }
bool CCtrlKey3Track::Load(CStreamBaseI& in) { return LoadKeys<kRecordSize>(in, m_Keys, Unpack3); }
bool CCtrlKey3Track::LoadKQ(CStreamBaseI& in, bool separated) { return LoadKeysKQ(in, m_Keys, separated, Fill3); }

// The fourth double moves the flag to byte 40, against 32 in the three-value record. Load below
// mirrors these offsets.
bool CCtrlRot::Save(CStreamBaseO& out) {
    return SaveKeys<kRecordSize>(out, m_Keys, [](unsigned char* rec, const Key& k) {
        PutDouble(rec + 8, k.value.x);
        PutDouble(rec + 16, k.value.y);
        PutDouble(rec + 24, k.value.z);
        PutDouble(rec + 32, k.value.w);
        rec[40] = k.flag ? 1 : 0;
    });
}

bool CCtrlRot::Load(CStreamBaseI& in) {
    return LoadKeys<kRecordSize>(in, m_Keys, [](const unsigned char* rec, Key& k) {
        k.value = CQuat(GetDouble(rec + 8), GetDouble(rec + 16), GetDouble(rec + 24), GetDouble(rec + 32));
        k.flag = rec[40] != 0;
    });
}

// The exchange form gives a rotation only three numbers, so w is set to 0.
bool CCtrlRot::LoadKQ(CStreamBaseI& in, bool separated) {
    return LoadKeysKQ(in, m_Keys, separated, [](Key& k, double x, double y, double z) { k.value = CQuat(x, y, z, 0); });
}

// ---- node ----

C3DNode::C3DNode() {
    m_Base.SetIdentity();
    m_Local.SetIdentity();
    m_Global.SetIdentity();
    m_InvGlobal.SetIdentity();
}

C3DNode::~C3DNode() = default;

// The new node belongs to this one, which deletes it; callers only borrow the pointer. CalcChild
// gives it this node's global matrix, since its own local one is still the identity.
CBaseTree* C3DNode::NewChild() {
    auto* child = new C3DNode;
    child->ChangeParent(this);
    child->CalcChild();
    return child;
}

// Only pass 0, the one CalcChild starts, updates the matrices.
void C3DNode::OnRecursion(int k) {
    if (k != 0) return;
    auto* parent = dynamic_cast<C3DNode*>(m_pParent);
    // The left factor acts first: a point goes through the local matrix, then through the parent's
    // global one. A root's global matrix is its local one.
    m_Global = parent ? m_Local * parent->m_Global : m_Local;
    m_InvGlobal = m_Global;
    if (!m_InvGlobal.Invert()) {
        // A singular transform (a zero scale) has no inverse; keep a usable matrix.
        m_InvGlobal.SetIdentity();
    }
}

void C3DNode::SetIdentity() {
    m_Local.SetIdentity();
    CalcChild();
}

void C3DNode::CalcChild() { Recursion(0); }

// Applies m in a chosen frame: the node's own when ref is this node, the parent's when ref is
// null, otherwise that of ref. It reads stored global matrices, so those of the parent and ref
// must be current.
void C3DNode::ApplyRelative(const C3DNode* ref, const MatX4& m) {
    if (ref == this) {
        // m stands on the left and acts before the local matrix, hence in the node's own axes.
        m_Local = m * m_Local;
    } else {
        // The operation in frame F (F = ref's global, or the parent's when ref is null) seen from
        // the parent's frame P: local · P · F⁻¹ · M · F · P⁻¹.
        auto* parent = dynamic_cast<C3DNode*>(m_pParent);
        MatX4 P, Pinv;
        P.SetIdentity();
        Pinv.SetIdentity();
        if (parent) {
            P = parent->m_Global;
            Pinv = parent->m_InvGlobal;
        }
        if (!ref) {
            // With F equal to P the outer factors cancel and local · M remains.
            m_Local = m_Local * m;
        } else {
            m_Local = m_Local * P * ref->m_InvGlobal * m * ref->m_Global * Pinv;
        }
    }
    CalcChild();
}

// The axis may have any length, as it is scaled to 1 first; a zero axis names no direction and
// leaves the node unchanged.
void C3DNode::Rotate(const C3DNode* ref, const Pnt3& axis, double angle) {
    double len = axis.GetLength();
    if (len == 0) return;
    MatX4 m;
    m.SetRotate(axis / len, angle);
    ApplyRelative(ref, m);
}

void C3DNode::Translate(const C3DNode* ref, const Pnt3& offset) {
    MatX4 m;
    m.SetTranslate(offset);
    ApplyRelative(ref, m);
}

void C3DNode::Scale(const C3DNode* ref, const Pnt3& factors) {
    MatX4 m;
    m.SetScale(factors);
    ApplyRelative(ref, m);
}

void C3DNode::Clear() {
    ClearChildren();
    m_Pos.GetKeys().clear();
    m_Scl.GetKeys().clear();
    m_Rot.GetKeys().clear();
    m_Ints.clear();
    m_Meshes.clear();
    // Only the reference is dropped; the object itself is deleted through the scene's object list.
    m_pObject = nullptr;
    m_Base.SetIdentity();
    m_Local.SetIdentity();
    m_Global.SetIdentity();
    m_InvGlobal.SetIdentity();
}

// Reads one node without its children and returns their count to the caller. Name, matrix,
// material and visibility are assigned together at the end, so a failure leaves them unchanged,
// but tracks already read stay replaced. Global matrices are left to LoadKQ.
bool C3DNode::ReadNodeKQ(CStreamBaseI& in, bool separated, unsigned long& children) {
    String name;
    in >> name;
    if (separated) {
        char sep;
        if (in.read(&sep, 1) != 1) return false;
    }
    MatX4 local;
    for (int i = 0; i < 16; ++i) ReadKQ(in, local[i], separated);
    if (!m_Pos.LoadKQ(in, separated) || !m_Scl.LoadKQ(in, separated) || !m_Rot.LoadKQ(in, separated)) return false;
    unsigned material = 0;
    bool visible = true;
    ReadKQ(in, material, separated);
    ReadKQ(in, visible, separated);
    children = 0;
    ReadKQ(in, children, separated);
    // Each child takes at least one byte, so the count is also the least number of bytes that must
    // follow.
    in.require(children, "scene node children");
    m_Name = name;
    m_Local = local;
    m_nMaterialID = material;
    m_bVisible = visible;
    return true;
}

bool C3DNode::LoadKQ(CStreamBaseI& in, C3DScene&, bool separated) {
    // Depth first in file order, with a stack of our own (a damaged file may nest as deep as it has
    // nodes), and the matrices computed once for the whole subtree at the end.
    struct Open {
        C3DNode* node;
        unsigned long left;  // children still to read
    };
    std::vector<Open> open(1, Open{this, 0});
    // The first record fills this node itself; the later ones become new children.
    if (!ReadNodeKQ(in, separated, open[0].left)) return false;
    while (!open.empty()) {
        Open& top = open.back();
        if (top.left == 0) {
            open.pop_back();
            continue;
        }
        // Counted down before the push_back below, which may move the elements and leave top
        // dangling. If the root has children A and B, and A has one child C, the reading order is
        // root, A, C, B.
        --top.left;
        auto* node = dynamic_cast<C3DNode*>(top.node->NewChild());
        unsigned long children = 0;
        if (!node || !node->ReadNodeKQ(in, separated, children)) return false;
        open.push_back(Open{node, children});
    }
    // NewChild computed each node's matrices before its record was read, so they become right only
    // here.
    CalcChild();
    return true;
}

// ---- scene ----

C3DScene::~C3DScene() {
    // Clear leaves the info lists alone, so they are emptied separately.
    Clear();
    ClearInfo();
}

namespace {

// Returns the index of the new entry, by which callers address it later.
template <class T>
unsigned Append(cvector<T*>& list, T* p) {
    list.push_back(p);
    return list.size() - 1;
}

// An index past the end is ignored. The entry leaves the list before it is deleted, and later
// entries move down: after deleting 1 of 0 to 3, the former 2 and 3 are 1 and 2.
template <class T>
void DeleteAt(cvector<T*>& list, unsigned i) {
    if (i >= list.size()) return;
    T* p = list[int(i)];
    list.erase(list.begin() + i);
    delete p;
}

// A null entry does no harm, as deleting null does nothing.
template <class T>
void DeleteAll(cvector<T*>& list) {
    cvector<T*> taken = std::move(list);
    for (T* p : taken) delete p;
}

} // namespace

// The scene takes ownership of what is added and releases it with delete, so it must come from new
// and be added only once.
unsigned C3DScene::AddObject(CGeoObj* object) { return Append(m_Objects, object); }
unsigned C3DScene::AddProperty(CNodeProperty* property) { return Append(m_Properties, property); }
unsigned C3DScene::AddDeformer(CGeoDeformer* deformer) { return Append(m_Deformers, deformer); }

unsigned C3DScene::CreateTexture() {
    // No one else knows the pointer yet, so it must be freed here if growing the list throws.
    auto* t = new Texture;
    try {
        return Append(m_Textures, t);
    } catch (...) {
        delete t;
        throw;
    }
}

unsigned C3DScene::CreateMaterial() {
    CFabricMaterial fresh;
    m_Materials.push_back(fresh);
    return m_Materials.size() - 1;
}

void C3DScene::DeleteObject(unsigned i) { DeleteAt(m_Objects, i); }
void C3DScene::DeleteProperty(unsigned i) { DeleteAt(m_Properties, i); }
void C3DScene::DeleteDeformer(unsigned i) { DeleteAt(m_Deformers, i); }
void C3DScene::DeleteTexture(unsigned i) { DeleteAt(m_Textures, i); }

// Materials are held by value, so erasing the entry is enough. Later indices drop by one.
void C3DScene::DeleteMaterial(unsigned i) {
    if (i < m_Materials.size()) m_Materials.erase(m_Materials.begin() + i);
}

void C3DScene::ClearObject() { DeleteAll(m_Objects); }
void C3DScene::ClearProperty() { DeleteAll(m_Properties); }
void C3DScene::ClearDeformer() { DeleteAll(m_Deformers); }
void C3DScene::ClearTexture() { DeleteAll(m_Textures); }
void C3DScene::ClearMaterial() { m_Materials.clear(); }

void C3DScene::Clear() {
    // The nodes go first, because they may refer to objects that are deleted below.
    C3DNode::Clear();
    ClearMaterial();
    ClearTexture();
    ClearObject();
    ClearProperty();
    ClearDeformer();
}

void C3DScene::ClearInfo() {
    for (auto& list : m_Info) list.clear();
}

} // namespace qorb
