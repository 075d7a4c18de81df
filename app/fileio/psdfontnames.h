// Face names of text layers and the PostScript names of type layers, translated both ways through
// one built-in table. PostScript names carry a leading "?": the byte-order mark of an engine-data
// name becomes "?" in CP932, and the keys match that form.
#pragma once

#include "common/string/ucstring.h"

// "MS UI Gothic" for a name the table lacks.
UCString PostScriptToFaceName(const UCString &name);
// "?MS-UIGothic" for a face the table lacks; the answer always starts with "?".
UCString FaceToPostScriptName(const UCString &face);
// Safe to call from any thread; the maps are built once.
void BuildFontNameTables();
