// A 3D layout brought into a page: a new 3D layout folder over its preview layer, rendered, as one
// undoable step.
#pragma once

#include "common/memory/uchandle.h"

class CPageView;
class QVFolderLayer;

// Above the view's current layer, which it becomes. Null when the page cannot take it; the page is then
// as it was.
QVFolderLayer *Import3DLayout(CPageView *view, const UCHandle &block, const char *name);
