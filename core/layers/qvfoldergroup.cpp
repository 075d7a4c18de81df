// Folders become the groups of the older versions when a page is saved down.
#include <algorithm>
#include <climits>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {
// Holds the converted layers until the group takes them. Whatever is still in the list at
// destruction is deleted, so each early return cleans up, and a layer handed on must leave the
// list.
struct Owned {
  QVLayerPtrArray list;
  ~Owned() {
    for (int i = 0; i < list.GetSize(); ++i) delete list[i];
  }
};

// The merged picture becomes the group's image, placed at its offset in the page's offset units.
void TakeMerged(QVGroupLayer &group, UCVOffscreen *merged) {
  // A merge that gives no picture leaves the group's image, offset and size as they were.
  if (!merged) return;
  const UCPoint at = merged->GetOffset();
  merged->SetOffset(UCPoint(0, 0));
  const QVPageInfo *pi = group.GetPageInfo();
  const double r = pi ? pi->GetOffsetResolution() : group.GetResolution(), s = group.GetResolution();
  // The offset counts pixels of the merged picture and is rescaled, cutting fractions: with r =
  // 600 and s = 300 an x of 10 becomes 20. Without page info r equals s and the number stays.
  group.SetOffset(UCPoint(static_cast<int32_t>(r * at.x / s), static_cast<int32_t>(r * at.y / s)));
  // The frame conversion comes here twice for one group, so the picture of the first merge has to
  // be freed before the second replaces it.
  UCVOffscreen::DeleteOffscreen(group.GetOffscreenImage());
  group.SetOffscreenImage(merged);
  group.SetWidth(merged->GetWidth());
  group.SetHeight(merged->GetHeight());
}

// Mask pixels under drawn frame pixels are cleared, so that the mask never erases the frame lines.
void ClearUnderFrameLines(UCVOffscreen *mask, UCVOffscreen *frame) {
  if (mask->GetBitCount() != 1 || frame->GetBitCount() != 2) return;
  UCVOffscreenAutoLock lockMask(mask, 1);
  UCVOffscreenAutoLock lockFrame(frame, 0);
  const int w = std::min(mask->GetWidth(), frame->GetWidth()), h = std::min(mask->GetHeight(), frame->GetHeight());
  // Walking block by block keeps each row piece in one run of memory, so one cursor move per image
  // and row is enough. The bit arithmetic below counts from piece.left and therefore needs it to
  // fall on a byte boundary in both images.
  UCBlockGetter blocks(mask, UCRect(0, 0, w, h), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!mask->GetBlockExist(piece.left, piece.top) || !frame->GetBlockExist(piece.left, piece.top)) continue;
    const int n = piece.right - piece.left;
    for (int y = piece.top; y < piece.bottom; ++y) {
      frame->MoveCursor(piece.left, y);
      const unsigned char *f = frame->GetCurrentAddress();
      mask->MoveCursor(piece.left, y);
      unsigned char *m = mask->GetCurrentAddress();
      if (!f || !m) continue;
      // Pixels are packed from the high bits down, four to a byte in the frame and eight in the
      // mask. For x = 5 the frame value sits in bits 5 and 4 of f[1], and the mask bit is 0x04 of
      // m[0].
      for (int x = 0; x < n; ++x) {
        // 2 and 3 are drawn; 1 reads as transparent.
        if (((f[x >> 2] >> (6 - 2 * (x & 3))) & 3) >= 2) m[x >> 3] &= static_cast<unsigned char>(~(0x80 >> (x & 7)));
      }
    }
  }
}

// Returns the index of the last layer nested under layer i, so that the caller's ++i lands on the
// next layer of the same or a lower indent. Indents 1, 2, 3, 1 with i = 0 give 2.
int SkipLower(const QVLayerPtrArray &lower, int i) {
  const int indent = lower[i]->GetPaletteIndent();
  while (i + 1 < lower.GetSize() && lower[i + 1]->GetPaletteIndent() > indent) ++i;
  return i;
}
}  // namespace

// Converts the members one by one, merges the results into one picture and hands picture and
// layers to a new group that takes the folder's name, visibility, transparency and palette place.
// Returns null when no member could be converted; otherwise the caller owns the group.
QVLayer *QVFolderLayer::ConvertToGroup(CHECKANDCONVERTINFO &info, int) {
  QVPageDocument *page = GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers || !page) return nullptr;
  QVLayerPtrArray lower;
  layers->GetLowerIndentLayer(this, 0, lower);
  const bool layout = (m_extraDataType & (EXTRA_3DLT | EXTRA_2DLT)) != 0;
  Owned result;
  for (int i = 0; i < lower.GetSize(); ++i) {
    QVLayer *child = lower[i];
    // A layout folder passes on its direct members only; anything nested deeper is left out.
    if (layout && child->GetPaletteIndent() != GetPaletteIndent() + 1) continue;
    CHECKANDCONVERTINFO rec;
    rec.saveVersion = info.saveVersion;
    rec.inGroup = info.inGroup;
    // templateSeen travels from member to member: it goes in with each record and comes back into
    // info, so a later member knows what an earlier one met.
    rec.templateSeen = info.templateSeen;
    rec.nested = 1;
    const int ok = child->CheckAndConvertLayer(rec);
    info.templateSeen = rec.templateSeen;
    if (ok == 1) {
      // The extra layers go in from last to first and ahead of the converted layer. Emptying the
      // record's array afterwards leaves the result list as their one owner.
      for (int k = rec.extraLayers.GetSize() - 1; k >= 0; --k) result.list.Add(rec.extraLayers[k]);
      rec.extraLayers.SetSize(0);
      // Success without a converted layer means that the member can be saved as it is, so a copy
      // is taken.
      std::unique_ptr<QVLayer> one(rec.converted ? rec.converted : child->CopyLayer(1, page, 0, 0));
      rec.converted = nullptr;
      const bool group = one && one->IsGroupLayer();
      if (one) {
        // Added first and released second: if Add throws, the pointer still owns the layer.
        result.list.Add(one.get());
        one.release();
      }
      auto *folder = dynamic_cast<QVFolderLayer *>(child);
      // These folders, once turned into a group, already carry their members. Without the skip the
      // loop would convert the same members again beside the group.
      const bool owns = child->GetLayerType() == QVKIND_FRAME_FOLDER ||
                        (folder && child->GetLayerType() == QVKIND_FOLDER &&
                         ((folder->m_extraDataType & (EXTRA_3DLT | EXTRA_2DLT)) || folder->IsUsePreview()));
      if (owns && group) i = SkipLower(lower, i);
    } else {
      for (int k = 0; k < rec.extraLayers.GetSize(); ++k) delete rec.extraLayers[k];
      delete rec.converted;
      // A bitmap folder that is refused takes its members with it.
      if (child->IsBitmapFolderLayer()) i = SkipLower(lower, i);
    }
  }
  if (result.list.GetSize() == 0) return nullptr;

  QVLayerPtrArray &list = result.list;
  if (info.saveVersion > 0x200) {
    // Indents are shifted so that the outermost layer sits at 0. Masks do not count for the
    // minimum and go to 0 themselves: layers at 2 and 3 with a mask at 5 become 0, 1 and 0.
    int m = INT_MAX;
    for (int i = 0; i < list.GetSize(); ++i)
      if (list[i]->GetLayerType() != QVKIND_MASK) m = std::min(m, list[i]->GetPaletteIndent());
    if (m == INT_MAX) m = 0;
    for (int i = 0; i < list.GetSize(); ++i)
      list[i]->SetPaletteIndent(list[i]->GetLayerType() == QVKIND_MASK ? 0 : list[i]->GetPaletteIndent() - m);
  } else {
    for (int i = 0; i < list.GetSize(); ++i) list[i]->SetPaletteIndent(0);
  }

  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_GROUP, 0, page, 0));
  auto *group = dynamic_cast<QVGroupLayer *>(made.get());
  if (!group) return nullptr;
  const QVPageInfo *pi = page->GetPageInfo();
  const int w = pi->GetWidth().GetAsPixel(GetResolution()), h = pi->GetHeight().GetAsPixel(GetResolution());
  group->Create(w, h, GetBitCount(), GetResolution(), GetName(), 0);
  // The merge needs the full list, so it has to run before the loop at the end moves the layers
  // into the group.
  TakeMerged(*group, QVBitmapLayer::LayerMerge(page, list, GetBitCount(), GetResolution(), 0,
                                                info.saveVersion == 0x200 ? 0 : 1, 0));
  if (m_extraDataType & EXTRA_3DLT) {
    // The group keeps a block of its own: it is deleted after writing while the folder lives on.
    UCHandle block;
    m_layerInfo3DLT.GetHandle(block);
    QV3DLTInfo info;
    info.CopyMembers(block.GetMemSize(), static_cast<unsigned char *>(block), 1);
    UCPoint at;
    Get3DLTOffset(at);
    info.offsetX = at.x;
    info.offsetY = at.y;
    group->Modify3DLT(info);
  } else if (m_extraDataType & EXTRA_2DLT) {
    const _IMPORT2DLTINFO &mine = m_layerInfo2DLT.Info();
    group->Modify2DLT(mine);
    _IMPORT2DLTINFO &theirs = group->Get2DLTInfo().info;
    // The folder deletes its two images when it is destroyed, so the group must hold copies and
    // not the same pointers.
    theirs.sourceImage = theirs.textureImage = nullptr;
    if (mine.sourceImage) theirs.sourceImage = mine.sourceImage->CreateAndCopyAll();
    if (mine.textureImage) theirs.textureImage = mine.textureImage->CreateAndCopyAll();
    for (int i = 0; i < 8; ++i) {
      int enabled = 0;
      QVLayerFilterData data;
      GetFilterData(i, enabled, data);
      group->SetFilterData(i, enabled, data);
    }
  }
  // Each layer leaves the list as soon as the group has it, or Owned would delete it as well.
  // Going from the end keeps the remaining indices valid.
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    group->AddLayer(list[i]);
    list.RemoveAt(i);
  }
  group->SetPaletteIndent(GetPaletteIndent());
  group->SetVisibility(IsVisibility());
  group->SetTransparency(GetTransparency());
  group->SetPaletteColor(GetPaletteColor());
  return made.release();
}

// Starts from the plain group and adds copies of the mask and the frame lines, then merges again
// with them included. Unlike a plain folder, a frame folder without convertible members still
// yields a group, an empty one.
QVLayer *QVFrameFolderLayer::ConvertToFrameGroup(CHECKANDCONVERTINFO &info) {
  QVPageDocument *page = GetPageDocument();
  std::unique_ptr<QVLayer> made(ConvertToGroup(info, 0));
  if (!made) {
    made.reset(QVLayer::CreateLayer(QVKIND_GROUP, 0, page, 0));
    auto *empty = dynamic_cast<QVGroupLayer *>(made.get());
    if (!empty) return nullptr;
    const QVPageInfo *pi = GetPageInfo();
    const int w = pi ? pi->GetWidth().GetAsPixel(GetResolution()) : GetWidth();
    const int h = pi ? pi->GetHeight().GetAsPixel(GetResolution()) : GetHeight();
    empty->Create(w, h, GetBitCount(), GetResolution(), GetName(), 0);
  }
  auto *group = dynamic_cast<QVGroupLayer *>(made.get());
  if (!group) return nullptr;
  group->SetLayerType(QVKIND_FRAME_GROUP);
  // The area goes by way of page coordinates because folder and group can differ in offset. An
  // empty area stays empty instead of being moved.
  group->SetFrameArea(GetFrameArea().IsRectEmpty() ? UCRect() : group->PageToLayer(LayerToPage(GetFrameArea())));
  // With no frame to draw, the picture from the first merge stands.
  if (m_invisibleFrame || GetRulerCount() == 0) return made.release();

  if (QVLayer *mask = GetMaskLayer()) {
    std::unique_ptr<QVLayer> copy(mask->CopyLayer(1, page, 0, 0));
    if (UCVOffscreen *image = copy ? copy->GetOffscreenImage() : nullptr) {
      tagRECT e{0, 0, 0, 0};
      image->GetExtentRect(e, nullptr);
      // A mask layer without any drawn pixel takes its content from m_maskImage, if there is one.
      if (m_maskImage && (e.right <= e.left || e.bottom <= e.top)) image->CopyAll(m_maskImage);
      if (GetFrameImage()) ClearUnderFrameLines(image, GetFrameImage());
    }
    if (copy) {
      copy->SetPaletteIndent(0);
      copy->SetLayerCategory(QVCATEGORY_MASK);
      group->AddLayer(copy.get());
      copy.release();
    }
  }
  if (QVLayer *lines = GetFrameImageLayer()) {
    std::unique_ptr<QVLayer> copy;
    // Below 0x200 the line layer itself is copied; from 0x200 on a raster layer is made and filled
    // from the frame image.
    if (info.saveVersion < 0x200) {
      copy.reset(lines->CopyLayer(1, page, 0, 0));
    } else {
      copy.reset(QVLayer::CreateLayer(QVKIND_RASTER_V3, 1, page, 0));
      if (copy) {
        UCString name;
        qvLoadCoreText(name, 1079);
        copy->Create(GetFrameImage()->GetWidth(), GetFrameImage()->GetHeight(), GetFrameImage()->GetBitCount(),
                     GetFrameImage()->GetResolution(), name);
        if (copy->GetOffscreenImage()) copy->GetOffscreenImage()->CopyAll(GetFrameImage());
      }
    }
    if (copy) {
      copy->SetPaletteIndent(0);
      copy->SetLayerCategory(1);
      group->AddLayer(copy.get());
      copy.release();
    }
  }
  // This array only borrows the layers; the group goes on owning them, which is why it is not an
  // Owned.
  QVLayerPtrArray all;
  for (int i = group->GetLayerCount() - 1; i >= 0; --i) all.Add(group->GetLayer(i));
  TakeMerged(*group, QVBitmapLayer::LayerMerge(page, all, group->GetBitCount(), group->GetResolution(), 0,
                                                info.saveVersion == 0x200 ? 0 : 1, 0));
  return made.release();
}
