// The least of the material installer and
// the 3D layout layer's host callbacks that the application object needs to start and stop (the tool
// manager is app/shell/toolmanager.h, the command table app/commands); each is replaced by its own area.
#pragma once

#include <cstdint>

#include "app/commands/commandtable.h"
#include "app/materials/thumbnailcache.h"
#include "app/shell/toolmanager.h"
#include "app/tools/penop.h"
#include "common/path/ucfilepath.h"

// The material pack installer; 1 when it was started.
int StartSwatchloader(int argument);

