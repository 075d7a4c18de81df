// The ruler layer's pixels: the cached 2-bit image, the rulers with their handles in the page view, the
// rulers drawn into another layer's drawing, and the thumbnail.
#include <algorithm>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/string/ucstring.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerprogress.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvectorizev4.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr uint32_t kCaption = 10105;
// DrawRuler compares the line colour with this exact value, so another colour, even a nearly black
// one, takes the raster form where there is an image.
constexpr uint32_t kBlack = 0xFF000000u;

// Falls back to 600 without a page or with a base resolution that is not positive, so callers can
// divide by the result and create images with it.
double PageResolution(const QVLayer &layer) {
  const QVPageDocument *page = layer.GetPageDocument();
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
}

// Guides steer strokes and show in the view; they are never drawn into images.
bool IsGuide(RulerObjectType kind) { return kind == 4 || kind == 5 || kind == 7 || kind == 8 || kind == 9; }

// Only the value 1 limits drawing to selected rulers; with 0, every visible one qualifies.
bool Chosen(const QVRulerObject &r, int selectedOnly) { return r.IsVisible() && (selectedOnly != 1 || r.IsSelected()); }


// The caller owns the result and must give it to DeleteOffscreen. Width and height are raised to
// at least 1, so an empty extent still makes an image. If Create throws, the half-made image is
// freed before the error goes on.
UCVOffscreen *NewImage(int bits, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  if (!image) ucThrowError(8, 0);
  try {
    image->Create(ucGetVirtualMemory(), std::max(width, 1), std::max(height, 1), resolution);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

// Lets unique_ptr free images through DeleteOffscreen, the counterpart of CreateOffscreen, in
// place of a plain delete.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;
}  // namespace

// Shows the cached image and draws no ruler itself, so changed rulers appear after
// RefreshRulerImage has run. The work is left to the bitmap layer's Render, after this method has
// set size and colours.
void QVRulerLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  const int opacity = IsInRender() ? GetRenderTransparency() : GetTransparency();
  // The frame-line layer stops rendering (2) while its frames are dragged.
  const int state = GetImageState();
  if (opacity == 0 || !IsVisibility() || (state != 0 && state != 1) || !GetOffscreenImage()) return;
  QVLockLayerSettings settings(this, 1, 0, 0);
  // The cached image covers the rulers' extent and not the page, so the layer takes its size from
  // the image before the base class draws it.
  SetWidth(GetOffscreenImage()->GetWidth());
  SetHeight(GetOffscreenImage()->GetHeight());
  // The 2-bit image holds no colours of its own: here the line colour becomes the main colour and
  // the inside colour the sub colour. During a render the layer keeps the colours it has.
  if (!IsInRender()) {
    SetMainColor(m_lineColor);
    SetSubColor(m_insideColor);
    Colorize(1);
  }
  QVBitmapLayer::Render(dst, view, info);
}

// Draws the rulers themselves over the page view, guides included, which the cached image never
// holds. It does not need that image, so it also works before the first refresh.
void QVRulerLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  if (!IsVisibility() || !view || !bitmap || !GetRuler() || view->IsRulerSuppressed() || !view->IsRulerVisible()) return;
  QVLayerArray *layers = view->GetLayerArray();
  // Rulers inside a bitmap folder show while the user works there: when the folder or a layer
  // below it is current, or when this layer is selected. The folder's own flag hides them in every
  // case.
  if (IsRulerInLayer() && layers) {
    QVLayer *folder = layers->GetUpperIndentLayer(this);
    if (folder && folder->IsBitmapFolderLayer()) {
      if (folder->IsInvisibleRuler() == 1) return;
      QVPageDocument *page = view->GetPageDocument();
      QVLayer *current = page ? page->GetLayerArray()->GetCurrentLayer() : nullptr;
      if (folder != current) {
        bool inside = false;
        int at = 0;
        // Walks the folder's lower layers and stops at the current one. A null current layer
        // matches none of them.
        for (QVLayer *l = layers->GetFirstLowerIndentLayer(folder, at); l && !inside;
             l = layers->GetNextLowerIndentLayer(folder, at))
          inside = l == current;
        if (!inside && !IsUpperSelected() && !IsSelected()) return;
      }
    }
  }
  QVRuler *ruler = GetRuler();
  // Must come before the loop, because DrawObject takes its colours from the shared ruler and not
  // from the layer.
  TakeRulerColours();
  const int opacity = IsInRender() ? std::min(GetTransparency(), GetRenderTransparency()) : GetTransparency();
  for (int i = 0; i < GetRulerCount(); ++i) ruler->DrawObject(view, bitmap, GetRulerObject(i), opacity, static_cast<uint32_t>(m_drawOption), 0);
}

// Copies the layer's colours into the ruler object. A main colour of 0x00123456 arrives as
// 0xFF123456.
void QVRulerLayer::TakeRulerColours() {
  QVRuler *ruler = GetRuler();
  if (!ruler) return;
  // At full coverage, as the layer's colours come back from a file.
  ruler->SetColor(GetMainColor() | 0xFF000000u);
  ruler->SetSelectColor(GetSubColor() | 0xFF000000u);
  ruler->SetLockedColor(0x00FF0000u);
  ruler->SetSelectLineColor(0xFF0000C0u);
}

int QVRulerLayer::RefreshRulerImage() { return RefreshRulerImage(PageResolution(*this)); }

// Rebuilds the cached image from the rulers' current state and returns 1. When no ruler has a draw
// mode, it frees the pixel blocks of an existing image and keeps the object, so pointers to it
// stay good. With no image either, it returns 0.
int QVRulerLayer::RefreshRulerImage(double resolution) {
  bool drawn = false, perspective = false;
  for (int i = 0; GetRuler() && i < GetRulerCount(); ++i)
    if (const QVRulerObject *r = GetRulerObject(i); r->GetDrawMode() != 0) {
      drawn = true;
      perspective = perspective || r->GetType() == 6;
    }
  if (!drawn) return GetOffscreenImage() ? GetOffscreenImage()->DestroyAllBlock() : 0;

  RECT extent;
  GetExtentRect(extent);
  UCRect e(extent.left, extent.top, extent.right, extent.bottom);
  const double base = PageResolution(*this);
  // Kind 6 draws vanishing lines that can run far from its own points, so the image is widened to
  // take in the whole page.
  if (perspective) {
    const QVPageDocument *page = GetPageDocument();
    const UCRect whole(0, 0, page ? page->GetWidth().GetAsPixel(base) : 0, page ? page->GetHeight().GetAsPixel(base) : 0);
    e.UnionRect(&whole);
  }
  // Leaves room around the extent for wide lines and their corners: a widest line of 4 pixels adds
  // 40 on each side.
  const int margin = 10 * GetLineWidthMax().GetAsPixel(resolution);
  e.InflateRect(margin, margin);

  // The new image is finished before the old one goes. If drawing throws, the new one is freed
  // here and the layer keeps what it had.
  ImagePtr image(NewImage(2, e.Width(), e.Height(), base));
  // The extent's corner is the origin, so that point of the page lands on pixel 0, 0 of the image.
  InternalRender(image.get(), UCPoint(e.left, e.top), 0);
  QVLayer::Destroy();
  // From here the layer owns the image.
  SetOffscreenImage(image.release());
  SetResolution(base);
  const double o = GetDocumentOffsetResolution(), r = GetOffscreenImage()->GetResolution();
  // The corner is in page pixels, but offsets count at the document's offset resolution. With 600
  // and 1200 dpi, a left edge of 100 is stored as 200.
  SetOffset(UCPoint(static_cast<int32_t>(e.left * o / r), static_cast<int32_t>(e.top * o / r)));
  // Render accepts state 0, so a layer that had stopped rendering shows again.
  SetImageState(0);
  return 1;
}

// Draws into a new page-sized image that becomes the layer's own before drawing starts. The origin
// counts in document offset units, unlike the overload below, which takes image pixels.
void QVRulerLayer::InternalRender(UCPoint origin, int selectedOnly) {
  // DrawRuler tells its progress display whether this is 1, so it stays off during internal
  // drawing. Both ways out set it back to 1.
  m_progress = 0;
  try {
    const QVPageDocument *page = GetPageDocument();
    const double base = PageResolution(*this);
    ImagePtr image(NewImage(2, page ? page->GetWidth().GetAsPixel(base) : 1,
                            page ? page->GetHeight().GetAsPixel(base) : 1, base));
    QVLayer::Destroy();
    SetOffscreenImage(image.release());
    UCVOffscreen *mine = GetOffscreenImage();
    UCVOffscreenAutoLock lock(mine, -1, -1, 1);
    // Falls back to the page's resolution, which avoids a division by zero and leaves the origin
    // unscaled. At 1200 offset and 600 image dpi, an origin of 200 becomes 100.
    const double offset = GetDocumentOffsetResolution() > 0 ? GetDocumentOffsetResolution() : base;
    const UCPoint at(static_cast<int32_t>(mine->GetResolution() * origin.x / offset),
                     static_cast<int32_t>(mine->GetResolution() * origin.y / offset));
    UCWaitCursor wait;
    DrawRuler(mine, at, selectedOnly);
  } catch (...) {
    m_progress = 1;
    throw;
  }
  m_progress = 1;
}

// Draws into an image the caller owns, locked for the length of the drawing. RefreshRulerImage and
// RenderThumbnail both come through here.
void QVRulerLayer::InternalRender(UCVOffscreen *image, UCPoint origin, int selectedOnly) {
  m_progress = 0;
  try {
    UCVOffscreenAutoLock lock(image, -1, -1, 1);
    UCWaitCursor wait;
    DrawRuler(image, origin, selectedOnly);
  } catch (...) {
    m_progress = 1;
    throw;
  }
  m_progress = 1;
}

// Works in two passes, fills first and lines second, so that a later ruler's fill cannot cover an
// earlier ruler's line. The image must already be locked, since no lock is taken here.
void QVRulerLayer::DrawRuler(UCVOffscreen *image, UCPoint origin, int selectedOnly) {
  if (!image || !GetRuler()) return;
  const int count = GetRulerCount();
  QVRulerProgress progress(m_progress == 1, 2 * count + 1, kCaption);
  for (int i = 0; i < count; ++i) {
    const QVRulerObject *r = GetRulerObject(i);
    // A top byte of 0 in the inside colour means no fill. Open rulers have no inside, and
    // thumbnails show outlines only.
    if ((m_insideColor >> 24) != 0 && Chosen(*r, selectedOnly) && r->IsFillDraw() && !r->IsThumbDraw() &&
        r->IsClosed())
      FillRulerObject(GetPageDocument(), r, image, origin, 0, m_insideColor);
    progress.Step();
  }
  progress.Step();
  // The same rule for lines: a top byte of 0 leaves just the fills.
  if ((m_lineColor >> 24) == 0) return;
  // Thick lines are first laid down as strokes, which need a vector layer to live in. This one is
  // freed on return, when its strokes have been rendered into the image.
  std::unique_ptr<QVLayer> temporary(QVLayer::CreateLayer(QVKIND_VECTOR_V4, 0xFFFFFFFFu, GetPageDocument(), 0));
  auto *vector = dynamic_cast<QVVectorV4Layer *>(temporary.get());
  if (!vector) ucThrowError(8, 0);
  // It has the image's size and resolution, so stroke positions and image pixels agree.
  vector->Create(image->GetWidth(), image->GetHeight(), 2, image->GetResolution(), "");
  DrawRuler(image, origin, selectedOnly, vector);
}

// Draws the lines into an image, a vector layer or both. With both, the vector layer holds the
// strokes and the image receives the pixels. With a vector layer alone, the strokes stay in it as
// the result.
void QVRulerLayer::DrawRuler(UCVOffscreen *image, UCPoint origin, int selectedOnly, QVVectorV4Layer *vector) {
  if ((!image && !vector) || !GetRuler()) return;
  const int count = GetRulerCount();
  QVRulerProgress progress(m_progress == 1, count + 1, kCaption);
  const double resolution = image ? image->GetResolution() : vector->GetResolution();
  // At least 1, so that very thin lines still have a width to draw with.
  const int widest = std::max(1, GetLineWidthMax().GetAsPixel(resolution));

  QVVectorizeLayer target;
  QVVectorizeV4 sampler;
  if (vector) {
    target = QVVectorizeLayer::Of(vector, resolution, 2);
    sampler.InitDrawRuler(&target, m_lineColor);
  }
  // Collects the area the strokes touch, in sixteenths of a pixel. It stays empty if each line
  // took the raster form.
  UCRect dirty;
  // Thin or coloured lines need the raster form, which only an image takes.
  const bool strokes = vector && (!image || (widest >= 2 && m_lineColor == kBlack));
  for (int i = 0; i < count; ++i) {
    QVRulerObject *r = GetRulerObject(i);
    // Counted before the test below, so skipped rulers move the progress too. That test wants bit
    // 1 or 4 of the draw mode: mode 3 passes by bit 1, while mode 2 draws no line.
    progress.Step();
    // A thumbnail draws every line 8 pixels wide, so a thin one does not vanish from it.
    if (!Chosen(*r, selectedOnly) || IsGuide(r->GetType()) || r->GetVertexCount() < 2 ||
        (!r->IsThumbDraw() && r->GetLineWidth().GetAsPixel(resolution) <= 0) || (r->GetDrawMode() & 5) == 0)
      continue;
    // Vanishing lines have no stroke form, so a target without an image gets none of them.
    if (r->GetType() == 6) {
      if (image) DrawVanishLine(r, image, origin, widest);
      continue;
    }
    // The thumbnail's width is lent to the ruler itself, so its own must be put back on both ways
    // out.
    const UCLength own = r->GetLineWidth();
    if (r->IsThumbDraw()) r->SetLineWidth(UCLength(8, 0, resolution));
    try {
      // A cubic Bezier ruler draws itself, as strokes whenever there is a vector layer, whatever
      // its width or colour.
      if (auto *cubic = dynamic_cast<QVRulerCubicBezier *>(r)) {
        if (vector)
          cubic->DrawSingleLine(origin, resolution, widest, &sampler, dirty, nullptr);
        else
          cubic->DrawSingleLine(GetPageDocument(), origin, resolution, image, widest, m_lineColor, 0, 0);
      } else {
        std::vector<UCPointD> points;
        r->GetSkipPoints(0, origin, resolution, points);
        const int n = static_cast<int>(points.size());
        // Draws one outline in the form chosen above. It is a lambda because a double line needs
        // it twice.
        auto draw = [&](const UCPointD *p) {
          if (strokes)
            DrawSingleLine(r, p, n, widest, &sampler, dirty);
          else
            DrawSingleLine(GetPageDocument(), r, p, n, image, widest, m_lineColor, 0, 0);
        };
        draw(points.data());
        // The second line is the first one moved by the ditch width, with the same number of
        // points. As strokes, the two make two separate strokes.
        if (r->IsDoubleLine() && n > 0) {
          std::vector<UCPointD> inner(points.size());
          UCRect box;
          GetDoubleLinePoint(points.data(), n, r->GetLineDitch().GetAsPixelD(resolution), 0, inner.data(), box);
          draw(inner.data());
        }
      }
    } catch (...) {
      r->SetLineWidth(own);
      throw;
    }
    r->SetLineWidth(own);
  }
  progress.Step();
  // Comes after the loop, so the strokes of all rulers are rendered in one go.
  DrawTouchedStrokes(vector, image, dirty, 0);
}

// Turns strokes into pixels within the touched area, in the given image or else in the vector
// layer's own. An empty area means there were no strokes, and nothing happens.
void QVRulerLayer::DrawTouchedStrokes(QVVectorV4Layer *vector, UCVOffscreen *image, const UCRect &touched,
                                      int drawMode) {
  if (!vector || touched.IsRectEmpty()) return;
  // Goes from sixteenths to whole pixels, with one added so that a partly covered pixel counts: a
  // right edge of 330 gives 20 + 1 = 21.
  const UCRect pixels(touched.left / 16, touched.top / 16, touched.right / 16 + 1, touched.bottom / 16 + 1);
  UCVOffscreen *into = image ? image : vector->GetOffscreenImage();
  if (!into) return;
  QVVec4Draw draw(vector->GetSearch());
  draw.Initialize(into, drawMode);
  try {
    draw.RenderNormal(pixels, 0, into->GetBitCount());
  } catch (...) {
    // Initialize and Finalize belong together, also when rendering throws.
    draw.Finalize();
    throw;
  }
  draw.Finalize();
}

// Draws the rulers into another layer, always in black, and returns 1 if the target could take
// them. The line and inside colours remain black afterwards. Black also allows the stroke form for
// thick lines.
int QVRulerLayer::LayerRender(QVLayer *target, int selectedOnly) {
  if (!target || !GetRuler()) return 0;
  m_lineColor = kBlack;
  m_insideColor = kBlack;
  // The target's own offset is the origin, so the rulers land where they stand on the page.
  const UCPoint origin = target->GetRealOffset();
  UCWaitCursor wait;
  if (target->GetLayerType() == QVKIND_VECTOR_V4) {
    // A vector target receives lines as editable strokes; this path has no fill pass.
    DrawRuler(nullptr, origin, selectedOnly, dynamic_cast<QVVectorV4Layer *>(target));
    return 1;
  }
  UCVOffscreen *image = target->GetOffscreenImage();
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  DrawRuler(image, origin, selectedOnly);
  return 1;
}

// Draws the rulers' outlines with one given width, whatever their own widths and draw modes. Both
// are changed in the rulers themselves and put back from clones, also when drawing throws.
int QVRulerLayer::LayerRender(QVLayer *target, const UCLength &lineWidth, int selectedOnly) {
  if (!GetRuler()) return 0;
  const UCLength kept = m_defaultLineWidth;
  std::vector<std::unique_ptr<QVRulerObject>> copies;
  for (int i = 0; i < GetRulerCount(); ++i) copies.emplace_back(GetRulerObject(i)->Clone());
  auto restore = [&] {
    m_defaultLineWidth = kept;
    // The clones are matched by index, so they are of no use if the number of rulers has changed.
    if (GetRulerCount() != static_cast<int>(copies.size())) return;
    for (int i = 0; i < GetRulerCount(); ++i)
      if (copies[static_cast<size_t>(i)]) {
        GetRulerObject(i)->SetLineWidth(copies[static_cast<size_t>(i)]->GetLineWidth());
        GetRulerObject(i)->SetDrawMode(copies[static_cast<size_t>(i)]->GetDrawMode());
      }
  };
  int done = 0;
  try {
    for (int i = 0; i < GetRulerCount(); ++i) {
      // Mode 1 makes rulers draw their line even when their own mode is 0 or 2.
      GetRulerObject(i)->SetDrawMode(1);
      GetRulerObject(i)->SetLineWidth(lineWidth);
    }
    m_defaultLineWidth = lineWidth;
    done = LayerRender(target, selectedOnly);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return done;
}

// Draws at four times the size and shrinks the result, which smooths the lines. Frames and curves
// are fitted to the thumbnail; a layer without them shows a single perspective, parallel or focus
// ruler instead.
void QVRulerLayer::RenderThumbnail(UCVOffscreen *thumb, int flag) {
  if (flag != 1 || !thumb || !GetRuler()) return;
  ImagePtr work(NewImage(thumb->GetBitCount(), thumb->GetWidth() * 4, thumb->GetHeight() * 4, thumb->GetResolution()));
  UCRect e;
  bool plain = false;
  QVRulerObject *focus = nullptr, *parallel = nullptr, *perspective = nullptr;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *r = GetRulerObject(i);
    const RulerObjectType kind = r->GetType();
    if (kind == 0 || kind == 1 || kind == 10) {
      const UCRect x = GetRulerExtent(i);
      // The first extent is taken as it is, so the still empty box does not pull the union towards
      // 0, 0.
      if (plain)
        e.UnionRect(&x);
      else
        e = x;
      plain = true;
    }
    // Of several rulers of one of these kinds, the last one is kept.
    if (kind == 4) focus = r;
    if (kind == 5) parallel = r;
    if (kind == 6) perspective = r;
  }
  const double resolution = PageResolution(*this);
  if (plain) {
    const UCRect px(static_cast<int32_t>(e.left * resolution / 9600), static_cast<int32_t>(e.top * resolution / 9600),
                    static_cast<int32_t>(e.right * resolution / 9600), static_cast<int32_t>(e.bottom * resolution / 9600));
    // The tighter side decides. An extent of 280 by 230 in a 256 by 192 image gives 0.914 and
    // 0.835, so 0.835 is used and the width becomes 233.
    const double s = std::min(static_cast<double>(work->GetWidth()) / std::max(px.Width(), 1),
                              static_cast<double>(work->GetHeight()) / std::max(px.Height(), 1));
    const int w = static_cast<int>(px.Width() * s), h = static_cast<int>(px.Height() * s);
    // The extent was measured at the page's resolution, so the rulers are drawn at s times that one
    // (the thumbnail's own resolution need not be the page's).
    const double kept = work->GetResolution();
    work->SetResolution(resolution * s);
    // Centres the rulers by moving the origin back by half the free space. With the numbers above
    // and a left edge of 20, that is 16.7 - 11.5, rounded to 5.
    const UCPoint origin(ulDouble2Int(px.left * s - (work->GetWidth() - w) * 0.5),
                         ulDouble2Int(px.top * s - (work->GetHeight() - h) * 0.5));
    try {
      if (GetLayerType() == QVKIND_RULER) {
        // Bit 4 lets rulers without a draw mode pass the line test in DrawRuler. It is taken off
        // again on both ways out. Layers of another kind draw with the modes they have.
        for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->AddDrawMode(4);
        try {
          InternalRender(work.get(), origin, 0);
        } catch (...) {
          for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->DelDrawMode(4);
          throw;
        }
        for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->DelDrawMode(4);
      } else {
        InternalRender(work.get(), origin, 0);
      }
    } catch (...) {
      work->SetResolution(kept);
      throw;
    }
    // The raised resolution served the drawing alone and is undone before the image is shrunk.
    work->SetResolution(kept);
  } else if (QVRulerObject *shown = perspective ? perspective : parallel ? parallel : focus) {
    // Perspective goes before parallel, and parallel before focus.
    QVPageDocument *page = GetPageDocument();
    if (page) shown->RenderThisThumbnail(work.get(), page->GetPageInfo(), GetMainColor(), 1);
  }
  thumb->ChangeResolutionQuarterAll(work.get());
  // Comes after the shrinking and gives the thumbnail its white ground. A layer with nothing to
  // show ends up plain white.
  thumb->RectFill(UCRect(0, 0, thumb->GetWidth(), thumb->GetHeight()), 0, 0xFFFFFFFFu, 1);
}
