// The print preview over a page view while a print dialog is open: what is not printed is darkened, the
// printed page areas and the paper sheets over them are outlined, and the sheets can be moved (and, in
// the free size mode, resized). The layout goes back into the print settings in millimetres.
#pragma once

#include <vector>

#include "app/canvas/bitmapcontrol.h"

class QVPrintSettings;

class CPrintControl : public CBitmapControl {
 public:
  struct Corner {
    UCPoint pos;
    UCPoint saved;
    int selected = 0;
    int state = 0;  // 0 idle, 1 grabbed, 2 dragged
  };
  // One placed rectangle; corners 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
  struct _CTRLINFOS {
    int inUse = 0;
    int shown = 0;
    int selected = 0;
    int moving = 0;  // 0 idle, 1 grabbed by an edge, 2 being moved
    Corner corners[4];
    UCRect GetRect() const;
    void SetRect(const UCRect &r);
  };
  struct PageGroup {
    int valid = 0;
    int flag = 0;
    int shown = 0;
    _CTRLINFOS area;
    std::vector<_CTRLINFOS> sheets;
  };

  explicit CPrintControl(QVPageDocument *page = nullptr) : CBitmapControl(page) {}

  void BitmapRender(QVBitmap *overlay, QVPageView *view, const UCRect &rect) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int IsActive(CPageView *view) override;

  // The printer's paper the print areas are laid on, in its own pixels and pixels per inch.
  void SetPaper(int32_t width, int32_t height, double resolution) {
    m_paperWidth = width;
    m_paperHeight = height;
    m_paperResolution = resolution;
  }
  int32_t GetPaperWidth() const { return m_paperWidth; }
  int32_t GetPaperHeight() const { return m_paperHeight; }
  double GetPaperResolution() const { return m_paperResolution; }

  // Binds the settings and computes the page areas and the sheets over them.
  void LayoutSheets(QVPrintSettings *settings, CPageView *view);
  // The paper and the current areas and sheets into the settings, in millimetres.
  void StoreLayout();
  void Relayout(CPageView *view);
  // The layout stored in the settings, when it was made for this paper.
  void ApplyStoredLayout(QVPrintSettings *settings, CPageView *view);
  void ResetLayout(CPageView *view);
  // Spreads the separate sheets over each page area.
  void DistributeSheets(CPageView *view, int force);
  // The dialog closes: no settings, no groups.
  void EndLayout();

  QVPrintSettings *GetSettings() const { return m_settings; }
  const PageGroup &GetGroup(int side) const { return side == 0 ? m_left : m_right; }
  PageGroup &GetGroup(int side) { return side == 0 ? m_left : m_right; }

  // The shade image behind the overlay's content; 8- and 24-bit overlays take the shade's pixels.
  static void CompositeShade(QVBitmap &overlay, const QVBitmap &shade);

 private:
  int SheetCount() const;
  double PageResolution() const;
  // The sheet size the settings give for an area.
  UCSize SheetSize(const UCRect &area, int side) const;
  // The page's middle for actual size, or the area's centre.
  UCPoint SheetCentre(const UCRect &area, int side, CPageView *view) const;
  int Reduces() const;
  int HitRect(_CTRLINFOS &info, const UCPoint &pt, int tolerance);
  void ResizeAll(const _CTRLINFOS *dragged, int corner, int width, int height);
  int SheetRotated(const UCRect &area) const;

  PageGroup m_left;
  PageGroup m_right;
  int32_t m_paperWidth = 0;
  int32_t m_paperHeight = 0;
  double m_paperResolution = 0;
  QVPrintSettings *m_settings = nullptr;
};
