// 3x3 matrices, and the projective mappings between quadrilaterals. The mappings act on row
// vectors: (x, y) goes to [x y 1] times the matrix, divided by the third component.
#pragma once

#include <array>
#include <optional>

struct math_matrix_3x3 {
    std::array<float, 9> data = {}; // row after row

    float &at(int row, int column) { return data[row * 3 + column]; }
    float at(int row, int column) const { return data[row * 3 + column]; }
};

struct math_point {
    float x;
    float y;
};

// The corners that answer to (0,0), (1,0), (0,1) and (1,1) of the unit square, in that order.
using math_quad = std::array<math_point, 4>;

[[nodiscard]] math_matrix_3x3 matrix_3x3_identity();
[[nodiscard]] math_matrix_3x3 matrix_3x3_transpose(const math_matrix_3x3 &matrix);
[[nodiscard]] math_matrix_3x3 matrix_3x3_multiply(const math_matrix_3x3 &a,
                                                  const math_matrix_3x3 &b);
[[nodiscard]] math_matrix_3x3 matrix_3x3_divide_scalar(math_matrix_3x3 matrix, float divisor);
[[nodiscard]] math_matrix_3x3 matrix_3x3_adjoint(const math_matrix_3x3 &matrix);
float matrix_3x3_determinant(const math_matrix_3x3 &matrix);

// Nothing when the determinant is next to zero.
std::optional<math_matrix_3x3> matrix_3x3_invert(const math_matrix_3x3 &matrix);

// Nothing for a degenerate quadrilateral.
std::optional<math_matrix_3x3> matrix_3x3_square_to_quad(const math_quad &quad);
std::optional<math_matrix_3x3> matrix_3x3_quad_to_square(const math_quad &quad);
std::optional<math_matrix_3x3> matrix_3x3_quad_to_quad(const math_quad &destination,
                                                       const math_quad &source);
