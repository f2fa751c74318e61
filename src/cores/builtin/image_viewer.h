// The built-in core that shows JPEG, PNG, BMP and TGA pictures.
//
// Left and Right page through the pictures of the opened one's directory, Up and Down jump by five,
// and Y starts or stops a slideshow. It is silent and has no states.
#pragma once

#include "runtime/core.h"

extern const zelto_core_t ruzidaze_imageviewer_core;
