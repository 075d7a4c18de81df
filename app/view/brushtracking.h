// The view reaches the stroke-correction manager through the tools' header.
#pragma once

#include "app/tools/brushtrackingmng.h"
