// Tool hints of a window: areas of its client area and child windows that show a tip. A two-part text
// "description\ntitle" shows as a bracketed title over the description.
#pragma once

#include <cstdint>

#include "app/controls/tooltipctrl.h"
#include "app/shell/ucwmessageloop.h"
#include "common/memory/uctarray.h"

// The message that clears the status display: wParam the window whose tip went.
inline constexpr UINT QV_STATUS_CLEARHELP = 2024;

struct UCWToolHintInfo {
  UCString text;
  UCString display;  // built on demand
  UCString first;
  UCString second;
  UCWWindowT<UCWindow> window;  // for the hint of a child window
  int32_t id = 0;
  int32_t plain = 0;  // shown as it stands
};

class UCWToolHintContainer : public UCWMessageMap, public UCWMessageFilter {
 public:
  UCWToolHintContainer() = default;
  UCWToolHintContainer(const UCWToolHintContainer &) = delete;
  UCWToolHintContainer &operator=(const UCWToolHintContainer &) = delete;
  virtual ~UCWToolHintContainer();

  // Before the first hint: the loop whose filters the container joins and the window of the hints.
  void Initialize(UCWMessageLoop *loop, HWND owner);
  void SetStatusWindow(HWND status) { m_status.Attach(status); }

  // A flag makes the hint plain for good. A null rectangle keeps the tool where it is.
  void SetHint(int id, const char *text, const RECT *rect, int plain);
  void SetWindowHint(HWND child, const char *text);
  // By id, or with the flag by the control id of a child window (key). 1 when a hint went.
  int RemoveHint(int key, int byWindow = 0);
  void RemoveAll();

  BOOL PreTranslateMessage(MSG *msg) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // 1 when the request was answered.
  int OnToolTipNeedText(NMTTDISPINFOA *info);

  int GetHintCount() const { return m_hints.GetSize(); }
  const UCWToolHintInfo *GetHint(int index) const { return m_hints[index]; }
  UCWToolTipCtrl &GetToolTip() { return m_tip; }

 private:
  void EnsureTip();
  int FindById(int id) const;
  int FindByWindowId(int controlId) const;
  void BuildDisplay(UCWToolHintInfo &hint);

  UCTArray<UCWToolHintInfo *> m_hints;
  UCWMessageLoop *m_loop = nullptr;
  UCWWindowT<UCWindow> m_owner;
  UCWToolTipCtrl m_tip;
  UCWWindowT<UCWindow> m_status;
};
