// The matrices of the GL vertex transform. They act on column vectors; angles are in radians.
#pragma once

#include <array>

struct math_matrix_4x4 {
    std::array<float, 16> data = {}; // column after column, as GL takes it

    float &at(int row, int column) { return data[column * 4 + row]; }
    float at(int row, int column) const { return data[column * 4 + row]; }
};

[[nodiscard]] math_matrix_4x4 matrix_4x4_identity();
[[nodiscard]] math_matrix_4x4 matrix_4x4_scale(float x, float y, float z);
[[nodiscard]] math_matrix_4x4 matrix_4x4_translate(float x, float y, float z);

// Turn y towards z, x towards z, and x towards y.
[[nodiscard]] math_matrix_4x4 matrix_4x4_rotate_x(float angle);
[[nodiscard]] math_matrix_4x4 matrix_4x4_rotate_y(float angle);
[[nodiscard]] math_matrix_4x4 matrix_4x4_rotate_z(float angle);

[[nodiscard]] math_matrix_4x4 matrix_4x4_ortho(float left, float right, float bottom, float top,
                                               float znear, float zfar);

// A perspective that scales x by `znear` and y by `zfar`.
[[nodiscard]] math_matrix_4x4 matrix_4x4_projection(float znear, float zfar);

[[nodiscard]] math_matrix_4x4 matrix_4x4_transpose(const math_matrix_4x4 &matrix);
[[nodiscard]] math_matrix_4x4 matrix_4x4_multiply(const math_matrix_4x4 &a,
                                                  const math_matrix_4x4 &b);
