// A list of heap paths that owns its elements, stored as the string lists are.
#pragma once

#include "common/path/ucfilepath.h"
#include "common/string/ucstringarray.h"

class UCFilePathArray : public UCTOwningArray<UCFilePath> {};
