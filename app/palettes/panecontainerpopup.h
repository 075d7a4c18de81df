// A popup whose content is a set of pane views in a container. It goes when the focus leaves it for a
// window outside its panes, unless it is kept open.
#pragma once

#include <cstdint>

#include "app/controls/popupwindow.h"
#include "app/palettes/panecontainer.h"

class CPaneContainerPopup : public CPopupWindow, public CPaneHost {
 public:
  // The name names the popup's settings key below "Data".
  CPaneContainerPopup(uint32_t kind, const char *name);
  ~CPaneContainerPopup() override;

  void ResetControls() override;
  // Placed with its top-left corner at the cursor, on screen, and then shown when asked.
  void Popup(CBaseControl *owner, int show) override;
  void PopupFor(HWND parent, int show) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  virtual SIZE GetFullSize() const;
  int GetActiveTabIndex() override { return m_activeTab; }
  void SetActiveTabIndex(int index) override { m_activeTab = index; }
  virtual int SetViewMode(int mode) { return m_container.SetViewMode(mode); }
  int GetViewMode() const { return m_container.GetViewMode(); }
  virtual void LoadSettings();
  virtual void SaveSettings();

  void ApplyLayout() { m_container.ApplyLayout(*this); }
  void DestroyAllPanes() { m_container.DestroyAllPanes(); }
  void DetachAllPanes() { m_container.DetachAllPanes(); }
  CPaneContainer &GetContainer() { return m_container; }
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

 protected:
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;
  int OpenSettingsKey(UCRegKey &key, int mode) const;

  int32_t m_activeTab = -1;
  CPaneContainer m_container;
};
