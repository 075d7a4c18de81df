// The corners of the last image and template placements, kept for the placement restore of the
// adjust-image popup, and the move of the image being placed to given corners.
#pragma once

#include "common/geometry/ucpoint.h"

// In millimetres; all four zero when none was kept.
void LoadReadImageImagePos(UCPointD points[4]);
void LoadReadImageTemplatePos(UCPointD points[4]);
void SaveReadImageImagePos(const UCPointD points[4]);
void SaveReadImageTemplatePos(const UCPointD points[4]);
// The image being placed in the active page takes the corners (pixels); with redraw it is drawn anew.
// 0 when no image is being placed there.
int SetReadImageCornerPoints(const UCPoint points[4], int redraw);
