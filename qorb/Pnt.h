/*
 * Supplies the arithmetic on coordinates and directions: component-wise operators, lengths,
 * products, rotations and comparisons. The compound assignments, Set, Zero, unit and Scale_to_01
 * change the object itself, while the other arithmetic returns a new value and can be chained.
 * Pnt3 carries the geometry proper, such as cross and dot products and turns about the axes; Pnt2
 * and Pnt4 have only the basic set. The index tuples hold no arithmetic, just access by name or
 * number.
 */
#pragma once
// Points and vectors of two, three and four doubles, and the integer index tuples (-1 = none).
// Plain values: member-wise copy, no virtual members, no heap memory.
#include <cmath>
#include <cstdint>

namespace qorb {

// Only named here, which is enough for the references in the operators below and spares users of
// the points the stream header.
class CStreamBaseO;
class CStreamBaseI;

class Pnt2 {
public:
    double x = 0, y = 0;

    Pnt2() = default;
    Pnt2(double x_, double y_) : x(x_), y(y_) {}

    void Set(double x_, double y_) { x = x_; y = y_; }
    void Zero() { x = y = 0; }

    // Selected by comparison, with no range check: 0 gives x and every other index gives y.
    double& operator[](int i) { return i == 0 ? x : y; }
    const double& operator[](int i) const { return i == 0 ? x : y; }

    Pnt2& operator+=(const Pnt2& p) { x += p.x; y += p.y; return *this; }
    Pnt2& operator-=(const Pnt2& p) { x -= p.x; y -= p.y; return *this; }
    Pnt2& operator*=(double d) { x *= d; y *= d; return *this; }
    Pnt2& operator/=(double d) { x /= d; y /= d; return *this; }

    double SquareMagnitude() const { return x * x + y * y; }
    double Magnitude() const { return std::sqrt(SquareMagnitude()); }
    // Callers pass non-zero vectors.
    Pnt2 Normalize() const { double l = Magnitude(); return Pnt2(x / l, y / l); }
    // Compares signed values: for (-3, 2) Min is -3 and Max is 2. Apply Abs first to compare
    // sizes.
    double Min() const { return x < y ? x : y; }
    double Max() const { return x > y ? x : y; }
    Pnt2 Abs() const { return Pnt2(std::fabs(x), std::fabs(y)); }
};

class Pnt3 {
public:
    double x = 0, y = 0, z = 0;

    Pnt3() = default;
    Pnt3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Set(double x_, double y_, double z_) { x = x_; y = y_; z = z_; }
    void Zero() { x = y = z = 0; }

    // 0 gives x, 1 gives y, and every other index, negative ones included, gives z.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const double& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Pnt3& operator+=(const Pnt3& p) { x += p.x; y += p.y; z += p.z; return *this; }
    Pnt3& operator-=(const Pnt3& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    // Adds the same number to each component; the length is not simply raised by d.
    Pnt3& operator+=(double d) { x += d; y += d; z += d; return *this; }
    Pnt3& operator*=(double d) { x *= d; y *= d; z *= d; return *this; }
    Pnt3& operator/=(double d) { x /= d; y /= d; z /= d; return *this; }

    double SquareMagnitude() const { return x * x + y * y + z * z; }
    double GetLength() const { return std::sqrt(SquareMagnitude()); }

    // A vector of length 0 gives the zero vector.
    Pnt3 Normalize() const {
        double l = GetLength();
        if (l == 0) return Pnt3();
        return Pnt3(x / l, y / l, z / l);
    }
    // In place; a vector shorter than 1e-11 becomes (1, 0, 0).
    void unit() {
        double l = GetLength();
        // Also catches tiny lengths that Normalize still divides by: a vector of length 1e-12
        // becomes (1, 0, 0) here but keeps its own direction there.
        if (l < 1e-11) { Set(1, 0, 0); return; }
        x /= l; y /= l; z /= l;
    }

    double Min() const { double m = x < y ? x : y; return m < z ? m : z; }
    double Max() const { double m = x > y ? x : y; return m > z ? m : z; }
    Pnt3 Abs() const { return Pnt3(std::fabs(x), std::fabs(y), std::fabs(z)); }

    // The right-handed cross product: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1). Swapping the
    // operands flips the sign, and parallel vectors give zero.
    Pnt3 multiple(const Pnt3& v) const {
        return Pnt3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    Pnt3 Cross(const Pnt3& v) const { return multiple(v); }
    // The dot product: 0 for perpendicular vectors, negative when they point more than 90 degrees
    // apart.
    double dotmultiple(const Pnt3& v) const { return x * v.x + y * v.y + z * v.z; }
    Pnt3 Trans(double dx, double dy, double dz) const { return Pnt3(x + dx, y + dy, z + dz); }

    // Counter-clockwise about the axis, angle in radians.
    Pnt3 RotateX(double a) const {
        // A quarter turn takes (0, 1, 0) to (0, 0, 1).
        double c = std::cos(a), s = std::sin(a);
        return Pnt3(x, y * c - z * s, z * c + y * s);
    }
    Pnt3 RotateY(double a) const {
        // A quarter turn takes (0, 0, 1) to (1, 0, 0). The minus sign sits in the z term, unlike
        // in the other two, because the positive turn about Y runs from z to x.
        double c = std::cos(a), s = std::sin(a);
        return Pnt3(x * c + z * s, y, z * c - x * s);
    }
    Pnt3 RotateZ(double a) const {
        // A quarter turn takes (1, 0, 0) to (0, 1, 0).
        double c = std::cos(a), s = std::sin(a);
        return Pnt3(x * c - y * s, x * s + y * c, z);
    }

    // The angle a about X and then b about Y that bring (0, 0, 1) onto this direction's frame.
    void ComputeGlbAng(double& a, double& b) const;
    // This point rotated by angle about the axis through the origin.
    Pnt3 RotAxis(const Pnt3& axis, double angle) const;

    // Maps a direction into the unit cube (a normal to a colour); no check for length 0.
    void Scale_to_01() {
        // The length must be taken before x is overwritten. Each component goes from -1..1 to
        // 0..1: (0, 0, 2) has length 2 and becomes (0.5, 0.5, 1).
        double l = GetLength();
        x = x / l * 0.5 + 0.5;
        y = y / l * 0.5 + 0.5;
        z = z / l * 0.5 + 0.5;
    }

    // Index of the largest absolute component; ties go to the lower index.
    int ClosestAxis() const {
        double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        if (ay <= ax && az <= ax) return 0;
        // Here y or z exceeds x, so comparing these two is enough: (1, -2, 2) gives 1 by the tie
        // rule.
        if (az <= ay) return 1;
        return 2;
    }

    // True when the straight distance is below t. The test is strict, so with t = 0 a point does
    // not even equal itself.
    bool Equals(const Pnt3& q, double t) const {
        double dx = x - q.x, dy = y - q.y, dz = z - q.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz) < t;
    }
};

class Pnt4 {
public:
    double x = 0, y = 0, z = 0, w = 0;

    Pnt4() = default;
    Pnt4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Set(double x_, double y_, double z_, double w_) { x = x_; y = y_; z = z_; w = w_; }
    void Zero() { x = y = z = w = 0; }

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const double& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    Pnt4& operator+=(const Pnt4& p) { x += p.x; y += p.y; z += p.z; w += p.w; return *this; }
    Pnt4& operator-=(const Pnt4& p) { x -= p.x; y -= p.y; z -= p.z; w -= p.w; return *this; }
    Pnt4& operator*=(double d) { x *= d; y *= d; z *= d; w *= d; return *this; }
    Pnt4& operator/=(double d) { x /= d; y /= d; z /= d; w /= d; return *this; }

    // w counts like the other components: (1, 1, 1, 1) has length 2.
    double SquareMagnitude() const { return x * x + y * y + z * z + w * w; }
    double Magnitude() const { return std::sqrt(SquareMagnitude()); }
    // Callers pass non-zero vectors.
    Pnt4 Normalize() const { double l = Magnitude(); return Pnt4(x / l, y / l, z / l, w / l); }
    double Min() const {
        double a = x < y ? x : y, b = z < w ? z : w;
        return a < b ? a : b;
    }
    double Max() const {
        double a = x > y ? x : y, b = z > w ? z : w;
        return a > b ? a : b;
    }
    Pnt4 Abs() const { return Pnt4(std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(w)); }
};

// Fails to compile if a member, a virtual function or padding changes a size, so arrays of points
// remain gapless runs of doubles.
static_assert(sizeof(Pnt2) == 16 && sizeof(Pnt3) == 24 && sizeof(Pnt4) == 32);

inline Pnt3 operator+(const Pnt3& a, const Pnt3& b) { return Pnt3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Pnt3 operator-(const Pnt3& a, const Pnt3& b) { return Pnt3(a.x - b.x, a.y - b.y, a.z - b.z); }
// With a number * scales; between two points the same sign selects the cross product below, never
// a product per component.
inline Pnt3 operator*(const Pnt3& a, double d) { return Pnt3(a.x * d, a.y * d, a.z * d); }
inline Pnt3 operator*(double d, const Pnt3& a) { return Pnt3(a.x * d, a.y * d, a.z * d); }
inline Pnt3 operator/(const Pnt3& a, double d) { return Pnt3(a.x / d, a.y / d, a.z / d); }
// Cross product.
inline Pnt3 operator*(const Pnt3& a, const Pnt3& b) { return a.multiple(b); }
// Works per component, so the result may be neither input: (1, 5, 0) and (2, 3, 4) give (1, 3, 0).
// Folded over a point list it yields the low corner of the bounding box, and Max the high one.
inline Pnt3 Min(const Pnt3& a, const Pnt3& b) {
    return Pnt3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Pnt3 Max(const Pnt3& a, const Pnt3& b) {
    return Pnt3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Text: "x y z" with no line end; binary: three little-endian doubles (24 bytes).
CStreamBaseO& operator<<(CStreamBaseO& s, const Pnt3& p);
// Assigns p once, after all three coordinates have been read, so a stream that ends inside a point
// leaves p as it was.
CStreamBaseI& operator>>(CStreamBaseI& s, Pnt3& p);

class IntVec2 {
public:
    // Not 0 as in the points, because 0 is a valid index.
    int32_t x = -1, y = -1;
    IntVec2() = default;
    IntVec2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    int32_t& operator[](int i) { return i == 0 ? x : y; }
    const int32_t& operator[](int i) const { return i == 0 ? x : y; }
};

class IntVec3 {
public:
    int32_t x = -1, y = -1, z = -1;
    IntVec3() = default;
    IntVec3(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
    int32_t& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const int32_t& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

class IntVec4 {
public:
    int32_t x = -1, y = -1, z = -1, w = -1;
    IntVec4() = default;
    IntVec4(int32_t x_, int32_t y_, int32_t z_, int32_t w_) : x(x_), y(y_), z(z_), w(w_) {}
    int32_t& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const int32_t& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

static_assert(sizeof(IntVec2) == 8 && sizeof(IntVec3) == 12 && sizeof(IntVec4) == 16);

// Distance in the pattern plane: z is not looked at.
inline double PlaneDistance(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// v turned counter-clockwise by a radians in the pattern plane; z becomes 0.
inline Pnt3 TurnInPlane(const Pnt3& v, double a) {
    // The same turn as RotateZ, which however keeps z: (1, 0, 5) by a quarter turn gives (0, 1, 0)
    // here and (0, 1, 5) there.
    const double c = std::cos(a), s = std::sin(a);
    return Pnt3(c * v.x - s * v.y, s * v.x + c * v.y, 0);
}

} // namespace qorb
