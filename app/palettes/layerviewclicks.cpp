// What the pointer does in a layer view: header buttons, row clicks and the selection, visibility and
// selection sweeps, the solo view, renaming, colours and the menus.
#include <algorithm>

#include "app/controls/menu.h"
#include "app/commands/hiddenmenus.h"
#include "app/dialogs/colorsettingsdlg.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"
#include "app/palettes/palettes.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerscope.h"
#include "core/layers/qvlayerutility.h"
#include "platform/ulw/ulhooks.h"

namespace {

// Indexed by section. The fifth section has no entry, so callers test for a section below 4 before
// they read it.
constexpr int kNewLayerCommands[4] = {40552, 40553, 40554, 40555};

// GetAsyncKeyState reads the physical buttons, so the button swap has to be applied here. It needs
// no messages to be fetched, which lets the press loops below wait for the release without running
// the queue.
int primaryDown() {
  const int vk = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

// GetKeyState reports the keys as of the last message this thread fetched, with the down bit as
// the sign of the result.
int keyDown(int vk) { return GetKeyState(vk) < 0; }

// Null while there is no application object; callers test it and fall back to a default.
CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// Pushes a modification only while GetVisibleAtRead() gives -1. The sweep, the solo view and row
// clicks go through here, whereas the visibility menu calls PushModify directly.
void markModified(QVLayer *l) {
  if (l->GetVisibleAtRead() == -1) l->PushModify();
}

// The folders enclosing the layer, nearest first.
void parentsOf(QVLayerArray &layers, QVLayer *l, QVLayerPtrArray &out) {
  out.SetSize(0);
  int index = 0;
  // index is handed from one call to the next, so each search goes on from the folder just found.
  for (QVLayer *up = layers.GetFirstUpperIndentLayer(l, index); up; up = layers.GetNextUpperIndentLayer(up, index))
    out.Add(up);
}

// Makes the layer's hidden folders visible; without any, the layer takes its folders' visibility.
void showParents(QVLayerArray &layers, QVLayer *l) {
  QVLayerPtrArray parents;
  parentsOf(layers, l, parents);
  QVLayer *last = nullptr;
  for (int i = 0; i < parents.GetSize(); ++i)
    if (!parents[i]->IsVisibility()) {
      parents[i]->SetVisibility(1);
      markModified(parents[i]);
      // The folders come nearest first, so this ends as the outermost one that was hidden, and a
      // single refresh starts from there.
      last = parents[i];
    }
  if (last)
    layers.RefreshLowerStatus(last);
  else
    layers.SetUpperVisibility(l);
}

// In a list in page order, the index below the layers deeper than the folder at i.
int skipLower(const QVLayerPtrArray &list, int i) {
  // A folder's contents stand before it in the list with a larger indent. The scan runs down until
  // it meets a layer at the folder's own indent or less, or the start of the list.
  const int indent = list[i]->GetPaletteIndent();
  int j = i - 1;
  while (j >= 0 && list[j]->GetPaletteIndent() > indent) --j;
  // For indents 0, 1, 2, 0 and the folder at index 3, the scan stops at index 0 and 1 is returned;
  // the caller's own --i then goes on with index 0. A folder with nothing inside gives back i
  // itself.
  return j + 1;
}

// The pointer's position now, not that of a message. It may lie outside the client area, which the
// sweep uses to decide on scrolling.
POINT cursorIn(HWND hwnd) {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(hwnd, &p);
  return p;
}

}  // namespace

// ---- header and row presses

int CLayerView::OnLButtonDown(POINT pt, int doubleClick) {
  // The focus leaves an open rename before anything else happens, even for a press that then hits
  // nothing.
  if (m_renameEdit.IsValid() && ::GetFocus() == m_renameEdit) ::SetFocus(m_hWnd);
  if (CBaseWindow::OnLButtonDown(pt, doubleClick)) return 1;
  LayerViewHit hit;
  if (!HitTest(pt, hit)) return 0;
  // The press handlers work on the active page, so a view showing another page takes the press and
  // does nothing with it.
  if (!ShowsFrontPage()) return 1;
  LayerPageContext c = ActiveLayerPage();
  // Delayed undo work is flushed before the press can change layers or add items of its own.
  if (c) c.handler->GetDoManager()->FlushDelayed();
  if (hit.flags & LayerViewHit::kHeader)
    PressHeader(hit, doubleClick);
  else if (c)
    PressRow(hit, pt, doubleClick);
  return 1;
}

// The window is painted at once because the press loop that calls this dispatches no messages, and
// a mere invalidation would wait until the button is up.
void CLayerView::DrawHeaderButtonState(const LayerViewHit &hit, int pressed) {
  m_pressedButton = pressed;
  m_pressedHit = hit;
  RedrawHot(hit);
  ::UpdateWindow(m_hWnd);
}

void CLayerView::PressHeader(const LayerViewHit &hit, int doubleClick) {
  const uint32_t button = hit.flags & (LayerViewHit::kTriangle | LayerViewHit::kNewLayer |
                                       LayerViewHit::kSelectToLayer | LayerViewHit::kLayerToSelect);
  // On the header outside its buttons only a double click counts, and it folds the section. A
  // single click there is left to the release, which may open the new-layer menu.
  if (!button) {
    if (doubleClick && ActiveLayerPage()) {
      m_sectionOpen[hit.section] ^= 1;
      Update(0, nullptr);
    }
    return;
  }
  DrawHeaderButtonState(hit, 1);
  int over = 1;
  // Polls until the release and redraws only when the pointer enters or leaves the button. The
  // whole hit is compared, section and rectangle included, so the same button of another section
  // does not count.
  while (primaryDown()) {
    LayerViewHit now;
    const int same = HitTest(cursorIn(m_hWnd), now) && now == hit;
    if (same != over) {
      over = same;
      DrawHeaderButtonState(hit, same);
    }
    ::Sleep(1);
  }
  // Tested once more after the release, since the pointer may have moved after the last poll. This
  // result alone decides whether the button acts.
  LayerViewHit now;
  over = HitTest(cursorIn(m_hWnd), now) && now == hit;
  DrawHeaderButtonState(hit, 0);
  m_pressedHit = LayerViewHit{};
  // The loop only polled the button, so the release message is still to come. The flag makes
  // OnLButtonUp swallow it instead of taking it for a click on whatever is now under the pointer.
  m_dragDone = 1;
  if (!over) return;
  CBaseApp *app = GetApp();
  if (button == LayerViewHit::kTriangle) {
    m_sectionOpen[hit.section] ^= 1;
    Update(0, nullptr);
  } else if (button == LayerViewHit::kNewLayer) {
    if (app && hit.section < 4) app->DispatchCommand(kNewLayerCommands[hit.section]);
  } else if (button == LayerViewHit::kSelectToLayer) {
    if (app) app->DispatchCommand(40407);
  } else if (app) {
    app->DispatchCommand(40408);
  }
}

void CLayerView::PressRow(const LayerViewHit &hit, POINT pt, int doubleClick) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = LayerAt(hit.section, hit.row);
  if (!c || !layer) return;
  // A floating move is committed and the change event fired before this press can alter the
  // selection, the visibility or the current layer.
  c.handler->CommitFloatMove(c.view);
  c.handler->FireChangedEvent();
  const int editMode = c.handler->GetEditMode();
  // In any other edit mode a double click goes on as an ordinary press.
  if (doubleClick && editMode == 0) {
    DoubleClickRow(hit);
    return;
  }
  if ((hit.flags & LayerViewHit::kEye) && keyDown(VK_MENU)) {
    SoloView(hit);
    return;
  }
  if (hit.flags & (LayerViewHit::kEye | LayerViewHit::kMark)) {
    Sweep(hit);
    return;
  }
  // Folding waits for the release in OnLButtonUp. Returning here keeps the triangle from selecting
  // the row or starting a drag.
  if (hit.flags & LayerViewHit::kFolderTriangle) return;
  // An unselected row is selected on the press, so that a drag takes it along. A selected one
  // waits until the button is up without a drag: with three layers selected, pressing one of them
  // can still drag all three, and only a plain click reduces the selection.
  const int wasSelected = layer->IsSelected();
  if (!wasSelected) {
    SelectClick(hit.section, hit.row, keyDown(VK_CONTROL), keyDown(VK_SHIFT));
    ::UpdateWindow(m_hWnd);
  }
  // Whatever waits in the queue runs first; a release among it ends the press. Moves are only dropped:
  // the press watches the pointer itself. The button is read once the queue is empty, so that input
  // arriving meanwhile does not keep the queue from running dry.
  int ended = 0;
  MSG msg;
  while (!ended && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_MOUSEMOVE) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    // The release has already been dispatched at this point, so OnLButtonUp has run for it and no
    // drag may begin.
    if (msg.message == WM_LBUTTONUP) ended = 1;
  }
  if (!ended && !primaryDown()) ended = 1;
  // The queue may have closed the page or changed its layers.
  LayerPageContext after = ActiveLayerPage();
  // The old layer pointer is only looked up here, not followed, because the layer may be gone.
  // With no page left, after.layers is null and differs from c.layers, so the second test is not
  // reached.
  if (after.layers != c.layers || after.layers->GetIndex(layer) < 0) return;
  if (!ended && after.handler->GetEditMode() == 0) {
    // The pointer must leave this square before a drag begins. PtInRect leaves out the right and
    // bottom edges, so for a press at x = 100 the values 90 to 109 are still, while 89 or 110
    // starts the drag.
    const RECT still{pt.x - 10, pt.y - 10, pt.x + 10, pt.y + 10};
    while (primaryDown()) {
      const POINT now = cursorIn(m_hWnd);
      if (!::PtInRect(&still, now)) {
        // The drag gets the press point, not the present one, so it starts from the row that was
        // pressed. Returning skips the click below, and the selection stays as it was dragged.
        DragLayers(pt);
        return;
      }
      ::Sleep(1);
    }
  }
  if (wasSelected) {
    // The row is looked up again because the messages handled above may have moved the layer; -1
    // means it is no longer listed.
    const int row = RowOfLayer(layer, nullptr);
    if (row >= 0) SelectClick(hit.section, row, keyDown(VK_CONTROL), keyDown(VK_SHIFT));
  }
}

// ---- selection

namespace {

// A ruler held in a layer may be selected only with other such rulers of the same folder.
int selectionIsValid(QVLayerArray &layers) {
  // Finds the last selected ruler in a layer that is not selected through a folder. Without one,
  // or when it has no enclosing folder, the rule does not apply and the selection passes.
  QVLayer *first = nullptr;
  for (int i = layers.GetCount() - 1; i >= 0 && !first; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (l->IsRulerInLayer() && l->IsSelected() && !l->IsUpperSelected()) first = l;
  }
  if (!first) return 1;
  QVLayer *parent = layers.GetUpperIndentLayer(first);
  if (!parent) return 1;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (l == first || !l->IsSelected()) continue;
    // Every other selected layer must be such a ruler too, selected in its own right and directly
    // in the same folder. Two rulers of one folder pass; one of them together with a bitmap layer
    // fails.
    if (!l->IsRulerInLayer() || l->IsUpperSelected() || layers.GetUpperIndentLayer(l) != parent) return 0;
  }
  return 1;
}

}  // namespace

// Ctrl and Shift extend the selection only while the current layer is in the clicked section.
// Otherwise, or when the extended selection is refused, the click counts as a plain one and makes
// the layer current.
void CLayerView::SelectClick(int section, int row, int ctrl, int shift) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = LayerAt(section, row);
  if (!c || !layer) return;
  QVLayerArray &layers = *c.layers;
  QVLayer *old = layers.GetCurrentLayer();
  int overlay = 0, render = 0, plain = 1;
  {
    // The lock covers the selection and current-layer changes and ends with this block, before the
    // palette and the views are updated.
    QVCallbackLocker lock(&layers);
    if (old && SectionIndexOfCode(SectionOfLayer(old)) == section && (ctrl || shift)) {
      QVLayerPtrArray list;
      SectionLayers(list, section, 0);
      int currentRow = -1;
      for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == old) currentRow = i;
      if (list.GetSize() == 0 || currentRow < 0) return;
      // The selection is kept here so that a forbidden combination can be undone:
      // ClearSelectStatus accepts the new one, RejectSelectStatus goes back to the kept one.
      layers.KeepSelectStatus();
      if (shift) {
        // Shift selects exactly the rows between the current layer and the clicked one, in either
        // direction: current row 5 and a click on row 2 give rows 2 to 5. Other layers of the
        // section are deselected, those of other sections are not touched here.
        for (int i = 0; i < list.GetSize(); ++i) list[i]->Select(0);
        for (int i = std::min(currentRow, row); i <= std::max(currentRow, row); ++i) list[i]->Select(1);
      } else if (layer != old) {
        layer->Select(!layer->IsSelected());
      }
      if (selectionIsValid(layers)) {
        layers.ClearSelectStatus();
        layers.RefreshLowerStatus();
        overlay = 1;
        // Left at 1 after a refusal, so that the plain click below still takes place.
        plain = 0;
      } else {
        layers.RejectSelectStatus();
      }
    }
    if (plain && c.handler->GetEditMode() == 0) {
      layers.SetCurrentLayer(layer, 0, 0);
      // The overlay is redrawn when either the layer being left or the one being entered is drawn
      // there.
      overlay |= c.view->IsOverlayLayer(layer) || (old && c.view->IsOverlayLayer(old));
      // Picking a hidden layer makes it visible. The page image needs rendering for that only if
      // the view renders this layer.
      if (!layer->IsVisibility()) {
        layer->SetVisibility(1);
        markModified(layer);
        render |= c.view->IsRenderLayer(layer);
      }
      c.handler->UpdateExclusionSelections(layer, layer->IsVisibility(), 1);
      c.handler->BackupLayer(layer, 0);
    }
  }
  if (CSelectArea *area = c.handler->GetSelectArea())
    if (area->SelectVectorStrokes()) overlay = 1;
  RefreshPalette();
  QVLayer *now = layers.GetCurrentLayer();
  // The || binds before the ?:, so either a layer pair that needs rendering or a layer just made
  // visible asks for the image. A plain change between two layers that need neither gives word 0
  // with hint 6.
  int word = QVLayer::NeedRenderWithCurrentChange(old, now) || render ? PAGEVIEW_UPDATE_IMAGE : 0;
  if (overlay) word |= PAGEVIEW_UPDATE_OVERLAY;
  c.handler->UpdateAllViews(word & PAGEVIEW_UPDATE_IMAGE ? 0 : 6, word, nullptr);
}

// ---- sweeps and the solo view

void CLayerView::Sweep(const LayerViewHit &hit) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *pressed = LayerAt(hit.section, hit.row);
  if (!c || !pressed) return;
  QVLayerArray &layers = *c.layers;
  const int eye = (hit.flags & LayerViewHit::kEye) != 0;
  int target;
  if (eye) {
    // The target is fixed by the pressed row and given to every row swept. Starting on a visible
    // row hides all rows passed, and those already hidden stay so instead of flipping.
    target = !pressed->IsVisibility();
  } else {
    if (c.handler->GetEditMode() != 0) {
      m_dragDone = 1;
      return;
    }
    QVLayer *current = layers.GetCurrentLayer();
    // With the current layer in another section, the pressed row becomes current first. The target
    // below is then 1, so the sweep goes on to select the rows it passes.
    if (!current || SectionIndexOfCode(SectionOfLayer(current)) != hit.section) {
      SelectClick(hit.section, hit.row, 0, 0);
      ::UpdateWindow(m_hWnd);
    }
    target = pressed == layers.GetCurrentLayer() ? 1 : !pressed->IsSelected();
  }
  int overlay = 0;
  // Gives 1 only when the layer changed, so that rows already in the target state cause no redraw.
  auto apply = [&](QVLayer *l) {
    if (eye) {
      if (l->IsVisibility() == target) return 0;
      l->SetVisibility(target);
      if (l->IsFolderLayer()) layers.RefreshLowerStatus(l);
      c.handler->UpdateExclusionSelections(l, target, 0);
      markModified(l);
      // A layer made visible inside a hidden folder would still not show, so its folders are
      // opened to view as well.
      if (target) showParents(layers, l);
      return 1;
    }
    // The current layer is passed over and keeps its selection whatever the target is.
    if (l == layers.GetCurrentLayer() || l->IsSelected() == target) return 0;
    l->Select(target);
    if (l->IsFolderLayer())
      layers.RefreshLowerStatus(l);
    else
      layers.SetUpperSelect(l);
    overlay |= c.view->IsOverlayLayer(l);
    return 1;
  };
  // During the sweep only the list is repainted; the update of the page views follows once after
  // the release.
  auto redraw = [&]() {
    DrawImage();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  };
  // The pressed row first; then each row the pointer comes to in the same section.
  QVLayer *lastLayer = pressed;
  if (apply(pressed)) redraw();
  while (primaryDown()) {
    const POINT now = cursorIn(m_hWnd);
    LayerViewHit over;
    const int onRow = HitTest(now, over) && (over.flags & LayerViewHit::kRow);
    if (!onRow) {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      // Only leaving the view above or below scrolls it; leaving sideways gives 0. The list moves
      // by one row or header at a time with a pause of 100 ms.
      const int dir = now.y < client.top ? -1 : now.y >= client.bottom ? 1 : 0;
      if (dir && Scroll(dir, 1)) {
        ::UpdateWindow(m_hWnd);
        ::Sleep(100);
        // The rows have moved under the pointer, so the next one it meets is considered afresh.
        lastLayer = nullptr;
      }
    } else if (over.section == hit.section) {
      QVLayer *l = LayerAt(over.section, over.row);
      if (l && l != lastLayer && apply(l)) redraw();
      // Remembered even when nothing changed, so a pointer at rest does not apply the target again
      // on each pass.
      lastLayer = l;
    }
    ::Sleep(1);
  }
  RefreshPalette();
  if (eye) {
    c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  } else {
    if (CSelectArea *area = c.handler->GetSelectArea())
      if (area->SelectVectorStrokes()) overlay = 1;
    if (overlay) c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
  m_dragDone = 1;
}

void CLayerView::SoloView(const LayerViewHit &hit) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *pressed = LayerAt(hit.section, hit.row);
  if (!c || !pressed) return;
  QVLayerArray &layers = *c.layers;
  m_dragDone = 1;
  // Pressing a visible row again while the record still fits the section ends the solo view and
  // brings the saved visibilities back.
  if (pressed->IsVisibility() && m_recover.Matches(hit.section)) {
    m_recover.Restore();
  } else {
    // A hidden row pressed while the record fits keeps that record. Solo A, then solo B, then
    // press B again: the state from before A returns, not the one where only A was visible.
    if (pressed->IsVisibility() || !m_recover.Matches(hit.section)) m_recover.Save(hit.section);
    QVLayerPtrArray list;
    SectionLayers(list, hit.section, 1);
    // The list is walked from its end, so a folder is met before its contents and skipLower can
    // pass over them.
    for (int i = list.GetSize() - 1; i >= 0; --i) {
      QVLayer *l = list[i];
      if (l == pressed) {
        if (l->IsFolderLayer()) i = skipLower(list, i);
        continue;
      }
      // A folder enclosing the pressed layer must stay visible. Its contents are not skipped, so
      // the pressed layer's neighbours in it are still hidden one by one.
      if (pressed->IsThisParentLayer(l)) continue;
      if (l->IsVisibility()) {
        l->SetVisibility(0);
        markModified(l);
      }
      // Hiding the folder is enough; this loop leaves the visibilities inside it alone.
      if (l->IsFolderLayer()) i = skipLower(list, i);
    }
    pressed->SetVisibility(1);
    markModified(pressed);
    showParents(layers, pressed);
  }
  layers.RefreshLowerStatus();
  c.handler->UpdateAllViews(254, PAGEVIEW_UPDATE_ALL, nullptr);
  DrawImage();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- double clicks: settings, rename, colours

void CLayerView::DoubleClickRow(const LayerViewHit &hit) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = LayerAt(hit.section, hit.row);
  if (!c || !layer || layer->GetLayerType() == QVKIND_UNKNOWN) return;
  CBaseApp *app = GetApp();
  if (hit.flags & LayerViewHit::kKindIcon) {
    if (layer->GetLayerType() == QVKIND_FRAME_FOLDER) {
      // The frame's window is activated directly only when the application did not take the
      // command.
      if (!app || !app->DispatchCommand(40509)) c.handler->ActivateWindowOfFrameFolder(layer, 1);
      return;
    }
    if (app && app->DispatchCommand(40519)) return;
    CAppPreference *p = prefs();
    if (!p || p->m_layerPaletteShowProperty != BST_CHECKED || !app) return;
    auto *property = dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY));
    if (!property) return;
    // A property palette on another view is switched to view 0, one that is visible is hidden, and
    // a hidden one is updated before it is shown so that it appears with present contents.
    if (property->GetCurrentViewKind() != 0) {
      property->SelectViewByKind(0);
    } else if (property->IsValid() && ::IsWindowVisible(*property)) {
      ::ShowWindow(*property, SW_HIDE);
    } else {
      property->Update(0, nullptr);
      property->Show();
    }
  } else if (hit.flags & LayerViewHit::kName) {
    StartRename(hit.section, hit.row);
  } else if (hit.flags & LayerViewHit::kSwatch) {
    EditColor(hit);
  }
}

void CLayerView::StartRename(int section, int row) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = LayerAt(section, row);
  if (!c || !layer || !m_renameEdit.IsValid()) return;
  UCRect g[kRowRectCount];
  RowGeometry(section, row, g);
  UCRect r = g[kNameRect];
  r.right -= 4;
  const UCRect area = ListArea();
  // RowGeometry measures from the list area, whereas the edit is a child of the window, so the
  // area's origin is added.
  r.OffsetRect(area.left, area.top);
  m_renamePage = c.handler;
  m_renameLayer.Keep(layer);
  ShowLayerRenameEdit(m_renameEdit, m_hWnd, r, layer->GetName());
}

void CLayerView::EndRename() {
  if (!m_renameEdit.IsValid()) return;
  ::ShowWindow(m_renameEdit, SW_HIDE);
  // The record moves into locals and is cleared before any text is used, so a further call finds
  // no handler and cannot rename twice.
  CPageDocHandler *handler = m_renamePage;
  const CKeptLayer kept = m_renameLayer;
  m_renamePage = nullptr;
  m_renameLayer.Clear();
  if (!handler || !kept.Peek() || !m_renameEdit.IsCommit()) return;
  // The layer must still be that very one on the page it was renamed in.
  LayerPageContext c = ActiveLayerPage();
  // If another page has come to the front meanwhile, the new name is dropped.
  QVLayer *layer = c.handler == handler ? kept.Get(c.page) : nullptr;
  if (!layer) return;
  UCString text;
  m_renameEdit.GetText(text);
  if (!RenameLayerWithUndo(handler, layer, text)) return;
  CBaseApp *app = GetApp();
  // The rename already updates the layer palette. A view without that palette has to update
  // itself.
  if (!app || !app->FindPalette(PALETTE_LAYER)) Update(0, nullptr);
}

void CLayerView::EditColor(const LayerViewHit &hit) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = LayerAt(hit.section, hit.row);
  if (!c || !layer || !layer->IsColorize() || !layer->CanColorize()) return;
  const uint32_t use =
      QVLayerUtility::GetUsePropertyForLayerKind(QVLayerUtility::GetLayerTypeToKind(layer), layer->GetBitCount());
  // Bit 0x20 stands for the main colour and 0x40 for the sub colour. With both present Shift picks
  // the sub colour; with one, that one is edited whatever the keys; with neither, no dialog opens.
  int sub;
  if ((use & 0x60) == 0x60)
    sub = keyDown(VK_SHIFT);
  else if (use & 0x20)
    sub = 0;
  else if (use & 0x40)
    sub = 1;
  else
    return;
  const uint32_t old = sub ? layer->GetSubColor() : layer->GetMainColor();
  CWColorSettingsDlg dialog(0, UCColor(old));
  if (dialog.DoModal(m_hWnd) != 1) return;
  const uint32_t chosen = static_cast<DWORD>(dialog.GetColor());
  // Only the low 24 bits are compared, so a choice differing just in the top byte adds no undo
  // item.
  if (((chosen ^ old) & 0xFFFFFF) == 0) return;
  // The undo item is made and added while the layer still has its old colour.
  auto *item = new CDoItemLayerProperty(c.handler, layer);
  item->SetNameById(5502);
  c.handler->GetDoManager()->AddItem(item);
  // The top byte of the old colour is kept: old 0xFF112233 and chosen 0x00445566 give 0xFF445566.
  const uint32_t colour = (old & 0xFF000000u) | (chosen & 0xFFFFFF);
  if (sub)
    layer->SetSubColor(colour);
  else
    layer->SetMainColor(colour);
  layer->PushModify();
  c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
  CBaseApp *app = GetApp();
  if (CAppColorSet *slots = app ? app->GetColorSlots() : nullptr) slots->UpdateForCurrentLayer();
}

// ---- releases and menus

int CLayerView::OnLButtonUp(POINT pt) {
  if (CBaseWindow::OnLButtonUp(pt)) return 1;
  // The press has already done its work. The flag is good for one release and is cleared here, so
  // the next click is handled normally.
  if (m_dragDone) {
    m_dragDone = 0;
    return 1;
  }
  LayerViewHit hit;
  if (!HitTest(pt, hit)) return 0;
  if (!ShowsFrontPage()) return 1;
  LayerPageContext c = ActiveLayerPage();
  if (hit.flags & LayerViewHit::kHeader) {
    CAppPreference *p = prefs();
    const uint32_t buttons = LayerViewHit::kTriangle | LayerViewHit::kNewLayer | LayerViewHit::kSelectToLayer |
                             LayerViewHit::kLayerToSelect;
    // The preference moves the new-layer menu between the buttons: checked, it opens on a left
    // click beside the header's buttons; otherwise OnRButtonUp opens it, also when no preferences
    // exist.
    if (!(hit.flags & buttons) && p && p->m_layerPaletteLClickPopup == BST_CHECKED) OpenNewLayerMenu(hit.section, pt);
    return 1;
  }
  QVLayer *layer = LayerAt(hit.section, hit.row);
  if (!c || !layer) return 1;
  if (hit.flags & LayerViewHit::kFolderTriangle) {
    layer->OpenClose(0);
    layer->PushModify();
    // Folding also makes the folder current, except in an edit mode, where only its open state
    // changes.
    if (c.handler->GetEditMode() == 0 && layer != c.layers->GetCurrentLayer()) {
      c.layers->SetCurrentLayer(layer, 0, 0);
      c.handler->BackupLayer(layer, 1);
      if (CBaseApp *app = GetApp()) app->FireEvent(7, 0, nullptr, nullptr);
    }
    c.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
    RefreshPalette();
  } else if (hit.flags & LayerViewHit::kProperty) {
    OpenPropertyMenu(layer, pt);
  }
  return 1;
}

int CLayerView::OnRButtonDown(POINT pt, int doubleClick) {
  if (m_renameEdit.IsValid() && ::GetFocus() == m_renameEdit) ::SetFocus(m_hWnd);
  if (CBaseWindow::OnRButtonDown(pt, doubleClick)) return 1;
  LayerViewHit hit;
  if (!HitTest(pt, hit) || !(hit.flags & LayerViewHit::kRow)) return 0;
  if (!ShowsFrontPage()) return 1;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = LayerAt(hit.section, hit.row);
  if (!c || !layer) return 1;
  c.handler->CommitFloatMove(c.view);
  c.handler->FireChangedEvent();
  const uint32_t columns = LayerViewHit::kEye | LayerViewHit::kMark | LayerViewHit::kFolderTriangle;
  // A row already selected keeps the whole selection, so the menu opened on the release can serve
  // all of it. The eye, mark and triangle columns leave the selection alone.
  if (!doubleClick && !(hit.flags & columns) && !layer->IsSelected()) {
    SelectClick(hit.section, hit.row, keyDown(VK_CONTROL), keyDown(VK_SHIFT));
    ::UpdateWindow(m_hWnd);
  }
  return 1;
}

int CLayerView::OnRButtonUp(POINT pt) {
  if (CBaseWindow::OnRButtonUp(pt)) return 1;
  LayerViewHit hit;
  if (!HitTest(pt, hit)) return 0;
  if (!ShowsFrontPage()) return 1;
  if (hit.flags & LayerViewHit::kHeader) {
    CAppPreference *p = prefs();
    if (!p || p->m_layerPaletteLClickPopup != BST_CHECKED) OpenNewLayerMenu(hit.section, pt);
    return 1;
  }
  if (!ActiveLayerPage() || !LayerAt(hit.section, hit.row)) return 1;
  if (hit.flags & LayerViewHit::kEye) {
    VisibilityMenu(hit, pt);
  } else if (hit.flags & LayerViewHit::kMark) {
    SelectMenu(hit, pt);
  } else {
    CLayerMenuMap map;
    POINT at = pt;
    ::ClientToScreen(m_hWnd, &at);
    TrackAppMenu(map, at, {});
  }
  return 1;
}

// Gives 0 when the menu cannot be made, which matches no command of the callers. With disableAll
// the menu still opens, but none of its items can be chosen.
int CLayerView::TrackOwnMenu(const CMenuMap &map, POINT screen, int disableAll) {
  CMenu menu;
  if (!menu.CreateFromMenuMap(map)) return 0;
  if (disableAll) menu.EnableMenu(0);
  return menu.TrackPopupMenu(screen, m_hWnd, 2, 1, 0);
}

void CLayerView::TrackAppMenu(const CMenuMap &map, POINT screen, const std::vector<MenuExtra> &extra) {
  CMenu menu;
  if (!menu.CreateFromMenuMap(map)) return;
  for (const MenuExtra &e : extra) {
    UCString text;
    text.LoadStringA(static_cast<UINT>(e.textId));
    // Inserting at the present item count appends, so the extra items keep their order after those
    // of the map.
    menu.InsertMenuItemA(menu.GetMenuItemCount(), static_cast<unsigned>(e.commandId), text, 0);
    if (!e.enabled) menu.EnableMenuItem(static_cast<unsigned>(e.commandId), 1, 0, 0);
  }
  CBaseApp *app = GetApp();
  menu.TrackPopupMenu(screen, app ? app->GetMainWindow() : nullptr, 2, 0, 0);
}

void CLayerView::OpenNewLayerMenu(int section, POINT client) {
  LayerPageContext c = ActiveLayerPage();
  if (!c || c.handler->GetEditMode() != 0) return;
  POINT at = client;
  ::ClientToScreen(m_hWnd, &at);
  // Chosen by section code, not index; a section with any other code opens no menu.
  switch (kSectionCodes[section]) {
    case 0x100: TrackAppMenu(CLayerNewBitmapMenuMap(), at, {}); break;
    case 0x200: TrackAppMenu(CLayerNewSelectMenuMap(), at, {}); break;
    case 0x300: TrackAppMenu(CLayerNewRulerMenuMap(), at, {}); break;
    case 0x400: TrackAppMenu(CLayerNewGuideMenuMap(), at, {}); break;
    default: break;
  }
}

void CLayerView::OpenPropertyMenu(QVLayer *layer, POINT client) {
  // Pairs the property palette's view kinds with menu texts. The command id is the text id plus
  // 10000, so kind 1 gives text 30589 and command 40589. A kind not listed here gets no item.
  static const struct {
    int kind;
    int textId;
  } kKinds[] = {{1, 30589}, {2, 30580}, {3, 30581}, {4, 30590}, {5, 30583}, {6, 30584},
                {7, 30586}, {8, 30585}, {9, 30588}, {10, 30579}, {13, 30587}};
  CBaseApp *app = GetApp();
  std::vector<MenuExtra> extra;
  auto append = [&](int commandId, int textId, int enabled) { extra.push_back(MenuExtra{commandId, textId, enabled}); };
  if (auto *property = dynamic_cast<CPropertyPalette *>(app ? app->FindPalette(PALETTE_PROPERTY) : nullptr)) {
    const UCTArray<int32_t> &kinds = property->GetViewKinds();
    for (int i = 0; i < kinds.GetSize(); ++i)
      for (const auto &k : kKinds)
        if (k.kind == kinds[i]) append(k.textId + 10000, k.textId, 1);
  }
  // Bit 2 of the command state counts as unusable. Without an application, commands count as
  // usable.
  auto usable = [&](int id) { return !app || !(app->QueryCommandState(id) & 2); };
  // For a frame folder unusable commands are still listed but disabled, while for the text layers
  // below they are left out.
  if (layer->GetLayerType() == QVKIND_FRAME_FOLDER) {
    const int separate = layer->IsSeparateFrame() == 1;
    append(separate ? 40592 : 40591, separate ? 30592 : 30591, usable(separate ? 40592 : 40591));
    const int visible = !layer->IsInvisibleFrame();
    append(visible ? 40593 : 40594, visible ? 30593 : 30594, usable(visible ? 40593 : 40594));
    append(40597, 30595, usable(40597));
  } else if (layer->GetLayerType() == QVKIND_TEXT_FRAME_V4) {
    if (usable(40598)) append(40598, 30596, 1);
    if (usable(40599)) append(40599, 30597, 1);
  } else if (layer->GetLayerType() == QVKIND_TEXT) {
    if (usable(40599)) append(40599, 30597, 1);
  }
  POINT at = client;
  ::ClientToScreen(m_hWnd, &at);
  TrackAppMenu(CLayerPopupMenuMap(), at, extra);
}

void CLayerView::VisibilityMenu(const LayerViewHit &hit, POINT client) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *pressed = LayerAt(hit.section, hit.row);
  if (!c || !pressed) return;
  QVLayerArray &layers = *c.layers;
  POINT at = client;
  ::ClientToScreen(m_hWnd, &at);
  const int chosen = TrackOwnMenu(CLayerVisibleMenuMap(), at, 0);
  // The list is read after the menu has closed, so it holds the layers as they are when the choice
  // is carried out.
  QVLayerPtrArray list;
  SectionLayers(list, hit.section, 1);
  switch (chosen) {
    case 40570:
      pressed->SetVisibility(!pressed->IsVisibility());
      pressed->PushModify();
      layers.RefreshLowerStatus();
      c.handler->UpdateExclusionSelections(pressed, pressed->IsVisibility(), 0);
      break;
    case 40571:
      // Shows every listed layer except the pressed one and, for a folder, its contents, which
      // keep their state.
      for (int i = list.GetSize() - 1; i >= 0; --i) {
        QVLayer *l = list[i];
        if (l == pressed) {
          if (l->IsFolderLayer()) i = skipLower(list, i);
          continue;
        }
        l->SetVisibility(1);
        l->PushModify();
      }
      layers.RefreshLowerStatus();
      break;
    case 40572:
      // Hides the others as the solo view does, keeping the pressed layer's folders, but without a
      // record to return to and without making the pressed layer visible.
      for (int i = list.GetSize() - 1; i >= 0; --i) {
        QVLayer *l = list[i];
        if (l == pressed) {
          if (l->IsFolderLayer()) i = skipLower(list, i);
          continue;
        }
        if (pressed->IsThisParentLayer(l)) continue;
        l->SetVisibility(0);
        l->PushModify();
        if (l->IsFolderLayer()) i = skipLower(list, i);
      }
      layers.RefreshLowerStatus();
      break;
    case 40573:
      for (int i = list.GetSize() - 1; i >= 0; --i) {
        QVLayer *l = list[i];
        if (l->IsEssentialSelected()) continue;
        if (l->IsNormalFolderLayer()) {
          int holds = 0;
          // A folder holding a selected layer at any depth must stay visible. With a, b and their
          // folder F at indents 1, 1, 0 and only b selected, F and b stay and a is hidden.
          for (int j = i - 1; j >= skipLower(list, i); --j) holds |= list[j]->IsEssentialSelected();
          if (holds) continue;
        }
        l->SetVisibility(0);
        l->PushModify();
        if (l->IsFolderLayer()) i = skipLower(list, i);
      }
      layers.RefreshLowerStatus();
      break;
    default: break;
  }
  c.handler->UpdateAllViews(254, PAGEVIEW_UPDATE_ALL, nullptr);
  DrawImage();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CLayerView::SelectMenu(const LayerViewHit &hit, POINT client) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *pressed = LayerAt(hit.section, hit.row);
  if (!c || !pressed) return;
  QVLayerArray &layers = *c.layers;
  QVLayer *current = layers.GetCurrentLayer();
  // Marks work relative to the current layer's section. In another section the menu opens with all
  // items disabled and nothing below is applied.
  const int elsewhere = !current || SectionIndexOfCode(SectionOfLayer(current)) != hit.section;
  POINT at = client;
  ::ClientToScreen(m_hWnd, &at);
  const int chosen = TrackOwnMenu(CLayerSelectMenuMap(), at, elsewhere);
  if (!elsewhere) {
    QVLayerPtrArray list;
    SectionLayers(list, hit.section, 1);
    // The current layer stays selected, so neither this toggle nor the two commands for the others
    // touch it.
    if (chosen == 40560 && pressed != current) {
      pressed->Select(!pressed->IsSelected());
      if (pressed->IsFolderLayer())
        layers.RefreshLowerStatus(pressed);
      else
        layers.SetUpperSelect(pressed);
    } else if (chosen == 40561 || chosen == 40562) {
      // 40561 selects and 40562 deselects the other layers of the section; the pressed layer keeps
      // its state in both cases.
      for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] != pressed && list[i] != current) list[i]->Select(chosen == 40561);
      layers.RefreshLowerStatus();
    }
  }
  DrawImage();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}
