#pragma once
// Quaternion shell: four doubles (the rotation keys store exactly these 32 bytes). No member of
// the system computes with it. Zero by default so that keys written to disk are deterministic.
namespace qorb {

class CQuat {
public:
    double x = 0, y = 0, z = 0, w = 0;

    CQuat() = default;
    CQuat(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
};

static_assert(sizeof(CQuat) == 32);

} // namespace qorb
