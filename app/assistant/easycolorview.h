// The colour area of the assistant's drawing tab: the colour slots' chips, a large chip of the current
// slot's colour, a page of ready-made colours and a detailed picker on two tabs, and a row of 32
// registered colours kept in the user's tool-set folder from one run to the next.
#pragma once

#include <cstdint>
#include <memory>

#include "app/assistant/easycolorchips.h"
#include "app/windows/basewindow.h"

class CTabCtrl;
class CWColorAreaToolsetView;

// Also the test a stored file must pass: LoadRegisteredColors replaces a set of any other length
// with white, so changing this number discards the rows users have saved.
inline constexpr int EASYCOLOR_REGISTERED_COUNT = 32;
inline constexpr const char *EASYCOLOR_REGISTERED_FILE = "regColor.qls";

class CEasyColorSetSubView : public CEasyChartWindow {
 public:
  // Equals the first chip's id without a clash, because this chart is a child of the page and the
  // chips belong to the view.
  static constexpr int kChartId = 100;
  void ResetControls() override;

 protected:
  void OnSize(int width, int height) override;
  void OnChartClick(CEasyColorChart *chart) override { PickChartColor(chart); }
};

class CEasyColorDetailSubView : public CBaseWindow {
 public:
  CEasyColorDetailSubView();
  ~CEasyColorDetailSubView() override;
  void ResetControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  CWColorAreaToolsetView *GetAreaView() const { return m_area.get(); }

 private:
  // Null until ResetControls has finished setting up the area. The type is incomplete here, which
  // is why the destructor is defined in the source file.
  std::unique_ptr<CWColorAreaToolsetView> m_area;
};

class CEasyColorView : public CBaseWindow {
 public:
  // These follow the chip ids 100 to 102. An id inside that range would be taken for a chip by
  // IsEasyColorChip.
  enum : int { kCurrentChartId = 103, kRegisteredChartId = 104, kTabsId = 105 };

  CEasyColorView();
  ~CEasyColorView() override;

  void ResetControls() override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  void UpdateColorControls();
  void LoadRegisteredColors();
  void SaveRegisteredColors();
  void ShowSelectedSubView();

  CEasyColorChart *GetCurrentChart() const { return m_currentChart.get(); }
  CEasyColorChart *GetRegisteredChart() const { return m_registeredChart.get(); }
  CEasyColorSetSubView *GetColorSetPage() const { return m_colorSetPage; }
  CEasyColorDetailSubView *GetDetailPage() const { return m_detailPage; }
  CTabCtrl *GetTabs() const;

 protected:
  void OnSize(int width, int height) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

 private:
  static UCFilePath RegisteredColorsPath();
  // Null for an index outside the tabs, or before the strip exists.
  CBaseWindow *PageOfTab(int index) const;

  std::unique_ptr<CEasyColorChart> m_currentChart;
  std::unique_ptr<CEasyColorChart> m_registeredChart;
  // Both pages are created in ResetControls and handed to AddChildWindow; this class does not
  // delete them. They are null before that.
  CEasyColorSetSubView *m_colorSetPage = nullptr;
  CEasyColorDetailSubView *m_detailPage = nullptr;
};

// Adds the window class name to the view's behaviour. The pages are split the same way, and the
// view creates their Object classes.
class CEasyColorViewObject : public CEasyColorView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyColorView"; }
};

class CEasyColorSetSubViewObject : public CEasyColorSetSubView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyColorSetSubView"; }
};

class CEasyColorDetailSubViewObject : public CEasyColorDetailSubView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyColorDetailSubView"; }
};
