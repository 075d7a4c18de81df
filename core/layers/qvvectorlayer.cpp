/*
 * Ties a layer image to a store of vector packets. The store is made on demand by
 * CreateVectorObject and is then moved, cut, copied and saved through the layer. Store coordinates
 * run at 4800 units per inch, so pixel offsets are converted before they reach it. Render either
 * hands over to the stored image or draws the packets afresh into a 2-bit image and blends that
 * into the target.
 */
#include "core/layers/qvvectorlayer.h"

#include <memory>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderblocks.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvrenderoutput.h"
#include "core/render/qvdisplaykernels.h"
#include "core/render/qvrenderbatch.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_VECTOR, qvMakeLayer<QVVectorLayer>);

// The layer's own offset resolution wins when it is positive, then the page's. The result is 0
// when there is neither, which AdjustOffset takes as nothing to move.
double OffsetResolutionOf(const QVLayer &layer) {
  const double d = layer.GetOffsetResolution();
  if (d > 0) return d;
  const QVPageInfo *info = layer.GetPageInfo();
  return info ? info->GetOffsetResolution() : 0;
}

// Pools of a store that copying starts a new layer for: pressures or records past 204 of 256 blocks,
// packets past 12 of 16.
bool StoreFull(const QVVectorDataBase &db) {
  // The limits themselves still pass: 204 record blocks are not full, 205 are.
  return db.GetPresBlkCount() > 204 || db.GetRecBlkCount() > 204 || db.GetPacketBlkCount() > 12;
}
}  // namespace

// No store exists yet after construction, so GetDataBase returns null until CreateVectorObject has
// run.
QVVectorLayer::QVVectorLayer() {
  SetLayerType(QVKIND_VECTOR);
  SetBitCount(0);
  SetModifiable(0);
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetDrawable(1);
  SetVisibility(1);
  SetPrintability(1);
  m_canLock = 1;
  m_canColorize = 1;
  m_haveThumbnail = 1;
  SetLumoraAttribute(QVLAYER_LUMORA_NOT_SET);
}

QVVectorLayer::~QVVectorLayer() { Destroy(); }

void QVVectorLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  QVBitmapFolderLayer::Create(width, height, bitCount, resolution, name);
  // The base class sets the layer up first, because the store's search index is built over the
  // layer.
  CreateVectorObject();
}

void QVVectorLayer::Destroy() {
  QVFolderLayer::Destroy();
  delete m_vectorObject;
  // Clearing the pointer lets Destroy run again from the destructor and lets CreateVectorObject
  // make a new store.
  m_vectorObject = nullptr;
}

void QVVectorLayer::CreateVectorObject() {
  // Repeated calls keep the store and its packets, so callers use this freely to make sure that
  // one exists.
  if (m_vectorObject) return;
  // Held by the smart pointer until it is fully set up: if a step throws, the object is freed and
  // m_vectorObject stays null.
  auto made = std::make_unique<QVVector>();
  made->Init();
  made->SetLayerObject(this);
  made->GetDataBaseObject()->RebuildSearch();
  m_vectorObject = made.release();
}

void QVVectorLayer::AdjustOffset(const UCPoint &delta) {
  const double d = OffsetResolutionOf(*this);
  if (d <= 0) return;
  // Pixels over pixels per inch, times 4800: 30 pixels at 600 give 240 units. The 64-bit product
  // can't overflow, and the cast drops any fraction towards zero.
  const int32_t x = static_cast<int32_t>(static_cast<int64_t>(delta.x) * 4800 / d);
  const int32_t y = static_cast<int32_t>(static_cast<int64_t>(delta.y) * 4800 / d);
  MoveDB(UCPoint(x, y));
}

void QVVectorLayer::MoveDB(const UCPoint &delta) {
  if (QVVectorDataBase *db = GetDataBase()) db->MoveDB(tagPOINT{delta.x, delta.y});
}

void QVVectorLayer::DelPacket(const UCRect &rect) {
  if (QVVectorDataBase *db = GetDataBase()) db->DelPacket(rect);
}

void QVVectorLayer::InflateRectPacket(int32_t packet, UCRect &rect) {
  QVVectorDataBase *db = GetDataBase();
  // Without a store, or with an index that is no packet, the rectangle is left as it was.
  if (db && db->GetPacketTable().IsPacketIndex(packet)) rect = UCRect(db->InflateRectPacket(packet, rect));
}

QVLayer *QVVectorLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // The smart pointer frees the half-made copy if copying the packets throws.
  std::unique_ptr<QVLayer> made(QVBitmapFolderLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  auto *copy = dynamic_cast<QVVectorLayer *>(made.get());
  if (!copy) return made.release();
  // A copy made without contents at another resolution never ran its Create.
  copy->CreateVectorObject();
  if (const QVVectorDataBase *db = GetDataBase()) db->CopyDB(*copy->GetDataBase(), nullptr);
  return made.release();
}

// Draws the packets directly when the caller asks for it, or when simple rendering is off and the
// target is finer than the base: with a base of 600, a target at 1200 is drawn directly and one at
// 600 is not. Otherwise, or without a store, the stored image is shown.
void QVVectorLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &given) {
  if (!dst) return;
  const QVPageInfo *page = GetPageInfo();
  const double base = page ? page->GetBaseResolution() : GetResolution();
  const double res = dst->GetResolution();
  const bool direct = given.directRender != 0 || (m_simpleRender != 1 && !(res <= base));
  if (!direct || !m_vectorObject) {
    QVBitmapLayer::Render(dst, view, given);
    return;
  }
  if (GetTransparency() == 0 || !IsVisibility()) return;
  // Must stand before the output branch, which overwrites the layer's own transparency and colours
  // for this render.
  QVLockLayerSettings settings(this, 0, 0, 0);
  _RENDERLAYERINFO info = given;
  if (!ClipArea(info, res)) return;
  if (info.renderFlags & QVRENDER_OUTPUT) {
    SetTransparency(256);
    const QVOutputDetails *details = qvRenderOutputDetails(info.renderFlags);
    if (details && GetPrintability() == 1) {
      if (details->m_finish == 0) return;
      if (details->m_colorMode == 2 && (details->m_otherColor == 1 || details->m_otherColor == 2)) {
        Colorize(1);
        SetMainColor(details->m_otherColor == 1 ? 0xFFFFFFC0u : 0xFF000000u);
        SetSubColor(0xFFFFFFFFu);
      }
    }
  }
  // The packets drawn at the target's size and resolution, then laid over it block by block.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> drawn(UCVOffscreen::CreateOffscreen(2),
                                                              &UCVOffscreen::DeleteOffscreen);
  // Same size and resolution as the target, so one cursor position addresses matching blocks in
  // both images.
  drawn->Create(ucGetVirtualMemory(), dst->GetWidth(), dst->GetHeight(), res);
  m_vectorObject->VectorRender(drawn.get(), MakeRenderInfo(info, 0));
  // Run before the drawn image is locked and read, so that drawing queued in the batch is in it.
  if (info.batch) info.batch->Run();
  uint32_t colours[2] = {0, 0};
  // Colours and opacity are fetched after the output branch, so its overrides count here.
  PrepareRenderColor(2, colours);
  const int opacity = GetTransparency(), bits = dst->GetBitCount();
  UCVOffscreenAutoLock dstLock(dst, 1), drawnLock(drawn.get(), 0);
  qvForEachDestinationBlock(dst, info, [&](const _RENDERLAYERINFO &part) {
    const UCRect &r = part.targetRect;
    drawn->MoveCursor(r.left, r.top);
    const unsigned char *s = drawn->GetCurrentAddress();
    // Leaves only this block out; the walk goes on with the next.
    if (!s) return;
    dst->MoveCursor(r.left, r.top);
    unsigned char *d = dst->GetCurrentAddress();
    if (!d) return;
    const RECT rect{r.left, r.top, r.right, r.bottom};
    const int ds = dst->GetBlockRowBytes(), ss = drawn->GetBlockRowBytes();
    // The target's depth picks the kernel. The 2-bit one takes the pixels without opacity, colours
    // or clipping, and a target of another depth gets nothing.
    if (bits == 32)
      RenderRGB100_2bit(opacity, &rect, d, s, ds, ss, colours[0], colours[1], info.clipping);
    else if (bits == 16)
      RenderGRAY100_2bit(opacity, &rect, d, s, ds, ss, colours[0], colours[1], info.clipping);
    else if (bits == 2)
      Render100_2bit_To2bit(&rect, 0, d, s, ds, ss);
  });
}

void QVVectorLayer::ReadSelf(UCArchive &ar) {
  CreateVectorObject();
  GetDataBase()->Load(ar);
  // The index built by CreateVectorObject doesn't cover the packets just loaded, and DelPacket
  // finds packets by region.
  GetDataBase()->RebuildSearch();
}

void QVVectorLayer::WriteSelf(UCArchive &ar) {
  // A layer that never got a store still writes an empty one, so ReadSelf finds its section.
  CreateVectorObject();
  GetDataBase()->Save(ar);
}

_VECTORRENDERINFO QVVectorLayer::MakeRenderInfo(const POINT &origin, const RECT &rect, QVSelectArea *area, int erase,
                                                int useArea) const {
  _VECTORRENDERINFO r;
  r.targetRect = rect;
  r.origin = origin;
  const QVPageInfo *info = GetPageInfo();
  r.offsetResolution = info ? info->GetOffsetResolution() : 0;
  r.selectArea = useArea ? area : nullptr;
  r.erase = erase;
  // Full opacity, because Render applies the layer's transparency when it blends the drawn image;
  // a lower value here would count twice.
  r.opacity = 256;
  return r;
}

_VECTORRENDERINFO QVVectorLayer::MakeRenderInfo(const _RENDERLAYERINFO &info, int erase) const {
  const RECT rect{info.targetRect.left, info.targetRect.top, info.targetRect.right, info.targetRect.bottom};
  // The selection counts only when the caller didn't set directRender, which includes renders
  // drawn directly just for their resolution.
  return MakeRenderInfo(POINT{info.origin.x, info.origin.y}, rect, info.selectArea, erase,
                        info.directRender == 0 ? 1 : 0);
}

int QVVectorLayer::CopyToMultiLayer(UCTArray<QVVectorDataBase *> &stores, QVLayer *first, QVLayerPtrArray *extra) {
  auto *layer = dynamic_cast<QVVectorLayer *>(first);
  if (!layer) return 0;
  layer->CreateVectorObject();
  QVVectorDataBase *target = layer->GetDataBase();
  try {
    for (int s = 0; s < stores.GetSize(); ++s) {
      const QVVectorDataBase *from = stores[s];
      if (!from) continue;
      const QVVectorPacket &table = from->GetPacketTable();
      // Index 0 ends the packet list.
      for (int q = table.GetPacketHead(); q; q = table.GetNextPacket(q)) {
        target->RegPacketFromPacket(table, q, 1, nullptr);
        // The check follows the copy, so the packet that passes a limit stays in the current store
        // and the next one goes to the new layer. Without an array, the packets copied so far stay
        // in the first layer.
        if (!StoreFull(*target)) continue;
        if (!extra) return 0;
        std::unique_ptr<QVLayer> next(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFF, first->GetPageDocument(), 0));
        auto *v = dynamic_cast<QVVectorLayer *>(next.get());
        if (!v) return 0;
        v->Create(first->GetWidth(), first->GetHeight(), 2, first->GetResolution(), first->GetName());
        extra->Add(next.release());
        // The array now holds the layer, which the caller must delete; the following packets go to
        // its store.
        target = v->GetDataBase();
      }
    }
  } catch (...) {
    if (extra) {
      // Deletes whatever the array holds, so it must not come in with layers that the caller still
      // needs.
      for (int i = 0; i < extra->GetSize(); ++i) delete (*extra)[i];
      extra->SetSize(0);
    }
    throw;
  }
  return 1;
}
