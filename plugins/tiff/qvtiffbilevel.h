// The black-and-white read: a file's 1-bit rows into a 1-bit image.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpiinterface.h"

class QVTIFFFile;

// Every row of the open file into the locked image of its size, 1 black (invert: the file's 0 is
// black); 0, or the result a failure or a cancel gives. A cancel keeps the rows read before it.
int32_t QVTIFFReadBilevel(QVTIFFFile &file, IUCOffscreen *image, const FILEPLUGINRECORD *record, bool invert);
