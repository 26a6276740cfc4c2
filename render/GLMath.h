#pragma once
// The small matrix arithmetic of the OpenGL context: the product of two matrices in OpenGL element
// order and a least-squares solver for the few unknowns of a window-to-world conversion.

// out = R · Q for column-major 4 × 4 matrices as glGetDoublev gives them; out may not alias Q or R.
// Returns out.
double* MultiplyGLMatrix4(double* out, const double* Q, const double* R);

// Least-squares solution x (cols values) of A x = b, A column-major with rows x cols entries (rows
// >= cols), by modified Gram-Schmidt QR. False, with x untouched, when the sizes are impossible or a
// column is zero or depends on the earlier ones (no unique solution).
bool SolveLeastSquares(int rows, int cols, const double* A, const double* b, double* x);
