// Dragging rows of a layer view: to another place in their section, into a folder, onto a 3D layout
// layer (rulers), or onto another window's drop server such as the layer palette's buttons.
#include <memory>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/palettes/layerview.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/controls/resourceid.h"
#include "core/layers/qvaliaslayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"

namespace {

// GetAsyncKeyState reports the physical buttons, so when the user has swapped them the primary one
// is read as VK_RBUTTON. The high bit, 0x8000, means the button is down at this moment.
int primaryDown() {
  const int vk = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

HCURSOR dragCursor(int inside) {
  // Loaded on the first call and kept. If the load fails the pointer stays null and the standard
  // arrow is used instead.
  static HCURSOR allowed = LoadCursorA(CResourceID(129, 1).GetModuleHandle(), MAKEINTRESOURCEA(129));
  if (!inside) return LoadCursorA(nullptr, IDC_NO);
  return allowed ? allowed : LoadCursorA(nullptr, IDC_ARROW);
}

// One-pixel frame with every pixel drawn once, so that XOR drawing twice restores it.
void xorFrame(HDC dc, const RECT &r) {
  // Under two pixels wide or high, opposite edges would fall on the same pixels and the second
  // pass would cancel the first.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  MoveToEx(dc, r.left, r.top, nullptr);
  // LineTo leaves out its end point, so each corner belongs to one edge only. For a rectangle from
  // 0,0 to 3,3 the four calls draw two pixels each, the eight border pixels once.
  LineTo(dc, r.right - 1, r.top);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.left, r.top);
}

enum TargetKind { kNoTarget, kBoundary, kFolderTarget, k3DLayoutTarget, kAliasTarget };

// A boundary target uses boundary and leaves row at -1; the other kinds do the reverse. Rows count
// upward from the bottom of the section, so boundary 0 lies under row 0. Comparing all four fields
// lets the drag loop skip redraws when nothing changed.
struct DropTarget {
  TargetKind kind = kNoTarget;
  int boundary = -1;  // between row boundary - 1 (below) and row boundary (above)
  int row = -1;       // the row dropped into
  int valid = 0;
  bool operator==(const DropTarget &o) const {
    return kind == o.kind && boundary == o.boundary && row == o.row && valid == o.valid;
  }
};

}  // namespace

// Runs the whole drag before returning: it extends the selection, works out what the dragged
// layers permit, polls the mouse until release, then performs the drop. The press point is in
// client coordinates. The early returns happen before anything has been changed, so they need no
// cleanup.
void CLayerView::DragLayers(POINT press) {
  LayerPageContext c = ActiveLayerPage();
  LayerViewHit pressHit;
  if (!c || !HitTest(press, pressHit) || !(pressHit.flags & LayerViewHit::kRow)) return;
  QVLayerArray &layers = *c.layers;
  const int section = pressHit.section;
  const uint32_t category = kSectionCategories[section];
  QVLayer *pressed = LayerAt(section, pressHit.row);
  if (!pressed) return;

  // Layers inside a dragged folder travel with it, shown selected for the drag.
  std::vector<std::unique_ptr<QVLockLayerSettings>> locks;
  {
    QVLayerPtrArray all;
    SectionLayers(all, section, 1);
    for (int i = 0; i < all.GetSize(); ++i) {
      QVLayer *l = all[i];
      if (l->IsSelected() || !l->GetSelectedParentLayer()) continue;
      locks.push_back(std::make_unique<QVLockLayerSettings>(l, 0, 1, 0));
      l->Select(1);
    }
  }
  auto unlock = [&]() {
    // Released in reverse order of creation. The vector is emptied before Update, so a second
    // call, as from the catch block when Update throws, does nothing.
    for (auto it = locks.rbegin(); it != locks.rend(); ++it) it->reset();
    const int had = !locks.empty();
    locks.clear();
    if (had) Update(0, nullptr);
  };

  try {
    // This list is indexed by row: list[r] is the layer that RowGeometry places at row r. The
    // lists fetched with 1 can also hold layers that have no entry here.
    QVLayerPtrArray list;
    SectionLayers(list, section, 0);
    QVLayerPtrArray dragged;
    for (int i = 0; i < list.GetSize(); ++i)
      if (list[i]->IsSelected()) dragged.Add(list[i]);
    {
      QVLayerPtrArray all;
      SectionLayers(all, section, 1);
      for (int i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsSelected()) {
          // Selected layers without a row are appended after those that have one, so dragged holds
          // each selected layer once.
          int listed = 0;
          for (int j = 0; j < list.GetSize() && !listed; ++j) listed = list[j] == all[i];
          if (!listed) dragged.Add(all[i]);
        }
    }
    // These flags summarise the dragged layers for the checks below. An empty drag starts with
    // rulersOnly off, and a single layer that is no ruler layer, or has no ruler of type 0 or 10,
    // turns it off.
    int rulersOnly = dragged.GetSize() > 0, framesMayNest = 1, heldRulers = 0, otherLayers = 0;
    for (int i = 0; i < dragged.GetSize(); ++i) {
      QVLayer *l = dragged[i];
      UCTArray<QVRulerObject *> r0, r10;
      l->GetTypeRuler(r0, 0);
      l->GetTypeRuler(r10, 10);
      if (!l->IsRulerLayer() || r0.GetSize() + r10.GetSize() == 0) rulersOnly = 0;
      if (l->GetLayerType() == QVKIND_FRAME_FOLDER) framesMayNest = 0;
      // A ruler layer inside another layer counts as held only when no layer above it in the
      // hierarchy is selected. Otherwise it travels with its parent and counts among the other
      // layers. Both flags can be set in a mixed selection.
      if (l->IsRulerInLayer() && !l->IsUpperSelected())
        heldRulers = 1;
      else
        otherLayers = 1;
    }
    const int onlyHeldRulers = heldRulers && !otherLayers;
    QVLayer *aliasDrop = QVAliasLayer::CanDropAlias(&layers, list);
    // Bound layers belong to an enclosing 3D layout or frame folder that stays behind.
    struct Bound {
      QVLayer *layer;
      QVLayer *folder;
    };
    std::vector<Bound> bound;
    for (int i = 0; i < dragged.GetSize(); ++i) {
      QVLayer *l = dragged[i];
      if (!l->GetAliasID().IsCreatedID()) continue;
      int index = 0;
      // Walks outward from the layer and stops at the first frame folder or 3D layout layer that
      // is not moving itself and carries the same alias ID. Layers without a created alias ID are
      // never bound.
      for (QVLayer *up = layers.GetFirstUpperIndentLayer(l, index); up; up = layers.GetNextUpperIndentLayer(up, index)) {
        const int binder = up->GetLayerType() == QVKIND_FRAME_FOLDER || QVFolderLayer::LayerTo3DLTLayer(up) == up;
        if (binder && !up->IsSelected() && !up->IsUpperSelected() && up->GetAliasID() == l->GetAliasID()) {
          bound.push_back(Bound{l, up});
          break;
        }
      }
    }
    auto isBound = [&](QVLayer *l) {
      for (const Bound &b : bound)
        if (b.layer == l) return 1;
      return 0;
    };
    // The selected rows as one run, lowest and highest; -1 when they are not contiguous.
    int runLow = -1, runHigh = -1, contiguous = 1;
    for (int i = 0; i < list.GetSize(); ++i)
      if (list[i]->IsSelected()) {
        // With rows 2, 3 and 5 selected, runLow is 2 and runHigh is 5, and row 5 clears contiguous
        // because runHigh was still 3. The two ends keep their values despite the gap, so
        // contiguous must be tested with them.
        if (runLow < 0) runLow = i;
        else if (runHigh != i - 1) contiguous = 0;
        runHigh = i;
      }
    const int pressedRow = pressHit.row;

    auto dropCheck = [&](int boundary, int up, int intoTarget) {
      QVLayer *below = boundary - 1 >= 0 && boundary - 1 < list.GetSize() ? list[boundary - 1] : nullptr;
      QVLayer *above = boundary >= 0 && boundary < list.GetSize() ? list[boundary] : nullptr;
      // The side is the row whose place the drop takes: the one under the boundary when dragging
      // up, the one over it when dragging down.
      QVLayer *side = up ? below : above;
      if (side && isBound(side)) return 0;
      // Only held rulers may land directly above a ruler layer that sits in another layer; frame
      // folders are likewise kept from landing directly above a frame child.
      if (below && below->IsRulerInLayer() && otherLayers) return 0;
      if (below && below->IsFrameChild() && !framesMayNest) return 0;
      if (above && (above->GetLayerType() == QVKIND_TOMBOW || above->GetLayerType() == QVKIND_GRID)) return 0;
      // Held rulers must land directly under another held ruler, or under an open bitmap folder
      // whose next row down is one. The top boundary has nothing above it and is refused.
      if (heldRulers && !intoTarget) {
        if (!above) return 0;
        const int ok = above->IsRulerInLayer() ||
                       (above->IsBitmapFolderLayer() && above->IsOpen() && below && below->IsRulerInLayer());
        if (!ok) return 0;
      }
      // Next to the dragged run or inside it the order would not change.
      if ((onlyHeldRulers || contiguous) && runLow >= 0 && boundary >= runLow && boundary <= runHigh + 1) return 0;
      if (!bound.empty()) {
        // Bound layers may be reordered only within their folder, so the neighbour must be that
        // folder or lie inside it, for every bound entry. At the ends of the list the other
        // neighbour stands in for a missing side.
        QVLayer *n = side ? side : up ? above : below;
        if (!n) return 0;
        for (const Bound &b : bound)
          if (n != b.folder && !n->IsThisParentLayer(b.folder)) return 0;
      }
      return 1;
    };

    // What the row can take into itself.
    auto intoKind = [&](QVLayer *t) {
      // A selected row takes nothing, which keeps a folder from being dropped into itself.
      if (!t || t->IsSelected()) return kNoTarget;
      if (QVFolderLayer::LayerTo3DLTLayer(t) && rulersOnly) return k3DLayoutTarget;
      if (t->IsFolderLayer() && (t->GetLayerType() != QVKIND_FRAME_FOLDER || framesMayNest)) {
        if (t->IsBitmapFolderLayer()) {
          // A bitmap folder accepts the drag only if every dragged layer qualifies; one of another
          // class, or one already inside this folder, rules it out. Other folders refuse only held
          // rulers here. A refusal still falls through to the alias test.
          int all = dragged.GetSize() > 0;
          for (int i = 0; i < dragged.GetSize(); ++i) {
            QVLayer *l = dragged[i];
            if (l->GetLayerClass() != 0x2000001 || l->GetLayerType() == QVKIND_TEXT_FRAME_V4 || l->IsThisParentLayer(t))
              all = 0;
          }
          if (all) return kFolderTarget;
        } else if (!heldRulers) {
          return kFolderTarget;
        }
      }
      if (t->IsAliasLayer() && aliasDrop) return kAliasTarget;
      return kNoTarget;
    };

    const int H = RowHeight();
    const UCRect area = ListArea();
    auto targetAt = [&](POINT at) {
      DropTarget d;
      LayerViewHit over;
      if (!HitTest(at, over) || !(over.flags & LayerViewHit::kRow) || over.section != section) return d;
      QVLayer *t = LayerAt(section, over.row);
      const TargetKind into = intoKind(t);
      // A row that can take the drag keeps its middle half for that and leaves a quarter at each
      // edge for boundaries. With a row 24 high starting at y 100, 100 to 105 is the upper edge,
      // 106 to 117 goes into the row and 118 to 123 is the lower edge. Other rows are split in
      // halves.
      const int z = into != kNoTarget ? H / 4 : H / 2;
      const int top = over.rect.top, bottom = over.rect.bottom;
      const int inTop = at.y < top + z, inBottom = at.y >= bottom - z;
      const int up = at.y < press.y;
      if (into != kNoTarget && !inTop && !inBottom) {
        d.kind = into;
        d.row = over.row;
        d.valid = 1;
        return d;
      }
      d.kind = kBoundary;
      // With an odd height the halves leave one middle pixel in neither zone. It follows the drag
      // direction: on row 4 it gives boundary 5 going up and 4 going down.
      if (up)
        d.boundary = inBottom ? over.row : over.row + 1;
      else
        d.boundary = inTop ? over.row + 1 : over.row;
      d.valid = dropCheck(d.boundary, up, 0);
      return d;
    };

    // Feedback in XOR on the view itself.
    HDC dc = ::GetDC(m_hWnd);
    // XOR drawing lets the same call with the same arguments erase what it drew, provided the view
    // has not repainted or moved its rows in between.
    const int oldRop = SetROP2(dc, R2_XORPEN);
    HPEN ghostPen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN markPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, ghostPen);
    std::vector<RECT> ghosts;
    auto collectGhosts = [&]() {
      ghosts.clear();
      for (int r = 0; r < list.GetSize(); ++r) {
        if (!list[r]->IsSelected()) continue;
        UCRect g[kRowRectCount];
        RowGeometry(section, r, g);
        if (g[kRowRect].IsRectEmpty()) continue;
        RECT rr = g[kRowRect];
        // RowGeometry is relative to the list area, so its origin is added to reach client
        // coordinates, with one pixel trimmed at each side. A row from 0 to 100 with area.left 10
        // becomes 11 to 109.
        rr.left += 1 + area.left;
        rr.right -= 1 - area.left;
        rr.top += area.top;
        rr.bottom += area.top;
        ghosts.push_back(rr);
      }
    };
    // Records what is on screen now, since hideFeedback must repeat exactly that to erase it.
    int shownDy = 0, ghostsShown = 0;
    DropTarget shownMark;
    auto drawGhosts = [&](int dy) {
      SelectObject(dc, ghostPen);
      for (RECT g : ghosts) {
        ::OffsetRect(&g, 0, dy);
        xorFrame(dc, g);
      }
    };
    auto drawMark = [&](const DropTarget &d) {
      if (!d.valid || d.kind == kNoTarget) return;
      SelectObject(dc, markPen);
      if (d.kind == kBoundary) {
        int y;
        // The mark lies on the lower edge of the row above the boundary. The topmost boundary has
        // no such row and uses the upper edge of the last one: with three rows, boundary 3 takes
        // the top of row 2.
        if (d.boundary < list.GetSize()) {
          UCRect g[kRowRectCount];
          RowGeometry(section, d.boundary, g);
          y = g[kRowRect].bottom;
        } else {
          UCRect g[kRowRectCount];
          RowGeometry(section, d.boundary - 1, g);
          y = g[kRowRect].top;
        }
        y += area.top;
        for (int k = -1; k <= 1; ++k) {
          MoveToEx(dc, area.left + 2, y + k, nullptr);
          LineTo(dc, area.right - 4, y + k);
        }
      } else {
        UCRect g[kRowRectCount];
        RowGeometry(section, d.row, g);
        RECT r{area.left + 2, g[kRowRect].top + area.top, area.right - 4, g[kRowRect].bottom + area.top};
        xorFrame(dc, r);
      }
    };
    // Resetting the record makes a second call harmless; without it the repeated XOR would draw
    // the frames again.
    auto hideFeedback = [&]() {
      if (ghostsShown) drawGhosts(shownDy);
      drawMark(shownMark);
      ghostsShown = 0;
      shownMark = DropTarget{};
    };
    auto showFeedback = [&](int dy, const DropTarget &d) {
      drawGhosts(dy);
      shownDy = dy;
      ghostsShown = 1;
      drawMark(d);
      shownMark = d;
    };
    collectGhosts();

    DropTarget target;
    int otherWindow = 0;
    POINT last{press.x, press.y};
    int firstPass = 1;
    auto endFeedback = [&]() {
      hideFeedback();
      // The old pen goes back first because a pen still selected into a device context must not be
      // deleted.
      SelectObject(dc, oldPen);
      SetROP2(dc, oldRop);
      DeleteObject(ghostPen);
      DeleteObject(markPen);
      ::ReleaseDC(m_hWnd, dc);
      dc = nullptr;
      ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    };
    try {
      while (primaryDown()) {
        POINT screen;
        ::GetCursorPos(&screen);
        POINT now = screen;
        ::ScreenToClient(m_hWnd, &now);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        const int inside = ::PtInRect(&client, now);
        // Outside the client area the drag is offered to drop servers with a third argument of 0;
        // the release sends 1. While one accepts, this view shows no feedback and leaves the
        // cursor alone.
        const int served = !inside && SendDragEvent(2, screen, 0, nullptr, this);
        if (served) {
          hideFeedback();
          otherWindow = 1;
        } else {
          otherWindow = 0;
          ::SetCursor(dragCursor(inside));
          // A resting mouse costs no hit test, and firstPass makes the feedback appear before any
          // movement.
          if (inside && (firstPass || now.x != last.x || now.y != last.y)) {
            const DropTarget d = targetAt(now);
            const int dy = now.y - press.y;
            if (!(d == shownMark) || dy != shownDy || !ghostsShown) {
              hideFeedback();
              showFeedback(dy, d);
            }
            target = d;
          } else if (!inside) {
            target = DropTarget{};
            const int dir = now.y < client.top ? -1 : now.y >= client.bottom ? 1 : 0;
            if (dir) {
              // The feedback must be erased before scrolling, as the mark is redrawn from current
              // row positions. The window is then painted at once and the ghosts are collected
              // anew, so the next XOR lands on finished pixels. No movement is needed here, so
              // holding the mouse outside keeps scrolling, and the sleep sets the pace.
              hideFeedback();
              if (Scroll(dir, 1)) {
                ::UpdateWindow(m_hWnd);
                collectGhosts();
              }
              showFeedback(now.y - press.y, DropTarget{});
              ::Sleep(100);
            } else if (!ghostsShown) {
              showFeedback(now.y - press.y, DropTarget{});
            }
          }
        }
        last = now;
        firstPass = 0;
        ::Sleep(1);
      }
    } catch (...) {
      // Puts back the screen and the device context, then rethrows so that the outer handler can
      // release the locks.
      if (dc) endFeedback();
      throw;
    }
    endFeedback();

    POINT screen;
    ::GetCursorPos(&screen);
    POINT now = screen;
    ::ScreenToClient(m_hWnd, &now);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!::PtInRect(&client, now)) {
      // A server elsewhere takes the drop; outside every server nothing happens.
      SendDragEvent(2, screen, 1, nullptr, this);
    } else if (!otherWindow) {
      // Computed afresh from the position after release, because the pointer may have moved since
      // the last poll.
      const DropTarget d = targetAt(now);
      LayerViewHit over;
      const int onRow = HitTest(now, over) && (over.flags & LayerViewHit::kRow);
      if (d.kind == k3DLayoutTarget && d.valid) {
        GiveRulersToLayer(c.view, LayerAt(section, d.row), dragged);
      } else if (onRow && over.section == section && over.row != pressedRow && d.valid) {
        if (d.kind == kFolderTarget) {
          MoveSelectedLayersIntoFolder(c.view, category, LayerAt(section, d.row));
        } else if (d.kind == kBoundary) {
          const int up = now.y < press.y;
          // The move takes the place of an existing row, the same one dropCheck treated as the
          // side: boundary 5 means row 4 going up and row 5 going down.
          const int targetRow = up ? d.boundary - 1 : d.boundary;
          QVLayer *t = LayerAt(section, targetRow);
          if (t && t->IsFolderLayer() && t->IsOpen() && targetRow < pressedRow) {
            QVLayerPtrArray contents;
            layers.GetLowerIndentLayer(t, 0, contents);
            // For an open folder below the pressed row, the target becomes its member with the
            // lowest array index. With the folder at 9 and contents at 8, 6 and 7, it ends at 6.
            for (int i = 0; i < contents.GetSize(); ++i)
              if (layers.GetIndex(contents[i]) < layers.GetIndex(t)) t = contents[i];
          }
          const int to = t ? layers.GetCategoryIndex(category, t) : -1;
          const int from = layers.GetCategoryIndex(category, pressed);
          // The move is expressed from the pressed layer, not from the lowest selected one. A
          // negative index or equal positions leave the order as it was.
          if (to >= 0 && from >= 0 && to != from) MoveSelectedLayers(c.view, category, to, from);
        }
        DrawImage();
      }
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Comes after the drop, since the move calls are given no layer list and the extra selection
    // has to last until they are done.
    unlock();
    m_dragDone = 1;
  } catch (...) {
    unlock();
    m_dragDone = 1;
    throw;
  }
}
