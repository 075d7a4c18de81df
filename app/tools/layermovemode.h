// What a drag of the layer move tool does on a tone layer ("ToneMoveMode" of its settings): 0 moves the
// layer, 1 the tone pattern, 2 turns and scales the pattern, 3 moves its angle point. 1 while the manager
// has no such tool.
#pragma once

class CToolManager;

int GetLayerMoveToneMode(const CToolManager &tools);
void SetLayerMoveToneMode(CToolManager &tools, int mode);
