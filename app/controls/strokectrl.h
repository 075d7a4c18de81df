// The stroke preview of the tool option dialogs: a sample stroke of the current pen, shape or
// raster-brush tool, optionally over a sample picture, with the taper toggles and the colour chips of
// the colour slots. Raster-brush strokes are rendered on a worker thread, the others at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/controls/basecontrol.h"
#include "app/controls/resourceid.h"
#include "app/tools/brushrender.h"
#include "common/bitmap/ucbitmap.h"
#include "common/thread/uccriticalsection.h"
#include "common/thread/ucthread.h"

class CStrokeCtrl;
class CToolParam;
class UCVOffscreen;

// Flags of the control.
enum : int32_t {
  STROKE_FRAME = 0x1,
  STROKE_SAMPLE = 0x2,
  STROKE_TOGGLES = 0x4,
  STROKE_CHIP0 = 0x10,
  STROKE_CHIP1 = 0x20,
  STROKE_CHIP2 = 0x40,
};
// Parts under the mouse.
enum : int { STROKE_PART_NONE = -1, STROKE_PART_IN = 0, STROKE_PART_OUT = 1, STROKE_PART_CHIP = 2 };
inline constexpr int STROKE_RENDERED = 1;  // the notification of a finished render
inline constexpr int CMD_CHECK_SMOOTH_IN = 46200;
inline constexpr int CMD_CHECK_SMOOTH_OUT = 46201;

class CStrokeControlThread : public UCThread {
 public:
  using BrushRenderer = std::function<UCVOffscreen *(const PREVIEWGEOMETRY &, const CBrushPreviewEngine &)>;

  CStrokeControlThread();
  ~CStrokeControlThread() override;

  void SetToolParam(CToolParam *param);
  void Restart(CStrokeCtrl *control, int width, int height);
  // Stops a running render and joins its thread.
  void Stop();
  // 1 when the render completed.
  int Render();

  int IsRunning() const { return m_running.load(); }
  int IsReady() const { return m_ready.load(); }
  void ClearReady() { m_ready.store(0); }
  UCVOffscreen *GetCanvas() const { return m_canvas; }
  int HasBrushEngine() const { return m_brush != nullptr; }
  int HasPenEngine() const { return m_pen != nullptr; }

  // Tests stand in for the brush preview generator (null: the real one again).
  static void SetBrushRendererForTests(BrushRenderer renderer);

 protected:
  int RunThread(void *param) override;

 private:
  void CheckAbort() const;

  CStrokeCtrl *m_control = nullptr;
  std::atomic<int32_t> m_abortCount{0};
  std::atomic<int> m_running{0};
  std::atomic<int> m_ready{0};
  int32_t m_width = 0;
  int32_t m_height = 0;
  UCVOffscreen *m_canvas = nullptr;  // owned
  CToolParam *m_param = nullptr;
  std::unique_ptr<CBrushPreviewEngine> m_brush;
  std::unique_ptr<CPenPreviewEngine> m_pen;
};

class CStrokeCtrl : public CBaseControl {
 public:
  CStrokeCtrl();
  ~CStrokeCtrl() override;

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void Update() override;

  void SetToolParam(CToolParam *param);
  CToolParam *GetToolParam() const { return m_toolParam; }
  void SetSampleImage(const CResourceID *id);
  void ReloadSample();
  void SetLabel0(UINT id) { m_labels[0].LoadStringA(id); }
  void SetLabel1(UINT id) { m_labels[1].LoadStringA(id); }
  void SetLabel2(UINT id) { m_labels[2].LoadStringA(id); }
  void SetLabelText(int index, const char *text) {
    if (index >= 0 && index < 3) m_labels[index] = text ? text : "";
  }
  void RedrawChips();
  int HitTest(POINT pt);

  int32_t m_flags = STROKE_FRAME;
  UCCriticalSection &GetLock() { return m_lock; }
  CStrokeControlThread &GetWorker() { return *m_worker; }
  const UCBitmap &GetPreview() const { return m_preview; }
  UCVOffscreen *GetSample() const { return m_sample; }
  int GetHotPart() const { return m_hotPart; }
  int GetPressedPart() const { return m_pressedPart; }

  // The sample picture for drawing: a 24-bit copy at 150 dpi, scaled up so that its longer side is at
  // least 64 pixels, with magenta turned white. Null when the bitmap cannot be read.
  static UCVOffscreen *MakeSample(HBITMAP bitmap);

 protected:
  // Whether the colour slots let the chip of slot i show for the current layer.
  virtual int IsSlotAllowed(int slot);
  // The toggle rectangles as drawn; false when the tool offers no toggles.
  bool ToggleRects(RECT &in, RECT &out);
  void DrawToggles(UCGdi *gdi);
  void DrawChips(UCGdi *gdi);
  void TakeOverCanvas();

  std::unique_ptr<CStrokeControlThread> m_worker;
  UCCriticalSection m_lock;
  UCBitmap m_preview;
  CToolParam *m_toolParam = nullptr;
  CResourceID m_sampleImage;
  UCVOffscreen *m_sample = nullptr;
  int32_t m_hotPart = STROKE_PART_NONE;
  int32_t m_pressedPart = STROKE_PART_NONE;
  UCBitmap m_toggleOn;
  UCBitmap m_toggleOff;
  UCString m_labels[3];
};
