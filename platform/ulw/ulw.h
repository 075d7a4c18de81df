// The utility library as one include.
#pragma once

#include "platform/ulw/uldialog.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulmem.h"
#include "platform/ulw/ulrand.h"
#include "platform/ulw/ultext.h"
#include "platform/ulw/ulwtypes.h"
