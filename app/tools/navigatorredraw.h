// What the tools tell the navigator palette after they changed the page.
#pragma once

#include "common/geometry/ucrect.h"

// The navigator palette, when shown, draws the page rectangle again at once.
void RedrawNavigator(const UCRect &pageRect);
