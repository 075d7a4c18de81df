// The resource pictures the material library draws with, loaded once for the run of the program, and
// the two ways they are put into a cell: icons blended by their alpha, bitmaps with magenta as the
// transparent colour.
#pragma once

#include <cstdint>

#include "platform/win/windows.h"

SIZE MaterialBitmapSize(HBITMAP bitmap);
// Null when the resource library has no such picture.
HBITMAP MaterialBitmap(int id);
HBITMAP MaterialIcon(int id);
void BlendMaterialIcon(HDC dc, HBITMAP icon, int x, int y);
void DrawMaskedBitmap(HDC dc, HBITMAP bitmap, int x, int y);

// The virtual folder pictures of kinds 1-13: the icon of thumbnail mode, the bitmap of icon mode; 0 for
// other kinds.
int VirtualFolderIconID(int32_t kind);
int VirtualFolderBitmapID(int32_t kind);
// The bitmap of a layer kind word's layer kind, 0 when it has none.
int LayerKindBitmapID(uint32_t layerKindWord);
