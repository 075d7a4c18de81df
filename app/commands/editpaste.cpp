// The paste engine: the clipboard's layers become new layers of the page, one undo step.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/commands/clipboard.h"
#include "app/commands/editsupport.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/tools/textsetting.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/winuser.h"

namespace {

constexpr int kPasteName = 5152;
constexpr unsigned kHigherResolutionAlert = 0xC8800011u, kFrameIntoTargetAlert = 0x8080019Fu;
constexpr uint32_t kRulerCategory = 0x2000001u;

int ask(unsigned alertId) {
  UCAlert alert;
  alert.SetAlertID(alertId, 0);
  return alert.doAlert(nullptr);
}

// The drawn extent in the pixels of the clipboard's page, brought to the target page's resolution.
UCRect extentInPage(QVLayer *layer, double ratio) {
  RECT e{0, 0, 0, 0};
  layer->GetExtentRect(e);
  UCRect r(e.left, e.top, e.right, e.bottom);
  if (r.IsRectEmpty() || ratio == 1.0) return r;
  return UCRect(static_cast<int>(std::floor(r.left * ratio)), static_cast<int>(std::floor(r.top * ratio)),
                static_cast<int>(std::ceil(r.right * ratio)), static_cast<int>(std::ceil(r.bottom * ratio)));
}

// Layers of the clipboard take a layer category before pasting when they are all rulers.
void giveRulerCategory(CClipboard *clipboard, QVPageDocument *page, CDoItemMulti *group, CPageDocHandler *handler) {
  QVLayer *current = page->GetCurrentLayer();
  uint32_t category = kRulerCategory;
  if (current && current->IsBitmapFolderLayer()) {
    category = current->GetLayerCategory();
    if (current->GetLayerizeRuler()) {
      if (auto *folder = dynamic_cast<QVFolderLayer *>(current)) folder->FolderOpen(0);
    } else {
      // The property item goes into the group ahead of the flag change, so the change belongs to
      // the same undo step as the pasted layers.
      group->AddChild(new CDoItemLayerProperty(handler, current));
      current->SetLayerizeRuler(1);
    }
  } else if (current && current->IsRulerInLayer()) {
    category = current->GetLayerCategory();
  }
  // The category is written to the clipboard's own layers, so this must run before the copies are
  // taken from them.
  for (int i = 0; i < clipboard->GetLayerCount(); ++i) clipboard->GetLayer(i)->SetLayerCategory(category);
}

// The part of a panel folder's frame area where its members show: inside its panels' lines. The frame
// area reaches past the panels by the frame space, where the folder hides what it holds.
UCRect ShownInPanels(QVLayer *layer, const UCRect &area, double base) {
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(layer);
  if (!folder) return area;
  const double k = base / 9600;  // panel geometry is in 1/9600 inch
  UCRect inside;
  for (int i = 0; i < folder->GetRulerCount(); ++i) {
    const QVRulerObject *panel = folder->GetRulerObject(i);
    UCRectD b = panel->GetBoundingBox();
    const double line =
        panel->GetLineWidth().GetAsPixelD(9600) + (panel->IsDoubleLine() ? panel->GetLineDitch().GetAsPixelD(9600) : 0);
    // Left and top round up, right and bottom down, so the box stays off the panel's line. At base
    // 600, k is 0.0625: a left edge of 9600 with a line of 100 gives ceil(606.25) = 607.
    const UCRect r(static_cast<int>(std::ceil((b.left + line) * k)), static_cast<int>(std::ceil((b.top + line) * k)),
                   static_cast<int>(std::floor((b.right - line) * k)), static_cast<int>(std::floor((b.bottom - line) * k)));
    // Several panels are joined into one box that surrounds them all, gaps included; a panel with
    // no room inside its line is left out.
    if (!r.IsRectEmpty()) inside |= r;
  }
  inside &= area;
  // When nothing is left inside the panels, the caller still gets the whole frame area to work
  // with.
  return inside.IsRectEmpty() ? area : inside;
}

// Words taken from another program take the text tool's settings and are fitted into the panel or page
// they go to. Answers 1 when they were moved to a panel's (or the view's target's) corner.
int FitSystemText(QVTextLayer *text, CPageEditView *view, QVPageDocument *page, double base) {
  CTextSettingInfo settings;
  settings.Load();
  QVText &words = text->GetTextRef();
  CTextSettingInfo::SetFontName(words, settings.m_fontName.GetStr());
  CTextSettingInfo::SetFontSize(words, settings.m_fontSize);
  CTextSettingInfo::SetWordGap(words, settings.m_wordGap);
  CTextSettingInfo::SetLineGap(words, settings.m_lineGap);
  words.SetStyle(settings.m_style);
  text->RefreshTextBitmap();
  double size = 0;
  // Without a common font size the text keeps its new settings but is neither shrunk nor moved,
  // and the 0 lets the caller's general move apply.
  if (!settings.GetCommonFontSize(words, size)) return 0;
  const QVPageInfo *info = page->GetPageInfo();
  UCRect target(0, 0, info->GetWidthAsPixel(), info->GetHeightAsPixel());
  int placed = 0;
  QVLayer *current = page->GetCurrentLayer();
  // The target is picked in this order: the view's own target, an open panel folder that is
  // current, the folder around the current layer, and else the whole page. A current panel folder
  // that is closed also leaves the page as target, with placed at 0.
  if (view->IsTargetLayer()) {
    view->GetPageRectAt(target, base, 1);
    target = ShownInPanels(view->GetTargetLayer(), target, base);
    placed = 1;
  } else if (current && current->GetLayerType() == QVKIND_FRAME_FOLDER) {
    if (current->IsOpen()) {
      target = ShownInPanels(current, current->LayerToPage(current->GetFrameArea()), base);
      placed = 1;
    }
  } else if (QVLayer *frame = current ? current->IsFrameChild() : nullptr) {
    target = ShownInPanels(frame, frame->LayerToPage(frame->GetFrameArea()), base);
    placed = 1;
  }
  // The text is measured again after each resize, for ten rounds at most, so a resize that falls
  // short gets another try and the loop still ends.
  for (int i = 0; i < 10; ++i) {
    const UCRect e = text->GetTextAreaForPage(0);
    if (e.IsRectEmpty()) break;
    const double w = e.Width(), h = e.Height(), tw = target.Width(), th = target.Height();
    const bool wide = w > tw, tall = h > th;
    if (!wide && !tall) break;
    // Just the sides that are too long count, so the factor stays below 1: text of 300 by 100 in a
    // target of 200 by 400 is scaled by 200 / 300, while with both sides too long the smaller
    // quotient wins.
    const double factor = wide && tall ? std::min(tw / w, th / h) : wide ? tw / w : th / h;
    if (!text->ResizeText(factor, 0)) break;
  }
  if (!placed) return 0;
  // The target is in pixels at the base resolution, but layer offsets count in the page's offset
  // resolution; k converts between them.
  const double k = info->GetOffsetResolution() / base;
  text->OffsetOffset(UCPoint(static_cast<int>(std::lround(target.left * k)), static_cast<int>(std::lround(target.top * k))));
  return 1;
}

}  // namespace

int32_t EditPasteLayers(const EDITPAGE &p, int mode, int replaying) {
  QVPageDocument *page = p.page;
  CPageEditView *view = p.view;
  CPageDocHandler *handler = p.handler;
  CClipboard *clipboard = CClipboard::GetInstance();
  if (!page || !view || !handler) return 3;
  if (!handler->CanAddLayers(clipboard->GetContainLayerCount(), 1) || !clipboard->CanPaste()) return 3;
  const QVPageInfo *info = page->GetPageInfo();
  const double base = info->GetBaseResolution();
  if (clipboard->GetSystemFormat() == 0) {
    // This lock ends with the block, before ImportSystem runs; a second one is taken for the
    // copying.
    CClipboardLock lock(clipboard);
    if (clipboard->GetMaxResolution(1) > base && ask(kHigherResolutionAlert) != IDOK) return replaying ? 3 : 2;
    if (clipboard->HasFrameLayer() && view->IsTargetLayer()) {
      ask(kFrameIntoTargetAlert);
      return 3;
    }
  }
  UCWaitCursor wait;
  if (!clipboard->ImportSystem(page)) return 3;
  CClipboardLock lock(clipboard);
  // An error 8 from here leaves the function before a layer is touched or the undo group exists,
  // so there is nothing to take back.
  EditMemoryProbe(clipboard->GetUsedMemory(0));

  QVLayerArray *layers = page->GetLayerArray();
  auto *group = new CDoItemMulti(handler);
  group->SetNameById(kPasteName);
  QVLayerPtrArray copies, sources;
  try {
    for (int i = 0; i < layers->GetCount(); ++i) layers->GetLayer(i)->Select(0);
    if (clipboard->IsRulerOnly()) giveRulerCategory(clipboard, page, group, handler);
    const QVPageInfo *from = clipboard->GetPage()->GetPageInfo();
    int at = -1;
    if (clipboard->IsCommonLayer()) {
      for (int i = 0; i < clipboard->GetLayerCount(); ++i) {
        QVLayer *source = clipboard->GetLayer(i);
        QVLayer *copy = source->CopyLayer(1, page, 0, 0);
        if (!copy) ucThrowError(3);
        try {
          copy->SetPageDocument(page);
          UCString name = copy->GetName();
          view->GetUniqueLayerName(name);
          copy->SetName(name);
          // The view picks the place of the first copy; later copies go to the index that the
          // previous InsertLayer returned.
          if (at < 0) at = view->GetNewLayerIndex(copy, 0, nullptr);
          at = page->InsertLayer(copy, at, 0);
        } catch (...) {
          // Reached before the copy is in copies, so the outer handler won't delete it a second
          // time.
          delete copy;
          throw;
        }
        copies.Add(copy);
        sources.Add(source);
        copy->Select(1);
      }
    } else {
      UCRect area;
      view->GetPageRectAt(area, base, 1);
      const double ratio = from->GetBaseResolution() > 0 && from->GetBaseResolution() != base
                               ? base / from->GetBaseResolution()
                               : 1.0;
      UCRect all;
      for (int i = 0; i < clipboard->GetLayerCount(); ++i) all |= extentInPage(clipboard->GetLayer(i), ratio);
      UCPoint move(0, 0);
      // The layers are moved when their joint extent lies wholly outside the view's rectangle, and
      // by one shared amount, so they keep their places relative to each other. With area 0 to
      // 1000 and extent 2000 to 2200 the shift is (1000 - 4200) / 2 = -1600 pixels, times k.
      if (!all.IsRectEmpty() && !all.IsIntersectRect(&area)) {
        const double k = info->GetOffsetResolution() / base;
        move.x = static_cast<int>(std::lround(((area.left + area.right) - (all.left + all.right)) / 2.0 * k));
        move.y = static_cast<int>(std::lround(((area.top + area.bottom) - (all.top + all.bottom)) / 2.0 * k));
      }
      int indentShift = 0;
      for (int i = 0; i < clipboard->GetLayerCount(); ++i) {
        QVLayer *source = clipboard->GetLayer(i);
        QVLayer *copy = source->CopyLayer(1, page, static_cast<uint32_t>(mode), 0);
        if (!copy) ucThrowError(3);
        std::unique_ptr<QVLayer> pending(copy);  // until the page holds it
        copy->SetPageDocument(page);
        int placed = 0;
        if (source->GetLayerType() == QVKIND_TEXT && source->GetTextAttribute() == 9)
          if (auto *text = dynamic_cast<QVTextLayer *>(copy)) placed = FitSystemText(text, view, page, base);
        // A copy that kept its source's resolution still has its offset in the clipboard page's
        // units; with offset resolutions of 600 there and 1200 here, an offset of 50 becomes 100.
        if (ratio != 1.0 && copy->GetResolution() == source->GetResolution()) {
          const UCPoint o = copy->GetOffset();
          if (o.x != 0 || o.y != 0) {
            const double k = info->GetOffsetResolution() / from->GetOffsetResolution();
            copy->SetOffset(UCPoint(static_cast<int>(std::lround(o.x * k)), static_cast<int>(std::lround(o.y * k))));
          }
        }
        UCString name = copy->GetName();
        view->GetUniqueLayerName(name);
        copy->SetName(name);
        if (at < 0) {
          const int before = copy->GetPaletteIndent();
          at = page->InsertLayer(copy, view->GetNewLayerIndex(copy, 0, nullptr), 0);
          // Inserting the first copy may change its palette indent. The rest get the same shift so
          // that nesting holds: if the first goes from 0 to 1, a child at 1 goes to 2.
          indentShift = copy->GetPaletteIndent() - before;
        } else {
          copy->SetPaletteIndent(copy->GetPaletteIndent() + indentShift);
          at = page->InsertLayer(copy, at, 0);
        }
        pending.release();
        copies.Add(copy);
        sources.Add(source);
        copy->Select(1);
        if (auto *v4 = dynamic_cast<QVVectorV4Layer *>(copy); v4 && v4->IsVectorSelect()) handler->SetStrokesSelected(1);
        if (copy->GetSpecialAttribute() == 1) copy->SetSpecialAttribute(0);
        copy->SetReferLayer(0);
        // Text that FitSystemText already put in a corner is not moved again.
        copy->OffsetOffset(placed ? UCPoint(0, 0) : move);
      }
      // Both calls work on the whole set, with copies and sources in matching order, so they wait
      // until the loop is done.
      QVFolderLayer::CopyLayerFinish(copies, sources);
      QVFolderLayer::ClearLayerFinish(copies);
    }
    for (int i = copies.GetSize() - 1; i >= 0; --i)
      if (CDoItem *added = CDoItemRestoreLayer::CreateAdded(handler, copies[i], nullptr)) group->AddChild(added);
  } catch (const UCException &e) {
    // Nothing pasted stays without its undo step.
    delete group;
    for (int i = copies.GetSize() - 1; i >= 0; --i) page->DeleteLayer(copies[i], 1);
    // Error 8 goes on to the caller; other errors caught here are shown and answered with 3.
    if (e.GetErrorCode() == 8) throw;
    UCException shown(e);
    shown.doAlert(nullptr);
    return 3;
  }
  if (copies.GetSize() > 0) {
    layers->SetCurrentLayer(copies[0], 0, 1);
    layers->RefreshLowerStatus();
  }
  if (group->GetChildCount() == 0) {
    delete group;
    return 3;
  }
  // From here the undo manager holds the group, so it must not be deleted below this line.
  handler->GetDoManager()->AddItem(group);
  // Clearing comes first; after the area has picked its strokes it would undo that choice.
  handler->ClearVectorSelection(0);
  if (p.area && p.area->GetState() != 0) p.area->SelectVectorStrokes();
  handler->UpdateAllViews(0, 0x30000, nullptr);
  handler->BackupLayer(copies.GetSize() ? copies[0] : nullptr, 0);
  return 1;
}
