// The assistant panel beside the page: a caption, the current layer's information row with its opacity,
// one or two layer lists chosen by the tab with the layer buttons beside them, five tool tabs and the
// view of the selected tab. The split between the lists and the top of the tab strip are dragged; the
// layout (tab top, list separator, tab) is kept in the settings store.
#pragma once

#include <cstdint>

#include "app/controls/ucwedit.h"
#include "app/shell/ucwmessageloop.h"
#include "app/windows/basewindow.h"

class CEasyChildView;
class CEasyLayerView;
class QVLayer;
class CTabCtrl;
struct CONTROLNOTIFY;

inline constexpr int EASYVIEW_TAB_COUNT = 5;

class CEasyView : public CBaseWindow, public UCWIdleHandler {
 public:
  enum : int {
    kCaption = 1000, kDown = 1001, kUp = 1002, kBottom = 1003, kTop = 1004, kSeparator = 1005, kNewLayer = 1006,
    kDeleteLayer = 1007, kOpacity = 1010, kOpacitySlider = 1011, kLayerText = 1012, kFirstKindIcon = 1013,
    kTabs = 10000,
  };
  static constexpr int kCaptionHeight = 18, kTabHeight = 18;
  static constexpr int kDefaultTabTop = 134, kDefaultSeparator = 150, kDefaultTab = 2;
  static constexpr int kMinSeparator = 90, kMinTabTop = 127;
  // The tab strip's top is dragged only while at least this much is left for the tab views.
  static constexpr int kTabViewRoom = 510;

  CEasyView();
  ~CEasyView() override;

  void ResetControls() override;
  void Update(int hint, void *param) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  void ResetLayerViews();
  void ShowLayerViews(int refresh);
  CEasyChildView *GetCurrentTabView() const;
  CEasyChildView *GetTabView(int index) const { return m_tabViews[index]; }
  CEasyLayerView *GetLayerView(int mode) const { return m_layerViews[mode]; }
  CTabCtrl *GetTabs() const;
  UCWEdit &GetOpacityEdit() { return m_opacityEdit; }

  int GetTabTop() const { return m_tabTop; }
  int GetSeparator() const { return m_separator; }
  void SetSeparator(int x) { m_separator = x; }
  int GetTabIndex() const { return m_tabIndex; }
  void SelectTab(int index);

  void LoadSettings();
  void SaveSettings();
  void LayoutLayerArea(const RECT &block);
  void UpdateLayerButtons();
  void UpdateLayerInfo();
  void OnNewLayerButton();
  void OnDeleteLayerButton();
  void ApplyTypedOpacity();
  void OnLayerOrderButton(int bit);
  void OnOpacitySlider(CONTROLNOTIFY *record);
  BOOL OnIdle() override;

  // The panel of the main frame, for the drag routing and the layer palette; none without one.
  static CEasyView *GetMainPanel();

 protected:
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  void PlaceTabViews();
  void ShowCurrentTabView();
  void OnTabChanged();
  CEasyLayerView *CurrentLayerView() const;
  RECT TabViewRect() const;
  RECT LayerBlockRect() const;
  bool InSeparatorZone(POINT pt) const;
  bool InTabTopZone(POINT pt) const;
  void DragSeparator(POINT from);
  void DragTabTop(POINT from);
  void OnLayerChosen(QVLayer *layer);
  void SelectRememberedTool();

  UCWEdit m_opacityEdit;
  CEasyChildView *m_tabViews[EASYVIEW_TAB_COUNT] = {};
  CEasyLayerView *m_layerViews[EASYVIEW_TAB_COUNT] = {};
  int32_t m_tabTop = kDefaultTabTop;
  int32_t m_separator = kDefaultSeparator;
  int32_t m_tabIndex = kDefaultTab;
};

// The panel bound to its window class.
class CEasyViewObject : public CEasyView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyView"; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;
};
