/*
 * Builds the usual 4x4 transforms for column vectors, each starting from a zeroed or identity
 * matrix and filling in the few elements that differ. Products and transposes come from the
 * templates shared with the 3x3 code.
 */
#include "ruzidaze-common/gfx/math/matrix_4x4.h"

#include "ruzidaze-common/gfx/math/square_matrix.h"

#include <cmath>

namespace {

// The values index rows and columns directly, so they must stay 0 to 3 in this order.
enum axis {
    X,
    Y,
    Z,
    W,
};

// Leaves the other two axes alone. At a quarter turn the unit vector of `from` lands on that of
// `towards`, so swapping the two arguments reverses the rotation.
math_matrix_4x4 rotation(axis from, axis towards, float angle)
{
    math_matrix_4x4 matrix = matrix_4x4_identity();
    matrix.at(from, from) = std::cos(angle);
    matrix.at(towards, towards) = std::cos(angle);
    matrix.at(towards, from) = std::sin(angle);
    matrix.at(from, towards) = -std::sin(angle);
    return matrix;
}

} // namespace

math_matrix_4x4 matrix_4x4_identity()
{
    return matrix_4x4_scale(1, 1, 1);
}

math_matrix_4x4 matrix_4x4_scale(float x, float y, float z)
{
    math_matrix_4x4 matrix;
    matrix.at(X, X) = x;
    matrix.at(Y, Y) = y;
    matrix.at(Z, Z) = z;
    matrix.at(W, W) = 1;
    return matrix;
}

math_matrix_4x4 matrix_4x4_translate(float x, float y, float z)
{
    math_matrix_4x4 matrix = matrix_4x4_identity();
    // The fourth column is multiplied by w, so points with w = 1 move and directions with w = 0 do
    // not.
    matrix.at(X, W) = x;
    matrix.at(Y, W) = y;
    matrix.at(Z, W) = z;
    return matrix;
}

math_matrix_4x4 matrix_4x4_rotate_x(float angle)
{
    return rotation(Y, Z, angle);
}

math_matrix_4x4 matrix_4x4_rotate_y(float angle)
{
    // Positive angles take x towards z, the opposite sense to glRotatef about the positive y axis.
    return rotation(X, Z, angle);
}

math_matrix_4x4 matrix_4x4_rotate_z(float angle)
{
    return rotation(X, Y, angle);
}

// Maps the box to -1..1 on each axis; opposite bounds must differ. With left 0 and right 640, x =
// 320 gives 2 / 640 * 320 - 1 = 0. The negative z scale sends z = -znear to -1 and z = -zfar to 1.
math_matrix_4x4 matrix_4x4_ortho(float left, float right, float bottom, float top, float znear,
                                 float zfar)
{
    math_matrix_4x4 matrix =
        matrix_4x4_scale(2 / (right - left), 2 / (top - bottom), -2 / (zfar - znear));
    matrix.at(X, W) = (right + left) / (left - right);
    matrix.at(Y, W) = (top + bottom) / (bottom - top);
    matrix.at(Z, W) = (zfar + znear) / (znear - zfar);
    return matrix;
}

math_matrix_4x4 matrix_4x4_projection(float znear, float zfar)
{
    math_matrix_4x4 matrix;
    matrix.at(X, X) = znear;
    matrix.at(Y, Y) = zfar;
    matrix.at(Z, Z) = (zfar + znear) / (zfar - znear);
    matrix.at(Z, W) = -2 * zfar * znear / (zfar - znear);
    // Makes w the negated z, so the later division by w shrinks what lies further down the
    // negative z axis. The matrix starts from zeros, not the identity, because w must not add its
    // own 1.
    matrix.at(W, Z) = -1;
    return matrix;
}

math_matrix_4x4 matrix_4x4_transpose(const math_matrix_4x4 &matrix)
{
    return square_matrix_transpose<4>(matrix);
}

math_matrix_4x4 matrix_4x4_multiply(const math_matrix_4x4 &a, const math_matrix_4x4 &b)
{
    // With column vectors `b` acts first: translate times scale scales, then moves. The template
    // adds onto a fresh result, so it relies on `data` starting at zero.
    return square_matrix_multiply<4>(a, b);
}
