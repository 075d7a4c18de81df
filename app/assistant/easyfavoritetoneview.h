// The tone tab's strip of favourite tones: one row of 30 x 30 thumbnails of the tone-favourites list
// that scrolls sideways. A tone is selected, opened in the property palette, dragged onto a page or to
// another place in the strip, and deleted after a question; tones dragged from a material list join it.
#pragma once

#include <cstdint>
#include <memory>

#include "app/windows/basewindow.h"
#include "app/windows/dropserver.h"
#include "common/bitmap/ucbitmap.h"

class CBrowseItem;
class CItemLink;
class CWGhostWindow;

// The drag kind the strip offers: the page asks the strip for the tone.
inline constexpr int EASYFAVORITE_DRAG_KIND = 5;

class CEasyFavoriteToneView : public CBaseWindow, public CDropServer {
 public:
  enum : int { kScrollBarId = 1000, kDeleteId = 1001, kFirstHintId = 2000 };
  static constexpr int kViewHeight = 52, kItemStep = 29, kDragDistance = 20;
  static constexpr uint32_t kDeleteQuestion = 0xD2800012u;

  CEasyFavoriteToneView();
  ~CEasyFavoriteToneView() override;

  static int GetViewHeight() { return kViewHeight; }
  void ResetControls() override;
  void Update(int hint, void *param) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;

  // The tone pressed last, for the window a kind-5 drag ends on; none when no tone is pressed. A copy
  // of the view's own, which stays while the list is read again (the drop's broadcast does that).
  CBrowseItem *GetDraggedTone() const;

  int CountTones() const;
  CBrowseItem *GetTone(int index) const;
  RECT GetItemRect(int index) const;
  RECT GetItemArea() const;
  int HitTest(POINT pt) const;
  static int ContentWidth(int tones) { return kItemStep * tones + 1; }

  void UpdateScrollBar();
  void RenderItems();
  void PaintItems(HDC dc, const RECT *clip);
  void DeleteSelected();

  CItemLink &GetFavorites() const { return *m_favorites; }
  int GetScrollOffset() const { return m_scrollOffset; }
  int GetSelectedIndex() const { return m_selected; }
  int GetDropMark() const { return m_dropMark; }
  int GetInsertIndex() const { return m_insertIndex; }
  int GetPressIndex() const { return m_pressIndex; }
  int IsDragOver() const { return m_dragOver; }
  int IsDragging() const { return m_dragging; }
  HWND GetScrollBar() const;

  // The list position of the tone at a tone index (the end for an index past the tones).
  int ListPositionOf(int toneIndex) const;

  void OnScroll(int id, int delta, int kind) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;

 protected:
  void OnPaint() override;
  void OnSize(int width, int height) override;

 private:
  void ShowDragImage(POINT pt);
  void EndPress();
  void Redraw();
  // The drag comes from a material list that may give tones to the strip.
  static bool IsAcceptableSource(void *source);

  UCBitmap m_buffer;
  int32_t m_scrollOffset = 0;
  int32_t m_hintCount = 0;
  std::unique_ptr<CItemLink> m_favorites;
  int32_t m_selected = -1;
  int32_t m_dropMark = -1;
  int32_t m_dragOver = 0;
  int32_t m_dragging = 0;
  POINT m_pressPoint{0, 0};
  RECT m_pressRect{0, 0, 0, 0};
  int32_t m_insertIndex = -1;
  int32_t m_pressIndex = -1;
  mutable std::unique_ptr<CBrowseItem> m_dragged;
  std::unique_ptr<CWGhostWindow> m_ghost;
};

class CEasyFavoriteToneViewObject : public CEasyFavoriteToneView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyFavoriteToneView"; }
};
