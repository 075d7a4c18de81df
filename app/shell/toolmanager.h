// The shell reaches the tool manager through this header.
#pragma once

#include "app/tools/toolmanager.h"
