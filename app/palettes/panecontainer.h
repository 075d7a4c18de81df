// The layout engine of the palettes and popups whose content is a set of pane views: stacked, stacked
// under caption bars that fold a pane or drag it elsewhere, or as tabs of which one shows. After every
// layout the host's client area is exactly as wide as the widest pane and as tall as what is stacked.
#pragma once

#include <cstdint>

#include "app/palettes/paneviewdlg.h"
#include "app/tools/toolparam.h"
#include "common/memory/uctarray.h"

class CBaseControl;
class CBaseWindow;
class CCaptionCtrl;
class CTabCtrl;
class UCRegKey;

inline constexpr int PANE_CAPTION_HEIGHT = 18;
inline constexpr int PANE_TAB_HEIGHT = 18;
// The tab strip's height: PANE_TAB_HEIGHT, or more when the UI font's text would not fit the tabs.
int PaneTabStripHeight();
inline constexpr int PANE_TAB_ID = 110;

// What the host of a container answers for it; the palette and the popup hosts both are one.
class CPaneHost {
 public:
  virtual int GetActiveTabIndex() = 0;
  virtual void SetActiveTabIndex(int index) = 0;
  // The owner's order and fold state of the panes; none by default.
  virtual UCTArray<PANEVIEWSTATE> *GetPaneViewStates() { return nullptr; }

 protected:
  ~CPaneHost() = default;
};

class CPaneContainer {
 public:
  struct PANEINFO {
    CCaptionCtrl *caption = nullptr;
    CWPaneViewDlg *view = nullptr;
    ::PANEINFO desc{};
    int32_t tabIndex = -1;
  };

  CPaneContainer() = default;
  CPaneContainer(const CPaneContainer &) = delete;
  CPaneContainer &operator=(const CPaneContainer &) = delete;
  // Takes its captions and strip out of the host and deletes them, and destroys the panes left.
  virtual ~CPaneContainer();

  // A new tab strip as control 110 of the host, hidden; an earlier one leaves its host first.
  void AttachHost(CBaseWindow *host);
  // The view must exist as a modeless child of the host. Captions are made only in mode 1 and tabs
  // only in mode 2: a change of mode re-adds the panes. A caption that cannot be made passes its
  // error on and the pane is not added.
  void AddPane(CWPaneViewDlg *view, const ::PANEINFO &desc);
  void DestroyAllPanes();
  // The views are forgotten, not destroyed: their owner keeps them.
  void DetachAllPanes();
  // The pane's caption and, when shown, its window; in screen coordinates.
  void GetPaneScreenRect(int index, RECT *out) const;
  void FitPanesToClient(SIZE client);
  void GetDefaultStates(UCTArray<PANEVIEWSTATE> &out) const;
  int GetSelectedTab() const;
  // With notification; an index that names no tab changes nothing.
  void SelectTab(int index);
  void Layout(UCTArray<PANEVIEWSTATE> *states);
  void ToggleShade(CCaptionCtrl *caption, UCTArray<PANEVIEWSTATE> *states);
  // Runs until the primary button is released, polling the cursor; no messages are dispatched.
  void DragPane(CCaptionCtrl *caption, UCTArray<PANEVIEWSTATE> *states);

  // The host operations the palette and the popup share. In tab mode the host's active tab is chosen
  // first, the first tab when the index names none.
  void ApplyLayout(CPaneHost &host);
  // 0 when the mode is the current one; otherwise 1, the mode kept only when it is 0, 1 or 2.
  int SetViewMode(int mode);
  // A stored mode is taken only at 0, 1 or 2.
  void LoadViewMode(UCRegKey &key);
  void SaveViewMode(UCRegKey &key) const;
  // A caption's posted notice (fold 1, drag 2); 1 when it came from one of the captions.
  int OnCaptionNotify(CBaseControl *control, int code, UCTArray<PANEVIEWSTATE> *states);
  // 1 when the control is this container's tab strip.
  int IsTabStrip(const CBaseControl *control) const;
  // The strip's collapse button state; an expanded strip shows its selected pane.
  int IsTabCollapsed() const;
  void ExpandTabs();

  int GetViewMode() const { return m_viewMode; }
  void SetCreated(int created) { m_created = created ? 1 : 0; }
  int GetPaneCount() const { return m_panes.GetSize(); }
  const PANEINFO &GetPane(int index) const { return *m_panes[index]; }
  CWPaneViewDlg *GetPaneView(int index) const { return m_panes[index]->view; }
  CTabCtrl *GetTabCtrl() const { return m_tab; }
  CBaseWindow *GetHost() const { return m_host; }

 private:
  void ReleaseAll(bool destroyViews);
  int FindCaption(const CBaseControl *caption) const;
  void SizeHost(int width, int height);

  uint16_t m_viewMode = 1;
  int32_t m_created = 0;
  UCTArray<PANEINFO *> m_panes;
  CTabCtrl *m_tab = nullptr;
  CBaseWindow *m_host = nullptr;
};
