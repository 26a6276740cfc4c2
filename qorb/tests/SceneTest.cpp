// Node tree, node transforms, controller records and the scene's ownership of what it holds.
#include "qorb/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "qorb/Stream.h"

using qorb::C3DNode;
using qorb::C3DScene;
using qorb::CBaseTree;
using qorb::CmemStream;
using qorb::Pnt3;

namespace {

// A tree node that records the order of its visits.
class Recorder : public CBaseTree {
public:
    // The whole tree shares one log by reference, so visits to different nodes land in one
    // sequence and the log must outlive the nodes.
    Recorder(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    // The name uses the child count before the new node joins, so the first child of "r" is "r.0"
    // and the next "r.1". ChangeParent then puts the node in this one's list.
    CBaseTree* NewChild() override {
        auto* c = new Recorder(m_Log, m_Name + "." + std::to_string(GetChildCount()));
        c->ChangeParent(this);
        return c;
    }
    void OnRecursion(int k) override { m_Log.push_back(m_Name + ":" + std::to_string(k)); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// An object whose destruction is counted.
struct CountedObject : qorb::CGeoObj {
    // The counter is held by reference and must outlive the object, since the destructor still
    // writes to it.
    explicit CountedObject(int& deaths) : m_Deaths(deaths) {}
    ~CountedObject() override { ++m_Deaths; }
    std::uint32_t ClassID() const override { return 1; }
    bool Save(qorb::CStreamBaseO&, C3DScene&) override { return true; }
    bool Load(qorb::CStreamBaseI&, C3DScene&) override { return true; }
    qorb::CObjectBase* CreateMe() const override { return new CountedObject(m_Deaths); }
    void ConvertToMs(qorb::CMesh&) override {}
    int& m_Deaths;
};

// The tolerance is needed for rotations: M_PI / 2 is rounded, so its cosine comes out near 6e-17
// instead of 0.
void ExpectNear(const Pnt3& a, const Pnt3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

} // namespace

TEST(Tree, OwnersAreNeverCopied) {
    // These are checked at compile time, so a type that becomes copyable breaks the build rather
    // than a run. Two copies holding the same child pointers would both delete them.
    static_assert(!std::is_copy_constructible_v<CBaseTree> && !std::is_copy_assignable_v<CBaseTree>);
    static_assert(!std::is_copy_constructible_v<C3DNode> && !std::is_copy_assignable_v<C3DNode>);
    static_assert(!std::is_copy_constructible_v<C3DScene> && !std::is_copy_assignable_v<C3DScene>);
}

TEST(Tree, RecursionIsPreOrderInChildOrder) {
    std::vector<std::string> log;
    Recorder root(log, "r");
    CBaseTree* a = root.NewChild();
    CBaseTree* b = root.NewChild();
    a->NewChild();
    a->NewChild();
    b->NewChild();
    // The argument reaches each visit unchanged. The subtree of r.0 is finished before r.1 is
    // visited.
    root.Recursion(3);
    EXPECT_EQ(log, (std::vector<std::string>{"r:3", "r.0:3", "r.0.0:3", "r.0.1:3", "r.1:3", "r.1.0:3"}));
}

TEST(Tree, ChildListOperations) {
    std::vector<std::string> log;
    Recorder root(log, "r"), other(log, "o");
    CBaseTree* a = root.NewChild();
    CBaseTree* b = root.NewChild();
    EXPECT_EQ(root.GetChildIndex(b), 1);
    // A failed search gives 2 here, not -1, so a caller has to compare the result with
    // GetChildCount before using it as an index.
    EXPECT_EQ(root.GetChildIndex(&other), 2);  // not a child: the count
    // Joining the new parent also takes the node out of the old one's list, so it never has two
    // owners.
    b->ChangeParent(&other);
    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(other.GetChild(0), b);
    EXPECT_EQ(b->GetParent(), &other);
    // A node without a parent only joins the new one.
    auto* loose = new Recorder(log, "l");
    loose->ChangeParent(&root);
    EXPECT_EQ(root.GetChildIndex(loose), 1);
    // Deleted once by pointer and once by index: with a gone, loose has moved down from 1 to 0.
    root.DeleteChild(a);
    root.DeleteChild(0);
    EXPECT_EQ(root.GetChildCount(), 0);
    other.ClearChildren();
    EXPECT_EQ(other.GetChildCount(), 0);
}

TEST(Node, TransformsComposeDownTheTree) {
    C3DNode root;
    // The cast relies on a C3DNode creating its children as C3DNode, although NewChild returns the
    // base type.
    auto* child = static_cast<C3DNode*>(root.NewChild());
    ExpectNear(child->Transform(Pnt3(1, 2, 3)), Pnt3(1, 2, 3));  // identity to start with

    root.Translate(Pnt3(10, 0, 0));
    // A null frame means the parent's frame. The point (1, 1, 1) first moves to (1, 6, 1) by the
    // child's own shift, then to (11, 6, 1) by the root's.
    child->Translate(nullptr, Pnt3(0, 5, 0));
    ExpectNear(child->Transform(Pnt3(1, 1, 1)), Pnt3(11, 6, 1));
    ExpectNear(child->InverseTransform(Pnt3(11, 6, 1)), Pnt3(1, 1, 1));

    // SetRotate's sense: about z by t turns x toward -y under row vectors.
    C3DNode n;
    // The axis has length 2 on purpose: the result is still a pure rotation, so callers need not
    // pass a unit axis.
    n.Rotate(nullptr, Pnt3(0, 0, 2), M_PI / 2);
    ExpectNear(n.Transform(Pnt3(1, 0, 0)), Pnt3(0, -1, 0));

    // In the parent's frame a rotation follows the translation; in the node's own frame it comes first.
    C3DNode p, q;
    p.Translate(Pnt3(5, 0, 0));
    p.Rotate(nullptr, Pnt3(0, 0, 1), M_PI / 2);
    q.Translate(Pnt3(5, 0, 0));
    q.Rotate(&q, Pnt3(0, 0, 1), M_PI / 2);
    // The origin goes to (5, 0, 0) first, and the quarter turn then carries it to (0, -5, 0).
    ExpectNear(p.Transform(Pnt3(0, 0, 0)), Pnt3(0, -5, 0));
    ExpectNear(q.Transform(Pnt3(0, 0, 0)), Pnt3(5, 0, 0));
    // Here the turn comes first: (1, 0, 0) becomes (0, -1, 0), and the shift by 5 follows.
    ExpectNear(q.Transform(Pnt3(1, 0, 0)), Pnt3(5, -1, 0));

    // Relative to another node: scaling in a frame centred at (5, 0, 0) keeps that point.
    C3DNode s;
    // The frame of q is also turned by a quarter, but a uniform scale is the same along any axes,
    // so just its centre matters. The point (6, 0, 0) lies 1 from that centre and ends up 2 from
    // it, at 7.
    s.Scale(&q, Pnt3(2, 2, 2));
    ExpectNear(s.Transform(Pnt3(5, 0, 0)), Pnt3(5, 0, 0));
    ExpectNear(s.Transform(Pnt3(6, 0, 0)), Pnt3(7, 0, 0));

    // The child is not touched, yet its result changes: what remains is its own shift of 5 in y.
    root.SetIdentity();  // the subtree follows
    ExpectNear(child->Transform(Pnt3(1, 1, 1)), Pnt3(1, 6, 1));
}

TEST(Controller, PositionKeysAre40ByteRecords) {
    qorb::CCtrlPos pos;
    pos.GetKeys().resize(3);
    for (int i = 0; i < 3; ++i) {
        auto& k = pos.GetKey(i);
        // The times are -1, 9 and 19; the negative one shows that the field is signed.
        k.time = -1 + 10 * i;
        k.value = Pnt3(i + 0.5, -i, 1e300);
        k.flag = i == 1;
    }
    CmemStream m;
    // Text mode is set on purpose, to show that Save switches the stream to binary itself and
    // leaves it there.
    m.SetAsciiMode(true);
    ASSERT_TRUE(pos.Save(m));
    // The stream has an input and an output base, each with its own ascii(), so the call must name
    // the one it means.
    EXPECT_FALSE(m.CStreamBaseO::ascii());
    std::string b = Bytes(m);
    // A 4-byte count comes first. Each key then has its time at 0, a gap of 4, three doubles at 8,
    // 16 and 24, the flag at 32 and a gap of 7, which makes 40 bytes.
    ASSERT_EQ(b.size(), 4u + 3 * 40);
    EXPECT_EQ(b.substr(0, 4), std::string("\x03\0\0\0", 4));
    const char* k0 = b.data() + 4;
    EXPECT_EQ(std::string(k0, 4), std::string("\xFF\xFF\xFF\xFF", 4));  // time -1
    double x;
    // The double sits 12 bytes into the buffer, which is not a multiple of 8, so it is copied out
    // rather than read through a cast pointer.
    std::memcpy(&x, k0 + 8, 8);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(b[4 + 40 + 32], 1);  // flag of key 1
    EXPECT_EQ(std::string(k0 + 4, 4), std::string(4, '\0'));  // gaps are zero
    EXPECT_EQ(std::string(k0 + 33, 7), std::string(7, '\0'));

    qorb::CCtrlPos back;
    // Load has to switch to binary on its own as well, whatever mode the caller left.
    m.SetAsciiMode(true);
    ASSERT_TRUE(back.Load(m));
    EXPECT_FALSE(m.CStreamBaseI::ascii());
    ASSERT_EQ(back.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetKey(i).time, pos.GetKey(i).time);
        EXPECT_EQ(back.GetKey(i).value.z, 1e300);
        EXPECT_EQ(back.GetKey(i).flag, i == 1);
    }
}

TEST(Controller, RotationKeysAre48ByteRecords) {
    qorb::CCtrlRot rot;
    rot.GetKeys().resize(2);
    rot.GetKey(1).time = 7;
    rot.GetKey(1).value = qorb::CQuat(1, 2, 3, 4);
    rot.GetKey(1).flag = true;
    CmemStream m;
    ASSERT_TRUE(rot.Save(m));
    std::string b = Bytes(m);
    // The fourth component takes offset 32 and pushes the flag to 40, so a key grows from 40 to 48
    // bytes.
    ASSERT_EQ(b.size(), 4u + 2 * 48);
    double w;
    std::memcpy(&w, b.data() + 4 + 48 + 32, 8);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(b[4 + 48 + 40], 1);
    qorb::CCtrlRot back;
    ASSERT_TRUE(back.Load(m));
    EXPECT_EQ(back.GetKey(1).value.w, 4);
    EXPECT_EQ(back.GetKey(1).time, 7);

    qorb::CCtrlScl scl;  // the same shape as position keys
    scl.GetKeys().resize(1);
    CmemStream s;
    ASSERT_TRUE(scl.Save(s));
    EXPECT_EQ(s.size(), 4u + 40);
}

TEST(Controller, LoadRefusesACountBeyondTheBytes) {
    CmemStream m;
    // A million keys of 40 bytes would need 40,000,000 bytes, while the 80 that follow hold two.
    m << (unsigned long)1000000;
    m.write(std::string(80, '\0').data(), 80);
    qorb::CCtrlPos pos;
    pos.GetKeys().resize(1);
    EXPECT_THROW(pos.Load(m), qorb::IOException);
    // The key that was there before survives, so the count must be checked before the array is
    // resized.
    EXPECT_EQ(pos.GetKeyCount(), 1);
}

TEST(Controller, LoadKQReadsFiveValuesPerKeyWithSeparators) {
    // The exchange form: count, then time, flag, x, y, z per key, each value followed by one
    // separator character; then the next record.
    CmemStream m;
    m << (unsigned long)2;
    m.write(",", 1);
    for (int i = 0; i < 2; ++i) {
        m << (10 + i);
        // The stream is in binary mode, so the separator is one raw byte that the reader has to
        // skip by count. Its value does not matter: commas and semicolons both occur in this
        // record.
        m.write(",", 1);
        m << (i == 0);
        m.write(",", 1);
        for (double v : {1.5 + i, 2.5, -3.5}) {
            m << v;
            m.write(";", 1);
        }
    }
    m.write("NEXT", 4);
    std::string exchange = Bytes(m);

    qorb::CCtrlRot rot;
    rot.GetKeys().resize(2);
    rot.GetKey(0).value = qorb::CQuat(9, 9, 9, 9);  // a stale fourth component must not survive
    CmemStream in;
    in.write(exchange.data(), unsigned(exchange.size()));
    ASSERT_TRUE(rot.LoadKQ(in, true));
    char tag[5] = {};
    // Reading exactly NEXT proves that the separator after the last value was consumed and nothing
    // beyond it; one byte too few would give ";NEX".
    ASSERT_EQ(in.read(tag, 4), 4u);
    EXPECT_STREQ(tag, "NEXT");
    ASSERT_EQ(rot.GetKeyCount(), 2);
    EXPECT_EQ(rot.GetKey(0).time, 10);
    EXPECT_TRUE(rot.GetKey(0).flag);
    EXPECT_FALSE(rot.GetKey(1).flag);
    // The x of key 1 was written as 1.5 + 1.
    EXPECT_EQ(rot.GetKey(1).value.x, 2.5);
    EXPECT_EQ(rot.GetKey(1).value.z, -3.5);
    EXPECT_EQ(rot.GetKey(0).value.w, 0);

    qorb::CCtrlPos pos;
    CmemStream in2;
    in2.write(exchange.data(), unsigned(exchange.size()));
    // Rotation keys also have just three values in this form, so the same bytes load as position
    // keys.
    ASSERT_TRUE(pos.LoadKQ(in2, true));
    EXPECT_EQ(pos.GetKey(1).value.x, 2.5);
    EXPECT_EQ(in2.read(tag, 4), 4u);

    // Without separators, the text form reads the same keys.
    CmemStream text(64);
    text.SetAsciiMode(true);
    // One key, with time 4, flag 1 and then x, y, z. White space already ends each number, so no
    // separator is skipped by hand.
    text << "1 4 1 0.25 0.5 0.75 END";
    qorb::CCtrlScl scl;
    ASSERT_TRUE(scl.LoadKQ(text, false));
    EXPECT_EQ(scl.GetKey(0).time, 4);
    EXPECT_EQ(scl.GetKey(0).value.z, 0.75);
}

TEST(Scene, TexturesAreCreatedAndDeletedByIndex) {
    C3DScene scene;
    EXPECT_EQ(scene.GetRootNode(), &scene);
    EXPECT_EQ(scene.CreateTexture(), 0u);
    ASSERT_EQ(scene.GetTextureCount(), 1u);
    EXPECT_EQ(scene.GetTexture(0)->GetTextureID(), 0xFFFFFFFFu);
    EXPECT_TRUE(scene.GetTexture(0)->IsMipMap());
    EXPECT_EQ(scene.CreateTexture(), 1u);
    // The pointer is kept across the deletion below: indices after the deleted one move down by
    // one, but the texture object stays where it is.
    qorb::Texture* second = scene.GetTexture(1);
    second->SetName("second");
    scene.DeleteTexture(0);
    ASSERT_EQ(scene.GetTextureCount(), 1u);
    EXPECT_EQ(scene.GetTexture(0), second);
    EXPECT_EQ(scene.GetTexture(0)->GetName(), qorb::String("second"));
    scene.ClearTexture();
    EXPECT_EQ(scene.GetTextureCount(), 0u);
}

TEST(Scene, OwnsWhatIsAddedAndClearsInOrder) {
    // The counter is declared outside the block because the scene's destructor still increments it
    // at the closing brace.
    int deaths = 0;
    {
        C3DScene scene;
        EXPECT_EQ(scene.AddObject(new CountedObject(deaths)), 0u);
        EXPECT_EQ(scene.AddObject(new CountedObject(deaths)), 1u);
        EXPECT_EQ(scene.AddObject(new CountedObject(deaths)), 2u);
        scene.AddProperty(new qorb::CNodeProperty);
        EXPECT_EQ(scene.CreateMaterial(), 0u);
        EXPECT_EQ(scene.CreateMaterial(), 1u);
        scene.GetMaterial(1).m_Name = "felt";
        scene.DeleteMaterial(0);
        // Deleting material 0 moves "felt" from index 1 to 0, so a stored material index goes
        // stale in the same way as a texture index.
        EXPECT_EQ(scene.GetMaterial(0).m_Name, qorb::String("felt"));
        scene.DeleteObject(1);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(scene.GetObjectCount(), 2u);
        scene.NewChild();
        scene.CreateTexture();
        scene.Clear();
        // One object died in DeleteObject and the other two die here.
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(scene.GetObjectCount() + scene.GetPropertyCount() + scene.GetTextureCount() + scene.GetMaterialCount(), 0u);
        EXPECT_EQ(scene.GetChildCount(), 0);
        // A cleared scene can be filled again. This object is left for the destructor and brings
        // the count to 4.
        scene.AddObject(new CountedObject(deaths));
        scene.CreateTexture();
    }
    EXPECT_EQ(deaths, 4);  // the destructor deletes the rest
}

TEST(Node, LoadKQReadsANodeTreeAndRefusesImpossibleCounts) {
    CmemStream m;
    // Writes one node record: name, 16 matrix values, three empty key lists, material id, a flag
    // and the number of children. The children's records follow directly, so the order of the
    // calls decides the shape of the tree.
    auto node = [&m](const char* name, double tx, unsigned long children) {
        m << qorb::String(name);
        // Indices 0, 5, 10 and 15 are the diagonal. Index 12 starts the fourth row, which holds
        // the translation under row vectors, so tx shifts x.
        for (int i = 0; i < 16; ++i) m << (i % 5 == 0 ? 1.0 : (i == 12 ? tx : 0.0));
        m << (unsigned long)0 << (unsigned long)0 << (unsigned long)0;  // no keys
        m << 3u << true << children;
    };
    node("root", 1, 1);
    node("child", 2, 0);
    C3DScene scene;
    C3DNode n;
    ASSERT_TRUE(n.LoadKQ(m, scene, false));
    EXPECT_EQ(n.GetName(), qorb::String("root"));
    ASSERT_EQ(n.GetChildCount(), 1);
    auto* c = static_cast<C3DNode*>(n.GetChild(0));
    EXPECT_EQ(c->GetMaterialID(), 3u);
    // The child's shift of 2 and the root's shift of 1 add up to 3.
    ExpectNear(c->Transform(Pnt3()), Pnt3(3, 0, 0));

    CmemStream bad;
    bad << qorb::String("x");
    for (int i = 0; i < 16; ++i) bad << 0.0;
    // The count of four billion still fits in 32 bits, so it arrives intact, but no child record
    // follows it.
    bad << (unsigned long)0 << (unsigned long)0 << (unsigned long)0 << 0u << true << (unsigned long)4000000000ul;
    C3DNode n2;
    EXPECT_THROW(n2.LoadKQ(bad, scene, false), qorb::IOException);
    // The refusal comes before a child is attached, so the node is not left with part of a tree.
    EXPECT_EQ(n2.GetChildCount(), 0);
}

// A chain as deep as a damaged file can make it: read, walked and freed without a stack frame per
// level, and in time linear in its length.
TEST(Node, DeepChainLoadsWalksAndFreesInLinearTime) {
    constexpr int kDepth = 60000;
    CmemStream m;
    for (int level = 0; level < kDepth; ++level) {
        m << qorb::String("n");
        for (int i = 0; i < 16; ++i) m << (i % 5 == 0 ? 1.0 : (i == 12 ? 1.0 : 0.0));  // x + 1 per level
        m << (unsigned long)0 << (unsigned long)0 << (unsigned long)0;
        // Each level announces one child and the last one none, which ends the chain.
        m << 0u << true << (unsigned long)(level + 1 < kDepth ? 1 : 0);
    }
    auto start = std::chrono::steady_clock::now();
    {
        C3DScene scene;
        auto root = std::make_unique<C3DNode>();
        ASSERT_TRUE(root->LoadKQ(m, scene, false));
        C3DNode* leaf = root.get();
        while (leaf->GetChildCount() > 0) leaf = static_cast<C3DNode*>(leaf->GetChild(0));
        // Sixty thousand steps of 1 add up exactly in a double. Near 60000 neighbouring doubles
        // are about 7e-12 apart, so the tolerance of 1e-12 accepts nothing but the exact sum.
        ExpectNear(leaf->Transform(Pnt3()), Pnt3(kDepth, 0, 0));
        root->Translate(Pnt3(0, 2, 0));  // the whole chain again
        // The shift made at the root has to reach the leaf through all the levels between them.
        ExpectNear(leaf->Transform(Pnt3()), Pnt3(kDepth, 2, 0));
    }
    // The clock is read after the block has closed, so freeing the chain counts towards the time
    // as well.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);  // once a matrix pass per level: minutes
}
