// The identifier record the archive reads and writes; the platform layer declares it once.
#pragma once

#include "platform/ulw/ulwtypes.h"
