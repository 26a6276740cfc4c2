// The 2D pattern object: identity, creation, member-wise copies and the outline index.
#include "qorb/T2DPattern.h"

#include <gtest/gtest.h>

#include <memory>

using qorb::Pnt3;
using qorb::Pnt4;
using qorb::T2DPattern;

TEST(T2DPattern, IdentityCopiesAndOutlineIndex) {
    T2DPattern p;
    EXPECT_EQ(p.ClassID(), 0xC20689D3u);
    std::unique_ptr<qorb::CObjectBase> made(p.CreateMe());
    EXPECT_EQ(made->ClassID(), 0xC20689D3u);

    p.SetCurOutline(3);
    EXPECT_EQ(p.GetCurOutline(), 0);  // no outline yet
    p.m_Outlines.push_back(qorb::cvector<Pnt3>(2, Pnt3(1, 2, 0)));
    p.SetCurOutline(3);
    EXPECT_EQ(p.GetCurOutline(), 3);

    p.m_MeshLine.resize(2);
    *p.m_MeshLine.GetSeg(1) = Pnt4(1, 2, 3, 4);
    p.m_Name = "前片";
    p.GetVertArray().push_back(Pnt3(5, 5, 5));
    p.m_Mesh.GetVertArray().push_back(Pnt3(7, 0, 0));

    T2DPattern c(p);
    T2DPattern a;
    a = p;
    for (T2DPattern* q : {&c, &a}) {
        EXPECT_EQ(q->m_MeshLine.GetSize(), 2u);
        EXPECT_EQ(q->m_MeshLine.GetSeg(1)->w, 4);
        EXPECT_EQ(q->m_Name, "前片");
        EXPECT_EQ(q->GetVertCount(), 1u);
        EXPECT_EQ(q->m_Outlines[0].size(), 2u);
        EXPECT_EQ(q->GetCurOutline(), 3);
        qorb::CMesh m;
        q->ConvertToMs(m);
        EXPECT_EQ(m.GetVertCount(), 1u);
        q->m_Outlines[0][0].x = 9;  // deep
    }
    EXPECT_EQ(p.m_Outlines[0][0].x, 1);
}
