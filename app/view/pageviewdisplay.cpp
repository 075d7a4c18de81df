// The two display lists a view renders from, the target and other-layer options that shape them, the
// preview layer, and where a new layer goes in the page.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/rulercontrol.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"

namespace {

inline constexpr uint32_t kHideOthersForTool = 0x100;
inline constexpr int kEventLayerList = 7;
inline constexpr int kEventViewChanged = 9;

bool IsPageInformation(const QVLayer *l) {
  return l->GetLayerType() == QVKIND_TEXT && l->GetLayerCategory() == QVCATEGORY_TEMPLATE;
}

// These two kinds skip the visibility tests alone. Zero transparency, the target rules and, for
// QVKIND_TOMBOW, the page's dimension setting can still keep them out of a list.
bool IsShownEvenHidden(const QVLayer *l) {
  return l->GetLayerType() == QVKIND_TOMBOW || l->GetLayerType() == QVKIND_GRID;
}

// Rebuilds every display list of the views bound to the handler.
void RebuildViewsOf(CPageDocHandler *handler) {
  // Views of one handler share its preview layer and page, so a change there makes the lists of
  // each one stale. Views that are not a CPageView have no such lists and are passed over.
  for (int i = 0; i < handler->GetViewCount(); ++i) {
    if (auto *view = dynamic_cast<CPageView *>(handler->GetView(i))) {
      view->RebuildLayerArray();
      view->RebuildCurrentLayerArray();
    }
  }
}

}  // namespace

// Fills dst with what this view draws, bottom layer first. The page is walked from its highest
// index down, so a folder, which lies above its members, has set the opacity for their level
// before they are reached. With flag 1 a target hides the layers outside it whatever the show
// options say; a navigator ignores hiding altogether but still dims those layers. Render settings
// are written on the page's own layers, so a later build overwrites those of an earlier one.
void CPageView::BuildDisplayLayerArray(QVLayerArray &dst, QVLayerArray &page, int flag) {
  if (!docHandler) return;
  QVLayer *const target = Target();
  int hideOthers = 0;
  if (target && !isNavigator)
    hideOthers = flag == 1 || (toolDisplayFlags & kHideOthersForTool) ? 1 : (showOutside || showOtherLayer) ? 0 : 1;

  // Opacity by palette indent, 0-256; the target's own levels are never dimmed by its folders.
  int opacity[256] = {};
  opacity[0] = 256;
  if (target)
    for (int k = 0; k <= std::min(target->GetPaletteIndent() + 1, 255); ++k) opacity[k] = 256;

  // The two arrays run in parallel: moveCopies[k] is the moved copy of the layer whose id is
  // moveIds[k].
  UCTArray<int32_t> moveIds;
  QVLayerPtrArray moveCopies;
  if (docHandler->HasFloatMove()) docHandler->GetFloatMoveLayers(moveIds, moveCopies);
  QVLayer *const preview = docHandler->GetPreviewLayer();
  QVLayer *const pageCurrent = page.GetCurrentLayer();
  const QVPageDocument *doc = GetPageDocument();
  const int cropMarksOn = doc && doc->GetPageInfo()->IsEnableDimension();
  QVLayer *current = nullptr;
  std::vector<QVLayer *> information;
  // Met from the top, each shown layer goes below those before it; gathered top first and put into
  // the list once at the end, so a rebuild stays linear in the page's layers.
  std::vector<QVLayer *> shownTopFirst;
  shownTopFirst.reserve(static_cast<size_t>(page.GetCount()) + 2);

  for (int i = page.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = page.GetLayer(i);
    const uint32_t kind = l->GetLayerType();
    const int folder = l->IsFolderLayer() == 1;
    // Captures i by reference and counts on the loop's own decrement. For a folder at 9 with three
    // members at 8, 7 and 6, i becomes 6 and the next pass looks at 5.
    const auto skipMembers = [&] {
      if (folder) i -= page.GetLowerIndentLayer(l, 0);
    };

    // With no tool flag set, these texts bypass the visibility, opacity and target tests below and
    // obey just the three show options. An attribute in none of the three groups, such as 0, is
    // listed whatever the options are. With a tool flag set they are treated as ordinary layers.
    if (IsPageInformation(l) && toolDisplayFlags == 0) {
      const uint32_t a = l->GetTextAttribute();
      const bool title = a == 1 || a == 4 || a == 5 || a == 8, number = a == 3 || a == 7, nombre = a == 2 || a == 6;
      if (!((title && !showStoryName) || (number && !showPageNumber) || (nombre && !showNombre)))
        information.push_back(l);
      continue;
    }
    if (kind == QVKIND_TOMBOW && !cropMarksOn) continue;
    if (folder) {
      // Folders around the target may already have lowered these levels, so they are put back to
      // full when the target is met, before its members read them.
      if (l == target) {
        for (int k = 0; k <= std::min(l->GetPaletteIndent() + 1, 255); ++k) opacity[k] = 256;
      } else {
        QVLayerArray::SetTransMatrix(l, opacity);
      }
    }
    // The target and the current layer pass though hidden, so that moved copies and the preview
    // can still take their place in the list. Whether the layer itself is listed is decided
    // further down by IsEssentialVisibility.
    if (!l->IsVisibility() && !IsShownEvenHidden(l) && l != target && l != pageCurrent) {
      skipMembers();
      continue;
    }
    const int level = std::min(l->GetPaletteIndent(), 255);
    const int rulerIn = l->IsRulerInLayer() == 1;
    if (!rulerIn && l->GetTransparency() <= 0) continue;
    // Both factors use 256 as full, so 128 under a level of 128 gives 64. Rounding is downward:
    // transparency 1 under 128 gives 0, and the layer is dropped with its members.
    int shown = (opacity[level] * l->GetTransparency()) >> 8;
    if (!rulerIn && shown == 0) {
      skipMembers();
      continue;
    }
    // A ruler inside a bitmap folder layer is drawn with that layer's colours and opacity instead
    // of its own, which is also why the zero-opacity tests above let rulers through.
    QVLayer *holder = nullptr;
    if (rulerIn)
      if (QVLayer *up = page.GetUpperIndentLayer(l); up && up->IsBitmapFolderLayer() == 1) holder = up;
    // Common layers, the target and layers inside the target keep their full strength. Others are
    // left out or scaled by otherLayerAlpha: a shown value of 256 with an alpha of 64 becomes 64.
    if (!l->IsCommonLayer() && target && l != target && !l->IsThisParentLayer(target)) {
      if (hideOthers) continue;
      shown = (shown * otherLayerAlpha) >> 8;
    }

    try {
      for (int k = 0; k < moveIds.GetSize(); ++k) {
        if (moveIds[k] != l->GetLayerID()) continue;
        // The copy takes the source's present transparency at each rebuild. Pushed before its
        // source in a top-first list, it ends up above it.
        moveCopies[k]->SetTransparency(l->GetTransparency());
        shownTopFirst.push_back(moveCopies[k]);
        break;
      }
      if (l == pageCurrent) {
        if (preview) {
          preview->SetPaletteIndent(l->GetPaletteIndent());
          shownTopFirst.push_back(preview);
        }
        current = l;
      }
      l->SetInRender(1);
      if (holder) {
        // The holder sits one level above the ruler, so its own level is level - 1. With opacity
        // 128 there and a holder transparency of 128 the ruler gets 64. At level 0 there is no
        // such entry, and reading it would run off the front of the table.
        const int h = level == 0 ? holder->GetTransparency() : (opacity[level - 1] * holder->GetTransparency()) >> 8;
        l->SetRenderSettings(holder->IsColorize(), holder->GetMainColor(), holder->GetSubColor(), h);
      } else {
        l->SetRenderSettings(l->IsColorize(), l->GetMainColor(), l->GetSubColor(), shown);
      }
      if (l->IsEssentialVisibility() == 1 || IsShownEvenHidden(l)) shownTopFirst.push_back(l);
    } catch (const std::bad_alloc &) {
      // A layer that could not take its copy or preview is shown all the same.
      if (shownTopFirst.empty() || shownTopFirst.back() != l) shownTopFirst.push_back(l);
    }

    // A closed folder drawn from its preview stands for its members.
    if (l->IsNormalFolderLayer() == 1 && l != target &&
        (toolDisplayFlags == 0 || ((toolDisplayFlags & kHideOthersForTool) && kind == QVKIND_TEXT_FOLDER)) &&
        l->IsUsePreview() == 1 && !l->IsOpen() && !l->IsEdit())
      skipMembers();
  }

  // Insertion at -1 appends on top, so walking the gathered layers backwards restores the page's
  // order. The information texts follow and so lie above everything else.
  for (auto it = shownTopFirst.rbegin(); it != shownTopFirst.rend(); ++it) dst.SimpleInsert(*it, -1);
  for (QVLayer *text : information) {
    if (text == pageCurrent && preview) {
      preview->SetPaletteIndent(text->GetPaletteIndent());
      dst.SimpleInsert(preview, -1);
    }
    dst.SimpleInsert(text, -1);
  }
  // The index is looked up after all insertions, because the preview, moved copies and skipped
  // layers make it differ from the index in the page.
  if (current) dst.SetSimpleCurrentIndex(dst.GetIndex(current), nullptr);
}

void CPageView::RebuildLayerArray() {
  // The new list is built completely before the old one is deleted, so an exception on the way
  // leaves the view with its former list. Without a page the result is an empty list, not null.
  auto fresh = std::make_unique<QVLayerArray>(0);
  if (QVLayerArray *page = GetLayerArray()) BuildDisplayLayerArray(*fresh, *page, 0);
  ArrangeOutputPreview(*fresh);
  delete displayLayers;
  displayLayers = fresh.release();
}

void CPageView::RebuildCurrentLayerArray() {
  auto fresh = std::make_unique<QVLayerArray>(0);
  if (QVLayerArray *page = GetLayerArray()) BuildDisplayLayerArray(*fresh, *page, 1);
  delete currentDisplayLayers;
  currentDisplayLayers = fresh.release();
  // Runs after the swap, so the ruler controls find the new list in place and not the deleted one.
  if (auto *rulers = static_cast<CRulerControlMng *>(controlLayers[PAGEVIEW_CONTROL_RULER_MANAGER]))
    rulers->Sync(this);
}

void CPageView::SetPreviewLayer(QVLayer *layer) {
  if (!docHandler) return;
  docHandler->SetPreviewLayer(layer);
  RebuildViewsOf(docHandler);
}

CPageDocHandler *CPageView::DeletePreviewLayer() {
  if (!docHandler) return nullptr;
  // The order matters: the display lists hold plain pointers to the preview, so it is detached,
  // the lists of all the handler's views are rebuilt without it, and then it is deleted. Deleting
  // first would leave those lists pointing at freed memory.
  if (QVLayer *preview = docHandler->GetPreviewLayer()) {
    docHandler->SetPreviewLayer(nullptr);
    RebuildViewsOf(docHandler);
    delete preview;
  }
  return docHandler;
}

// ---- target and other layers

void CPageView::SetTargetLayer(QVLayer *layer) {
  if (layer == Target()) return;
  targetLayer.Keep(layer);
  QVLayerArray *page = GetLayerArray();
  if (layer && page) {
    QVLayerPtrArray members;
    page->GetLowerIndentLayer(layer, 0, members);
    // A target with members gets its first one as current layer, so the current layer lies inside
    // the target. An empty target leaves the current layer as it was.
    if (members.GetSize() > 0) {
      page->SetCurrentLayer(members[0], 0, 0);
      docHandler->BackupLayer(members[0], 1);
    }
  }
  // This call refreshes the view even when showOutside was already 0, whereas SetShowOtherLayer
  // returns at once when its value does not change.
  SetShowOutside(0, 0);
  SetShowOtherLayer(1);
}

QVLayer *CPageView::Target() {
  // A kept target may have left the page since it was set, so the functions here ask through this
  // method and do not read targetLayer directly. A target that is gone is forgotten and null is
  // returned.
  if (!targetLayer.IsGone(GetPageDocument())) return targetLayer.Peek();
  targetLayer.Clear();
  // Asked perhaps from inside a render or a step that took the layer out: the window's answer waits.
  if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) ::PostMessageA(parent, PAGEVIEW_TARGET_GONE, 0, 0);
  return nullptr;
}

void CPageView::SetShowOutside(int value, int forcing) {
  // Forced on, showOutside brings showOtherLayer with it; SetShowOtherLayer does the reverse and
  // turns showOutside off. That call passes value 0, so this condition fails and the two do not
  // call each other in circles.
  if (forcing == 1 && value == 1 && value != showOutside) showOtherLayer = 1;
  showOutside = value;
  ApplyLayout();
  UpdateBaseImage(1);
  InvalidateDocRect(nullptr);
  RenderOverlay(1);
}

void CPageView::SetShowOtherLayer(int value) {
  if (value == showOtherLayer) return;
  showOtherLayer = value;
  InvalidateDocRect(nullptr);
  if (!showOtherLayer && showOutside) SetShowOutside(0, 1);
}

void CPageView::SetOtherLayerAlpha(int value) {
  if (value == otherLayerAlpha) return;
  // Scale of 256: at 128 a layer outside the target is drawn at half its strength, at 256 it is
  // not dimmed.
  otherLayerAlpha = value;
  Update(PAGEVIEW_RENDER, nullptr);
  InvalidateAll();
  if (!isNavigator)
    if (CBaseApp *app = GetApp()) app->FireEvent(kEventViewChanged, 0, this, this);
}

// ---- where a new layer goes

int CPageView::CalcNewLayerIndex(CPageView *view, QVPageDocument *page, QVLayer *n, int flag, QVLayerArray *array) {
  // Finds a reference layer r, gives n its indent and returns the index n is to take. Index ri + 1
  // puts n just above r, ri puts it just below, and -1 puts it on top of the page. A list handed
  // in by the caller is judged by its own current layer, without the view's target.
  const bool given = array != nullptr;
  if (!array) array = page ? page->GetLayerArray() : nullptr;
  QVLayer *r = array ? array->GetCurrentLayer() : nullptr;
  if (!r) {
    n->SetPaletteIndent(0);
    return -1;
  }
  int ri = array->GetCurrentIndex();
  int i = ri + 1;

  QVLayer *target = view ? view->Target() : nullptr;
  // With the current layer outside the target, the reference moves so that n lands in the target.
  // When the current layer lies above the target, or the target is empty, the target itself is the
  // reference; otherwise n goes just below one of its direct members.
  if (target && !given && target != r && !r->IsThisParentLayer(target)) {
    const int ti = array->GetIndex(target);
    QVLayerPtrArray members;
    array->GetLowerIndentLayer(target, 0, members);
    if (ti < ri || members.GetSize() == 0) {
      r = target;
      ri = ti;
      i = ri + 1;
    } else {
      for (int k = members.GetSize() - 1; k >= 0; --k) {
        // Deeper descendants are passed over, since n copies the indent of its reference and would
        // end up inside a nested folder.
        if (members[k]->GetPaletteIndent() != target->GetPaletteIndent() + 1) continue;
        r = members[k];
        ri = array->GetIndex(r);
        i = ri;
        break;
      }
    }
  }

  if (n->GetLayerCategory() != r->GetLayerCategory()) {
    n->SetPaletteIndent(0);
    return -1;
  }
  // Handled before the general folder rule, which would put n inside an open folder. A frame
  // folder instead goes beside the current frame folder, or above the one that holds the current
  // layer.
  if (n->GetLayerType() == QVKIND_FRAME_FOLDER) {
    if (r->GetLayerType() == QVKIND_FRAME_FOLDER) {
      n->SetPaletteIndent(r->GetPaletteIndent());
      return ri + 1;
    }
    if (QVLayer *frame = r->IsFrameChild()) {
      n->SetPaletteIndent(frame->GetPaletteIndent());
      return array->GetIndex(frame) + 1;
    }
  }
  if (r->IsNormalFolderLayer() == 1) {
    // Members lie below their folder, so taking the folder's index makes n its top member: with
    // the folder at 6, n goes to 6 and the folder moves up to 7. A closed folder that is not the
    // target gets n above it, at the same indent.
    if (r->IsOpen() || r == target) {
      n->SetPaletteIndent(r->GetPaletteIndent() + 1);
      return ri;
    }
    n->SetPaletteIndent(r->GetPaletteIndent());
    return ri + 1;
  }
  const bool rulerIn = r->IsRulerInLayer() == 1;
  // Placed next to the ruler, n would split it from the layer that holds it. With the holder at 5
  // and its ruler at 4, n goes to 6 with the holder's indent.
  if (rulerIn && (n->GetLayerClass() != QVCATEGORY_RULER || n->GetLayerType() == QVKIND_TEXT_FRAME_V4)) {
    if (QVLayer *up = array->GetUpperIndentLayer(r)) {
      n->SetPaletteIndent(up->GetPaletteIndent());
      return array->GetIndex(up) + 1;
    }
  }
  if (!rulerIn && r->IsBitmapFolderLayer() == 1 && n->IsRulerLayer() == 1) {
    n->SetPaletteIndent(r->GetPaletteIndent() + 1);
    return ri;
  }
  n->SetPaletteIndent(r->GetPaletteIndent());
  return flag == 1 ? FindSelectedRunEnd(array, r, i) : i;
}

int CPageView::GetNewLayerIndex(QVLayer *layer, int flag, QVLayerArray *array) {
  return CalcNewLayerIndex(this, GetPageDocument(), layer, flag, array);
}

// Placement for a named folder: n becomes its top member, unless the current layer is already
// inside, in which case the usual rule places n near that layer. Frame folders and flag 1 ignore
// the folder and go by the current layer. As in CalcNewLayerIndex, n's indent is set along with
// the index.
int CPageView::CalcInsertIndexIn(QVLayer *n, QVLayer *folder, int flag) {
  QVPageDocument *page = GetPageDocument();
  QVLayerArray *array = page ? page->GetLayerArray() : nullptr;
  if (!array) return -1;
  QVLayer *c = array->GetCurrentLayer();
  if (folder && n->GetLayerType() != QVKIND_FRAME_FOLDER && flag != 1) {
    if (auto *f = dynamic_cast<QVFolderLayer *>(folder)) f->FolderOpen(0);
    if (c && c->IsThisParentLayer(folder)) return GetNewLayerIndex(n, 0, nullptr);
    n->SetPaletteIndent(folder->GetPaletteIndent() + 1);
    return array->GetIndex(folder);
  }
  if (c) {
    // Here n goes above a current frame folder even if that is open, where CalcNewLayerIndex would
    // put an ordinary layer inside it.
    if (c->GetLayerType() == QVKIND_FRAME_FOLDER) {
      n->SetPaletteIndent(c->GetPaletteIndent());
      return array->GetIndex(c) + 1;
    }
    if (QVLayer *frame = c->IsFrameChild()) {
      n->SetPaletteIndent(frame->GetPaletteIndent());
      return array->GetIndex(frame) + 1;
    }
    if (c->IsNormalFolderLayer() == 1 && n->IsNormalFolderLayer() == 1) {
      n->SetPaletteIndent(c->GetPaletteIndent());
      return array->GetIndex(c) + 1;
    }
  }
  return CalcNewLayerIndex(this, page, n, 0, nullptr);
}

// Searches from the top, so where frames overlap the uppermost visible, unlocked one wins. Null
// means no frame holds the point.
QVLayer *CPageView::GetLayerForNewObject(const UCPoint &at) {
  QVPageDocument *page = GetPageDocument();
  QVLayerArray *array = page ? page->GetLayerArray() : nullptr;
  if (!array) return nullptr;
  for (int i = array->GetCount() - 1; i >= 0; --i) {
    auto *folder = dynamic_cast<QVFrameFolderLayer *>(array->GetLayer(i));
    if (!folder || folder->IsEssentialVisibility() != 1 || folder->IsEssentialLocked() != 0) continue;
    // Each folder has its own coordinates, so the page point is converted anew for each. The
    // qualified name calls that base's conversion directly, bypassing any override.
    const UCPointD inLayer = folder->QVRulerFunction::PageToLayer(UCPointD(at.x, at.y));
    UCPoint point(static_cast<int32_t>(inLayer.x), static_cast<int32_t>(inLayer.y));
    if (folder->SearchPixelForFrame(&point, 1)) return folder;
  }
  return nullptr;
}

QVLayer *CPageView::CreateNewLayer(PAGEVIEW_NEWLAYER &rec) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return nullptr;
  const bool frameLine = rec.kind == QVKIND_FRAME_LINE && rec.category == 1;
  // A frame line of the ordinary category is drawn into a 2-bit raster that holds the frame-line ruler.
  const uint32_t kind = frameLine ? uint32_t{QVKIND_RASTER_V3} : rec.kind;
  const int bits = frameLine ? 2 : rec.bitCount;
  const double resolution = frameLine ? page->GetPageInfo()->GetBaseResolution() : rec.resolution;
  QVLayer *n = page->CreateNewLayer(0, 0, bits, resolution, rec.name, kind, rec.extra);
  if (!n) return nullptr;
  // Holds the layer until InsertLayer has returned, so an exception before then frees it. From the
  // release on, the page owns it.
  std::unique_ptr<QVLayer> owned(n);
  QVLayerArray *array = page->GetLayerArray();
  QVLayer *c = array->GetCurrentLayer();
  const uint32_t cat = rec.category;
  if (n->IsNormalFolderLayer() == 1 &&
      (kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER || kind == QVKIND_FRAME_FOLDER)) {
    n->SetLayerCategory(1);
  } else if ((cat == 1 || cat == QVCATEGORY_MASK || cat == QVCATEGORY_SELECT_AREA) && c &&
             (c->IsBitmapFolderLayer() == 1 || c->IsRulerInLayer() == 1) && n->GetLayerClass() == QVCATEGORY_RULER) {
    CBaseApp *app = GetApp();
    const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
    const QVMain *main = QVMain::GetMain();
    // The colour comes from the preferences, then from QVMain, and is 0 when neither exists.
    n->SetMainColor(prefs ? prefs->m_pageCurrentRulerColor : main ? main->m_currentRulerColor : 0);
    n->SetLayerCategory(cat);
    if (n->GetLayerType() == QVKIND_FRAME_LINE) n->SetTransparency(256);
    if (c->IsBitmapFolderLayer() == 1 && !c->IsOpen()) {
      c->OpenClose(0);
      c->SetLayerizeRuler(1);
    }
  }
  int index = -1;
  switch (n->GetLayerClass()) {
    case QVCATEGORY_ORDINARY:
    case QVCATEGORY_GUIDE:
    case QVKIND_COLOR:
    case QVCATEGORY_MASK:
    case QVCATEGORY_SELECT_AREA:
    case QVCATEGORY_RULER:
      index = CalcNewLayerIndex(this, page, n, 0, nullptr);
      break;
    // Classes not named above keep index -1, go on top of the page and are selected.
    default:
      n->Select(1);
      break;
  }
  rec.index = page->InsertLayer(n, index, 1);
  owned.release();
  docHandler->BackupLayer(n, 1);
  if (CBaseApp *app = GetApp()) app->FireEvent(kEventLayerList, 0, nullptr, nullptr);

  QVLayer *ruler = nullptr;
  if (frameLine) {
    ruler = n->CreateLowerRuler(QVKIND_FRAME_LINE);
    if (!ruler) return n;
    n->SetLayerizeRuler(1);
    if (auto *f = dynamic_cast<QVFolderLayer *>(n)) f->FolderOpen(0);
  } else {
    ruler = n->CreateLowerRuler(QVKIND_RULER);
  }
  // The index is read after n is in the page. The ruler takes n's slot and so lies directly below
  // it: with n at 4, the ruler goes to 4 and n moves to 5.
  if (ruler) page->InsertLayer(ruler, array->GetIndex(n), 0);

  // Tests the requested kind, so a frame line does not switch snapping on. The controls are
  // refreshed just when the setting changes.
  if (rec.kind == QVKIND_RULER && !IsSnapRulerLayer()) {
    SetSnapRulerLayer(1);
    UpdateViewControls();
  }
  return n;
}
