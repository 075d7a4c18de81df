// The layer commands' threshold conversion of a raster layer into a 1- or 2-bit layer, reached through
// the one settings record of the filter dialogs and the one conversion filter.
#pragma once

#include "app/filters/filteradjust.h"
#include "app/filters/filterdlgdata.h"
