// The balloon's pixels: its image (outline, inside and merged tails), the page and output renders with a
// colour or tone inside, the display, the stand-alone balloon image and thumbnail, and the conversion
// for older page files.
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr uint32_t kLeaveOutText = 0x4000;
constexpr uint32_t kLeaveOutFrame = 0x8000;

// Gives null when there is no main object or no settings; Render then draws the frame in full and
// in colour.
const QVOutputDetails *Details(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & QVRENDER_PRINT) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// A side below 1 is raised to 1, so a balloon scaled down to nothing still gets a bitmap. The
// pointer frees the image if Create throws.
ImagePtr NewImage(int bits, int width, int height, double resolution) {
  ImagePtr image(UCVOffscreen::CreateOffscreen(bits));
  if (!image) ucThrowError(8, 0);
  image->Create(ucGetVirtualMemory(), std::max(width, 1), std::max(height, 1), resolution);
  return image;
}
}  // namespace

// Turns a colour into pure black or pure white and keeps its top byte. The weights add up to 7 and
// the limit is 896, so equal components of 128 give exactly 896 and white, while 127 gives 889 and
// black.
uint32_t QVTextFrameV4Layer::GreyRule(uint32_t colour) {
  const uint32_t b0 = colour & 0xFF, b1 = (colour >> 8) & 0xFF, b2 = (colour >> 16) & 0xFF;
  const bool white = (b0 + 4 * b1 + 2 * b2) / 896 >= 1;
  return (colour & 0xFF000000u) | (white ? 0xFFFFFFu : 0u);
}

// ---- the image ------------------------------------------------------------------------------------------

QVTextFrameV4Layer *QVTextFrameV4Layer::MergedFrame() {
  // Builds a separate layer from clones, so merging the tails leaves this layer's own rulers as
  // they are. The caller owns the returned layer.
  std::unique_ptr<QVTextFrameV4Layer> temp(
      static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 0, GetPageDocument(), 0)));
  temp->Create(UCString(""), 0, 0);
  temp->GetRuler()->SetPageResolution(GetRuler()->GetPageResolution());
  for (int i = 0; i < GetRulerCount(); ++i) temp->AddRulerObject2(GetRulerObject(i)->Clone());
  // Counting down keeps the remaining indexes valid when a tail is deleted. A tail with fewer than
  // two vertices is dropped without being merged.
  for (int i = temp->GetRulerCount() - 1; i >= 0; --i) {
    QVRulerObject *r = temp->GetRulerObject(i);
    if (!r->IsTail()) continue;
    if (r->GetVertexCount() > 1) {
      UCTArray<tagPOINTD> points;
      for (int v = 0; v < r->GetVertexCount(); ++v) {
        const UCPointD p = r->GetPoint(v);
        points.Add(tagPOINTD{p.x, p.y});
      }
      // A tail of two points A and B is passed on as A, B, B, so AddTail2 gets at least three
      // points.
      if (points.GetSize() == 2) points.Add(points[1]);
      temp->AddTail2(&points, r->GetType() == 0 ? 1 : 0, r->GetTailWidth(), 0);
    }
    temp->DeleteRulerObject(r);
  }
  temp->SetAllRulerLineWidth(GetDefaultLineWidth());
  // SetAllRulerLineWidth gave every object the default; each keeps its own.
  for (int i = 0, j = 0; i < GetRulerCount() && j < temp->GetRulerCount(); ++i) {
    if (GetRulerObject(i)->IsTail()) continue;
    temp->GetRulerObject(j++)->SetLineWidth(GetRulerObject(i)->GetLineWidth());
  }
  // The image holds only black lines and a white inside, each either opaque or absent: any top
  // byte other than zero counts as opaque. The real colours are applied in Render through the main
  // and sub colour, so a change of colour needs no new image.
  temp->QVRulerLayer::SetLineColor((GetLineColor() >> 24) ? 0xFF000000u : 0u);
  temp->QVRulerLayer::SetInsideColor((GetInsideColor() >> 24) ? 0xFFFFFFFFu : 0u);
  temp->SetDrawOption(0);
  return temp.release();
}

void QVTextFrameV4Layer::InternalRender(UCVOffscreen *image, UCPoint origin, int) {
  if (!image || !GetRuler()) return;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  // The pixels are drawn from the merged copy, which is freed on return even if drawing throws.
  std::unique_ptr<QVTextFrameV4Layer> temp(MergedFrame());
  temp->QVRulerLayer::DrawRuler(image, origin, 0);
}

int QVTextFrameV4Layer::RefreshRulerImage(double resolution) {
  if (!GetRuler()) CreateRulerObject(PageResolution());
  // The flag holds only during the base class call. It is cleared on both ways out, since an
  // exception would otherwise leave the layer in the rulers-only state.
  m_rulersOnly = 1;
  try {
    const int made = QVRulerLayer::RefreshRulerImage(resolution);
    m_rulersOnly = 0;
    return made;
  } catch (...) {
    m_rulersOnly = 0;
    throw;
  }
}

int QVTextFrameV4Layer::RefreshRulerImage() {
  // A hidden frame gets no new image; the pending mark records that one is due, and the call still
  // reports 1.
  if (!m_frameVisible) {
    m_refreshPending = 1;
    return 1;
  }
  // Drawing the new image can move the layer's offset, so the old one has to be read first for the
  // correction below.
  const UCPoint before = GetOffset();
  RefreshRulerImage(PageResolution());
  m_refreshPending = 0;
  const UCPoint d(GetOffset().x - before.x, GetOffset().y - before.y);
  if (d.x == 0 && d.y == 0) return 1;
  if (m_userFit == 1) {
    // The fit area is relative to the layer, so it moves against the offset to stay in place on
    // the page. With a resolution of 600 and an offset resolution of 1200, an offset change of -60
    // moves it by +30. An area that was not placed is calculated again instead.
    const double k = GetResolution() / OffsetRes();
    m_fitRect.OffsetRect(-d.x * k, -d.y * k);
  } else {
    CalcFitRect();
  }
  return 1;
}

int QVTextFrameV4Layer::LayerRender(QVLayer *target) {
  // Any target that is not a V4 vector layer, a null one included, takes the raster path.
  if (target && target->GetLayerType() == QVKIND_VECTOR_V4) return FrameLineRenderForVector(target);
  return FrameLineRenderForRaster(target);
}

// ---- page and output renders ----------------------------------------------------------------------------

void QVTextFrameV4Layer::RenderText(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info, int withClip) {
  if (!m_text) return;
  QVLockLayerSettings lock(m_text, 0, 0, 0);
  // Render asks for the clip area only when the frame may be drawn too; text on its own is drawn
  // without it.
  if (withClip) m_text->SetRenderClipArea(GetRenderClipArea());
  // The text takes the balloon's transparency, so the two fade together.
  m_text->SetTransparency(GetTransparency());
  m_text->Render(image, view, info);
}

void QVTextFrameV4Layer::RenderTone(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info, bool grey) {
  // The tone fills the inside here, so the balloon image drawn afterwards must add only its lines.
  // Without a tone, Render sets this back to 1.
  SetUseSubColor(0);
  QVLockLayerSettings lock(m_tone, 0, 0, 0);
  uint32_t inside = GetInsideColor();
  int colouring = 1;
  uint32_t spot = 0;
  if (grey) inside = GreyRule(inside);
  // Plain white and plain black are drawn without colourising, by the spot colour alone. In colour
  // the top byte must be 0xFF as well, so 0x80FFFFFF is still colourised; in grey output the top
  // byte is ignored.
  if ((inside & 0xFFFFFFu) == 0xFFFFFFu && (grey || inside == 0xFFFFFFFFu)) {
    colouring = 0;
    spot = 0xFFFFFF;
  } else if ((inside & 0xFFFFFFu) == 0 && (grey || inside == 0xFF000000u)) {
    colouring = 0;
  }
  m_tone->CreateTemporary(GetOffscreenImage());
  try {
    // The tone works on the balloon's image, so it needs the same offset and offset resolution to
    // land in the same place.
    m_tone->SetOffset(GetOffset());
    m_tone->SetOffsetResolution(GetOffsetResolution());
    m_tone->SetMainColor(inside);
    m_tone->SetSubColor(inside);
    m_tone->Colorize(colouring);
    m_tone->SetSpotColor(spot);
    m_tone->SetRenderClipArea(GetRenderClipArea());
    m_tone->SetTransparency(GetTransparency());
    m_tone->Render(image, view, info);
  } catch (...) {
    // The image is taken off the tone on both ways out, so a failed render leaves none of it
    // behind on m_tone.
    m_tone->SetOffscreenImage(nullptr);
    throw;
  }
  m_tone->SetOffscreenImage(nullptr);
}

// Draws the tone, the balloon image and the text in that order, each over the one before. When the
// frame is hidden or left out by a flag, only the text remains.
void QVTextFrameV4Layer::Render(UCVOffscreen *image, QVPageView *view, const _RENDERLAYERINFO &info) {
  if (!IsVisibility()) return;
  const uint32_t flags = info.renderFlags;
  if (!m_frameVisible || (flags & kLeaveOutFrame)) {
    if (!(flags & kLeaveOutText)) RenderText(image, view, info, 0);
    return;
  }
  const QVOutputDetails *details = (flags & QVRENDER_OUTPUT) ? Details(flags) : nullptr;
  const bool output = (flags & QVRENDER_OUTPUT) != 0;
  // Missing output details count as finished. An output with m_finish at 0 loses the frame but
  // keeps its text.
  const bool finish = !output || !details || details->m_finish != 0;
  // The black and white rule applies to output only; the screen keeps the colours.
  const bool grey = output && details && details->m_colorMode == 0;
  const int state = GetImageState();
  if ((state == 0 || state == 1) && finish) {
    if (UsesRasterFrames()) {
      // Going from last to first puts frame 0 on top of the others.
      for (int i = m_rasterFrames.GetSize() - 1; i >= 0; --i) {
        QVLayer *frame = m_rasterFrames[i];
        QVLockLayerSettings lock(frame, 0, 0, 0);
        frame->SetRenderClipArea(GetRenderClipArea());
        frame->SetTransparency(GetTransparency());
        frame->Render(image, view, info);
      }
    } else if (UCVOffscreen *own = GetOffscreenImage()) {
      if (m_useTone == 1 && m_tone)
        RenderTone(image, view, info, grey);
      else
        SetUseSubColor(1);
      QVLockLayerSettings lock(this, 1, 0, 0);
      // The image holds only black and white, so the line colour goes in as the main colour and
      // the inside as the sub colour just before drawing.
      SetUseMainColor(1);
      Colorize(1);
      SetMainColor(grey ? GreyRule(GetLineColor()) : GetLineColor());
      SetSubColor(grey ? GreyRule(GetInsideColor()) : GetInsideColor());
      SetWidth(own->GetWidth());
      SetHeight(own->GetHeight());
      QVBitmapLayer::Render(image, view, info);
    }
  }
  // The text does not depend on the image state, so it is drawn even when the frame above was
  // passed over.
  if (!(flags & kLeaveOutText)) RenderText(image, view, info, 1);
}

// ---- the display --------------------------------------------------------------------------------------------

void QVTextFrameV4Layer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) {
  if (!IsVisibility() || !view || !bitmap) return;
  if (view->IsShowFrameLine() == 0) {
    QVBitmapLayer::BitmapRender(bitmap, view, area);
    return;
  }
  // In this state the rulers themselves are drawn as well, faintly: 40 percent of 256 is 102.
  if (GetImageState() == 2 && GetRuler()) {
    QVLockLayerSettings lock(this, 0, 0, 0);
    SetTransparency(static_cast<int>(ulMulDiv(40, 256, 100)));
    QVRulerLayer::BitmapRender(bitmap, view, area);
  }
  QVBitmapLayer::BitmapRender(bitmap, view, area);
  // The rectangle around the balloon is left out for the current layer and while its text is being
  // typed.
  if (view->IsShowTextFrame() != 1 || !m_frameVisible || view->GetCurrentLayer() == this || !m_text ||
      m_text->IsInputting())
    return;
  RECT e{0, 0, 0, 0};
  GetExtentRect(e);
  if (e.right <= e.left || e.bottom <= e.top) return;
  const QVMain *main = QVMain::GetMain();
  // Transparency runs up to 256, which does not fit into the top byte: shifted by 24 bits it would
  // leave 0, so it is capped at 255.
  const uint32_t colour = (static_cast<uint32_t>(std::min(GetTransparency(), 255)) << 24) |
                          ((main ? main->m_textFrameColor : 0) & 0xFFFFFFu);
  UCPoint c[4];
  const UCPoint corner[4] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}};
  // Each corner is converted by itself, so the four lines follow the page even where the view does
  // not keep its sides upright.
  for (int i = 0; i < 4; ++i) view->PageToWindowPoint(c[i], corner[i].x, corner[i].y);
  for (int i = 0; i < 4; ++i) bitmap->DrawSegment(c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y, 1, colour, 1);
}

int QVTextFrameV4Layer::BitmapBlendRenderImpl(QVBitmap &bitmap, QVPageView *view, const UCRect &rect,
                                              const QVBitmap &under) {
  // Only the text is drawn here. A hidden layer returns 1; the other ways out return 0, whether or
  // not anything was drawn.
  if (!IsVisibility()) return 1;
  if (!view) return 0;
  if (m_text) {
    m_text->SetTextAreaVisibility(0);
    m_text->BitmapBlendRenderImpl(bitmap, view, rect, under);
  }
  return 0;
}

// ---- balloon image and thumbnail --------------------------------------------------------------------------

UCVOffscreen *QVTextFrameV4Layer::CreateBalloonImage(double percent) {
  // Merges frame and text into one 32-bit image, cuts it to the pixels in use and scales it by
  // percent. The caller owns the result. Null means that nothing was visible or that a UCException
  // occurred; other exceptions pass through.
  QVPageDocument *page = GetPageDocument();
  try {
    QVLayerPtrArray list;
    if (UsesRasterFrames()) {
      for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
        m_rasterFrames[i]->ClearRenderClipArea();
        list.Add(m_rasterFrames[i]);
      }
    } else {
      list.Add(this);
    }
    QVLockLayerSettings self(this, 0, 0, 1);
    // The balloon is drawn shown and at full strength, whatever its present settings are, so a
    // hidden or faded one still gives a complete picture.
    SetVisibility(1);
    SetPaletteIndent(0);
    SetTransparency(256);
    QVLockLayerSettings text(m_text, 0, 0, 1);
    if (m_text) {
      // The visibility of the text is left as it is, because ConvertToRasterAndText hides the text
      // beforehand to get the frame alone.
      m_text->SetPaletteIndent(0);
      list.Add(m_text);
    }
    const double resolution = GetOffscreenImage() ? GetOffscreenImage()->GetResolution() : PageResolution();
    // The page's rectangle and the balloon's: a balloon over the page edge stays whole.
    ImagePtr merged(QVBitmapLayer::LayerMerge(page, list, 32, resolution, 0, 0, 0));
    if (!merged) return nullptr;
    tagRECT e{0, 0, 0, 0};
    if (!merged->GetExtentRect(e, nullptr) || e.right <= e.left || e.bottom <= e.top) return nullptr;
    const int w = e.right - e.left, h = e.bottom - e.top;
    // The size comes from the pixels in use, not from the page: 300 by 200 at 50 percent gives 150
    // by 100.
    ImagePtr out(NewImage(32, ulDouble2Int(percent * w / 100), ulDouble2Int(percent * h / 100), resolution));
    {
      UCVOffscreenAutoLock src(merged.get(), 0), dst(out.get(), 1);
      out->ChangeResolution2(0, 0, out->GetWidth(), out->GetHeight(), merged.get(), e.left, e.top, w, h,
                             UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    }
    return out.release();
  } catch (const UCException &) {
    return nullptr;
  }
}

void QVTextFrameV4Layer::RenderThumbnail(UCVOffscreen *thumbnail, int) {
  if (!thumbnail) return;
  RECT area{0, 0, 0, 0};
  if (UsesRasterFrames()) {
    GetExtentRect(area);
  } else {
    QVRulerLayer::GetExtentRect(area);
    UCLength avg(0.5, 2, 9600);
    GetLineWidthAverage(avg);
    // Half the average line width, rounded up, is added on each side, because the line is drawn
    // astride the ruler. A width of 5 pixels adds 3.
    const int m = (avg.GetAsPixel(PageResolution()) + 1) / 2;
    area = RECT{area.left - m, area.top - m, area.right + m, area.bottom + m};
    // Words can reach beyond the outline, so the area is widened to hold them too.
    if (m_text && m_text->GetWordCount() > 0) {
      RECT t{0, 0, 0, 0};
      m_text->GetExtentRect(t);
      area = RECT{std::min(area.left, t.left), std::min(area.top, t.top), std::max(area.right, t.right),
                  std::max(area.bottom, t.bottom)};
    }
  }
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  if (aw <= 0 || ah <= 0) return;
  // The smaller ratio lets both sides fit. A thumbnail of 100 by 100 for an area of 400 by 200
  // gives 25 percent, so the balloon comes out about 100 by 50.
  const double p = 100.0 * std::min(double(thumbnail->GetWidth()) / aw, double(thumbnail->GetHeight()) / ah);
  ImagePtr balloon(CreateBalloonImage(p));
  if (!balloon) return;
  balloon->RectFill(UCRect(0, 0, balloon->GetWidth(), balloon->GetHeight()), 0, 0xFFFFFFFFu, 1);
  // The balloon was cut to its pixels, so it can be smaller or larger than the thumbnail. A
  // negative difference becomes a margin in the thumbnail, a positive one a cut in the balloon: 50
  // high in 100 gives dy = -25 and a margin of 25.
  const int dx = (balloon->GetWidth() - thumbnail->GetWidth()) / 2;
  const int dy = (balloon->GetHeight() - thumbnail->GetHeight()) / 2;
  UCVOffscreenAutoLock src(balloon.get(), 0), dst(thumbnail, 1);
  thumbnail->CommonCopy(dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, thumbnail->GetWidth(), thumbnail->GetHeight(), balloon.get(),
                        dx > 0 ? dx : 0, dy > 0 ? dy : 0, 1, 1, 0);
}

// ---- older page files --------------------------------------------------------------------------------------

void QVTextFrameV4Layer::ConvertToRasterAndText(CHECKANDCONVERTINFO &info, QVLayerPtrArray &) {
  // Splits the balloon into a raster layer with the frame's pixels and a copy of the text layer,
  // both handed over through info. This layer keeps its own text and frame.
  QVPageDocument *page = GetPageDocument();
  ImagePtr balloon;
  {
    // The text is hidden for the balloon image only, as it would otherwise end up in the raster
    // and again in the text layer. The braces end the lock before the text is copied.
    QVLockLayerSettings hidden(m_text, 0, 0, 0);
    if (m_text) m_text->SetVisibility(0);
    balloon.reset(CreateBalloonImage(100));
  }
  const uint32_t kind = info.saveVersion == 0x200 ? QVKIND_BITMAP : QVKIND_RASTER_V3;
  std::unique_ptr<QVLayer> raster(QVLayer::CreateLayer(kind, 1, page, 0));
  if (!raster) ucThrowError(8, 0);
  const double r = GetResolution() > 0 ? GetResolution() : PageResolution();
  raster->Create(page ? page->GetWidth().GetAsPixel(r) : 1, page ? page->GetHeight().GetAsPixel(r) : 1, 2, r,
                 GetName());
  raster->SetPaletteIndent(GetPaletteIndent());
  raster->SetVisibility(IsVisibility());
  QVLayer::CopyProperty(raster.get(), this);
  RECT place{0, 0, 0, 0};
  GetFrameExtent(place);
  UCVOffscreen *own = GetOffscreenImage();
  tagRECT e{0, 0, 0, 0};
  // Where the balloon's own image has pixels, their extent replaces the one from the frame,
  // because the balloon image was cut to its pixels in the same way.
  if (!UsesRasterFrames() && own && own->GetExtentRect(e, nullptr) && e.right > e.left && e.bottom > e.top) {
    const double B = PageResolution(), O = OffsetRes(), I = own->GetResolution();
    // Offset and pixel position have different resolutions, so each is brought to page pixels
    // before adding. With B = 600, O = 1200 and I = 300, an offset of 200 gives 100 and a left
    // edge of 30 gives 60, together 160.
    place.left = static_cast<int32_t>(B * GetOffset().x / O) + static_cast<int32_t>(B * e.left / I);
    place.top = static_cast<int32_t>(B * GetOffset().y / O) + static_cast<int32_t>(B * e.top / I);
    place.right = place.left + static_cast<int32_t>(B * (e.right - e.left) / I);
    place.bottom = place.top + static_cast<int32_t>(B * (e.bottom - e.top) / I);
  }
  // If no balloon image could be made, the raster layer stays as created and is still handed over.
  if (balloon && raster->GetOffscreenImage()) {
    UCVOffscreen *into = raster->GetOffscreenImage();
    // The cut image no longer knows its position, so it is centred on place. For 100 to 200 and a
    // balloon 98 wide, x is 150 - 49 = 101.
    const int x = (place.left + place.right) / 2 - balloon->GetWidth() / 2;
    const int y = (place.top + place.bottom) / 2 - balloon->GetHeight() / 2;
    UCVOffscreenAutoLock src(balloon.get(), 0), dst(into, 1);
    into->Copy(x, y, balloon->GetWidth(), balloon->GetHeight(), balloon.get(), 0, 0, 0);
  }
  if (m_text) {
    std::unique_ptr<QVLayer> text(m_text->CopyLayer(1, page, 0, 0));
    // Indent, visibility and common properties come from the balloon, so the text layer appears in
    // the palette as the balloon did.
    text->SetPaletteIndent(GetPaletteIndent());
    text->SetVisibility(IsVisibility());
    QVLayer::CopyProperty(text.get(), this);
    info.extraLayers.Add(text.release());
  }
  // The raster layer changes owner only here; an exception before this point frees it.
  info.converted = raster.release();
}
