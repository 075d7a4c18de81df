// What the item drawings look like, against a golden picture: the virtual folders in both modes, a layer
// material small and framed, a tone in a locked folder in both forms, and a ghosted material picture.
#include <gtest/gtest.h>

#include <QImage>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

TEST(ItemDrawings, EachKindOfPictureAgainstItsGolden) {
  QVTestMain main;
  // The offscreens below are created on this memory, which the whole process shares, so an earlier
  // creation is kept.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  MaterialTree tree;
  tree.Material("User/Material/l", MATERIAL_KIND_LAYER, "l", "ink.qrs", QVKIND_TEXT);
  tree.Material("User/Material/m", MATERIAL_KIND_OTHER, "m", "main.bin");
  tree.ToneFolder("User/Tone/locked", 0, TONEFOLDER_LOCKED);
  tree.Tone("User/Tone/locked/t.tne", "locked");
  constexpr int kCell = 40;
  // The canvas is 560 x 120. The 13 virtual kinds fill columns 0 to 12 of the first two rows, and
  // the third row holds six single drawings.
  QVTestMemoryDC canvas(14 * kCell, 3 * kCell, RGB(236, 236, 236));
  auto cell = [&](int column, int row) {
    // The right and bottom edges are exclusive: cell(2, 1) is {80, 40, 120, 80} and shares no
    // pixel with its neighbours.
    return RECT{column * kCell, row * kCell, column * kCell + kCell, row * kCell + kCell};
  };
  for (int kind = 1; kind <= 13; ++kind) {
    CBrowseItem item;
    item.SetVirtual(kind, "v");
    item.Draw(canvas.dc(), cell(kind - 1, 0), BROWSEITEM_DRAW_THUMBNAIL);
    item.Draw(canvas.dc(), cell(kind - 1, 1), BROWSEITEM_DRAW_ICON);
  }
  CBrowseItem layer(tree.Path("User/Material/l"));
  layer.Draw(canvas.dc(), cell(0, 2), BROWSEITEM_DRAW_ICON | BROWSEITEM_DRAW_CENTRE);
  layer.Draw(canvas.dc(), cell(1, 2), BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_CENTRE);
  // The tone is drawn twice: here before it is given a thumbnail, and in the next cell with a
  // white picture set.
  CBrowseItem tone(tree.Path("User/Tone/locked/t.tne"));
  tone.Draw(canvas.dc(), cell(2, 2), BROWSEITEM_DRAW_THUMBNAIL);
  UCVOffscreen *white = UCVOffscreen::CreateOffscreen(24);
  white->Create(ucGetVirtualMemory(), 36, 36, 144);
  white->RectFill(UCRect(0, 0, 36, 36), 0, 0xFFFFFF);
  tone.SetThumbnail(white, BROWSEITEM_THUMBNAIL_IMAGE);
  tone.Draw(canvas.dc(), cell(3, 2), BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_IMAGE);
  CBrowseItem material(tree.Path("User/Material/m"));
  UCVOffscreen *blue = UCVOffscreen::CreateOffscreen(24);
  blue->Create(ucGetVirtualMemory(), 30, 20, 144);
  // Wider than high and smaller than the cell, so the golden also fixes how such a picture is
  // placed.
  blue->RectFill(UCRect(0, 0, 30, 20), 0, 0xC04000);
  material.SetThumbnail(blue, BROWSEITEM_THUMBNAIL_IMAGE);
  material.Draw(canvas.dc(), cell(4, 2), BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_IMAGE);
  // The same picture as in the cell before, with the ghost flag as the one difference.
  material.Draw(canvas.dc(), cell(5, 2), BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_IMAGE | BROWSEITEM_DRAW_GHOST);
  const QImage got = canvas.Read();
  // Saved before the comparison, so the picture is at hand whatever the result.
  got.save("item_drawings_screenshot.png");
  qvExpectGoldenImage(got, "item_drawings_golden.png");
}

}  // namespace
