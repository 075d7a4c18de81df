// The navigator palette: the page of the active page window in small, a bar of zoom and rotation
// controls for its view, page arrows for stories and an information area reading out the cursor, the
// dragged or selected rectangle and the colour under the cursor in the page's unit.
#pragma once

#include <cstdint>

#include "app/controls/menumap.h"
#include "app/controls/pageviewscale.h"
#include "app/controls/ucwedit.h"
#include "app/view/pagenavigateview.h"
#include "app/windows/palettewindow.h"

class CPageView;
class CPageWindow;

class CNavigatorMenuMap : public CMenuMap {
 public:
  CNavigatorMenuMap();
  ~CNavigatorMenuMap() override;
};

class CNavigator : public CPaletteWindow {
 public:
  enum : int {
    kZoomEdit = 1000,
    kZoomSlider = 1001,
    kZoomIn = 1002,
    kZoomOut = 1003,
    kRotateEdit = 1004,
    kRotateLeft = 1005,
    kRotateRight = 1006,
    kRotateSlider = 1007,
    kInfoToggle = 1008,
    kMenu = 1009,
    kArrowLeft = 1010,
    kArrowRight = 1011,
    kValueX = 1014,
    kValueY = 1017,
    kValueH = 1020,
    kValueV = 1023,
    kValueL = 1026,
    kValueR = 1028,
    kValueG = 1030,
    kValueB = 1032,
  };
  static constexpr int kInfoHeight = 50;

  CNavigator();
  ~CNavigator() override;
  CNavigator(const CNavigator &) = delete;
  CNavigator &operator=(const CNavigator &) = delete;

  // Wide enough for the whole bar, whose last button ends at 276.
  SIZE GetPreferredSize() const override { return SIZE{280, m_showInfo ? 200 : 150}; }
  CPageNavigateView *GetNavigateView() { return &m_view; }
  int IsInfoShown() const { return m_showInfo; }

  // The readouts; the points, in window pixels of the active page view, are a drag's ends (both or
  // neither).
  int UpdateInfo(const UCPoint *start = nullptr, const UCPoint *end = nullptr);
  void UpdateControls();
  // Event 1 (the active document window or its document changed) binds the view anew; event 9 (a
  // view turned or mirrored) moves the frame.
  void OnEvent(int type, intptr_t value, void *sender) override;
  // Hint 0x20000000 with a page rectangle: the view draws that part of the page again at once.
  void Update(int hint, void *param) override;
  void ResetControls() override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  // A line between two window points of the active page view (a tool's rubber line).
  void ShowLine(const UCPoint &from, const UCPoint &to) { m_view.ShowLine(from, to); }
  void ToggleInfo();

  // The value v (pixels) in the unit: pixels whole, inches and centimetres with two decimals, the rest
  // with one.
  static UCString FormatLength(int v, int unit, double resolution);
  // The story command a page arrow gives: the arrows swap when the story's page ending is not 0.
  static int ArrowCommand(int arrowId, int pageEnding);
  // The text a value static shows now.
  UCString GetValueText(int id) const;
  void SetValue(int id, const char *text);
  UCWEdit &GetZoomEdit() { return m_zoomEdit; }
  UCWEdit &GetRotateEdit() { return m_rotateEdit; }

 protected:
  void OnCreated() override;
  int OnEraseBkgnd(HDC) override { return 1; }
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  void OnScroll(int, int, int) override {}
  void OnShowWindow(int show) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  // The page view of the active page window when it shows it, else none.
  virtual CPageView *ActivePageView(CPageWindow **window = nullptr);
  // Where the cursor is, in screen pixels, and whether the primary button is held.
  virtual POINT CursorPosition();
  virtual int IsPrimaryButtonDown();

  void BindView();
  void LayoutInfoControls();
  void ClearValues();
  int StoryPageEnding(CPageWindow *window);

  // The zoom popup's steps act on whichever page view is active when they come.
  class ActiveScale : public CPageViewScale {
   public:
    explicit ActiveScale(CNavigator &owner) : m_owner(owner) {}
    double GetScale() const override;
    void SetScale(double scale, const POINT *fixedPoint) override;

   private:
    CNavigator &m_owner;
  };

  CPageNavigateView m_view;
  ActiveScale m_activeScale{*this};
  int32_t m_showInfo = 0;
  UCWEdit m_zoomEdit;
  UCWEdit m_rotateEdit;
};
