/*
 * Copies the records and measures point paths. The garment entity has two assignments and a copy
 * constructor that share CopyOwn, and only the assignment through the base type leaves the entity
 * part alone. The two size records own raw arrays, so their copies go through CopyPoints and each
 * object frees its own array. ComputeLength chooses an array by mode and leaves the summing to
 * PathLength.
 */
#include "model/EntityRecords.h"

#include <algorithm>
#include <memory>
#include <new>

namespace qorb {

namespace {

// A copy of n points (null for none).
Pnt3* CopyPoints(const Pnt3* from, int n) {
    // The callers copy the count as it stands, so a record may hold a null array beside a count
    // above zero; readers must test the pointer too.
    if (!from || n <= 0) return nullptr;
    // The unique_ptr frees the array if copying a point throws. After release the caller owns it
    // and must use delete[].
    std::unique_ptr<Pnt3[]> to(new Pnt3[std::size_t(n)]);
    std::copy(from, from + n, to.get());
    return to.release();
}

// Adds up the straight distances between neighbours: (0,0,0), (3,4,0), (3,4,2) give 5 + 2 = 7.
// With n below 2 the loop never runs, pts is not touched and the result is 0.
float PathLength(const Pnt3* pts, int n) {
    float sum = 0;
    for (int i = 1; i < n; ++i) sum += float((pts[i] - pts[i - 1]).GetLength());
    return sum;
}

}  // namespace

// ---- CGarmentData ----

CGarmentData::CGarmentData(const CGarmentData& o) : CGeoEntity(o) {
    CopyOwn(o);
}

CGarmentData& CGarmentData::operator=(const CGarmentData& o) {
    if (this == &o) return *this;
    CGeoEntity::operator=(o);
    CopyOwn(o);
    return *this;
}

// A new member must be added here, or every way of copying this class will drop it.
void CGarmentData::CopyOwn(const CGarmentData& o) {
    m_Points1 = o.m_Points1;
    m_Points2 = o.m_Points2;
    m_Splines1 = o.m_Splines1;
    m_Splines2 = o.m_Splines2;
    m_Spline = o.m_Spline;
    m_bFlag = o.m_bFlag;
}

CGeoEntity* CGarmentData::CreateMe() const {
    // The caller owns the clone. Only bad_alloc turns into null; any other exception passes
    // through.
    try {
        return new CGarmentData(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CGeoEntity& CGarmentData::operator=(const CGeoEntity& o) {
    // The class check must come before the cast below, which would otherwise read members that
    // another class does not have.
    if (&o == this || o.ClassID() != kClassID) return *this;
    CopyOwn(static_cast<const CGarmentData&>(o));
    return *this;
}

// ---- CGradeInfo ----

void CGradeInfo::SetGradeInfo(String name, bool flag1, bool flag2, unsigned long value) {
    // The name arrives by value, so it can be moved in. The lists m_Values and m_Names keep their
    // contents.
    m_Name = std::move(name);
    m_bFlag1 = flag1;
    m_bFlag2 = flag2;
    m_Value = value;
}

// ---- CBodySize ----

CBodySize::CBodySize(const CBodySize& o)
    : m_Int1(o.m_Int1), m_Int2(o.m_Int2), m_PointCount(o.m_PointCount),
      m_Points(CopyPoints(o.m_Points, o.m_PointCount)), m_bFlag(o.m_bFlag) {}

CBodySize& CBodySize::operator=(const CBodySize& o) {
    if (this == &o) return *this;
    // The new array is made before the old one is deleted, so if memory runs out the record is
    // unchanged.
    Pnt3* pts = CopyPoints(o.m_Points, o.m_PointCount);
    delete[] m_Points;
    m_Points = pts;
    m_Int1 = o.m_Int1;
    m_Int2 = o.m_Int2;
    m_PointCount = o.m_PointCount;
    m_bFlag = o.m_bFlag;
    return *this;
}

CBodySize::~CBodySize() {
    delete[] m_Points;
}

// ---- CUserSize ----

CUserSize::CUserSize(const CUserSize& o) : m_Points(nullptr) {
    *this = o;
}

CUserSize& CUserSize::operator=(const CUserSize& o) {
    if (this == &o) return *this;
    Pnt3* pts = CopyPoints(o.m_Points, o.m_PointCount);
    // When the copy constructor calls this, m_Points is still null and the delete does nothing.
    delete[] m_Points;
    m_Points = pts;
    m_Int1 = o.m_Int1;
    m_Int2 = o.m_Int2;
    m_PointCount = o.m_PointCount;
    m_Int3 = o.m_Int3;
    m_FixedCount = o.m_FixedCount;
    // Copies all kFixedPoints entries, whatever m_FixedCount says.
    std::copy(o.m_FixedPoints1, o.m_FixedPoints1 + kFixedPoints, m_FixedPoints1);
    std::copy(o.m_FixedPoints2, o.m_FixedPoints2 + kFixedPoints, m_FixedPoints2);
    m_Mode = o.m_Mode;
    return *this;
}

CUserSize::~CUserSize() {
    delete[] m_Points;
}

float CUserSize::ComputeLength() const {
    switch (m_Mode) {
    case 0:
    case 2:
    case 3:
        // Tests the pointer as well as the count, because the count alone does not prove that an
        // array exists.
        return m_Points && m_PointCount >= 2 ? PathLength(m_Points, m_PointCount) : 0.0f;
    case 1:
        // The fixed array holds kFixedPoints; a larger count must not read past it.
        return PathLength(m_FixedPoints1, std::min(m_FixedCount, kFixedPoints));
    default:
        return 0.0f;
    }
}

}  // namespace qorb
