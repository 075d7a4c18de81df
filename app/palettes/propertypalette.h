// The property palette: for the active page, the properties of what the user works on, one view per
// kind behind two tab strips. It offers the views the page's state calls for, sizes itself to the
// shown view and asks before it leaves a view whose edits are not applied.
#pragma once

#include <cstdint>
#include <memory>

#include "app/palettes/propertyview.h"
#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"

class CTabCtrl;
class CPropertyFilterView;
class CPropertyLayerView;
class CPropertyGridView;
class CPropertyTombowView;
class CPropertyRulerView;
class CPropertyTemplateView;
class CPropertyToneView;
class CPropertyMaterialView;
class CPropertySelectAreaView;
class CPropertyTransformView;
class CPropertyTextView;
class CTool;
class CPropertyPlugInView;

// Asked before a view with edits is left; the second while a placement has no target layer.
inline constexpr unsigned PROPERTY_ALERT_APPLY = 0xD8800010u;
inline constexpr unsigned PROPERTY_ALERT_PLACEMENT = 0xD8800048u;
// Leaving a placement's changed tab: what each answer does to the picture being placed.
inline constexpr unsigned PROPERTY_ALERT_PLACEMENT_CHANGES = 0xD88001E1u;

class CPropertyPalette : public CPaletteWindow, public CModalModeHolder {
 public:
  enum : int { kUpperStrip = 10000, kLowerStrip = 11000, kStripHeight = 18 };
  struct TABINFO {
    int32_t kind;
    CPropertyView *view;
  };

  CPropertyPalette();
  ~CPropertyPalette() override;
  CPropertyPalette(const CPropertyPalette &) = delete;
  CPropertyPalette &operator=(const CPropertyPalette &) = delete;

  // The layer dialog's width, which the palette takes for its first view, so that a restored place
  // does not move when the view sizes the palette.
  SIZE GetPreferredSize() const override;
  int GetCommandState(int) override { return APPCMD_DISABLED; }
  int DoCommand(int) override { return 0; }
  void OnEvent(int type, intptr_t value, void *pointer) override;
  void ResetControls() override;
  void Update(int hint, void *param) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  CPropertyView *GetView(int32_t kind) const;
  CPropertyView *GetCurrentView() const { return m_current; }
  int32_t GetCurrentViewKind() const;
  int SelectViewByKind(int32_t kind);
  void Show();
  int GetListedKinds(UCTArray<int32_t> &out) const;
  const UCTArray<int32_t> &GetViewKinds() const { return m_listed; }
  void RequestRefresh() {
    if (m_refreshCounter == 0) m_refreshCounter = 1;
  }
  void ResizeToView(CPropertyView *view);
  void ShowView(CPropertyView *view, int side, int forced);
  void UpdateTabs();
  void LayoutTabs(int redraw);

  // The material view's item, from a path; installed items are protected.
  void SetMaterialItem(const UCFilePath &path, int installed);

  int32_t GetShowImage() const { return m_showImage; }
  void SetShowImage(int32_t on) { m_showImage = on; }
  int32_t GetRenderLevel() const { return m_renderLevel; }
  void SetRenderLevel(int32_t level) { m_renderLevel = level; }
  int IsAutoShown() const { return m_autoShown; }
  int IsBusy() const { return m_busy; }
  int32_t GetRefreshCounter() const { return m_refreshCounter; }
  int32_t GetBaseWidth() const { return m_baseWidth; }
  int IsPlacementPending() const { return m_placement; }
  CPropertyViewImage &GetImage() { return m_image; }
  CWPropertyDlg &GetNoticePanel() { return *m_noticePanel; }
  CTabCtrl *GetUpperStrip() const { return m_upper; }
  CTabCtrl *GetLowerStrip() const { return m_lower; }
  int LowerIndexOfKind(int32_t kind) const;
  int UpperIndexOfKind(int32_t kind) const;

  CPropertyLayerView *GetLayerView() const { return m_layerView; }
  CPropertyFilterView *GetStreamView() const;
  CPropertyFilterView *GetConcentrateView() const;
  CPropertyGridView *GetGridView() const { return m_gridView; }
  CPropertyTombowView *GetTombowView() const { return m_tombowView; }
  CPropertyRulerView *GetRulerView(int frameLines) const { return frameLines ? m_frameLineView : m_rulerView; }
  CPropertyTemplateView *GetTemplateView() const { return m_templateView; }
  CPropertyToneView *GetToneView() const { return m_toneView; }
  CPropertyMaterialView *GetMaterialView() const { return m_materialView; }
  CPropertySelectAreaView *GetSelectAreaView() const { return m_selectView; }
  CPropertyTransformView *GetTransformView() const { return m_transformView; }
  CPropertyTextView *GetTextView() const { return m_textView; }
  // 1 while a tab's selection runs: tool changes then are the palette's own, not the person's.
  int IsSelecting() const { return m_selecting; }
  // Lets go of the tool the shown view holds, keeping the view and the tool now current.
  void ReleaseHeldTool();

  // The mode the shown view asked for, which a quit ends and, called off, gives back while the view stays.
  int HeldModalLevels() const override { return m_modalBegun ? 1 : 0; }
  void EndModalModeForQuit() override;
  void ResumeModalModeAfterQuit() override;

  // Strip notifications, as the strips send them: 2 before the selection moves (0 vetoes), 1 after.
  int OnTabChanging(int strip, int index);
  void OnTabSelected(int strip);

 protected:
  // The kinds the active page's state calls for, in the order of their tabs.
  virtual void CollectListedKinds(UCTArray<int32_t> &kinds);
  void OnSize(int width, int height) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

 private:
  void SyncTabs();
  int IsLowerView(const CPropertyView *view) const;
  int KeepsLeftEdge(const CPropertyView *view) const;
  // The window's rectangle, as it stood before a grown view moved it clear of the tool palette.
  RECT PlacedRect();
  // The rectangle grown from was, moved off the tool palette it stood clear of, as far as the screen lets it.
  RECT ClearOfTools(const RECT &was, RECT next);
  int32_t AlignPreference() const;
  int Ask(unsigned alertId);
  void BeginModalMode(const PROPERTYTOOLREQUEST &request);
  void ReadSettings();
  void WriteSettings();

  CPropertySelectAreaView *m_selectView;
  CPropertyMaterialView *m_materialView;
  CPropertyRulerView *m_rulerView;
  CPropertyRulerView *m_frameLineView;
  CPropertyLayerView *m_layerView;
  CPropertyTombowView *m_tombowView;
  CPropertyGridView *m_gridView;
  CPropertyToneView *m_toneView;
  CPropertyTextView *m_textView;
  CPropertyFilterView *m_streamView;
  CPropertyFilterView *m_concentrateView;
  CPropertyView *m_vanishView;
  CPropertyPlugInView *m_plugInView;
  CPropertyTransformView *m_transformView;
  CPropertyTemplateView *m_templateView;

  CPropertyView *m_current = nullptr;
  CPropertyViewImage m_image;
  int32_t m_showImage = 1;
  int32_t m_renderLevel = 0;
  int32_t m_busy = 0;
  int32_t m_autoShown = 0;
  int32_t m_baseWidth = 0;
  int32_t m_resizedOnce = 0;
  // How far a grown view moved the palette off the tool palette, and the rectangle it moved it to.
  int32_t m_slide = 0;
  RECT m_slidTo{};
  int32_t m_refreshCounter = -1;
  int32_t m_placement = 0;
  int32_t m_modalBegun = 0;
  int32_t m_modalEndedForQuit = 0;
  // The tool a shown view holds without the modal mode: the person's tool before it, and the one it took.
  int32_t m_toolHeld = 0;
  CTool *m_toolBefore = nullptr;
  CTool *m_toolTaken = nullptr;
  int32_t m_selecting = 0;
  std::unique_ptr<CWPropertyDlg> m_noticePanel;
  UCTArray<TABINFO> m_upperList;
  UCTArray<TABINFO> m_lowerList;
  UCTArray<int32_t> m_listed;
  CTabCtrl *m_upper = nullptr;
  CTabCtrl *m_lower = nullptr;
};
