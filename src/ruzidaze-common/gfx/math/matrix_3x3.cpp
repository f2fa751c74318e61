/*
 * Provides 3x3 matrix arithmetic and builds projective mappings between quadrilaterals on top of
 * it. The unit square is the common ground: one quadrilateral is mapped to the square by an
 * inverse, the square to the other quadrilateral directly, and the product joins the two. Inputs
 * that have no usable mapping give an empty optional, which passes up through the callers.
 */
#include "ruzidaze-common/gfx/math/matrix_3x3.h"

#include "ruzidaze-common/gfx/math/square_matrix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ORDER = 3;

// The bound is about 0.00001 and does not scale with the matrix: a uniform scale of 0.02 has
// determinant 0.000008 and counts as singular.
bool is_near_zero(double value)
{
    return std::abs(value) <= 0.00001 * (1 + std::min(value, 0.0));
}

// Taking the other rows and columns in cyclic order gives the minor its sign.
float cofactor(const math_matrix_3x3 &matrix, int row, int column)
{
    const auto at = [&](int down, int across) {
        // Wrapping replaces the alternating sign. For row 0, column 1 it takes rows 1, 2 and
        // columns 2, 0, giving m12 * m20 - m10 * m22, which is already the negated minor.
        return matrix.at((row + down) % ORDER, (column + across) % ORDER);
    };
    return at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
}

math_point operator-(math_point a, math_point b)
{
    return {a.x - b.x, a.y - b.y};
}

// Zero when the two vectors are parallel or one of them is zero.
float cross(math_point a, math_point b)
{
    return a.x * b.y - b.x * a.y;
}

} // namespace

math_matrix_3x3 matrix_3x3_identity()
{
    return {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

math_matrix_3x3 matrix_3x3_transpose(const math_matrix_3x3 &matrix)
{
    return square_matrix_transpose<ORDER>(matrix);
}

math_matrix_3x3 matrix_3x3_multiply(const math_matrix_3x3 &a, const math_matrix_3x3 &b)
{
    return square_matrix_multiply<ORDER>(a, b);
}

// The divisor must not be zero; matrix_3x3_invert rules that out before it calls.
math_matrix_3x3 matrix_3x3_divide_scalar(math_matrix_3x3 matrix, float divisor)
{
    for (float &element : matrix.data)
        element *= 1 / divisor;
    return matrix;
}

math_matrix_3x3 matrix_3x3_adjoint(const math_matrix_3x3 &matrix)
{
    math_matrix_3x3 adjoint;
    for (int row = 0; row < ORDER; row++) {
        for (int column = 0; column < ORDER; column++)
            adjoint.at(column, row) = cofactor(matrix, row, column);
    }
    return adjoint;
}

float matrix_3x3_determinant(const math_matrix_3x3 &matrix)
{
    float determinant = 0;
    for (int column = 0; column < ORDER; column++)
        determinant += matrix.at(0, column) * cofactor(matrix, 0, column);
    return determinant;
}

std::optional<math_matrix_3x3> matrix_3x3_invert(const math_matrix_3x3 &matrix)
{
    const float determinant = matrix_3x3_determinant(matrix);
    if (is_near_zero(determinant))
        return std::nullopt;
    return matrix_3x3_divide_scalar(matrix_3x3_adjoint(matrix), determinant);
}

std::optional<math_matrix_3x3> matrix_3x3_square_to_quad(const math_quad &quad)
{
    const auto [origin, right, up, far] = quad;

    // How far the shape is from a parallelogram, which needs no perspective.
    const math_point skew = (origin - right) - (up - far);
    const math_point across = right - origin;
    if (is_near_zero(skew.x) && is_near_zero(skew.y)) {
        // In a parallelogram this edge equals up - origin. The last column of 0, 0, 1 keeps the
        // divisor at 1.
        const math_point along = far - right;
        return math_matrix_3x3{{across.x, across.y, 0, along.x, along.y, 0, origin.x, origin.y, 1}};
    }

    // g and h solve g * (right - far) + h * (up - far) = skew by Cramer's rule, which makes (1,1)
    // land on `far`. The denominator is zero when right, up and far lie on one line.
    const float bottom = cross(right - far, up - far);
    if (bottom == 0)
        return std::nullopt;
    const float g = cross(skew, up - far) / bottom;
    const float h = cross(right - far, skew) / bottom;
    const math_point along = up - origin;
    // For corners (0,0), (1,0), (0,1), (2,2), g and h are both -1/3. The point (1,1) then gives
    // (2/3, 2/3, 1/3), which divides out to (2,2).
    return math_matrix_3x3{{across.x + g * right.x, across.y + g * right.y, g, along.x + h * up.x,
                            along.y + h * up.y, h, origin.x, origin.y, 1}};
}

std::optional<math_matrix_3x3> matrix_3x3_quad_to_square(const math_quad &quad)
{
    const auto to_quad = matrix_3x3_square_to_quad(quad);
    return to_quad ? matrix_3x3_invert(*to_quad) : std::nullopt;
}

std::optional<math_matrix_3x3> matrix_3x3_quad_to_quad(const math_quad &destination,
                                                       const math_quad &source)
{
    const auto to_square = matrix_3x3_quad_to_square(source);
    const auto to_destination = matrix_3x3_square_to_quad(destination);
    if (!to_square || !to_destination)
        return std::nullopt;
    // With row vectors the left factor acts first: source to square, then square to destination.
    return matrix_3x3_multiply(*to_square, *to_destination);
}
