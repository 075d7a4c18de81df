#include "app/fileio/readimagepos.h"

// Placements keep no corners yet: nothing is restored and there is nothing to move.
void LoadReadImageImagePos(UCPointD points[4]) {
  for (int i = 0; i < 4; ++i) points[i] = UCPointD(0, 0);
}

void LoadReadImageTemplatePos(UCPointD points[4]) {
  for (int i = 0; i < 4; ++i) points[i] = UCPointD(0, 0);
}

void SetReadImageCornerPoints(const UCPoint *, int) {}
