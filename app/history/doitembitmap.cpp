/*
 * Saves layer pixels, vector stores and filter settings so that edits can be undone and redone. An
 * area record copies the old pixels from the owner's backup image, brings the backup up to the
 * edited layer and checks that both agree; undo and redo write a saved state back and check again.
 * A whole-image record finds its layer by ID and needs SaveBefore() ahead of the edit and
 * SaveAfter() behind it. Area and filter records read their after state from the layer at the
 * first undo, so Redo() depends on an earlier Undo().
 */
#include "app/history/doitembitmap.h"

#include <algorithm>
#include <cstring>

#include "app/history/docheck.h"
#include "app/history/domanager.h"
#include "app/history/doowner_p.h"
#include "app/history/dorecordarea_p.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorlayer.h"
#include "core/plugins/qvlpimodule.h"

namespace {

QVLayer *CurrentLayerOf(CPageDocHandler *owner) {
  QVPageDocument *page = DoOwnerPage(owner);
  return page ? page->GetCurrentLayer() : nullptr;
}

// Whole bytes of the packed formats, so that a copy never splits a byte.
UCRect AlignToBytes(UCRect r, int bitCount) {
  const int step = bitCount == 1 ? 8 : bitCount == 2 ? 4 : 1;
  if (step > 1) {
    // Integer division rounds towards zero, so negative edges need their own formula to move
    // outwards. With a step of 8, left 13 becomes 8 and -3 becomes -8, while right 13 becomes 16
    // and -3 becomes 0.
    r.left = r.left >= 0 ? r.left / step * step : -((-r.left + step - 1) / step * step);
    r.right = r.right >= 0 ? (r.right + step - 1) / step * step : -(-r.right / step * step);
  }
  return r;
}

// Keeps coordinate plus offset constant, so the rectangle covers the same place after the layer
// has moved: left 10 under offset 5 becomes 12 under offset 3.
UCRect Moved(const UCRect &r, const UCPoint &from, const UCPoint &to) {
  UCRect out = r;
  out.left += from.x - to.x;
  out.right += from.x - to.x;
  out.top += from.y - to.y;
  out.bottom += from.y - to.y;
  return out;
}

// While it lives, the image clears to what a missing 32-bit block reads (0) instead of transparent white,
// so that a state's missing blocks come back as the layer read them when the state was taken.
class ClearAsMissing {
 public:
  // At other depths m_image stays null and the object does nothing.
  explicit ClearAsMissing(UCVOffscreen *image) : m_image(image && image->GetBitCount() == 32 ? image : nullptr) {
    if (!m_image) return;
    m_image->GetClearColor(&m_clear);
    m_image->SetClearColor(uint32_t{0});
  }
  // Being a destructor, this puts the old clear colour back even when the copy in between throws.
  ~ClearAsMissing() {
    if (m_image) m_image->SetClearColor(m_clear);
  }
  ClearAsMissing(const ClearAsMissing &) = delete;
  ClearAsMissing &operator=(const ClearAsMissing &) = delete;

 private:
  UCVOffscreen *m_image;
  uint32_t m_clear = 0;
};

void CopyRect(UCVOffscreen *dst, const UCRect &at, UCVOffscreen *src, const UCRect &from, int mode) {
  dst->Copy(at.left, at.top, from.Width(), from.Height(), src, from.left, from.top, mode);
}

// Pixel by pixel, as the layer reads: where the stored bits differ, two of them may still read alike.
bool PixelsMatch(UCVOffscreen *image, UCVOffscreen *backup, int left, int right, int y) {
  for (int x = left; x < right; ++x) {
    image->MoveCursor(x, y);
    backup->MoveCursor(x, y);
    if (image->GetColor() != backup->GetColor()) return false;
  }
  return true;
}

// The bytes holding pixels [x, x + count) from the byte at the span's start.
size_t SpanBytes(int bitCount, int x, int count) {
  if (bitCount >= 8) return size_t(count) * size_t(bitCount / 8);
  // A span may start inside a byte: at 1 bit, x = 13 and count = 5 start at bit 5 and give (5 + 5
  // + 7) / 8 = 2 bytes.
  const int perByte = 8 / bitCount, first = x % perByte;
  return size_t((first + count + perByte - 1) / perByte);
}

}  // namespace

// The raster records are right only while the backup holds the layer as it was before the next edit.
// Block rows are compared whole: equal bytes read alike, two missing blocks of one depth read alike, and
// only the rest goes pixel by pixel.
int DoBackupMatchesLayer(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect) {
  UCVOffscreen *backup = DoOwnerBackupImage(owner);
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  // A result of 1 means that no difference was found, which includes having nothing to compare: no
  // image, a backup of another layer, or a rectangle outside the image.
  if (!backup || !image || DoOwnerBackupLayerOf(owner) != layer) return 1;
  const UCRect bounds = image->GetRect();
  UCRect r;
  if (!r.IntersectRect(&rect, &bounds)) return 1;
  // Both locks last until the function returns, beyond the last use of the span pointers taken
  // below.
  UCVOffscreenAutoLock lockImage(image, 0), lockBackup(backup, 0);
  const int bits = image->GetBitCount();
  // Spans can be compared only at one common depth, and SpanBytes() handles 1, 2 and whole-byte
  // depths; the rest is compared by pixel.
  if (backup->GetBitCount() != bits || (bits != 1 && bits != 2 && bits % 8 != 0)) {
    for (int y = r.top; y < r.bottom; ++y)
      if (!PixelsMatch(image, backup, r.left, r.right, y)) return 0;
    return 1;
  }
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right;) {
      int imageCount = 0, backupCount = 0;
      const unsigned char *a = image->GetSpan(x, y, imageCount);
      const unsigned char *b = backup->GetSpan(x, y, backupCount);
      // The shortest run decides: with 100 pixels left in one span, 40 in the other and 60 to the
      // edge, 40 are compared and x moves on by 40.
      const int count = std::min({imageCount, backupCount, r.right - x});
      // A count of 0 would never advance x, so the rest of the row is compared by pixel and the
      // loop is left.
      if (count <= 0) {
        if (!PixelsMatch(image, backup, x, r.right, y)) return 0;
        break;
      }
      // A difference here is not final. In packed formats the first and last byte can hold pixels
      // outside the range, and a missing block can read like a stored one, so PixelsMatch() has
      // the last word.
      const bool same = a && b ? std::memcmp(a, b, SpanBytes(bits, x, count)) == 0 : !a && !b;
      if (!same && !PixelsMatch(image, backup, x, x + count, y)) return 0;
      x += count;
    }
  return 1;
}

CDoItemBitmapLayer::CDoItemBitmapLayer(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner) {
  m_kind = DOITEM_KIND_BITMAP;
  // For any other layer m_bitmap stays null; recording then returns 0, and undo and redo do
  // nothing.
  if (layer && layer->IsDerivedBitmap()) m_bitmap = static_cast<QVBitmapLayer *>(layer);
}

CDoItemBitmapLayer::~CDoItemBitmapLayer() { Reset(); }

// The states are blanked after their images are deleted, so calling this again, as the destructor
// may, finds no stale pointer.
void CDoItemBitmapLayer::Reset() {
  for (_AREASTATE *s : {&m_before, &m_after}) {
    UCVOffscreen::DeleteOffscreen(s->image);
    *s = _AREASTATE{};
  }
}

// The image has the full size of the layer, so layer coordinates can be used in it unchanged. The
// caller owns the result.
UCVOffscreen *CDoItemBitmapLayer::NewStateImage() {
  UCVOffscreen *layerImage = m_bitmap->GetOffscreenImage();
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(layerImage->GetBitCount());
  if (!image) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  try {
    image->EnableClear(0);
    image->Create(ucGetVirtualMemory(), layerImage->GetWidth(), layerImage->GetHeight(), layerImage->GetResolution());
  } catch (...) {
    // No state holds the image yet, so nothing else would delete it.
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

// Failures other than a failed check come back as 0, and the record is then already reset and
// holds no images.
int32_t CDoItemBitmapLayer::RecordArea(const UCRect &rect) {
  try {
    return RecordAreaChecked(rect);
  } catch (UCException &e) {
    // A refused step was already taken back; the user must hear of it.
    if (e.GetErrorCode() == DO_CHECK_FAILED) throw;
    return 0;
  } catch (...) {
    return 0;
  }
}

int32_t CDoItemBitmapLayer::RecordAreaChecked(const UCRect &rect) {
  if (!m_bitmap) return 0;
  try {
    m_before.extent = m_after.extent = m_bitmap->GetExtentOff();
    SaveBefore(rect);
    // Must follow SaveBefore(), which reads the old pixels from the backup. The other way round,
    // the edit would be recorded as its own before state.
    DoOwnerBackupUpdate(m_owner, m_bitmap, rect);
    // Compares the byte-aligned rectangle, which at 1 bit can reach up to 7 pixels further on each
    // side than the one passed in. Forced failures are folded in so that TakeBack() runs for them
    // too.
    const bool backupMatchesLayer = DoBackupMatchesLayer(m_owner, m_bitmap, m_before.rect) && !DoCheckForcedToFail();
    // Has to come before the check, because the throw leads to Reset(), which deletes the before
    // pixels needed here.
    if (!backupMatchesLayer) TakeBack();
    DO_CHECK(backupMatchesLayer);
  } catch (...) {
    Reset();
    throw;
  }
  return 1;
}

// The edit cannot be undone as recorded: the layer goes back to the before pixels, the closest to the
// last good state there is, and the backup is taken whole again so that the next edit starts sound.
void CDoItemBitmapLayer::TakeBack() {
  UCVOffscreen *layerImage = m_bitmap->GetOffscreenImage();
  if (layerImage && m_before.image) {
    const ClearAsMissing clear(layerImage);
    // The layer has not moved since SaveBefore(), so one rectangle serves as source and target.
    CopyRect(layerImage, m_before.rect, m_before.image, m_before.rect, 1);
  }
  // Taken after the pixels are restored; earlier, the backup would keep the refused edit.
  DoOwnerBackupLayer(m_owner, m_bitmap, 1);
  DoOwnerRedrawViewsOfLayer(m_owner, m_bitmap);
}

void CDoItemBitmapLayer::SaveBefore(const UCRect &rect) {
  Reset();
  try {
    UCVOffscreen *layerImage = m_bitmap->GetOffscreenImage();
    const UCRect aligned = AlignToBytes(rect, layerImage ? layerImage->GetBitCount() : 0);
    UCVOffscreen *backup = DoOwnerBackupImage(m_owner);
    if (layerImage && backup) {
      m_before.image = NewStateImage();
      // The layer already shows the edit at this point; only the backup still has the old pixels.
      CopyRect(m_before.image, aligned, backup, aligned, 0);
    }
    // Offset and rectangle are kept even without an image. Apply() then copies no pixels but still
    // reports the area.
    m_before.offset = m_bitmap->GetRealOffset();
    m_before.rect = aligned;
  } catch (...) {
    Reset();
    throw;
  }
}

// Reads the layer as it is now, so later steps must have been undone before this runs. An empty
// before rectangle leaves the after state blank.
void CDoItemBitmapLayer::SaveAfter() {
  if (m_before.rect.IsRectEmpty()) return;
  const UCPoint now = m_bitmap->GetRealOffset();
  const UCRect r = Moved(m_before.rect, m_before.offset, now);
  if (UCVOffscreen *layerImage = m_bitmap->GetOffscreenImage()) {
    m_after.image = NewStateImage();
    CopyRect(m_after.image, r, layerImage, r, 0);
  }
  m_after.offset = now;
  m_after.rect = r;
}

void CDoItemBitmapLayer::Apply(UNDO_REPORT &report, _AREASTATE &state) {
  // The layer may have been moved since the state was saved, so the rectangle is carried over to
  // its present offset.
  const UCRect target = Moved(state.rect, state.offset, m_bitmap->GetRealOffset());
  UCVOffscreen *layerImage = m_bitmap->GetOffscreenImage();
  if (layerImage && state.image) {
    const ClearAsMissing clear(layerImage);
    layerImage->Copy(target.left, target.top, state.rect.Width(), state.rect.Height(), state.image, state.rect.left,
                     state.rect.top, 1);
    // Only the rectangle changed, so a backup that holds the layer need not be taken whole again.
    if (CurrentLayerOf(m_owner) == m_bitmap) DoOwnerRefreshBackup(m_owner, m_bitmap, target);
  }
  m_bitmap->SetExtentOff(state.extent);
  UCRect page;
  if (m_bitmap->IsVisibility()) {
    page = m_bitmap->LayerToPage(target);
  } else {
    // A hidden layer is shown again by the step. All of it appears at once, so the whole layer is
    // reported instead of the rectangle.
    m_bitmap->SetVisibility(1);
    page = m_bitmap->LayerToPage(UCRect(0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()));
  }
  report.AddRect(page);
  report.flags |= UNDO_RECT_CONTENT;
  m_bitmap->PushModify();
  const bool backupMatchesLayer = DoBackupMatchesLayer(m_owner, m_bitmap, target) && !DoCheckForcedToFail();
  // The layer holds the state it should; only the backup is taken again.
  if (!backupMatchesLayer) DoOwnerBackupLayer(m_owner, m_bitmap, 1);
  // The check comes last: if it throws, the pixels, the report and the fresh backup are already in
  // place.
  DO_CHECK(backupMatchesLayer);
}

void CDoItemBitmapLayer::Undo(UNDO_REPORT &report) {
  if (!m_bitmap) return;
  // The owner of the report's view goes first; the record's own owner is used when that gives
  // none.
  if (QVLayerArray *layers = DoOwnerLayers(DoViewOwner(report.view) ? DoViewOwner(report.view) : m_owner))
    layers->SetForceCurrentLayer(m_bitmap, 0);
  // The after state must be read before Apply() overwrites it. It is kept for later undos, so the
  // layer is read for it only once.
  if (!m_after.image) SaveAfter();
  Apply(report, m_before);
}

// Does not capture anything itself: m_after is filled by Undo().
void CDoItemBitmapLayer::Redo(UNDO_REPORT &report) {
  if (!m_bitmap) return;
  if (QVLayerArray *layers = DoOwnerLayers(m_owner)) layers->SetForceCurrentLayer(m_bitmap, 0);
  Apply(report, m_after);
}

// The total can grow at the first undo, when the after image is added.
uint64_t CDoItemBitmapLayer::GetUsedMemory(int flag) {
  uint64_t total = 0;
  for (UCVOffscreen *image : {m_before.image, m_after.image})
    if (image) total += image->GetUsedMemory(flag);
  return total;
}

void CDoItemBitmapLayer::Record(CPageView *view, QVLayer *layer, const UCRect &rect, int stringId) {
  DoRecordArea<CDoItemBitmapLayer>(view, layer, rect, stringId);
}

void CDoItemBitmapLayer::RecordInto(CDoItemMulti *group, QVLayer *layer, const UCRect &rect) {
  DoRecordAreaInto<CDoItemBitmapLayer>(group, layer, rect);
}

void CDoItemBitmapLayer::RecordSelection(CPageView *view, QVLayer *layer, int stringId) {
  Record(view, layer, DoViewSelectionLayerRect(view, layer), stringId);
}

void CDoItemBitmapLayer::RecordDelayed(CPageView *view, QVLayer *layer, const UCRect &rect, int stringId) {
  // Without a history the request is dropped silently.
  if (CDoManager *history = DoOwnerHistory(DoViewOwner(view))) history->DelayRecord(DoViewWindow(view), layer, rect, stringId);
}

CDoItemBitmapImage::CDoItemBitmapImage(CPageDocHandler *owner, int32_t layerId) : CDoItem(owner), m_layerId(layerId) {
  m_kind = DOITEM_KIND_BITMAP;
}

CDoItemBitmapImage::~CDoItemBitmapImage() { DeleteImages(); }

void CDoItemBitmapImage::DeleteImages() {
  UCVOffscreen::DeleteOffscreen(m_beforeImage);
  UCVOffscreen::DeleteOffscreen(m_afterImage);
  m_beforeImage = m_afterImage = nullptr;
}

// Areas grow into one bounding rectangle: (0, 0, 10, 10) and (20, 20, 30, 30) give (0, 0, 30, 30).
// While the area is empty, Apply() has the backup taken whole.
void CDoItemBitmapImage::AddArea(const UCRect &rect) {
  if (m_area.IsRectEmpty())
    m_area = rect;
  else
    m_area.UnionRect(&rect);
}

namespace {

// The caller owns the copy; if copying throws, it is deleted here.
UCVOffscreen *CopyWhole(UCVOffscreen *src) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(src->GetBitCount());
  if (!image) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  try {
    image->Create(ucGetVirtualMemory(), src->GetWidth(), src->GetHeight(), src->GetResolution());
    image->CopyAll(src);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

// Gives null for a layer without a vector store, and Apply() then leaves the store alone.
std::unique_ptr<QVVectorDataBase> CopyStore(QVLayer *layer) {
  auto *vector = dynamic_cast<QVVectorLayer *>(layer);
  const QVVectorDataBase *db = vector ? vector->GetDataBase() : nullptr;
  return db ? std::make_unique<QVVectorDataBase>(*db) : nullptr;
}

}  // namespace

// Copies the layer itself, not the backup, so it must be called before the edit touches the layer.
void CDoItemBitmapImage::SaveBefore(QVLayer *layer) {
  DeleteImages();
  m_beforeStore = CopyStore(layer);
  m_afterStore.reset();
  try {
    if (UCVOffscreen *image = layer->GetOffscreenImage()) {
      m_beforeImage = CopyWhole(image);
      m_beforeOffset = layer->GetOffset();
    }
  } catch (...) {
    DeleteImages();
    throw;
  }
}

int32_t CDoItemBitmapImage::SaveAfter(QVLayer *layer) {
  m_afterStore = CopyStore(layer);
  if (UCVOffscreen *image = layer->GetOffscreenImage()) {
    UCVOffscreen::DeleteOffscreen(m_afterImage);
    // CopyWhole() may throw, and a pointer left to the deleted image would be deleted again by the
    // destructor.
    m_afterImage = nullptr;
    m_afterImage = CopyWhole(image);
    m_afterOffset = layer->GetOffset();
  }
  // The backup follows the current layer only. It is updated over m_area, so the AddArea() calls
  // belong before this one.
  if (CurrentLayerOf(m_owner) == layer) DoOwnerBackupUpdate(m_owner, layer, m_area);
  return 1;
}

uint64_t CDoItemBitmapImage::GetUsedMemory(int flag) {
  uint64_t total = 0;
  for (UCVOffscreen *image : {m_beforeImage, m_afterImage})
    if (image) total += image->GetUsedMemory(flag);
  for (const QVVectorDataBase *store : {m_beforeStore.get(), m_afterStore.get()})
    if (store) {
      const QVVectorPacket &t = store->GetPacketTable();
      // The casts come before the multiplication, so the products are 64 bits wide whatever the
      // size of size_t.
      total += uint64_t(t.GetPresHigh()) * sizeof(_VPRES) + uint64_t(t.GetRecHigh()) * sizeof(_VRECORD) +
               uint64_t(t.GetPacketHigh()) * sizeof(_VPACKET);
    }
  return total;
}

// The layer may have been removed or replaced since recording, so it is looked up each time; when
// none is found, undo and redo do nothing.
QVLayer *CDoItemBitmapImage::FindLayer() const {
  QVLayerArray *layers = DoOwnerLayers(m_owner);
  QVLayer *layer = layers ? layers->FindLayerID(m_layerId) : nullptr;
  return layer && layer->IsDerivedBitmap() ? layer : nullptr;
}

void CDoItemBitmapImage::Undo(UNDO_REPORT &report) {
  if (QVLayer *layer = FindLayer()) Apply(layer, report, m_beforeImage, m_beforeOffset, m_beforeStore.get());
}

void CDoItemBitmapImage::Redo(UNDO_REPORT &report) {
  if (QVLayer *layer = FindLayer()) Apply(layer, report, m_afterImage, m_afterOffset, m_afterStore.get());
}

void CDoItemBitmapImage::Apply(QVLayer *layer, UNDO_REPORT &report, UCVOffscreen *image, const UCPoint &offset,
                               const QVVectorDataBase *store) {
  auto *vector = dynamic_cast<QVVectorLayer *>(layer);
  if (QVVectorDataBase *db = vector ? vector->GetDataBase() : nullptr; db && store) {
    *db = *store;
    // The layer may be another object than the one the copy was taken from.
    db->SetLayerObject(layer);
  }
  UCVOffscreen *layerImage = layer->GetOffscreenImage();
  const bool current = CurrentLayerOf(m_owner) == layer;
  if (layerImage && image) {
    // With equal sizes the layer keeps its image object and only the content is copied. Otherwise
    // the image is replaced, and offset, width, height and the whole backup have to follow.
    if (layerImage->GetWidth() == image->GetWidth() && layerImage->GetHeight() == image->GetHeight()) {
      layerImage->CopyAll(image);
      if (current) {
        if (m_area.IsRectEmpty())
          DoOwnerBackupLayer(m_owner, layer, 1);
        else
          DoOwnerBackupUpdate(m_owner, layer, m_area);
      }
      report.AddRect(layer->LayerToPage(UCRect(0, 0, layer->GetWidth(), layer->GetHeight())));
      report.flags |= UNDO_LAYER_LIST | UNDO_RECT_CONTENT;
    } else {
      // The layer gets a copy because the record needs its own image for the next undo or redo.
      // Making it before the old image is deleted leaves the layer intact if this fails.
      UCVOffscreen *copy = image->CreateAndCopyAll();
      if (!copy) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
      UCVOffscreen::DeleteOffscreen(layerImage);
      layer->SetOffscreenImage(copy);
      layer->SetOffset(offset);
      layer->SetWidth(copy->GetWidth());
      layer->SetHeight(copy->GetHeight());
      if (current) DoOwnerBackupLayer(m_owner, layer, 1);
      report.flags |= UNDO_LAYER_LIST | UNDO_PAGE_CONTENT;
    }
  }
  QVLayerArray *layers = DoOwnerLayers(m_owner);
  int32_t ownerId = -1;
  // An ownerId of -1 counts as having no owner layer, even when an array was found.
  if (layers && layers->FindOwnerLayerArray(layer->GetLayerID(), &ownerId) && ownerId != -1) {
    QVLayer *ownerLayer = layers->FindLayerID(ownerId);
    if (ownerLayer && ownerLayer->GetSpecialAttribute() == 3) {
      RECT extent;
      ownerLayer->GetExtentRect(extent);
      // The extent is in page coordinates and the frame area in those of the owner layer, hence
      // the conversion.
      if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(ownerLayer))
        bitmap->SetFrameArea(ownerLayer->PageToLayer(UCRect(extent.left, extent.top, extent.right, extent.bottom)));
      ownerLayer->Select(1);
      report.flags |= UNDO_LAYER_DISPLAY;
    }
  }
  layer->PushModify();
}

// Build the record before the filter is changed, since the before state is captured here. The
// layer must not be null.
CDoItemFilterPlugIn::CDoItemFilterPlugIn(CPageDocHandler *owner, QVBitmapLayer *layer) : CDoItem(owner), m_bitmap(layer) {
  Capture(m_before);
}

void CDoItemFilterPlugIn::Capture(State &state) {
  state.module = m_bitmap->GetLPIModule();
  // Old settings are dropped first, so a module that uses none leaves the handle invalid and
  // Apply() sets the filter without settings.
  state.settings.Free();
  if (state.module && !state.module->IsNoAttachLayer() && state.module->IsUseSettingParam()) {
    UCHandle &settings = m_bitmap->GetLPISettingParam();
    if (settings.IsValid()) state.settings = settings;
  }
}

void CDoItemFilterPlugIn::Apply(State &state) {
  // No module is a state of its own: the layer had no filter, so restoring it means clearing the
  // present one.
  if (!state.module) {
    m_bitmap->ClearFilter(1);
    return;
  }
  if (state.module->IsNoAttachLayer()) return;
  if (state.settings.IsValid()) {
    // The call gets a separate handle object, not the one the record keeps for the next run.
    UCHandle copy(state.settings);
    m_bitmap->SetLPIFilter(state.module, copy);
  } else {
    m_bitmap->SetLPIFilter(state.module);
  }
}

void CDoItemFilterPlugIn::Undo(UNDO_REPORT &report) {
  // A flag is needed because a null module is a valid after state and cannot mean "not captured
  // yet".
  if (!m_afterCaptured) {
    m_afterCaptured = 1;
    Capture(m_after);
  }
  Apply(m_before);
  // Pairs with the PushModify() in Redo().
  m_bitmap->PopModify();
  report.flags |= UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY | UNDO_PAGE_CONTENT;
}

void CDoItemFilterPlugIn::Redo(UNDO_REPORT &report) {
  // Relies on m_after, which the first Undo() fills.
  Apply(m_after);
  m_bitmap->PushModify();
  report.flags |= UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY | UNDO_PAGE_CONTENT;
}
