/*
 * Keeps a speech balloon's state: its outline rulers, words, fill tone, fit area and optional
 * raster frames, with their extents, hit tests, copying and storage. The balloon owns its text
 * layer, tone layer and both raster lists; Create builds the first two, Destroy frees everything,
 * and a set of raster frames replaces the rulers in extents and hit tests. The look setters report
 * whether anything changed, so that a caller can redraw once after several of them. WriteSelf and
 * ReadSelf must keep the same field order, and the reader accepts a section that ends early by
 * filling in defaults.
 */
#include "core/text/qvtextframev4layer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvsectionreader.h"
#include "core/layers/qvstoredsection.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Registration happens as a side effect of initialising this constant, which ties the kind word to
// the function that makes this class.
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT_FRAME_V4, qvMakeLayer<QVTextFrameV4Layer>);

constexpr uint32_t kDefaultMain = 0xFF000000u;
constexpr uint32_t kDefaultSub = 0xFFFFFFFFu;

bool Empty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

// Empty rectangles are passed over, so a union can start from {0, 0, 0, 0} without pulling in the
// origin. Joining (10, 10, 20, 20) to an empty start gives (10, 10, 20, 20), not (0, 0, 20, 20).
void Unite(RECT &into, const RECT &r) {
  if (Empty(r)) return;
  if (Empty(into)) {
    into = r;
    return;
  }
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

template <class T>
T *Made(uint32_t kind, uint32_t printability, QVPageDocument *page) {
  // The smart pointer holds the layer until its class is proved. A null result or a layer of
  // another class fails the cast and throws, and the layer is freed on the way out; after release
  // the caller owns it.
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(kind, printability, page, 0));
  auto *typed = dynamic_cast<T *>(layer.get());
  if (!typed) ucThrowError(8, 0);
  layer.release();
  return typed;
}

// The whole tiled image stream, read and dropped: the fields behind it follow it.
// Handles of a transform in progress are not part of the stored balloon.
void DeleteBoundHandles(QVRulerFunction &rulers) {
  // The ruler test is part of the loop condition because a layer may have no ruler object yet, and
  // then there is nothing to count.
  for (int i = 0; rulers.GetRuler() && i < rulers.GetRulerCount(); ++i) rulers.GetRulerObject(i)->DeleteBoundHandle();
}

void SkipImage(UCArchive &ar) {
  // Reading is what moves the archive past the image, so the pixels are decoded even though nobody
  // wants them.
  UCVOffscreen *image = UCVOffscreen::Read(ar, nullptr);
  UCVOffscreen::DeleteOffscreen(image);
}

}  // namespace

QVTextFrameV4Layer::QVTextFrameV4Layer() {
  SetLayerType(QVKIND_TEXT_FRAME_V4);
  // A balloon stands among the page's ordinary layers, though its class is the rulers'.
  QVFrameLineLayer::SetLayerCategory(QVCATEGORY_ORDINARY);
  SetDrawable(1);
  // The base setter is named outright here, because this class's own SetVisibility also changes
  // the frame's visibility and can start a redraw.
  QVLayer::SetVisibility(1);
  SetPrintability(1);
  Colorize(1);
  SetModifiable(1);
  m_canLock = 1;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 0;
  SetCommonLayer(0);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetLumoraAttribute(0xFFFFFFFFu);
  // The base setters store the colours unconditionally, where this class's versions first compare
  // them with the current ones.
  QVRulerLayer::SetLineColor(0xFF000000u);
  QVRulerLayer::SetInsideColor(0xFFFFFFFFu);
  SetNonCloseOK(1);
  SetFrameEdit(0);
  SetSecondSwitch(0);
  SetDrawOption(0);
}

// A virtual call from a destructor reaches no further than this class, and the qualified name
// makes that plain.
QVTextFrameV4Layer::~QVTextFrameV4Layer() { QVTextFrameV4Layer::Destroy(); }

double QVTextFrameV4Layer::PageResolution() const {
  // A layer without a page, or a page with no positive resolution, counts as 600, so the callers
  // can divide by the result.
  const QVPageDocument *page = GetPageDocument();
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
}

double QVTextFrameV4Layer::OffsetRes() const {
  const double r = GetOffsetResolution();
  return r > 0 ? r : GetDocumentOffsetResolution();
}

void QVTextFrameV4Layer::MakeTextLayer() {
  // The pointer is cleared before the new layer is made because Made can throw; a stale pointer
  // would be deleted a second time by Destroy.
  delete m_text;
  m_text = nullptr;
  m_text = Made<QVTextLayer>(QVKIND_TEXT, 0, GetPageDocument());
  m_text->Create(PageResolution(), nullptr);
}

void QVTextFrameV4Layer::MakeToneLayer(uint32_t printability) {
  // The new layer is made before the old one is deleted, so a throw in Made leaves the present
  // tone layer in place.
  QVToneLayer *made = Made<QVToneLayer>(QVKIND_TONE, printability, GetPageDocument());
  delete m_tone;
  m_tone = made;
}

// Builds or resets the parts of a balloon at the page's resolution. An existing ruler object is
// kept and only told the resolution, but an existing text layer is deleted even when withText is
// 0. CopyLayer relies on this: it asks for neither text nor image and puts in its own copies
// afterwards. The tone layer is replaced each time, so a tone must be set after this call.
void QVTextFrameV4Layer::Create(UCString name, int withText, int refresh) {
  SetLayerType(QVKIND_TEXT_FRAME_V4);
  const double base = PageResolution();
  SetResolution(base);
  SetName(name.GetStr());
  if (!GetRuler()) CreateRulerObject(base);
  GetRuler()->SetPageResolution(base);
  delete m_text;
  m_text = nullptr;
  if (withText == 1) MakeTextLayer();
  if (refresh == 1) RefreshRulerImage();
  MakeToneLayer(3);
}

// Pointers are cleared and lists emptied as their contents are deleted, so this part can run
// again, as it does when the destructor follows an explicit call.
void QVTextFrameV4Layer::Destroy() {
  QVRulerLayer::Destroy();
  delete m_text;
  m_text = nullptr;
  delete m_tone;
  m_tone = nullptr;
  DeleteRasterFrames(0);
  DeleteRasterFrames(1);
}

QVLayer *QVTextFrameV4Layer::GetTextLayer() const { return m_text; }

void QVTextFrameV4Layer::SetPageDocument(QVPageDocument *page) {
  QVLayer::SetPageDocument(page);
  if (m_text) m_text->SetPageDocument(page);
  if (m_tone) m_tone->SetPageDocument(page);
}

// ---- the look ------------------------------------------------------------------------------------

int QVTextFrameV4Layer::SetLineColor(uint32_t colour) {
  // The image is not redrawn here. The caller uses the result to decide, which lets
  // GetTextFrameInfo set both colours and the widths with one redraw at the end.
  if (GetLineColor() == colour) return 0;
  QVRulerLayer::SetLineColor(colour);
  return 1;
}

int QVTextFrameV4Layer::SetInsideColor(uint32_t colour) {
  if (GetInsideColor() == colour) return 0;
  QVRulerLayer::SetInsideColor(colour);
  return 1;
}

void QVTextFrameV4Layer::SetFrameVisible(int visible) {
  // Showing a frame whose image is out of date redraws it now. The flag must be 1 before the
  // redraw, since RefreshRulerImage on a hidden frame would only note the need again.
  if (visible != m_frameVisible && visible == 1 && m_refreshPending == 1) {
    m_frameVisible = 1;
    RefreshRulerImage();
    return;
  }
  m_frameVisible = visible;
}

void QVTextFrameV4Layer::SetVisibility(int visible) {
  if (visible == IsVisibility()) return;
  QVLayer::SetVisibility(visible);
  // Showing the layer also shows its frame, which brings on a redraw that was put off while the
  // frame was hidden. Hiding the layer leaves the frame's own flag as it was.
  if (visible == 1) SetFrameVisible(1);
}

namespace {
// Takes the mean in millimetres (unit 2) over the objects that pick accepts. Widths of 0.4 mm and
// 0.8 mm give 0.6 mm. With no ruler or no accepted object it returns 0 and leaves out alone, which
// keeps the division from meeting n = 0 and lets a caller preset a fallback.
template <class Pick, class Width>
int Average(const QVRulerFunction &rulers, Pick pick, Width width, UCLength &out) {
  if (!rulers.GetRuler()) return 0;
  double sum = 0;
  int n = 0;
  for (int i = 0; i < rulers.GetRulerCount(); ++i) {
    const QVRulerObject *r = rulers.GetRulerObject(i);
    if (!pick(*r)) continue;
    sum += width(*r).GetAs(2);
    ++n;
  }
  if (n == 0) return 0;
  out = UCLength(sum / n, 2, 9600);
  return 1;
}

// Tails have a width of their own, and objects in draw mode 2 are left out of both the average and
// SetLineWidth.
bool IsLine(const QVRulerObject &r) { return !r.IsTail() && r.GetDrawMode() != 2; }
}  // namespace

int QVTextFrameV4Layer::GetLineWidthAverage(UCLength &out) const {
  return Average(*this, IsLine, [](const QVRulerObject &r) { return r.GetLineWidth(); }, out);
}

int QVTextFrameV4Layer::GetTailWidthAverage(UCLength &out) const {
  return Average(*this, [](const QVRulerObject &r) { return r.IsTail() != 0; },
                 [](const QVRulerObject &r) { return r.GetTailWidth(); }, out);
}

// Only widths that differ are written, so the result is 0 when every outline already had this
// width. Redrawing is left to the caller.
int QVTextFrameV4Layer::SetLineWidth(const UCLength &width) {
  int changed = 0;
  for (int i = 0; GetRuler() && i < GetRulerCount(); ++i)
    if (QVRulerObject *r = GetRulerObject(i); IsLine(*r) && r->GetLineWidth() != width) {
      r->SetLineWidth(width);
      changed = 1;
    }
  return changed;
}

int QVTextFrameV4Layer::SetTailWidth(const UCLength &width) {
  int changed = 0;
  for (int i = 0; GetRuler() && i < GetRulerCount(); ++i)
    if (QVRulerObject *r = GetRulerObject(i); r->IsTail() && r->GetTailWidth() != width) {
      r->SetTailWidth(width);
      changed = 1;
    }
  return changed;
}

void QVTextFrameV4Layer::GetTextFrameInfo(QVTextFrameV4Info &info) {
  // The direction depends on the layer's state. For an existing balloon the record is filled from
  // it: the averages leave a width alone when there is nothing to average, the double-line width
  // is not touched, and the tone is taken only while the fill tone is in use.
  if (!IsNewLayer()) {
    info.m_lineColor = GetLineColor();
    info.m_drawLine = (GetLineColor() >> 24) != 0;
    info.m_insideColor = GetInsideColor();
    info.m_fillInside = (GetInsideColor() >> 24) != 0;
    GetLineWidthAverage(info.m_lineWidth);
    GetTailWidthAverage(info.m_tailWidth);
    info.m_fillTone = m_useTone;
    if (m_useTone == 1 && m_tone) info.m_tone = m_tone->GetTone();
    return;
  }
  const double base = PageResolution();
  // A width that comes to 0 pixels on this page is raised to 1, in the caller's record as well, so
  // the host sees the width that was really used.
  if (info.m_lineWidth.GetAsPixel(base) == 0) info.m_lineWidth = UCLength(1, 0, base);
  if (info.m_tailWidth.GetAsPixel(base) == 0) info.m_tailWidth = UCLength(1, 0, base);
  info.m_drawLine = (info.m_lineColor >> 24) != 0;
  info.m_fillInside = (info.m_insideColor >> 24) != 0;
  const uint32_t insideBefore = GetInsideColor();
  int changed = SetLineColor(info.m_lineColor | 0xFF000000u);
  changed |= SetInsideColor(info.m_insideColor);
  for (int i = 0; GetRuler() && i < GetRulerCount(); ++i) {
    QVRulerObject *r = GetRulerObject(i);
    if (r->IsTail()) {
      if (r->GetTailWidth() != info.m_tailWidth) {
        r->SetTailWidth(info.m_tailWidth);
        changed = 1;
      }
    } else if (r->GetLineWidth() != info.m_lineWidth) {
      r->SetLineWidth(info.m_lineWidth);
      changed = 1;
    }
  }
  if (changed || (insideBefore >> 24) != (GetInsideColor() >> 24)) RefreshRulerImage();
  if (m_tone) m_tone->SetTone(info.m_tone);
  m_useTone = info.m_fillTone;
}

// ---- the text ------------------------------------------------------------------------------------

void QVTextFrameV4Layer::SetText(const QVText &text, int refresh) {
  // A balloon made without a text layer ignores the text; none is created here.
  if (!m_text) return;
  m_text->SetText(text, 0);
  if (refresh == 1) m_text->RefreshTextBitmap();
}

int QVTextFrameV4Layer::GetTextWordCount() const { return m_text ? m_text->GetWordCount() : 0; }

int QVTextFrameV4Layer::GetCharacterPath(UCString &out) const {
  UCString path;
  // The path is fetched into a local string, so out keeps its value when there is no text layer,
  // no path or an empty one.
  if (!m_text || !m_text->GetCharacterPath(path) || path.GetLength() == 0) return 0;
  out = path;
  return 1;
}

// ---- extents ---------------------------------------------------------------------------------------

void QVTextFrameV4Layer::GetFrameExtent(RECT &out) {
  if (!UsesRasterFrames()) {
    QVRulerLayer::GetFrameExtent(out);
    return;
  }
  // With raster frames in use the frame's extent is the union of theirs, and the rulers behind
  // them do not count. Frames with an empty extent add nothing.
  RECT all{0, 0, 0, 0};
  for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
    RECT r{0, 0, 0, 0};
    m_rasterFrames[i]->GetExtentRect(r);
    Unite(all, r);
  }
  out = all;
}

void QVTextFrameV4Layer::GetExtentRect(RECT &out) {
  if (m_rulersOnly) {
    QVRulerLayer::GetExtentRect(out);
    return;
  }
  RECT all{0, 0, 0, 0};
  if (UsesRasterFrames()) {
    for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
      RECT r{0, 0, 0, 0};
      m_rasterFrames[i]->GetExtentRect(r);
      Unite(all, r);
    }
  } else {
    QVRulerLayer::GetExtentRect(all);
  }
  // Text without words is left out, so a blank text layer does not enlarge the extent.
  if (m_text && m_text->GetWordCount() > 0) {
    RECT t{0, 0, 0, 0};
    m_text->GetExtentRect(t);
    Unite(all, t);
  }
  out = all;
}

// Joins the frame with the whole area set aside for the text, not just the drawn characters.
// Unlike GetExtentRect it therefore counts the text area even when there are no words.
void QVTextFrameV4Layer::GetUnionFrameExtent(RECT &out) {
  RECT all{0, 0, 0, 0};
  GetFrameExtent(all);
  if (m_text) {
    const UCRect t = m_text->GetTextAreaForPage(0);
    Unite(all, RECT{t.left, t.top, t.right, t.bottom});
  }
  out = all;
}

// The box is taken from the vertices of the outlines, so line thickness does not widen it. Ruler
// points are in units of 9600 and the result is in page pixels.
void QVTextFrameV4Layer::GetExtentRectWithoutTail(RECT &out) {
  UCRect box;
  bool any = false;
  for (int i = 0; GetRuler() && i < GetRulerCount(); ++i) {
    const QVRulerObject *r = GetRulerObject(i);
    if (r->IsTail()) continue;
    for (int v = 0; v < r->GetVertexCount(); ++v) {
      const UCPointD p = r->GetPoint(v);
      const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
      // The first vertex starts the box; without this the box's initial value would be taken in as
      // if it were a point.
      if (!any) {
        box = UCRect(x, y, x, y);
        any = true;
      }
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  const double o = OffsetRes(), r = PageResolution();
  // Converts in two steps, cutting to a whole offset unit first. With offset resolution 600 and
  // page resolution 300, a ruler value of 4808 becomes 300.5, is cut to 300, and gives pixel 150.
  auto conv = [&](int32_t v) { return static_cast<int32_t>(static_cast<int32_t>(v * o / 9600) * r / o); };
  out = RECT{conv(box.left), conv(box.top), conv(box.right), conv(box.bottom)};
}

// ---- hit tests --------------------------------------------------------------------------------------

int QVTextFrameV4Layer::SearchAlpha(UCPoint *points, int count) {
  int best = 0;
  if (UsesRasterFrames()) {
    // The frames take their points through the caller's array. Each frame's own coordinates are
    // worked out from this saved copy, and the array is restored after each frame so that neither
    // the next frame, the text nor the caller sees shifted points.
    std::vector<UCPoint> kept(points, points + count);
    for (int i = 0; i < m_rasterFrames.GetSize(); ++i) {
      QVLayer *frame = m_rasterFrames[i];
      if (!frame) continue;
      for (int k = 0; k < count; ++k) points[k] = frame->PageToLayer(QVLayer::LayerToPage(kept[static_cast<size_t>(k)]));
      best = std::max(best, frame->SearchAlpha(points, count));
      std::copy(kept.begin(), kept.end(), points);
    }
  } else {
    best = QVBitmapLayer::SearchAlpha(points, count);
  }
  if (m_text) {
    // The text is asked with at most five points, the size of this buffer, and the larger of its
    // answer and the frame's is returned.
    UCPoint inText[5];
    const int n = std::min(count, 5);
    for (int k = 0; k < n; ++k) inText[k] = m_text->PageToLayer(QVLayer::LayerToPage(points[k]));
    best = std::max(best, m_text->SearchAlpha(inText, n));
  }
  return best;
}

int QVTextFrameV4Layer::SearchPixel(UCPoint *points, int count) {
  if (!UsesRasterFrames()) {
    if (QVBitmapLayer::SearchPixel(points, count) == 1) return 1;
  } else {
    std::vector<UCPoint> moved(static_cast<size_t>(count));
    // Frames are tried from the last added back to the first, and the first hit ends the search.
    // The points are converted into a separate buffer, so the caller's array stays as it was for
    // the text test below.
    for (int i = m_rasterFrames.GetSize() - 1; i >= 0; --i) {
      QVLayer *frame = m_rasterFrames[i];
      if (!frame) continue;
      for (int k = 0; k < count; ++k) moved[static_cast<size_t>(k)] = QVLayer::LayerToLayer(points[k], *frame);
      if (frame->SearchPixel(moved.data(), count) == 1) return 1;
    }
  }
  if (!m_text) return 0;
  UCPoint inText[5];
  const int n = std::min(count, 5);
  for (int k = 0; k < n; ++k) inText[k] = QVLayer::LayerToLayer(points[k], *m_text);
  return m_text->SearchPixel(inText, n);
}

uint64_t QVTextFrameV4Layer::GetUsedMemory(int mode) const {
  uint64_t used = QVRulerLayer::GetUsedMemory(mode);
  if (m_useRasterFrame) {
    for (int i = 0; i < m_rasterFrames.GetSize(); ++i) used += m_rasterFrames[i]->GetUsedMemory(mode);
    for (int i = 0; i < m_rasterSources.GetSize(); ++i) used += m_rasterSources[i]->GetUsedMemory(mode);
  }
  return used;
}

// ---- raster frames ---------------------------------------------------------------------------------

void QVTextFrameV4Layer::AddRasterFrame(QVLayer *layer, int keep) {
  if (!layer) return;
  m_rasterFrames.Add(layer);
  // The source is copied at the moment the frame is added, before anything can transform it. The
  // balloon owns the copy separately from the frame, so each list deletes its own layers.
  if (keep == 1) m_rasterSources.Add(layer->CopyLayer(1, GetPageDocument(), 0, 0));
}

void QVTextFrameV4Layer::DeleteRasterFrames(int list) {
  QVLayerPtrArray &frames = GetRasterFrames(list);
  for (int i = 0; i < frames.GetSize(); ++i) delete frames[i];
  // Emptying the list drops the pointers just deleted, so a later clear or Destroy finds nothing
  // to delete twice.
  frames.SetSize(0);
}

void QVTextFrameV4Layer::ClearRasterFrame(int all) {
  DeleteRasterFrames(0);
  if (all == 1) DeleteRasterFrames(1);
}

void QVTextFrameV4Layer::CopyRasterFrame(QVTextFrameV4Layer &other) {
  // The test against this object matters because clearing the lists first would delete the very
  // layers about to be moved.
  if (other.m_useRasterFrame != 1 || &other == this) return;
  ClearRasterFrame(1);
  for (int i = 0; i < other.m_rasterFrames.GetSize(); ++i) m_rasterFrames.Add(other.m_rasterFrames[i]);
  for (int i = 0; i < other.m_rasterSources.GetSize(); ++i) m_rasterSources.Add(other.m_rasterSources[i]);
  // The other balloon's lists are emptied without deleting, since this balloon now owns those
  // layers. Its use flag and this one's are left for the caller.
  other.m_rasterFrames.SetSize(0);
  other.m_rasterSources.SetSize(0);
}

// ---- copies -------------------------------------------------------------------------------------------

QVLayer *QVTextFrameV4Layer::CopyLayer(int withContents, QVPageDocument *page, uint32_t flags, int footer) {
  // The base copy is asked for without contents; the balloon's own parts are added below. A result
  // that is not a balloon, null included, is handed back as it came.
  std::unique_ptr<QVLayer> made(QVLayer::CopyLayer(0, page, flags, footer));
  auto *copy = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  if (!copy) return made.release();
  copy->SetPageDocument(page);
  copy->SetAllRulerLineWidth(GetDefaultLineWidth());
  copy->QVRulerLayer::SetLineColor(GetLineColor());
  copy->QVRulerLayer::SetInsideColor(GetInsideColor());
  copy->SetDrawOption(GetDrawOption());
  copy->m_fitRect = m_fitRect;
  copy->m_useFit = m_useFit;
  copy->m_userFit = m_userFit;
  copy->m_useTone = m_useTone;
  // This supplies the ruler object and the tone layer the steps below fill. Text and image are
  // declined because both are copied or redrawn later.
  copy->Create(GetName(), 0, 0);
  if (withContents && GetRuler())
    for (int i = 0; i < GetRulerCount(); ++i) copy->AddRulerObject2(GetRulerObject(i)->Clone());
  copy->AddCopyFooter(footer, this);
  if (m_text) {
    // The words are copied whatever withContents says. The new text layer replaces the copy's only
    // after its class has been checked; otherwise the smart pointer frees it.
    std::unique_ptr<QVLayer> text(m_text->CopyLayer(1, page, 0, 1));
    auto *typed = dynamic_cast<QVTextLayer *>(text.get());
    if (typed) {
      text.release();
      delete copy->m_text;
      copy->m_text = typed;
      typed->SetPageDocument(page);
      typed->RefreshTextBitmap();
    }
  }
  if (m_tone && copy->m_tone) copy->m_tone->SetTone(m_tone->GetTone());
  copy->m_arrange = m_arrange;
  copy->m_arrangeStored = m_arrangeStored;
  if (withContents == 1) {
    for (int i = 0; i < m_rasterFrames.GetSize(); ++i) copy->m_rasterFrames.Add(m_rasterFrames[i]->CopyLayer(1, page, 0, 0));
    for (int i = 0; i < m_rasterSources.GetSize(); ++i)
      copy->m_rasterSources.Add(m_rasterSources[i]->CopyLayer(1, page, 0, 0));
    copy->m_useRasterFrame = m_useRasterFrame;
  }
  // The copy is made for the resolution of the page it goes to; without a usable page it keeps
  // this balloon's.
  const double target = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : PageResolution();
  const bool sameBase = target == PageResolution();
  UCVOffscreen *mine = GetOffscreenImage();
  // Pixels can be taken over only when both pages share a resolution and the image was drawn at
  // it. In the other cases the copy's image is drawn afresh from its rulers at the target
  // resolution.
  if (!sameBase || !mine || mine->GetResolution() != target) {
    copy->GetRuler()->SetPageResolution(target);
    copy->RefreshRulerImage(target);
  } else {
    UCVOffscreen *image = mine->CreateAndCopyAll();
    // This must be the base Destroy. The balloon's own would also delete the text, tone and raster
    // frames that were just copied.
    copy->QVLayer::Destroy();
    copy->SetOffscreenImage(image);
    copy->SetResolution(GetResolution());
    copy->SetBitCount(GetBitCount());
    copy->SetWidth(GetWidth());
    copy->SetHeight(GetHeight());
    copy->SetOffset(GetOffset());
    copy->SetImageState(0);
    UCVOffscreen *frame = GetFrameImage();
    copy->SetFrameImage(frame ? frame->CreateAndCopyAll() : nullptr);
  }
  const double mineO = OffsetRes();
  if (page && page->GetOffsetResolution() > 0 && mineO != page->GetOffsetResolution()) {
    // Text offsets are counted in the page's offset resolution and are rescaled with it. Going
    // from 300 to 600 gives k = 2, so an offset of (15, 40) becomes (30, 80); fractions are cut
    // off.
    const double k = page->GetOffsetResolution() / mineO;
    copy->SetOffsetResolution(page->GetOffsetResolution());
    if (copy->m_text && m_text) {
      copy->m_text->SetOffset(UCPoint(static_cast<int32_t>(m_text->GetOffset().x * k),
                                      static_cast<int32_t>(m_text->GetOffset().y * k)));
      copy->m_text->SetOffsetResolution(page->GetOffsetResolution());
    }
  }
  if (!sameBase || copy->GetResolution() != GetResolution()) {
    // A fit area the user did not place is simply worked out again. A placed one is carried
    // through page coordinates: from a 600 page to a 300 page k is 0.5, so a left edge at page
    // pixel 200 lands at 100 before it is turned into the copy's layer pixels. This has to follow
    // the image steps, which settle where the copy's layer lies.
    if (m_userFit != 1) {
      copy->CalcFitRect();
    } else {
      const UCRectD onPage = QVLayer::LayerToPage(m_fitRect);
      const double k = target / PageResolution();
      copy->m_fitRect = copy->QVLayer::PageToLayer(
          UCRectD(onPage.left * k, onPage.top * k, onPage.right * k, onPage.bottom * k));
    }
  }
  return made.release();
}

// ---- the file -----------------------------------------------------------------------------------------

void QVTextFrameV4Layer::WriteSelf(UCArchive &ar) {
  // Handles are removed before the base class writes the rulers, so they do not reach the file.
  DeleteBoundHandles(*this);
  QVRulerLayer::WriteSelf(ar);
  ar.BeginSection();
  ar << GetDefaultLineWidth() << GetLineColor() << GetInsideColor();
  if (m_text) {
    m_text->GetText().Write(ar);
    ar << int32_t(m_text->GetOffset().x) << int32_t(m_text->GetOffset().y) << m_text->GetMainColor()
       << m_text->GetSubColor();
  } else {
    // Without a text layer an empty text, a zero offset and the default colours are written, so
    // the fields behind them stay where the reader expects them.
    QVText().Write(ar);
    ar << int32_t(0) << int32_t(0) << kDefaultMain << kDefaultSub;
  }
  UCVOffscreen *frame = GetFrameImage();
  ar << int32_t(frame ? 1 : 0);
  if (frame) UCVOffscreen::Write(ar, frame, 1);
  // The section is written even when there is no arrangement. The reader takes a length of 0 to
  // mean none was stored.
  ar.BeginSection();
  if (m_arrangeStored) m_arrange.WriteSelf(ar);
  ar.EndSection();
  ar << m_fitRect.left << m_fitRect.top << m_fitRect.right << m_fitRect.bottom << m_useFit << m_userFit;
  ar << int32_t(m_tone ? 1 : 0);
  if (m_tone) {
    ar << m_useTone;
    m_tone->GetTone().Serialize(ar);
  }
  // The raster part has a section of its own, with one more for each list. Frames come before
  // sources, the order in which ReadRasterPart fills its two lists.
  ar.BeginSection();
  ar << m_useRasterFrame;
  for (QVLayerPtrArray *list : {&m_rasterFrames, &m_rasterSources}) {
    ar.BeginSection();
    ar << int32_t(list->GetSize());
    for (int i = 0; i < list->GetSize(); ++i) (*list)[i]->Write(ar);
    ar.EndSection();
  }
  ar.EndSection();
  ar.EndSection();
}

void QVTextFrameV4Layer::ReadRasterPart(UCArchive &ar) {
  // Layers are gathered in local lists and handed to the balloon only when the whole part has been
  // read, so a failure halfway cannot leave a mixture of old and new frames.
  QVLayerPtrArray read[2];
  int32_t use = 0;
  const int depth = ar.GetSectionDepth();
  // Where the balloon's own section ends, measured before any nested section is opened; the
  // failure path jumps there.
  const uint32_t end = ar.GetPosition() + ar.GetRemainingSectionSize();
  auto drop = [&] {
    for (QVLayerPtrArray &list : read) {
      for (int i = 0; i < list.GetSize(); ++i) delete list[i];
      list.SetSize(0);
    }
  };
  try {
    ar.BeginSection();
    QVSectionReader in(ar);
    use = in.Get<int32_t>();
    for (QVLayerPtrArray &list : read) {
      ar.BeginSection();
      QVSectionReader part(ar);
      const int32_t count = part.Get<int32_t>();
      // Each layer takes more than a byte; a count beyond the bytes left is damage.
      if (count < 0 || static_cast<uint32_t>(count) > part.Left()) ucThrowError(UC_ERR_FILE_FORMAT);
      for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(ar, GetPageDocument(), 0));
        if (!layer) ucThrowError(UC_ERR_FILE_FORMAT);
        // A raster frame holds pixels; a balloon, group or folder inside one would nest balloons.
        const uint32_t kind = layer->GetLayerType();
        if (kind == QVKIND_TEXT_FRAME_V4 || layer->IsNormalFolderLayer() || layer->IsGroupLayer() ||
            kind == QVKIND_TEXT_GROUP)
          ucThrowError(UC_ERR_FILE_FORMAT);
        layer->Read(ar);
        list.Add(layer.release());
      }
      ar.EndSection();
    }
    ar.EndSection();
  } catch (const UCException &) {
    // Damage here costs the raster frames only. The partly read layers are deleted, the balloon
    // goes back to its rulers, and the exception goes no further, so the fields already read
    // survive.
    drop();
    m_useRasterFrame = 0;
    ClearRasterFrame(1);
    // The balloon's section ends where its length says, whatever the raster part left open.
    while (ar.GetSectionDepth() > depth) ar.EndSection();
    ar.Seek(static_cast<int32_t>(end), 0);
    return;
  }
  ClearRasterFrame(1);
  m_rasterFrames = read[0];
  m_rasterSources = read[1];
  m_useRasterFrame = use;
}

void QVTextFrameV4Layer::ReadSelf(UCArchive &ar) {
  QVRulerLayer::ReadSelf(ar);
  // Handles can also come in with the stored rulers, so they are removed again after reading.
  DeleteBoundHandles(*this);
  SetPrintability(1);
  qvReadStoredForm([&] {
    ar.BeginSection();
    QVSectionReader in(ar);
    UCLength width;
    in.Get(width);
    // Each outline keeps the width it was saved with; the layer's width serves only where one has none.
    std::vector<UCLength> own;
    // The widths must be collected before the next call, which overwrites them all with the
    // layer's width.
    for (int i = 0; GetRuler() && i < GetRulerCount(); ++i) own.push_back(GetRulerObject(i)->GetLineWidth());
    SetAllRulerLineWidth(width);
    for (size_t i = 0; i < own.size(); ++i)
      if (own[i].GetData() > 0) GetRulerObject(static_cast<int>(i))->SetLineWidth(own[i]);
    QVRulerLayer::SetLineColor(in.Get<uint32_t>());
    QVRulerLayer::SetInsideColor(in.Get<uint32_t>());
    QVText text;
    UCPoint offset;
    uint32_t main = kDefaultMain, sub = kDefaultSub;
    // A section may stop after the colours. The text then stays empty, and its offset is put at
    // the centre of the drawn image: an extent from 100 to 300 at resolution 600 has its centre at
    // 200, which is 100 at offset resolution 300.
    if (in.Left() > 0) {
      text.Read(ar);
      offset.x = in.Get<int32_t>();
      offset.y = in.Get<int32_t>();
      if (in.Left() > 0) {
        main = in.Get<uint32_t>();
        sub = in.Get<uint32_t>();
      }
    } else if (UCVOffscreen *image = GetOffscreenImage()) {
      tagRECT e{0, 0, 0, 0};
      if (image->GetExtentRect(e, nullptr) && !Empty(e) && image->GetResolution() > 0) {
        const double o = GetDocumentOffsetResolution(), r = image->GetResolution();
        offset = UCPoint(static_cast<int32_t>((e.left + e.right) / 2 * o / r),
                         static_cast<int32_t>((e.top + e.bottom) / 2 * o / r));
      }
    }
    if (!m_text) MakeTextLayer();
    // The text is brought to the text layer's resolution before it is set, as the stored text may
    // have been written at another.
    if (text.GetResolution() != m_text->GetResolution()) text.SetResolution(m_text->GetResolution());
    m_text->SetOffset(offset);
    m_text->SetMainColor(main);
    m_text->SetSubColor(sub);
    m_text->SetText(text, 0);
    if (!GetNoReadImage()) m_text->RefreshTextBitmap();
    DeleteFrameImage();
    if (in.Left() > 0) {
      if (in.Get<int32_t>() == 1) {
        // When images are not wanted the stored one must still be read through, or the fields
        // after it would be taken from the middle of its data.
        if (GetNoReadImage())
          SkipImage(ar);
        else
          SetFrameImage(UCVOffscreen::Read(ar, nullptr));
      }
      if (in.Left() > 0) {
        const uint32_t outer = in.Left();
        ar.BeginSection();
        QVSectionReader arrange(ar);
        // A nested length beyond the balloon's own section is damage.
        if (arrange.Left() > outer) ucThrowError(UC_ERR_FILE_FORMAT);
        m_arrangeStored = arrange.Left() > 0;
        if (m_arrangeStored) m_arrange.ReadSelf(ar);
        ar.EndSection();
      }
      if (in.Left() > 0) {
        double f[4];
        for (double &d : f) d = in.Get<double>();
        m_fitRect = UCRectD(f[0], f[1], f[2], f[3]);
        m_useFit = in.Get<int32_t>();
        m_userFit = in.Get<int32_t>();
      } else {
        // A section that ends before the fit area leaves fitting switched off and has the area
        // worked out from the balloon itself.
        m_userFit = 0;
        m_useFit = 0;
        CalcFitRect();
      }
      // Made whether or not a tone is stored, so the balloon has a tone layer in either case and
      // SetTone below has something to act on.
      MakeToneLayer(0);
      if (in.Left() > 0 && in.Get<int32_t>() == 1) {
        m_useTone = in.Get<int32_t>();
        QVTone tone;
        tone.Serialize(ar);
        m_tone->SetTone(tone);
      }
      if (in.Left() > 0) {
        ReadRasterPart(ar);
      } else {
        // No raster part means no raster frames, so any that this layer held before reading are
        // deleted as well.
        m_useRasterFrame = 0;
        ClearRasterFrame(1);
      }
    }
    ar.EndSection();
  });
}
