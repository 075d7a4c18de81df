/*
 * Fills regions of the current layer by flood fill and keeps the tool's settings in preference
 * files. A press runs Fill, which checks the layer, the selection and the point, then picks the
 * colour there as the seed and writes the region. Without drag fill the press records its undo
 * step at once. With it, each move calls Fill again, m_dirty grows to cover the written
 * rectangles, and the release records them as one step. m_press, m_seed and m_dirty carry the
 * gesture from press to release.
 */
#include "app/tools/buckettool.h"

#include "app/history/doitembitmap.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/selecttool.h"
#include "app/tools/selectwand.h"
#include "app/tools/toolpanes.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

const CToolPaneList kBucketPanes{{"STNG", 0}, {"FLRF", 15510}, {"BKT ", 15511}};

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

bool isFillable(uint32_t kind) {
  switch (kind) {
    case 5: case 0x101: case 0x100001: case 0x200001: case 0x1000001: case 0x20000001: return true;
    default: return false;
  }
}

// A missing key sets the flag to 0, so a value from an earlier load does not survive.
void readFlag(UCPreferenceFile &f, const char *key, int32_t &v) {
  if (!f.GetPreferenceFile(key, v)) v = 0;
}

}  // namespace

// ---- parameters

CBucketToolParam::CBucketToolParam(const TOOLKINDINFO *descriptor) : CToolParam(descriptor) {
  m_flood.SetFlags(12);
  m_flood.SetDefault();
  m_color.SetFlags(1);
  m_color.SetDefault();
}

// The colour block sees a command only when the flood block has not taken it.
int CBucketToolParam::DoCommand(PARAM_COMMAND &command) {
  if (m_flood.DoCommand(command)) return 1;
  return m_color.DoCommand(command);
}

// The results are joined with |= and not ||, so every value is corrected even after an earlier one
// was found wrong.
int CBucketToolParam::CorrectWrongValue() {
  int n = m_flood.CorrectWrongValue();
  n |= m_color.CorrectWrongValue();
  n |= CorrectBool(m_antiAlias);
  n |= CorrectBool(m_keepAlpha);
  n |= CorrectBool(m_dragFill);
  return n;
}

void CBucketToolParam::ReadValues(UCPreferenceFile &file) {
  m_flood.Load(file);
  m_color.Load(file);
  readFlag(file, "BucketAntiAlias", m_antiAlias);
  readFlag(file, "BucketnoChangeAlpha", m_keepAlpha);
  // Whether the key was present is kept apart from its value, since a stored 0 and a missing key
  // both end as 0.
  m_dragFillRead = file.GetPreferenceFile("BucketDragFill", m_dragFill) ? 1 : 0;
  if (!m_dragFillRead) m_dragFill = 0;
}

void CBucketToolParam::WriteValues(UCPreferenceFile &file) {
  m_flood.Save(file);
  m_color.Save(file);
  file.SetPreferenceFile("BucketAntiAlias", m_antiAlias);
  file.SetPreferenceFile("BucketnoChangeAlpha", m_keepAlpha);
  file.SetPreferenceFile("BucketDragFill", m_dragFill);
}

void CBucketToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) { kBucketPanes.GetDefaultPanes(panes); }
int CBucketToolParam::GetPaneCount() { return kBucketPanes.GetCount(); }
int CBucketToolParam::GetPaneInfo(PANEINFO &info, int index) { return kBucketPanes.GetPaneInfo(info, index); }
UCWindow *CBucketToolParam::CreatePane(UCWindow *parent, int index) {
  return kBucketPanes.CreatePane(this, parent, index);
}
void CBucketToolParam::AttachPane(UCWindow *dialog, int index) { kBucketPanes.AttachPane(this, dialog, index); }

// ---- the tool

CBucketTool::CBucketTool() : CTool(ToolFourCC("BKT "), 6019) {}

CToolParam *CBucketTool::CreateParam() { return new CBucketToolParam(FindToolKindInfo(m_info.id)); }

int CBucketTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 1, 6428);
  return 1;
}

int CBucketTool::CanStart(CPageView *view) { return CanEditCurrentLayer(view, 1); }

// From 8 bits up, opacity scales the colour's top byte: 255 at opacity 50 gives 50 * 255 / 100 =
// 127, and alpha stays 255. Below 8 bits the top byte is not scaled; the density h decides between
// on and off, or becomes alpha when dithering.
void CBucketTool::FillColour(uint32_t drawColour, int32_t opacity, int bits, int ditherRaster, uint32_t &colour,
                             int &alpha) {
  colour = drawColour;
  alpha = 255;
  int h = static_cast<int>(drawColour >> 24);
  if (opacity < 100) {
    h = opacity * h / 100;
    if (bits >= 8) colour = (colour & 0x00FFFFFFu) | static_cast<uint32_t>(h) << 24;
  }
  if (bits >= 8) return;
  // Below 8 bits a pixel is on or off: dithering turns the density into the engine's alpha.
  if (ditherRaster) {
    if (h == 0) {
      // A fully transparent drawing colour keeps its zero top byte here, and opacity alone sets
      // alpha: 40 gives 40 * 255 / 100 = 102.
      alpha = opacity * 255 / 100;
    } else if (h < 255) {
      // A density of 127 gives alpha 127 with an opaque colour. At 255 neither needs a change.
      alpha = h;
      colour |= 0xFF000000u;
    }
  } else if (h != 0) {
    // Without dithering any density above 0 becomes fully opaque, so opacity 50 fills as solidly
    // as 100.
    colour |= 0xFF000000u;
  }
}

// Callers must test the rectangle as well as the result: a failure caught below also returns 1,
// possibly with nothing written.
int CBucketTool::Fill(const TOOL_EVENT &e, UCRect &out, uint32_t &seed, int first) {
  out.SetRectEmpty();
  CPageView *view = e.view;
  CBucketToolParam *p = GetBucketParam();
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  QVLayer *layer = page ? page->GetCurrentLayer() : nullptr;
  if (!p || !layer || !isFillable(layer->GetLayerType())) return 0;
  CSelectArea *area = handler->GetSelectArea();
  // In states 0 and 1 the point is not tested against the selection; in any other state a point
  // outside it refuses the fill.
  if (area && area->GetState() != 0 && area->GetState() != 1 && !area->IsSelectedAt(view, e.page.x, e.page.y))
    return 0;
  try {
    const CFloodParam &f = p->m_flood;
    const double resolution = layer->GetResolution();
    // Both lengths are converted at the layer's own resolution and count as 0 while their switch
    // is off.
    const int gap = f.m_closeGapUse ? f.m_closeGap.GetAsPixel(resolution) : 0;
    const int expand = f.m_expandUse ? f.m_expand.GetAsPixel(resolution) : 0;
    // Holding Ctrl inverts the stored choice for this fill only; the parameter itself is not
    // changed.
    const int multi = ulGetKeyState(VK_CONTROL) ? !f.m_referMultiLayer : f.m_referMultiLayer;
    uint32_t flags = MakeFloodFillFlags(multi, f.m_referLayerType, f.m_notReferDraft, f.m_vectorCenter,
                                        f.m_pixelContinuous, f.m_notReferText, f.m_useFrame, f.m_soakIntoNarrowArea,
                                        f.m_expandToDark);
    if (p->m_antiAlias) flags |= 0x1000000u;
    if (p->m_keepAlpha) flags |= 0x2000000u;
    UCVOffscreen *image = layer->GetOffscreenImage();
    const int bits = image ? image->GetBitCount() : 8;
    CAppPreference *pref = prefs();
    const int dither = layer->GetLayerType() == 5 && pref && pref->m_toolUseDither;
    uint32_t colour = 0;
    int alpha = 255;
    FillColour(e.color, p->m_color.m_opacity, bits, dither, colour, alpha);
    CSelectWand wand(flags);
    if (!wand.Execute(view, page, layer, area, nullptr, nullptr)) return 0;
    const UCPoint at = layer->PageToLayer(e.page);
    // The point is checked against the layer's bounds before a colour is picked there.
    if (at.x < 0 || at.y < 0 || at.x >= layer->GetWidth() || at.y >= layer->GetHeight()) return 0;
    uint32_t under = 0;
    if (!wand.PickColor(at, under)) return 0;
    // The seed is picked before anything is written. m_press is set only here, so a press refused
    // earlier leaves its view null and the following drags do nothing. Later points must match the
    // seed exactly, which also stops a drag from refilling a region that now has another colour.
    if (first) {
      seed = under;
      m_press = e;
    } else if (under != seed) {
      return 0;
    }
    UCWaitCursor wait;
    return wand.FillAt(at, colour, gap, f.m_colorMargin, expand, alpha, out, nullptr, nullptr) ? 1 : 0;
  } catch (...) {
    UCAlert alert;
    alert.SetAlertID(kFillAlert, 0);
    CBaseApp *app = GetApp();
    alert.doAlert(app ? app->GetMainWindow() : nullptr);
    return 1;
  }
}

void CBucketTool::Show(CPageView *view, QVLayer *layer, const UCRect &rect) {
  if (!view || !layer || rect.IsRectEmpty()) return;
  const UCRect shown = layer->LayerToPage(rect);
  {
    CPageViewRefresh refresh(view);
    refresh.BeginMode(1, 0);
    refresh.AddRect(shown);
  }
  RedrawNavigator(shown);
}

void CBucketTool::OnLButtonDown(const TOOL_EVENT &e) {
  CBucketToolParam *p = GetBucketParam();
  CPageView *view = e.view;
  const int drag = p && p->m_dragFill;
  if (drag && view) view->SetCapture(nullptr);
  UCRect rect;
  m_dirty.SetRectEmpty();
  // A nonzero result means Fill got past its own view check, so view is used below without another
  // test.
  if (Fill(e, rect, m_seed, 1) && !rect.IsRectEmpty()) {
    QVLayer *layer = view->GetCurrentLayer();
    // Recorded before the redraw, which may take a new copy of the layer.
    if (!drag) CDoItemBitmapLayer::Record(view, layer, rect, 6019);
    Show(view, layer, rect);
    m_dirty = rect;
  }
  CTool::OnLButtonDown(e);
}

void CBucketTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CBucketToolParam *p = GetBucketParam();
  // Moves that leave the pointer on the same window pixel are skipped.
  if (m_press.view && p && p->m_dragFill &&
      (e.window.x != m_press.window.x || e.window.y != m_press.window.y)) {
    // Only the positions are replaced; the colour and the other fields stay those of the press, so
    // the whole drag fills with one colour.
    m_press.window = e.window;
    m_press.canvas = e.canvas;
    m_press.page = e.page;
    UCRect rect;
    if (Fill(m_press, rect, m_seed, 0) && !rect.IsRectEmpty()) {
      Show(m_press.view, m_press.view->GetCurrentLayer(), rect);
      m_dirty = m_dirty.IsRectEmpty() ? rect : (m_dirty | rect);
    }
  }
  CTool::OnLButtonDrag(e);
}

void CBucketTool::OnLButtonUp(const TOOL_EVENT &e) {
  CBucketToolParam *p = GetBucketParam();
  const int drag = p && p->m_dragFill;
  // The union of all fills is recorded once, which makes the drag a single undo step; an empty
  // union records nothing.
  if (m_press.view && drag && !m_dirty.IsRectEmpty()) {
    QVLayer *layer = m_press.view->GetCurrentLayer();
    CDoItemBitmapLayer::Record(m_press.view, layer, m_dirty, 6019);
    Show(m_press.view, layer, m_dirty);
  }
  // The view is taken before m_press is cleared. The event's own view serves when the press was
  // refused, since the capture was set even then.
  CPageView *view = m_press.view ? m_press.view : e.view;
  m_press = TOOL_EVENT{};
  m_dirty.SetRectEmpty();
  if (drag && view) ReleaseCapture(view);
  CTool::OnLButtonUp(e);
}

void CBucketTool::SetCursor(CPageView *, int, int, UCCursor &cursor) {
  CAppPreference *pref = prefs();
  int32_t type = 0, direction = 0;
  if (pref) pref->GetToolCursor(m_info.id, type, direction);
  // Without preferences, with type 0 or with no matching resource, the cursor falls back to 134.
  const int id = pref && type ? pref->GetCursorResource(type, direction) : 0;
  LoadToolCursor(cursor, id ? id : 134);
}
