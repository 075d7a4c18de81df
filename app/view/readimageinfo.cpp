/*
 * Fits an image being read onto a page, and shows beforehand what the chosen conversion, filters
 * or layout will make of it. The free functions choose the start point and the preview size.
 * SetPlacement turns the import settings into the fields that MapPreview later reads, while
 * ApplyFilterSlots and DrawLayout change the pixels of the image they are given. The Place methods
 * work on the handler's transform instead: they set its four corners, count the placement and then
 * refresh the preview.
 */
#include "app/view/readimageinfo.h"

#include "core/layers/qvbitmaplayer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/filters/filter2dlt.h"
#include "app/filters/layerfilterapply.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "platform/ulw/ulmath.h"

namespace {

// Frame corners in the transform's order: top-left, bottom-left, bottom-right, top-right.
void Corners(double left, double top, double right, double bottom, UCPointD c[4]) {
  c[0] = UCPointD(left, top);
  c[1] = UCPointD(left, bottom);
  c[2] = UCPointD(right, bottom);
  c[3] = UCPointD(right, top);
}

}  // namespace

// A dropped image is centred on the drop point and may hang over the page. Without a drop it is
// centred on the view and pushed back onto the page: on a page 1000 wide, an image of 400 centred
// at 900 would start at 700 and is moved to 600.
UCPoint ReadImageStartPoint(int w, int h, const UCSize &page, const UCPoint *drop, const UCPoint &viewCentre) {
  if (drop) return UCPoint(drop->x - w / 2, drop->y - h / 2);
  // An image larger than the page stays at the page's top or left edge.
  const int x = std::clamp(viewCentre.x - w / 2, 0, std::max(0, page.cx - w));
  const int y = std::clamp(viewCentre.y - h / 2, 0, std::max(0, page.cy - h));
  return UCPoint(x, y);
}

// Shrinks by the tighter of the two ratios and never enlarges. 3000 x 1000 within 600 x 600 gives
// a factor of 0.2 and so 600 x 200. A very thin image keeps at least one pixel: 6000 x 2 becomes
// 600 x 1.
UCSize ReadImagePreviewSize(int w, int h, const UCSize &limit) {
  if (w <= limit.cx && h <= limit.cy) return UCSize(w, h);
  const double f = std::min(double(limit.cx) / w, double(limit.cy) / h);
  return UCSize(std::max(1, ulDouble2Int(w * f)), std::max(1, ulDouble2Int(h * f)));
}

void CReadImageInfo::SetLayoutKind(int on) {
  // Asking for the current state again must do nothing, or the saved kind and conversion would be
  // overwritten by those of the layout.
  if (on == IsLayoutKind()) return;
  if (on) {
    _IMPORT2DLTINFO saved;
    Load2DLTInfoSettings(saved);
    QV2DLTLayerInfo::CopyMembers(layout, saved, 0);
    // The settings must not bring image pointers along. DrawLayout lends sourceImage for the
    // length of its own run.
    layout.sourceImage = layout.textureImage = nullptr;
    m_mapped = conversionMode;
    m_unlaidKind = kind;
    kind = KIND_LAYOUT;
    conversionMode = CONVERT_NONE;
  } else {
    kind = m_unlaidKind;
    conversionMode = m_mapped;
  }
  ++layoutRevision;
}

void CReadImageInfo::Get2DLTInfo(_IMPORT2DLTINFO &out, int flag) const {
  QV2DLTLayerInfo::CopyMembers(out, layout, flag);
  // Emptied first, so that layers already in the caller's record are not mixed with or doubled by
  // those added here.
  out.layerList.SetSize(0);
  for (int i = 0; i < layout.layerList.GetSize(); ++i) out.layerList.Add(layout.layerList[i]);
}

// Runs the filter twice: first for the tones, straight into the image, then with LayersType 0 into
// a separate image, which is merged in only if that pass reports that it drew something.
void CReadImageInfo::DrawLayout(UCVOffscreen *image, CPageView *view) {
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
  using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;
  // The tone pass writes into the image, so the passes read from a copy taken beforehand.
  Image copy(image->CreateAndCopyAll(), UCVOffscreen::DeleteOffscreen);
  Image lines(UCVOffscreen::CreateOffscreen(8), UCVOffscreen::DeleteOffscreen);
  if (!copy || !lines) ucThrowError(UC_ERR_PARAMETER);
  lines->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
  // The record refers to the copy only while the passes read it.
  struct Release {
    _IMPORT2DLTINFO &record;
    // Runs on an exception as well. Being declared after the copy, it is destroyed first, so the
    // record never points to a deleted image.
    ~Release() { record.sourceImage = nullptr; }
  } release{layout};
  layout.sourceImage = copy.get();
  _IMPORT2DLTINFO pass;
  QV2DLTLayerInfo::CopyMembers(pass, layout, 0);
  pass.LayersType = LayoutToneMode(layout.LayersType);
  // A mode that draws nothing (an empty list) leaves the image as it was read.
  CFilter2DLT().Execute(pass, view, image);
  pass.LayersType = 0;
  if (CFilter2DLT().Execute(pass, view, lines.get()))
    CFilter2DLT::CombineMax(image, image, lines.get(), image->GetRect());
}

void CReadImageInfo::GetFilterData(int slot, int32_t &outKind, QVLayerFilterData &outRecord) const {
  // A slot out of range reads as kind 0 with a freshly initialised record, so the caller need not
  // check the index. SetFilterData ignores such a slot.
  if (slot < 0 || slot >= kFilterSlots) {
    outKind = 0;
    outRecord.Init();
    return;
  }
  outKind = m_filterKinds[slot];
  outRecord = m_filters[slot];
}

void CReadImageInfo::SetFilterData(int slot, int32_t kind, QVLayerFilterData record) {
  if (slot < 0 || slot >= kFilterSlots) return;
  m_filterKinds[slot] = kind;
  m_filters[slot] = record;
}

void CReadImageInfo::SetPlacement(const IMPORTIMAGE_SETTINGS &s) {
  // Layer kind 269 becomes 5 and any other becomes 2049. GetPlacement maps back to 269 or 1283, so
  // another kind does not survive the round trip.
  targetKind = s.layerKind == 269 ? 5 : 2049;
  targetResolution = s.resolution;
  targetBitCount = s.bitCount;
  optionFlag = s.isDraft;
  conversionChoice = static_cast<int32_t>(s.monoTraceType);
  threshold = s.threshold;
  transparentWhite = s.whiteTrans;
  // As the read-layer page derives it from the depth.
  const bool raster = targetKind == 5, cut = s.bitCount == 8 ? s.monoTraceType == 1 : s.monoTraceType == 100;
  // The value that means a cut depends on the depth: 1 at 8 bits, 100 at the others. So type 1
  // gives CONVERT_THRESHOLD at 8 bits but CONVERT_TONE at 1 bit. At 32 bits, or for a target that
  // is not raster, nothing is converted.
  conversionMode = !raster || s.bitCount == 32 ? CONVERT_NONE : cut ? CONVERT_THRESHOLD : CONVERT_TONE;
}

void CReadImageInfo::GetPlacement(IMPORTIMAGE_SETTINGS &s) const {
  s.layerKind = targetKind == 5 ? 269 : 1283;
  s.resolution = targetResolution;
  s.bitCount = targetBitCount;
  s.isDraft = optionFlag;
  s.monoTraceType = static_cast<uint32_t>(conversionChoice);
  s.threshold = threshold;
  s.whiteTrans = transparentWhite;
}

uint32_t CReadImageInfo::MapPreviewPixel(uint32_t pixel, int32_t mode, int32_t threshold, int32_t whiteTransparent) {
  constexpr uint32_t kClearWhite = 0x00FFFFFFu;
  const uint32_t alpha = pixel >> 24;
  // The weights add up to 65536, so the shift brings the sum back to 0..255 and pure white stays
  // exactly 255. Red is in the lowest byte.
  const uint32_t grey = ((pixel & 0xFF) * 19595 + ((pixel >> 8) & 0xFF) * 38470 + ((pixel >> 16) & 0xFF) * 7471) >> 16;
  if (mode == CONVERT_THRESHOLD) {
    // The lower bound of 1 keeps fully transparent pixels clear even with a threshold of 0.
    if (int32_t(alpha) < std::max(threshold, 1)) return kClearWhite;
    if (!CutsToWhite(int(grey), threshold)) return 0xFF000000u;
    return whiteTransparent == 1 ? kClearWhite : 0xFFFFFFFFu;
  }
  // With white transparent, the tone becomes the opacity of black: grey 55 gives alpha 200. The
  // pixel's own alpha matters here only when it is 0.
  if (whiteTransparent == 1) return alpha == 0 || grey == 255 ? kClearWhite : (255 - grey) << 24;
  return alpha == 0 ? kClearWhite : alpha << 24 | grey << 16 | grey << 8 | grey;
}

uint32_t CReadImageInfo::MapDitheredPixel(uint32_t pixel, int x, int y, int32_t bits, int32_t whiteTransparent) {
  constexpr uint32_t kClearWhite = 0x00FFFFFFu;
  const int code = QVBitmapLayer::ReducedPixelCode(int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF),
                                                   int(pixel >> 24), x, y, bits, 1);
  // Code 3 is a black dot and code 2 a white one, which turns clear when white is transparent.
  // Other codes are clear.
  if (code == 3) return 0xFF000000u;
  return code == 2 && whiteTransparent != 1 ? 0xFFFFFFFFu : kClearWhite;
}

void CReadImageInfo::MapPreview(UCVOffscreen *image) const {
  if (!image || (conversionMode != CONVERT_THRESHOLD && conversionMode != CONVERT_TONE)) return;
  // A tone conversion to one or two bits is a dither: the preview shows its dots, as the layer will.
  const bool dots = conversionMode == CONVERT_TONE && (targetBitCount == 1 || targetBitCount == 2);
  UCVOffscreenAutoLock lock(image, 1);
  UCTArray<tagRECT> blocks;
  image->GetBlockArea(image->GetRect(), blocks, 1);
  for (int i = 0; i < blocks.GetSize(); ++i) {
    const UCRect b(blocks[i]);
    // Blocks that do not exist are passed over, so they hold no pixels to convert.
    if (b.IsRectEmpty() || !image->GetBlockExist(b.left, b.top)) continue;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) {
        image->MoveCursor(x, y);
        const uint32_t c = image->Get32BitColor();
        // The dither gets the position within the whole image, not within the block, so its
        // pattern runs on across block edges.
        image->Set32BitColor(dots ? MapDitheredPixel(c, x, y, targetBitCount, transparentWhite)
                                  : MapPreviewPixel(c, conversionMode, threshold, transparentWhite));
      }
  }
}

// Builds the tables for the active slots in slot order, then applies them in one go and returns
// how many there were. A slot that is empty or has nothing to change leaves the loop through
// continue and adds no table.
int CReadImageInfo::ApplyFilterSlots(UCVOffscreen *image) {
  if (!image) return 0;
  std::vector<UCLookUpTable> tables;
  for (int i = 0; i < kFilterSlots; ++i) {
    QVLayerFilterData &slot = m_filters[i];
    CLayerFilterApply maker(1);
    UCLookUpTable table;
    switch (m_filterKinds[i]) {
      case 5:
        // Zero contrast and brightness ask for automatic values. They are written back into the
        // slot, so a later call uses them again unless both came out as 0.
        if (slot.contrast == 0 && slot.brightness == 0)
          CLayerFilterApply::ComputeAutoContrast(sourceImage ? sourceImage : image, 0, 0, image->GetWidth(),
                                                 image->GetHeight(), &slot.contrast, &slot.brightness);
        [[fallthrough]];
      case 1:
      case 2:
        maker.filterData = slot;
        maker.MakeLookUpTable(table);
        break;
      case 3:
        table.Create(1);
        for (int v = 0; v < 256; ++v) table.Get32BitTable()[v] = static_cast<unsigned char>(255 - v);
        break;
      case 4:
        if (slot.posterize <= 0) continue;
        maker.filterData = slot;
        maker.MakePosterizeTable(table);
        break;
      case 6:
        if (!slot.levelValue[0] && !slot.levelValue[1] && !slot.levelValue[2]) continue;
        maker.filterData = slot;
        maker.MakeLevelTable(table);
        break;
      default:
        continue;
    }
    tables.push_back(table);
  }
  // With nothing to apply, the image is neither copied nor touched.
  if (tables.empty()) return 0;
  UCWaitCursor wait;
  // The tables read from this copy while the result goes into the image.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> copy(image->CreateAndCopyAll(), UCVOffscreen::DeleteOffscreen);
  CLayerFilterApply apply(1);
  apply.ignoreSelection = 1;
  const int w = image->GetWidth(), h = image->GetHeight();
  if (tables.size() == 1)
    apply.ApplyLookUpTable(image, 0, 0, w, h, copy.get(), 0, 0, tables[0], 0);
  else
    apply.ApplyLookUpTables(image, 0, 0, w, h, copy.get(), 0, 0, tables.data(), static_cast<int>(tables.size()));
  return static_cast<int>(tables.size());
}

CTransform *CReadImageInfo::Transform() const { return handler ? handler->GetTransform() : nullptr; }

void CReadImageInfo::PlaceInRect(uint32_t flags) {
  CTransform *t = Transform();
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!t || !page) return;
  const QVPageInfo &info = *page->GetPageInfo();
  // The right-hand side can be chosen only when the structure is 0. If the page then reports no
  // right rectangle, the left one is used.
  const int side = (flags & 0x200) && info.GetStructure() == 0 ? 1 : 0;
  int leftOn = 0, rightOn = 0;
  UCRect left, right;
  // When several of these bits are set, 8 wins over 2, and 2 over 4.
  if (flags & 8)
    info.GetEdgePos(100, side, leftOn, left, rightOn, right);
  else if (flags & 2)
    info.GetFinishPos(100, side, 1, 1, leftOn, left, rightOn, right);
  else if (flags & 4)
    info.GetFinishPos(100, side, 1, 0, leftOn, left, rightOn, right);
  else
    info.GetFinishPos(100, side, 0, 0, leftOn, left, rightOn, right);
  const UCRect r = side && rightOn ? right : left;
  if (r.IsRectEmpty()) return;
  const UCRect &begin = t->GetBeginRect();
  // Until the image's size is known, the transform's starting rectangle supplies the proportions.
  const double iw = imageWidth > 0 ? imageWidth : begin.Width(), ih = imageHeight > 0 ? imageHeight : begin.Height();
  double l = r.left, tp = r.top, w = r.Width(), h = r.Height();
  // 0x10 keeps the full width at the top, 0x20 the full height at the left, 0x40 the full height
  // at the right, and otherwise the full width sits at the bottom. An image of 400 x 200 in a 1000
  // x 1000 box gets a height of 500 there and starts 500 above the bottom. The computed side is
  // not limited, so it can reach beyond the box.
  if (keepRatio && iw > 0 && ih > 0) {
    if (flags & 0x10) {
      h = w * ih / iw;
    } else if (flags & 0x20) {
      w = h * iw / ih;
    } else if (flags & 0x40) {
      w = h * iw / ih;
      l = r.right - w;
    } else {
      h = w * ih / iw;
      tp = r.bottom - h;
    }
  }
  UCPointD c[4];
  Corners(l, tp, l + w, tp + h, c);
  t->SetCorners(c);
  ++placements;
  t->UpdatePreview(1, 5, 1, 0);
}

void CReadImageInfo::PlaceAtZoom(double factor) {
  CTransform *t = Transform();
  if (!t || factor <= 0) return;
  const UCRect &begin = t->GetBeginRect();
  // The factor applies to the image's own size, not the current frame, so repeated calls do not
  // add up: 200 x 100 at 2 is 400 x 200 each time.
  const double w = (imageWidth > 0 ? imageWidth : begin.Width()) * factor;
  const double h = (imageHeight > 0 ? imageHeight : begin.Height()) * factor;
  const UCPointD *now = t->GetCorners();
  // The mean of the corners is the centre of a turned frame too. The new frame is upright, so an
  // earlier turn is lost.
  const double cx = (now[0].x + now[1].x + now[2].x + now[3].x) / 4, cy = (now[0].y + now[1].y + now[2].y + now[3].y) / 4;
  UCPointD c[4];
  Corners(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, c);
  t->SetCorners(c);
  ++placements;
  t->UpdatePreview(1, 5, 1, 0);
}

// The points are taken as they come, so they must already be in the order top-left, bottom-left,
// bottom-right, top-right. The last argument is not used.
void CReadImageInfo::PlaceOnCorners(const UCPoint points[4], int) {
  CTransform *t = Transform();
  if (!t) return;
  UCPointD c[4];
  for (int i = 0; i < 4; ++i) c[i] = UCPointD(points[i].x, points[i].y);
  t->SetCorners(c);
  ++placements;
  t->UpdatePreview(1, 5, 1, 0);
}
