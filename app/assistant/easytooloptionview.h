// The assistant's tool option band: the current tool's variants, a stroke preview and a size slider.
// It follows the program's current tool while that tool has a preview picture, and keeps showing the
// last such variant for any other tool.
#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/thumbnaillist.h"
#include "app/controls/toollistctrl.h"
#include "app/windows/basewindow.h"

class CImageSlider;
class CResourceID;
class CStrokeCtrl;
class CToolParam;
class CPageView;
class QVLengthRange;
class UCLength;

using CEasyToolList = CWThumbnailListCtrl<CToolListCtrl>;

inline constexpr uint32_t EASYTOOLOPTION_TONE = 0x1;
// Refresh flags of the preview.
enum : int { EASYPREVIEW_REDRAW = 1, EASYPREVIEW_IMAGE = 2, EASYPREVIEW_TONE = 4, EASYPREVIEW_HIDDEN = 0x8000 };
// Sub-kind 1 of event 6: a size changed.
inline constexpr int EASYTOOLOPTION_SIZE_CHANGED = 1;

// The size a brush or shape variant has, with its range; none for other variants.
struct EASYSIZEBLOCK {
  UCLength *size = nullptr;
  const QVLengthRange *range = nullptr;
};
bool GetSizeParamBlock(CToolParam *param, EASYSIZEBLOCK &out);
// The slider's scale: 10000 log10(10000 s) for s pixels, and back.
int EasySizeToSlider(double pixels);
double EasySliderToSize(int value);

class CEasyToolOptionView : public CBaseWindow {
 public:
  enum : int { kListId = 100, kPreviewId = 101, kSliderId = 102 };

  CEasyToolOptionView();
  ~CEasyToolOptionView() override;

  void SetFlags(uint32_t flags) { m_flags = flags; }
  uint32_t GetFlags() const { return m_flags; }
  void SetToolParam(CToolParam *param, int flags);
  void FillToolList(CToolParam *param);
  void UpdatePreview(CPageView *view, int flags);
  void UpdateSlider();
  void ShowSizeText(const UCLength &size);
  bool GetPreviewImage(CResourceID &out, CToolParam *param) const;

  void ResetControls() override;
  void Update(int hint, void *param) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  CToolParam *GetShownParam() const { return m_shown; }
  CEasyToolList *GetList() const { return m_list.get(); }
  CStrokeCtrl *GetPreview() const { return m_preview; }
  CImageSlider *GetSlider() const { return m_slider; }
  int IsRefreshPending() const { return m_pendingRefresh; }

 protected:
  int OnEraseBkgnd(HDC dc) override;
  void OnSize(int width, int height) override;
  void OnShowWindow(int show) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
  void OnSliderChange(CONTROLNOTIFY *record);
  void DrawBackground(HDC dc);

 private:
  uint32_t m_flags = 0;
  std::unique_ptr<CEasyToolList> m_list;
  CStrokeCtrl *m_preview = nullptr;
  CImageSlider *m_slider = nullptr;
  CToolParam *m_shown = nullptr;
  int32_t m_pendingRefresh = 0;
};

class CEasyToolOptionViewObject : public CEasyToolOptionView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyToolOptionView"; }
};
