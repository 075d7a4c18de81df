// What the text-frame control reads of the preferences at the moment of use.
#pragma once

#include <cstdint>

namespace textframe {

// Outlines and handle borders, opaque.
uint32_t FrameColour();
int ShowTextGuide();
int ShowFrameGuide();

}  // namespace textframe
