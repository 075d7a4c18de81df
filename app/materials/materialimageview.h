// The preview pane of the material palette: the clicked tone drawn at a chosen scale and panned with the
// mouse, or the picture of a material or an image fitted into the pane. What it shows is loaded on a
// worker, which hands its result over by a posted message.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/controls/ucwedit.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/thread/uccriticalsection.h"
#include "common/thread/ucthread.h"

class CBrowseItem;
class CMaterialImageView;
class QVTone;
class QVToneWorkData;
class UCVOffscreen;

// Posted by the worker to the pane when it has a result (wParam and lParam 0).
inline constexpr UINT MATERIALPREVIEW_MESSAGE = 0x1400;

class CImagePreviewThread : public UCThread {
 public:
  CImagePreviewThread();
  ~CImagePreviewThread() override;
  CImagePreviewThread(const CImagePreviewThread &) = delete;
  CImagePreviewThread &operator=(const CImagePreviewThread &) = delete;

  // Stops a run still going, then loads a copy of the item; the result goes to window. area is the
  // pane's picture size, which fixed previews are made at.
  int Start(const CBrowseItem &item, HWND window, SIZE area);
  // Asks a running load to end, waits for it and drops a result nobody took.
  void Stop();
  int IsRunning() const { return m_running.load(); }
  int HasResult() const { return m_tone || m_picture; }
  // The results, given up to the caller; only once the run has ended.
  QVTone *TakeTone();
  UCVOffscreen *TakePicture();

 protected:
  int RunThread(void *param) override;

 private:
  // True with a result in the slots.
  bool Work();
  void DropResults();

  std::unique_ptr<CBrowseItem> m_item;
  HWND m_window = nullptr;
  SIZE m_area{0, 0};
  std::atomic<int32_t> m_stop{0};
  std::atomic<int> m_running{0};
  QVTone *m_tone = nullptr;
  UCVOffscreen *m_picture = nullptr;
};

class CMaterialImageView : public CBaseWindow {
 public:
  enum : int { kScaleEdit = 2000, kScaleSlider = 2001, kLarger = 2002, kSmaller = 2003, kStripHeight = 22 };
  static constexpr double kMinScale = 5.0, kMaxScale = 100.0, kDefaultScale = 25.0;

  CMaterialImageView();
  ~CMaterialImageView() override;

  // 0, the pane left empty, for no item or one that is neither a tone, a material nor an image.
  int SetItem(CBrowseItem *item);
  int StartPreview();
  void StopPreview();
  // Ignored outside 5 to 100 %.
  void SetScale(double percent);
  double GetScale() const { return m_scale; }
  const UCPoint &GetPanOffset() const { return m_pan; }
  // The pane's picture area: the client less the control strip.
  RECT GetPictureRect() const;
  int HasTone() const { return m_tone != nullptr; }
  int HasPicture() const { return m_picture != nullptr; }
  CImagePreviewThread &GetWorker() { return m_worker; }
  UCWEdit &GetScaleEdit() { return m_edit; }
  const UCBitmap &GetPaneBitmap() const { return m_bitmap; }
  // The next preset larger (up) or smaller than the scale; the scale itself beyond the ends.
  static double NextPresetScale(double scale, int up);

  void GetWndClassName(UCString &name) override { name = "CMaterialImageView"; }
  void ResetControls() override;
  void Update(int hint, void *param) override;

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnPaint() override;
  int OnEraseBkgnd(HDC dc) override;
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnDestroy() override;

 public:
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

 protected:
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

 private:
  void TakeResult();
  void RenderTone();
  void RebuildBitmap();
  void EnableScaleControls(int enable);
  void ClearShown();

  UCBitmap m_bitmap;
  UCPoint m_pan;
  UCCriticalSection m_lock;
  CImagePreviewThread m_worker;
  UCWEdit m_edit;
  double m_scale = kDefaultScale;
  QVTone *m_tone = nullptr;
  UCVOffscreen *m_toneImage = nullptr;
  UCVOffscreen *m_picture = nullptr;
  std::unique_ptr<QVToneWorkData> m_work;
  std::unique_ptr<CBrowseItem> m_item;
};

