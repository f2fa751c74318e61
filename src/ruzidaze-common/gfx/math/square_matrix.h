// The operations that are the same for every size of matrix. A matrix has `at(row, column)`.
#pragma once

template <int order, typename Matrix> Matrix square_matrix_transpose(const Matrix &matrix)
{
    Matrix result;
    for (int row = 0; row < order; row++) {
        for (int column = 0; column < order; column++)
            result.at(row, column) = matrix.at(column, row);
    }
    return result;
}

template <int order, typename Matrix>
Matrix square_matrix_multiply(const Matrix &a, const Matrix &b)
{
    Matrix result;
    for (int row = 0; row < order; row++) {
        for (int column = 0; column < order; column++) {
            for (int k = 0; k < order; k++)
                result.at(row, column) += a.at(row, k) * b.at(k, column);
        }
    }
    return result;
}
