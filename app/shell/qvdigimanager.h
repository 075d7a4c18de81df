// The tablet library's manager, as the shell includes it.
#pragma once

#include "platform/digit/qvdigimanager.h"
