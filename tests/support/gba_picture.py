"""What the cartridges known_picture_0, _2, _3 and _4 show, worked out apart from any renderer."""

import numpy

FRAMES_TO_DRAW = 100


def known_picture():
    """The 5-bit red, green and blue of each pixel."""
    y, x = numpy.mgrid[:160, :240]
    x = x + 16 * (y >= 80)
    index = (1 + (x * 3 + y * 5) % 128 + (x // 16 + y // 16) % 2 * 127) * (x < 240)
    picture = numpy.dstack([index % 32, index // 8, 31 - index % 32])
    picture[72:88, 100:116][numpy.tri(16, dtype=bool)] = 31
    return picture
