// The story view: a child of the page window that shows the story's entries as thumbnails in page order
// over their page numbers, and the page information pane that describes the first selected entry.
// Both register with the story handler and are refreshed with it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/windows/basewindow.h"

class CStoryDocHandler;
class QVStoryDocument;
class QVStoryLayer;
class UCVOffscreen;

// Data kind of a drag of story entries; the data word is the key state.
inline constexpr int QV_DRAG_STORY_ENTRIES = 3;

// Scales a 32-bit image: nearest pixel (smooth 0) or the average of the covered source area (1).
void qvScaleThumbnail(const uint32_t *src, int sw, int sh, uint32_t *dst, int dw, int dh, int smooth);

// A child window bound to the story handler by a counted reference and registered as its view.
class CStoryHandlerView : public CBaseWindow {
 public:
  ~CStoryHandlerView() override;
  // Takes a reference and registers with the handler; the window is made as a child of parent.
  virtual void SetDocHandler(CStoryDocHandler *handler, HWND parent);
  virtual void DetachDocHandler();
  CStoryDocHandler *GetDocHandler() const { return m_handler; }
  QVStoryDocument *GetStoryDocument() const;

 protected:
  void OnDestroy() override;

  CStoryDocHandler *m_handler = nullptr;
};

class CStoryView : public CStoryHandlerView {
 public:
  struct Cell {
    int32_t index;   // the entry
    RECT box;        // its thumbnail, one page wide or two for a spread
    RECT number;     // the page number(s) below it
    int32_t page;    // the first page's number from 1; 0 for a blank entry
    int32_t pages;   // 1 or 2
  };
  struct Layout {
    int32_t slotWidth = 0;  // one page
    int32_t boxHeight = 0;
    int32_t columns = 0;    // pages per row, even
    int32_t height = 0;     // of everything laid out
  };
  static constexpr int kMargin = 8;
  static constexpr int kGap = 8;
  static constexpr int kNumberHeight = 20;
  static constexpr int kSlotWidth = 72;

  // Cells in page order. Rows hold pairs of pages; a right-bound story (ending 1) runs right to left.
  // Fit: two pages a row, as wide as the view allows.
  static Layout LayoutCells(const QVStoryDocument &story, int width, int fit, std::vector<Cell> &out);

  CStoryView();
  ~CStoryView() override;

  // Also tells the worker to post here.
  void SetDocHandler(CStoryDocHandler *handler, HWND parent) override;
  void DetachDocHandler() override;

  // Each thumbnail shows its page's finish frame.
  void SetShowTombow(int on, int update);
  int IsShowTombow() const { return m_showTombow; }
  // The list beside a page: cells scale to the view's width.
  void SetFitMode(int on);
  int IsFitMode() const { return m_fit; }

  // Lays out and repaints.
  void Update(int hint, void *param) override;
  const std::vector<Cell> &GetCells() const { return m_cells; }
  // The entry under a client point, or -1.
  int HitEntry(POINT pt) const;
  int GetScrollY() const { return m_scrollY; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  void OnPaint() override;
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

  void Relayout();
  void ScrollTo(int y);
  void DrawCell(HDC dc, const Cell &cell, int thumbnailMode);
  // The thumbnail scaled to the box, kept until the entry's image or the box changes.
  const std::vector<uint32_t> *ScaledThumbnail(QVStoryLayer *entry, int w, int h, int mode);

  struct Scaled {
    const UCVOffscreen *source = nullptr;
    int32_t w = 0, h = 0, mode = -1;
    std::vector<uint32_t> pixels;
  };

  std::vector<Cell> m_cells;
  Layout m_layout;
  std::map<const QVStoryLayer *, Scaled> m_scaled;
  int32_t m_showTombow = 0;
  int32_t m_fit = 0;
  int32_t m_scrollY = 0;
  // A press on a selected entry may become a drag of the selection.
  int32_t m_pressed = 0;
  int32_t m_dragging = 0;
  POINT m_pressPoint{0, 0};
};

// The page information of the first selected entry: page number(s), page size, finish and inner
// frames, ditch, resolution, the page file's time and the memo (memo 1 in the imposition view).
class CPageInfoPane : public CStoryHandlerView {
 public:
  static constexpr int kLineHeight = 18;
  void SetDocHandler(CStoryDocHandler *handler, HWND parent) override;
  void DetachDocHandler() override;
  // The lines shown, empty without a selected page.
  static void GetLines(QVStoryDocument &story, std::vector<UCString> &out);
  void Update(int hint, void *param) override;
  const std::vector<UCString> &GetShownLines() const { return m_lines; }

 protected:
  void OnPaint() override;

  std::vector<UCString> m_lines;
};
