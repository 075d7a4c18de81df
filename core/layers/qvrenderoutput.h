// What the layers' renders look up for output: the details of printing or export.
#pragma once

#include <cstdint>

class QVOutputDetails;

// The output details of printing (render flag 0x1) or of export; null when the library holds none.
const QVOutputDetails *qvRenderOutputDetails(uint32_t renderFlags);
