// What a drag of the layer-move tool does on a tone layer: 0 moves the layer, 1 the tone pattern, 2 turns
// and scales the pattern. Kept per tool manager until the layer-move tool keeps it in its own settings.
#pragma once

class CToolManager;

int GetLayerMoveToneMode(const CToolManager &tools);
void SetLayerMoveToneMode(CToolManager &tools, int mode);
