#pragma once
// Row-major double matrices. MatX4 follows the row-vector convention: a point p becomes p times M,
// so the translation sits in m[12..14]. The same 16 numbers are what OpenGL takes as its
// column-major matrix, so an MatX4 goes to glMultMatrixd as it is.
//
// A default-constructed matrix is not initialised (write `MatX4 m{}` for zeros).
#include "qorb/Pnt.h"

namespace qorb {

class MatX2 {
public:
    double m[4];

    MatX2() = default;
    explicit MatX2(const double a[4]) { for (int i = 0; i < 4; ++i) m[i] = a[i]; }

    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }

    void SetIdentity() { m[0] = 1; m[1] = 0; m[2] = 0; m[3] = 1; }
    void SetVec(const Pnt2 rows[2]) { SetVec(rows[0], rows[1]); }
    void SetVec(const Pnt2& r0, const Pnt2& r1) { m[0] = r0.x; m[1] = r0.y; m[2] = r1.x; m[3] = r1.y; }
    double Determinant() const { return m[0] * m[3] - m[1] * m[2]; }
    // False, and the matrix unchanged, when |det| is not above 1e-6.
    bool Invert();
};

class MatX3 {
public:
    double m[9];

    MatX3() = default;
    explicit MatX3(const double a[9]) { for (int i = 0; i < 9; ++i) m[i] = a[i]; }

    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }

    void SetIdentity() {
        for (int i = 0; i < 9; ++i) m[i] = 0;
        m[0] = m[4] = m[8] = 1;
    }
    double Determinant() const {
        return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[6] * m[5]) +
               m[2] * (m[3] * m[7] - m[6] * m[4]);
    }
    void SetVec(const Pnt3 rows[3]) { SetVec(rows[0], rows[1], rows[2]); }
    void SetVec(const Pnt3& r0, const Pnt3& r1, const Pnt3& r2) {
        SetRowV(r0, 0);
        SetRowV(r1, 1);
        SetRowV(r2, 2);
    }
    void SetRowV(const Pnt3& p, int r) { m[3 * r] = p.x; m[3 * r + 1] = p.y; m[3 * r + 2] = p.z; }
    void SetColV(const Pnt3& p, int c) { m[c] = p.x; m[c + 3] = p.y; m[c + 6] = p.z; }
    // Adjugate over determinant. False, and the matrix unchanged, when it is singular.
    bool Invert();
};

class MatX4 {
public:
    double m[16];

    MatX4() = default;
    explicit MatX4(const double a[16]) { for (int i = 0; i < 16; ++i) m[i] = a[i]; }

    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }

    void SetIdentity() {
        for (int i = 0; i < 16; ++i) m[i] = 0;
        m[0] = m[5] = m[10] = m[15] = 1;
    }
    void SetTranslate(const Pnt3& t) {
        SetIdentity();
        m[12] = t.x; m[13] = t.y; m[14] = t.z;
    }
    void SetScale(const Pnt3& s) {
        SetIdentity();
        m[0] = s.x; m[5] = s.y; m[10] = s.z;
    }
    // Counter-clockwise by t about the axis, as Pnt3::RotateX/Y/Z.
    void SetRotateX(double t);
    void SetRotateY(double t);
    void SetRotateZ(double t);
    // Rotation by -t about the (unnormalised) axis under the row-vector convention: about
    // (1, 0, 0) this equals SetRotateX(-t). Callers rely on that sense.
    void SetRotate(const Pnt3& axis, double t);
    // Rows d, u, d x u, and (0, 0, 0, 1).
    void SetOrientation(const Pnt3& d, const Pnt3& u);
    void Transpose();
    // Affine matrices only (m3, m7, m11 = 0, m15 = 1); false and unchanged otherwise or when the
    // 3x3 block is singular.
    bool InvertFast();
    // Gauss-Jordan with partial pivoting; false and unchanged when the matrix is singular.
    bool Invert();
};

static_assert(sizeof(MatX4) == 16 * sizeof(double));

// Point times matrix (translation in m12..m14; w is not computed).
inline Pnt3 operator*(const Pnt3& p, const MatX4& M) {
    const double* m = M.m;
    return Pnt3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// v turned by angle radians about the axis through the origin, in the sense of MatX4::SetRotate.
inline Pnt3 TurnAboutAxis(const Pnt3& v, const Pnt3& axis, double angle) {
    MatX4 m;
    m.SetRotate(axis, angle);
    return v * m;
}

// A homogeneous 4-vector through the matrix: r[i] = sum over j of m[4j+i] * v[j]. Read with the
// 16 numbers in OpenGL element order this is M v; read row-major it is v times M. Both spellings
// give the same numbers.
inline Pnt4 operator*(const MatX4& M, const Pnt4& v) {
    const double* m = M.m;
    return Pnt4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}
inline Pnt4 operator*(const Pnt4& v, const MatX4& M) { return M * v; }

// Row-major product: p * (A * B) == (p * A) * B, so a local matrix times its parent's global matrix
// gives the child's global matrix.
inline MatX4 operator*(const MatX4& A, const MatX4& B) {
    MatX4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[4 * i + j] = A.m[4 * i] * B.m[j] + A.m[4 * i + 1] * B.m[4 + j] +
                             A.m[4 * i + 2] * B.m[8 + j] + A.m[4 * i + 3] * B.m[12 + j];
    return r;
}

} // namespace qorb
