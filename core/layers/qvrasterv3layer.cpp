#include "core/layers/qvrasterv3layer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/color/uclookuptable.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvdisplaykernels.h"
#include "core/render/qvrenderbatch.h"

namespace {
// The initializer does the work: it registers the maker under the kind that ConvertV3Layer later
// passes to CreateLayer.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_RASTER_V3, qvMakeLayer<QVRasterV3Layer>);

// Covers the target's size, so the target must have been created first. If either image is
// missing, nothing is copied and no error is raised.
void CopyWholeImage(QVLayer &to, const QVLayer &from) {
  UCVOffscreen *src = from.GetOffscreenImage();
  UCVOffscreen *dst = to.GetOffscreenImage();
  if (src && dst) dst->CommonCopy(0, 0, to.GetWidth(), to.GetHeight(), src, 0, 0, 1, 0, 0);
}

void MonochromeInto(QVLayer &to, const QVLayer &from) {
  UCVOffscreen *src = from.GetOffscreenImage();
  UCVOffscreen *dst = to.GetOffscreenImage();
  if (src && dst) dst->Monochromic(0, 0, from.GetWidth(), from.GetHeight(), src, 0, 0, 0, 1);
}
}  // namespace

QVRasterV3Layer::QVRasterV3Layer() {
  SetLayerType(QVKIND_RASTER_V3);
  // A gray tone inks black; a white tone is asked for.
  GetTone().SetSpotColor(0);
  SetDrawable(1);
  SetVisibility(1);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 1;
  m_haveThumbnail = 1;
  m_haveSetting = 0;
  SetPrintability(0);
}

// A stored or attached value wins, even an attached 0. Otherwise printability decides: 1 gives 2,
// and the constructor's 0 gives 0.
uint32_t QVRasterV3Layer::GetLumoraAttribute() const {
  const uint32_t stored = QVLayer::GetLumoraAttribute();
  if (stored != 0 || IsAttachLumoraAttribute()) return stored;
  return GetPrintability() == 1 ? 2 : 0;
}

int QVRasterV3Layer::IsUseSetting() const {
  return IsToneFunction() || GetFilter() != nullptr || GetLPIModule() != nullptr;
}

// The trace type starts as QVTRACE_TONE, so a new 8-bit layer counts as a gray tone at once and
// gets its tone here.
void QVRasterV3Layer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  QVBitmapLayer::Create(width, height, bitCount, resolution, name);
  if (bitCount == 8) CreateGrayTone();
}

// The tone is built anew only on a change to type 3; a second call with 3 keeps the present tone
// and at most changes the threshold. For example, (2, 90) on a gray tone switches it to dither at
// threshold 90 and leaves the tone's own data alone.
void QVRasterV3Layer::SetMonoTraceType(int type, int threshold) {
  if (GetBitCount() != 8) return;
  const auto t = static_cast<uint32_t>(type);
  if (t != m_monoTraceType) {
    m_monoTraceType = t;
    if (t == QVTRACE_TONE) {
      SetToneType(QVTONE_TYPE_GRAY);
      CreateGrayTone();
    }
  }
  if (threshold != -1) m_threshold = threshold;
}

// Sets the member directly, because SetMonoTraceType would ignore other bit depths and would
// rebuild the tone on a return to type 3. Each call keeps its own saved value, so calls may nest.
template <class F>
void QVRasterV3Layer::WithTraceType(uint32_t type, F &&draw) {
  const uint32_t saved = m_monoTraceType;
  m_monoTraceType = type;
  try {
    draw();
  } catch (...) {
    m_monoTraceType = saved;
    throw;
  }
  m_monoTraceType = saved;
}

// The alias id ties the two together: AttachFrameFolder gives the layer and the folder the same
// one. A layer placed in a different frame folder no longer matches and draws as an ordinary layer
// again.
QVLayer *QVRasterV3Layer::GetParentFrameLayer() const {
  if (!GetAliasID().IsCreatedID()) return nullptr;
  auto *frame = dynamic_cast<QVFrameFolderLayer *>(IsFrameChild());
  if (!frame || frame->IsSeparateFrame() != 1 || frame->IsInvisibleFrame() || frame->GetFrameLayerID() != GetAliasID())
    return nullptr;
  return frame;
}

// The folder is checked before anything changes, so a return of 0 leaves the layer as it was. The
// id must be created before it is stored in the folder, since GetParentFrameLayer compares the
// two.
int QVRasterV3Layer::AttachFrameFolder() {
  auto *frame = dynamic_cast<QVFrameFolderLayer *>(IsFrameChild());
  if (!frame || frame->IsSeparateFrame() != 1 || frame->IsInvisibleFrame()) return 0;
  SetDrawable(0);
  CreateAliasID();
  frame->GetFrameLayerID() = GetAliasID();
  return 1;
}

void QVRasterV3Layer::Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (auto *frame = static_cast<QVFrameFolderLayer *>(GetParentFrameLayer())) {
    if (IsEssentialVisibility() == 1) frame->FrameRenderMain(target, view, info, 1, this);
    return;
  }
  // Such a layer can still hold type 3, the member's starting value, because SetMonoTraceType
  // ignores it. Type 0 keeps that leftover out of the drawing.
  if (GetBitCount() != 8) {
    WithTraceType(QVTRACE_GRAY, [&] { QVBitmapLayer::Render(target, view, info); });
    return;
  }
  if (!(info.renderFlags & QVRENDER_OUTPUT)) {
    Render8Bit(target, view, info);
    return;
  }
  // Printing and writing to a file have separate settings. Without the matching one, the layer is
  // drawn as on screen.
  const QVOutputDetails *details = nullptr;
  if (const QVMain *main = QVMain::GetMain()) {
    if (info.renderFlags & QVRENDER_PRINT) {
      if (main->m_printSettings) details = &main->m_printSettings->m_details;
    } else if (main->m_writeSettings) {
      details = &main->m_writeSettings->m_details;
    }
  }
  if (!details) {
    Render8Bit(target, view, info);
    return;
  }
  const uint32_t printability = GetPrintability();
  // A class of layer that is switched off for output is left out: printability 2 by the draft
  // switch, 1 by the finish switch, gray tones by the tone switch. This looks at the layer's own
  // trace type, so it has to come before the output's trace replaces it.
  if ((details->m_draft == 0 && printability == 2) || (details->m_finish == 0 && printability == 1) ||
      (details->m_tone == 0 && m_monoTraceType == QVTRACE_TONE))
    return;
  // Keeps the trace type and threshold too: the output's trace applies to this call only.
  QVLockLayerSettings saved(this, 0, 0, 0);
  // A trace other than -1 replaces the layer's own. With -1, a plain gray layer is dithered when
  // m_colorMode is 0, and every other layer keeps its type. A threshold of -1 keeps the layer's
  // threshold in both calls.
  if (details->m_monoTraceType != -1)
    SetMonoTraceType(details->m_monoTraceType, details->m_monoTraceThreshold);
  else if (m_monoTraceType == QVTRACE_GRAY && details->m_colorMode == 0)
    SetMonoTraceType(static_cast<int>(QVTRACE_DITHER), details->m_monoTraceThreshold);
  Render8Bit(target, view, info);
  // What waits in the batch reads the output's trace.
  if (info.batch) info.batch->Run();
}

// Under type 0 IsToneFunction() answers false, so for this call the layer does not present itself
// as a tone.
void QVRasterV3Layer::MaskRender(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  WithTraceType(QVTRACE_GRAY, [&] { QVToneLayer::MaskRender(target, view, info); });
}

// Chooses among three ways to draw. Types other than tone go straight to the raster path. A tone
// is screened by the tone layer when its reduced images are missing or unfit for this drawing, or
// when a mask is shown; otherwise its reduced images are drawn as gray. A visible mask may then be
// drawn on top.
void QVRasterV3Layer::Render8Bit(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) {
  UCVOffscreen *image = GetOffscreenImage();
  UCVOffscreen *low = GetLowOffscreen().GetCount() > 0 ? GetLowOffscreen().GetLowOffscrImage(0) : nullptr;
  if (m_monoTraceType != QVTRACE_TONE) {
    QVBitmapLayer::Render(target, view, info);
  } else if (!image || image->IsLoadImage() || !low || IsVisibleMaskArea() ||
             (!view && !(info.renderFlags & QVRENDER_NO_PAGE_VIEW)) ||
             GetScaleType(target->GetResolution(), low->GetResolution()) > 0) {
    // The image's own threshold is set to 0 for the screening only and is put back on both ways
    // out, since it belongs to the image and would outlast this call.
    const int savedThreshold = image ? image->GetMonoTransThreshold() : 0;
    if (image) image->SetMonoTransThreshold(0);
    try {
      QVToneLayer::Render(target, view, info);
    } catch (...) {
      if (image) image->SetMonoTransThreshold(savedThreshold);
      throw;
    }
    if (image) image->SetMonoTransThreshold(savedThreshold);
  } else {
    // The reduced images are fine enough for this zoom: drawn as plain gray.
    WithTraceType(QVTRACE_GRAY, [&] {
      // A white tone would lose its color as plain gray, so it is colorized white for this one
      // drawing. A layer that is already colorized keeps its own color.
      if (GetSpotColor() == 0xFFFFFF && !IsColorize()) {
        QVLockLayerSettings saved(this, 0, 0, 0);
        Colorize(1);
        SetMainColor(0xFFFFFFFF);
        QVBitmapLayer::Render(target, view, info);
      } else {
        QVBitmapLayer::Render(target, view, info);
      }
    });
  }
  // The mask is a second drawing of the same image in the mask's color and transparency. It needs
  // renderFlags of exactly 0, so output never contains it. The lock puts the layer's color,
  // transparency and colorizing back at the end of the block.
  if (info.renderFlags == 0 && IsVisibleMaskArea() && GetMaskTransparency() > 0) {
    QVLockLayerSettings saved(this, 0, 0, 0);
    SetMainColor(GetMaskColor());
    SetTransparency(GetMaskTransparency());
    Colorize(1);
    WithTraceType(GetBitCount() == 8 ? QVTRACE_GRAY : m_monoTraceType,
                  [&] { QVBitmapLayer::Render(target, view, info); });
  }
}

// The reduced images of a gray tone are its gray, shown through the raster path.
void QVRasterV3Layer::CreateMipmap() { QVBitmapLayer::CreateMipmap(); }

// The base class can only veto. After that, an unmodified layer with reduced images needs nothing,
// an 8-bit layer always needs a refresh, and other depths follow the raster rule.
int QVRasterV3Layer::NeedRefreshMipmap() {
  if (!QVLayer::NeedRefreshMipmap()) return 0;
  if (!IsModified() && GetLowOffscreen().GetCount() > 0) return 0;
  return GetBitCount() == 8 ? 1 : QVBitmapLayer::NeedRefreshMipmap();
}

void QVRasterV3Layer::ReadSelf(UCArchive &ar) {
  const uint16_t v = GetSerializeVersion();
  if (v >= 0x200 && v < 0x400) {
    // These versions stored the raster part only and had no tone.
    QVBitmapLayer::ReadSelf(ar);
    // Set again after the raster read, so the layer keeps this kind whatever that read stored. The
    // threshold is not in these files and keeps its present value.
    SetLayerType(QVKIND_RASTER_V3);
    m_monoTraceType = QVTRACE_GRAY;
    return;
  }
  QVToneLayer::ReadSelf(ar);
  // Read into locals first: if the archive throws, the trace type and threshold keep their old
  // values.
  uint32_t type = 0;
  int32_t threshold = 0;
  ar.BeginSection();
  ar >> type >> threshold;
  ar.EndSection();
  m_monoTraceType = type;
  m_threshold = threshold;
}

// Order and widths must match ReadSelf: the tone part, then a section with the 32-bit type
// followed by the 32-bit threshold.
void QVRasterV3Layer::WriteSelf(UCArchive &ar) {
  QVToneLayer::WriteSelf(ar);
  ar.BeginSection();
  ar << m_monoTraceType << m_threshold;
  ar.EndSection();
}

QVLayer *QVRasterV3Layer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // Held by the pointer until the end, so the copy is freed if a later step throws.
  std::unique_ptr<QVLayer> copy(QVToneLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  if (auto *v3 = dynamic_cast<QVRasterV3Layer *>(copy.get())) {
    // Assigned directly so that the copy takes the exact values; SetMonoTraceType would skip
    // depths other than 8 bits and read a threshold of -1 as "keep".
    v3->m_monoTraceType = m_monoTraceType;
    v3->m_threshold = m_threshold;
  }
  if (m_monoTraceType == QVTRACE_TONE && GetBitCount() == 8 && GetOffscreenImage() &&
      GetOffscreenImage()->GetBitCount() == 8)
    CreateGrayTone();
  return copy.release();
}

// Carries colors, visibility, offset, palette and the special attributes. Size, printability,
// filter, trace type and tone are not included, so each caller handles those it needs.
void QVRasterV3Layer::CopySettingsTo(QVLayer &to) const {
  to.SetMainColor(GetMainColor());
  to.SetSubColor(GetSubColor());
  to.SetTransparency(GetTransparency());
  to.SetVisibility(IsVisibility());
  to.SetOffset(GetOffset());
  to.SetOffsetResolution(GetOffsetResolution());
  to.SetModifiable(IsModifiable());
  to.Colorize(IsColorize());
  to.SetPaletteColor(GetPaletteColor());
  to.SetPaletteIndent(GetPaletteIndent());
  to.SetCommonLayer(IsCommonLayer());
  // The value 7 is not passed on and becomes 0; other values go over as they are.
  to.SetSpecialAttribute(GetSpecialAttribute() == 7 ? 0 : GetSpecialAttribute());
  to.SetSpecialLanguage(GetSpecialLanguage());
  to.SetSpecialLanguageIndex(GetSpecialLanguageIndex());
  to.SetSpecialTextLinkIndex(GetSpecialTextLinkIndex());
}

// The new layer is of this same class, but at 2 bits its Create builds no gray tone. The caller
// owns the result.
QVLayer *QVRasterV3Layer::ConvertV3Layer() {
  if (GetBitCount() != 32) return nullptr;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_RASTER_V3, GetPrintability(), GetPageDocument(), 0));
  made->Create(GetWidth(), GetHeight(), 2, GetResolution(), GetName());
  CopySettingsTo(*made);
  if (auto *raster = dynamic_cast<QVBitmapLayer *>(made.get())) raster->CopyFilter(*this);
  MonochromeInto(*made, *this);
  return made.release();
}

// Works in two stages: the first switch picks depth, printability and pixel method, the second
// fills the new layer's image. A gray tone leaves early as a tone layer, unless its printability
// is 2.
QVLayer *QVRasterV3Layer::ConvertV2Layer() {
  const int bits = GetBitCount();
  const bool sketch = GetPrintability() == 2;
  if (m_monoTraceType == QVTRACE_TONE && bits == 8 && !sketch) {
    std::unique_ptr<QVLayer> tone(QVLayer::CreateLayer(QVKIND_TONE, static_cast<uint32_t>(-1), GetPageDocument(), 0));
    tone->Create(GetWidth(), GetHeight(), 8, GetResolution(), GetName());
    CopySettingsTo(*tone);
    tone->CreateGrayTone();
    CopyWholeImage(*tone, *this);
    if (auto *t = dynamic_cast<QVToneLayer *>(tone.get()))
      t->GetTone().SetSpotColor((GetSpotColor() & 0xFFFFFFu) == 0xFFFFFFu ? 0xFFFFFFu : 0u);
    return tone.release();
  }
  enum Pixels { kCopy, kMono, kThreshold, kDiffuse };
  int newBits = 0;
  uint32_t printability = sketch ? 2 : 1;
  Pixels pixels = kCopy;
  // For 8 bits, threshold and dither give 1 bit for a sketch and 2 bits otherwise. Plain gray is
  // diffused to 2 bits, but a gray sketch stays 8 bits and is copied. So an 8-bit dithered layer
  // with printability 2 becomes a 1-bit layer filled by MonochromeInto. Layers of 32 and 2 bits
  // always end with printability 1.
  switch (bits) {
    case 32:
      newBits = 2, printability = 1, pixels = kMono;
      break;
    case 8:
      if (m_monoTraceType == QVTRACE_THRESHOLD) {
        newBits = sketch ? 1 : 2, pixels = kThreshold;
      } else if (m_monoTraceType == QVTRACE_DITHER) {
        newBits = sketch ? 1 : 2, pixels = kMono;
      } else if (!sketch) {
        newBits = 2, pixels = kDiffuse;
      } else {
        newBits = 8, pixels = kCopy;
      }
      break;
    case 2:
      newBits = 2, printability = 1;
      break;
    case 1:
      newBits = sketch ? 1 : 2;
      break;
    default:
      return nullptr;
  }
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_BITMAP, printability, GetPageDocument(), 0));
  made->SetPrintability(printability);
  made->Create(GetWidth(), GetHeight(), newBits, GetResolution(), GetName());
  CopySettingsTo(*made);
  if (auto *raster = dynamic_cast<QVBitmapLayer *>(made.get())) raster->CopyFilter(*this);
  switch (pixels) {
    case kCopy:
      CopyWholeImage(*made, *this);
      break;
    case kMono:
      MonochromeInto(*made, *this);
      break;
    // The layer's threshold becomes fixed in the pixels, as the raster layer made here has no
    // trace type to apply later.
    case kThreshold: {
      UCLookUpTable table;
      MakeThresholdTable(table, m_threshold);
      ApplyLookUpTable(made->GetOffscreenImage(), 0, 0, made->GetWidth(), made->GetHeight(), GetOffscreenImage(),
                       table);
      break;
    }
    case kDiffuse:
      ErrorDiffusion(GetOffscreenImage(), made->GetOffscreenImage());
      break;
  }
  return made.release();
}

// Order matters throughout: Create gives the layer its size and image, the tone is built before
// AssignTone fills it, and the image is replaced last. The source is changed too, since it may
// lose its image.
void QVRasterV3Layer::ConvertFromGrayTone(QVLayer &tone) {
  Create(tone.GetWidth(), tone.GetHeight(), tone.GetBitCount(), tone.GetResolution(), tone.GetName());
  // CopySettingsTo belongs to this class, so another kind of tone needs the same list through its
  // public getters. A setting added to one list belongs in the other as well.
  if (auto *source = dynamic_cast<QVRasterV3Layer *>(&tone)) {
    source->CopySettingsTo(*this);
  } else {
    SetMainColor(tone.GetMainColor());
    SetSubColor(tone.GetSubColor());
    SetTransparency(tone.GetTransparency());
    SetVisibility(tone.IsVisibility());
    SetOffset(tone.GetOffset());
    SetOffsetResolution(tone.GetOffsetResolution());
    SetModifiable(tone.IsModifiable());
    Colorize(tone.IsColorize());
    SetPaletteColor(tone.GetPaletteColor());
    SetPaletteIndent(tone.GetPaletteIndent());
    SetCommonLayer(tone.IsCommonLayer());
    SetSpecialAttribute(tone.GetSpecialAttribute() == 7 ? 0 : tone.GetSpecialAttribute());
    SetSpecialLanguage(tone.GetSpecialLanguage());
    SetSpecialLanguageIndex(tone.GetSpecialLanguageIndex());
    SetSpecialTextLinkIndex(tone.GetSpecialTextLinkIndex());
  }
  CreateGrayTone();
  AssignTone(tone);
  // The tone is deleted after this, so an 8-bit image is taken over rather than copied.
  if (UCVOffscreen *image = tone.GetOffscreenImage(); image && image->GetBitCount() == 8) {
    // The image made by Create has to go before the tone's image takes its place.
    QVLayer::Destroy();
    SetOffscreenImage(image);
    // Detached here, so that deleting the tone does not take along the image this layer now uses.
    tone.SetOffscreenImage(nullptr);
  } else {
    CopyWholeImage(*this, tone);
  }
  SetExtentOff(tone.GetExtentOff());
  // A layer filter set on the tone, such as vanishing-point lines, stays with the layer.
  if (const auto *bitmap = dynamic_cast<const QVBitmapLayer *>(&tone)) {
    CopyFilter(*bitmap);
    SetFilterOffset(bitmap->GetFilterOffset());
  }
  // Set directly: a change of type through SetMonoTraceType would build a fresh gray tone over the
  // one just assigned.
  m_monoTraceType = QVTRACE_TONE;
}

// With the default of 127, gray 127 is transparent and 128 is opaque. A negative threshold makes
// every entry opaque, and 255 or more makes every entry transparent.
void QVRasterV3Layer::MakeThresholdTable(UCLookUpTable &table, int threshold) {
  table.Create(1);
  unsigned char *t = table.Get32BitTable();
  for (int i = 0; i < 256; ++i)
    t[i] = i <= threshold ? UCVOffscreen::cbTransmit8Bit : UCVOffscreen::cbNotTransmit8Bit;
}

// Source rows are read raw; destinations of 1 and 2 bits pack their pixels, so they are set through
// the image's cursor.
void QVRasterV3Layer::ApplyLookUpTable(UCVOffscreen *destination, int x, int y, int width, int height,
                                       UCVOffscreen *source, const UCLookUpTable &table) {
  if (!destination || !source) return;
  const unsigned char *t = table.Get32BitTable();
  const int dBits = destination->GetBitCount();
  const int sBits = source->GetBitCount();
  UCVOffscreenAutoLock dLock(destination, 1);
  UCVOffscreenAutoLock sLock(source, 0);
  // The area is clipped to the destination, so a start left of or above the image is allowed; an
  // area wholly outside runs no loop.
  const int right = std::min(x + width, destination->GetWidth());
  const int bottom = std::min(y + height, destination->GetHeight());
  for (int row = std::max(y, 0); row < bottom; ++row) {
    for (int col = std::max(x, 0); col < right;) {
      int count = 0;
      // A null span counts as pixels of value 0, and so does a source that is not 8 bits deep.
      const unsigned char *s = sBits == 8 ? source->GetSpan(col, row, count) : nullptr;
      // Without a count from the source, the run goes to the next block edge. Were blocks 256
      // wide, column 300 would give 256 - 44 = 212 and the next run would start at 512. The mask
      // needs a block size that is a power of two.
      if (count <= 0) count = std::min(right - col, UCVOffscreen::kBlockSize - (col & (UCVOffscreen::kBlockSize - 1)));
      count = std::min(count, right - col);
      if (dBits == 8) {
        int dCount = 0;
        unsigned char *d = destination->GetSpan(col, row, dCount);
        for (int i = 0; i < count && d; ++i) d[i] = t[s ? s[i] : 0];
      } else {
        for (int i = 0; i < count; ++i) {
          const unsigned char u = t[s ? s[i] : 0];
          // Empty source that maps to 0 leaves a packed destination untouched and saves setting
          // each pixel.
          if (!s && u == 0) continue;
          destination->MoveCursor(col + i, row);
          // The 1-bit form writes both values, while deeper packed images write only opaque pixels
          // and so count on a blank destination.
          if (dBits == 1) {
            destination->Set1BitColor(u ? UCVOffscreen::cbNotTransmit1Bit : UCVOffscreen::cbTransmit1Bit);
          } else if (u != 0) {
            destination->Set32BitColor(static_cast<uint32_t>(u) << 24);
          }
        }
      }
      col += count;
    }
  }
}

// Works on darkness reversed, 255 minus the stored value, so 255 means empty. Each pixel is
// rounded to 0 or 255, and the error is spread over twelve neighbors in this row and the next two.
// An image with no drawn extent is left alone.
void QVRasterV3Layer::ErrorDiffusion(UCVOffscreen *source, UCVOffscreen *destination) {
  if (!source) return;
  if (!destination) destination = source;
  tagRECT extent{};
  if (!source->GetExtentRect(extent, nullptr) || extent.right <= extent.left || extent.bottom <= extent.top) return;
  const int width = source->GetWidth();
  const int height = source->GetHeight();
  // Two spare cells on each side let column 0 write to i - 2 = 0 and the last column to i + 2 =
  // width + 3 without bounds checks.
  const size_t span = static_cast<size_t>(width) + 4;
  std::vector<int> rows[3] = {std::vector<int>(span), std::vector<int>(span), std::vector<int>(span)};
  UCVOffscreenAutoLock sLock(source, 0);
  UCVOffscreenAutoLock dLock(destination, 1);
  // Adds to the buffer instead of overwriting it, so the buffer must be zero beforehand. Rows
  // below the image add nothing.
  const auto load = [&](std::vector<int> &buf, int row) {
    if (row >= height) return;
    for (int col = 0; col < width;) {
      int count = 0;
      const unsigned char *s = source->GetSpan(col, row, count);
      if (count <= 0) break;
      for (int i = 0; i < count; ++i) buf[static_cast<size_t>(col + i + 2)] += s ? 255 - s[i] : 255;
      col += count;
    }
  };
  load(rows[0], extent.top);
  load(rows[1], extent.top + 1);
  const bool dest8 = destination->GetBitCount() == 8;
  for (int row = extent.top; row < extent.bottom; ++row) {
    // Read before the current row is written, so diffusing an image into itself never picks up
    // finished pixels.
    load(rows[2], row + 2);
    std::vector<int> &cur = rows[0], &next = rows[1], &after = rows[2];
    for (int col = extent.left; col < extent.right; ++col) {
      const size_t i = static_cast<size_t>(col + 2);
      const int v = cur[i];
      // A stored value of 100 gives v = 155, so out = 255 and err = -100. The next cell gets 7 *
      // -100 / 48 = -14, the one after it -10, and the pixel is written as 255 - 255 = 0,
      // transparent. Integer division drops the remainders.
      const int out = v < 128 ? 0 : 255;
      const int err = v - out;
      cur[i + 1] += 7 * err / 48;
      cur[i + 2] += 5 * err / 48;
      next[i - 2] += err / 16;
      next[i - 1] += 5 * err / 48;
      next[i] += 7 * err / 48;
      next[i + 1] += 5 * err / 48;
      next[i + 2] += err / 16;
      after[i - 2] += err / 48;
      after[i - 1] += err / 16;
      after[i] += 5 * err / 48;
      after[i + 1] += err / 16;
      after[i + 2] += err / 48;
      const auto pixel = static_cast<unsigned char>(255 - out);
      // An 8-bit destination gets every pixel of the extent, which is what clears old gray when
      // the source is also the destination. Other depths get only opaque pixels and must start
      // blank.
      if (dest8) {
        int count = 0;
        if (unsigned char *d = destination->GetSpan(col, row, count)) *d = pixel;
      } else if (pixel != 0) {
        destination->MoveCursor(col, row);
        destination->Set32BitColor(static_cast<uint32_t>(pixel) << 24);
      }
    }
    // The finished row is cleared and becomes the third buffer, ready for load to add to. The two
    // swaps move the others up by one, together with the error already spread into them.
    std::fill(cur.begin(), cur.end(), 0);
    std::swap(rows[0], rows[1]);
    std::swap(rows[1], rows[2]);
  }
}

// ---- 8-bit display by trace type --------------------------------------------------------------------
// A gray tone reaches these only where its gray stands for it (its reduced images), as the screening
// draws the tone itself.

#define QV_V3_CALLER(model, zoom)                                                                           \
  void QVRasterV3Layer::Render##model##zoom##_8bitCaller(int32_t o, const RECT *r, unsigned char *d,        \
                                                         const unsigned char *s, int32_t ds, int32_t ss,    \
                                                         uint32_t c, int32_t f) {                           \
    switch (m_monoTraceType) {                                                                              \
      case QVTRACE_GRAY:                                                                                    \
      case QVTRACE_TONE:                                                                                    \
        QVBitmapLayer::Render##model##zoom##_8bitCaller(o, r, d, s, ds, ss, c, f);                          \
        break;                                                                                              \
      case QVTRACE_DITHER:                                                                                  \
        Render##model##zoom##_8bitDither(o, r, d, s, ds, ss, c, f);                                         \
        break;                                                                                              \
      case QVTRACE_THRESHOLD:                                                                               \
        Render##model##zoom##_8bitThreshold(o, r, d, s, ds, ss, c, m_threshold, f);                         \
        break;                                                                                              \
      default:                                                                                              \
        break;                                                                                              \
    }                                                                                                       \
  }
// Makes one method per fixed zoom by joining the names: RGB with 012_5 gives
// RenderRGB012_5_8bitCaller. A zoom added here also needs its declaration in the class.
#define QV_V3_CALLERS(model) \
  QV_V3_CALLER(model, 100)   \
  QV_V3_CALLER(model, 050)   \
  QV_V3_CALLER(model, 025)   \
  QV_V3_CALLER(model, 012_5) \
  QV_V3_CALLER(model, 006_25) QV_V3_CALLER(model, 003_125)
QV_V3_CALLERS(RGB)
QV_V3_CALLERS(GRAY)
#undef QV_V3_CALLERS
#undef QV_V3_CALLER

#define QV_V3_CALLER_X00(model)                                                                               \
  void QVRasterV3Layer::Render##model##X00_8bitCaller(int32_t o, const RECT *r, unsigned char *d,             \
                                                      const unsigned char *s, int32_t ds, int32_t ss,         \
                                                      uint32_t c, int32_t zoom, int32_t f) {                  \
    switch (m_monoTraceType) {                                                                                \
      case QVTRACE_GRAY:                                                                                      \
      case QVTRACE_TONE:                                                                                      \
        QVBitmapLayer::Render##model##X00_8bitCaller(o, r, d, s, ds, ss, c, zoom, f);                         \
        break;                                                                                                \
      case QVTRACE_DITHER:                                                                                    \
        Render##model##X00_8bitDither(o, r, d, s, ds, ss, c, zoom, f);                                        \
        break;                                                                                                \
      case QVTRACE_THRESHOLD:                                                                                 \
        Render##model##X00_8bitThreshold(o, r, d, s, ds, ss, c, zoom, m_threshold, f);                        \
        break;                                                                                                \
      default:                                                                                                \
        break;                                                                                                \
    }                                                                                                         \
  }
QV_V3_CALLER_X00(RGB)
QV_V3_CALLER_X00(GRAY)
#undef QV_V3_CALLER_X00
