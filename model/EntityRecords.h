#pragma once
// Small records the design-model library offers beside the model: a garment-data entity, a grading
// record and two size records (the user size measures the length of a point path). Records that own
// a point array copy it deeply.
#include <cstdint>

#include "qorb/ObjectBase.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

class CGarmentData : public CGeoEntity {
public:
    static constexpr std::uint32_t kClassID = 0xC103CD32u;

    CGarmentData() = default;
    CGarmentData(const CGarmentData& o);
    CGarmentData& operator=(const CGarmentData& o);
    ~CGarmentData() override = default;

    std::uint32_t ClassID() const override { return kClassID; }
    // A clone; null when memory runs out.
    CGeoEntity* CreateMe() const override;
    // From another garment-data entity: its own members (the entity part stays); from this object
    // itself or any other class: nothing.
    CGeoEntity& operator=(const CGeoEntity& o) override;

    cvector<Pnt3> m_Points1;
    cvector<Pnt3> m_Points2;
    cvector<CSpline> m_Splines1;
    cvector<CSpline> m_Splines2;
    CSpline m_Spline;
    bool m_bFlag = false;

private:
    void CopyOwn(const CGarmentData& o);
};

class CGradeInfo {
public:
    CGradeInfo() = default;
    CGradeInfo(const CGradeInfo&) = default;
    CGradeInfo& operator=(const CGradeInfo&) = default;
    ~CGradeInfo() = default;

    void SetGradeInfo(String name, bool flag1, bool flag2, unsigned long value);

    String m_Name;
    bool m_bFlag1 = false;
    bool m_bFlag2 = true;
    unsigned long m_Value = 0;
    cvector<float> m_Values;
    cvector<String> m_Names;
};

class CBodySize {
public:
    CBodySize() = default;
    CBodySize(const CBodySize& o);
    CBodySize& operator=(const CBodySize& o);
    ~CBodySize();

    int m_Int1 = 0;
    int m_Int2 = 0;
    int m_PointCount = 0;
    Pnt3* m_Points = nullptr;  // m_PointCount points, owned (new[])
    bool m_bFlag = false;
};

class CUserSize {
public:
    static constexpr int kFixedPoints = 500;

    CUserSize() = default;
    CUserSize(const CUserSize& o);
    CUserSize& operator=(const CUserSize& o);
    ~CUserSize();

    // Mode 0, 2, 3: the length of the owned point path; mode 1: of the first m_FixedCount points of
    // the first fixed array; any other mode 0.
    float ComputeLength() const;

    int m_Int1 = 0;
    int m_Int2 = 0;
    int m_PointCount = 0;
    Pnt3* m_Points = nullptr;  // m_PointCount points, owned (new[])
    int m_Int3 = 0;
    int m_FixedCount = 0;
    Pnt3 m_FixedPoints1[kFixedPoints];
    Pnt3 m_FixedPoints2[kFixedPoints];
    int m_Mode = 0;
};

}  // namespace qorb
