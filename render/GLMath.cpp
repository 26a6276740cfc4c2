#include "render/GLMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

double* MultiplyGLMatrix4(double* out, const double* Q, const double* R) {
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 4; ++i) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += R[i + 4 * k] * Q[4 * n + k];
            out[4 * n + i] = s;
        }
    return out;
}

bool SolveLeastSquares(int rows, int cols, const double* A, const double* b, double* x) {
    if (rows <= 0 || cols <= 0 || rows < cols) return false;
    // Work on copies: the solver is reentrant and any size is taken.
    std::vector<double> q(A, A + size_t(rows) * size_t(cols));
    std::vector<double> r(size_t(cols) * size_t(cols), 0.0);
    auto Q = [&](int row, int col) -> double& { return q[size_t(col) * size_t(rows) + size_t(row)]; };
    auto Rm = [&](int i, int j) -> double& { return r[size_t(i) * size_t(cols) + size_t(j)]; };
    double scale = 0;
    for (double v : q) scale = std::max(scale, std::fabs(v));
    const double tiny = scale * 1e-12;
    for (int i = 0; i < cols; ++i) {
        double norm = 0;
        for (int k = 0; k < rows; ++k) norm += Q(k, i) * Q(k, i);
        norm = std::sqrt(norm);
        // A zero (or dependent) column leaves the system without a unique solution.
        if (!(norm > tiny)) return false;
        Rm(i, i) = norm;
        for (int k = 0; k < rows; ++k) Q(k, i) /= norm;
        for (int j = i + 1; j < cols; ++j) {
            double d = 0;
            for (int k = 0; k < rows; ++k) d += Q(k, i) * Q(k, j);
            Rm(i, j) = d;
            for (int k = 0; k < rows; ++k) Q(k, j) -= d * Q(k, i);
        }
    }
    std::vector<double> d(size_t(cols), 0.0);
    for (int i = 0; i < cols; ++i)
        for (int k = 0; k < rows; ++k) d[size_t(i)] += Q(k, i) * b[k];
    std::vector<double> sol(size_t(cols), 0.0);
    for (int i = cols - 1; i >= 0; --i) {
        double s = d[size_t(i)];
        for (int j = i + 1; j < cols; ++j) s -= Rm(i, j) * sol[size_t(j)];
        sol[size_t(i)] = s / Rm(i, i);
    }
    for (int i = 0; i < cols; ++i) x[i] = sol[size_t(i)];
    return true;
}
