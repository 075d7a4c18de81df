// The balloon and text editor on the page: eight handles around a balloon's frame and eight around its
// text, the bodies of both to drag, the editable points of the balloon's tails, the caret placed with a
// click, and the arrow keys moving the whole balloon. A bare text layer binds without a frame. Handle
// positions are page pixels at the page's base resolution; the balloon's rulers hold 1/9600 inch.
//
// Sections: textframecontrol.cpp (binding, handle placement, drawing), textframeedit.cpp (pointer and
// keys), textframetails.cpp (tails and the balloon operations the dialogs call).
#pragma once

#include <cstdint>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/keptlayer.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "core/text/qvtextlayer.h"

class CDoItemTextFrame;
class CDoItemTextLayerSetting;
class QVRulerObject;
class QVTextFrameV4Layer;

class CTextFrameControl : public CBitmapControl {
 public:
  struct _HANDLEINFO {
    UCPointD pos;
    UCPointD saved;
    int enabled;
    int visible;
    int selected;
    int pressed;  // 0 idle, 1 grabbed, 2 dragged
  };
  struct _HANDLESET {
    // pos: where a body drag began or last moved; enabled: the rectangle takes part; visible: its
    // outline shows; pressed: the body is grabbed.
    _HANDLEINFO body;
    // 0 top-left, then counter-clockwise: left, bottom-left, bottom, bottom-right, right, top-right, top.
    _HANDLEINFO handle[8];
    double gap;
    double scale;
  };
  static constexpr int kMaxTailPoints = 16;
  struct _TAILCTRLINFO {
    int count;
    int rulerIndex;
    _HANDLEINFO point[kMaxTailPoints];
  };

  CTextFrameControl(QVPageDocument *page, CPageView *view);
  ~CTextFrameControl() override;

  // ---- binding
  virtual int SetBalloon(QVLayer *balloon, CPageView *view, int recordUndo);
  virtual void SetTextLayer(QVLayer *text, CPageView *view, int recordUndo);
  void Unbind();
  // Reads the bound balloon's extent and tails again; null without a balloon.
  QVLayer *RefreshFrameHandles();
  virtual void SetAutoFit(int on);
  // Fits a balloon's frame around its words and centres them in it; 1 when the frame was fitted, 0 when
  // it only moved onto them.
  static int FitToText(QVTextFrameV4Layer &balloon);
  int SetMode(int mode);
  void SetTextHandlesVisible(int visible);
  int GetTextHandlesVisible() const { return m_textSet.body.visible; }
  void SetFrameHandlesVisible(int visible);
  int GetFrameHandlesVisible() const { return m_frameSet.body.visible; }
  QVTextLayer *GetTextLayer() const override;
  QVLayer *GetBalloon() const { return m_frame.Peek(); }
  QVLayer *GetBoundTextLayer() const { return m_text.Peek(); }
  int GetAutoFit() const { return m_autoFit; }
  int GetMode() const { return m_mode; }
  CPageView *GetView() const { return m_view; }
  void NotifyPropertyPalette();

  // ---- the control layer
  void Destroy() override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &area) override;
  int OnPress(const UCPoint &pt, CPageView *view) override;
  int OnDoublePress(const UCPoint &pt, CPageView *view) override;
  // The editing was opened by a click now: its second click, if it makes a double click, leaves the
  // words as the editing opened them.
  void NoteOpenedByClick();
  int OnDrag(const UCPoint &pt, CPageView *view) override;
  int OnRelease(const UCPoint &pt, CPageView *view) override;
  int OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) override;
  int OnKey(unsigned key, int down, CPageView *view) override;
  int IsActive(CPageView *view) override;
  int ReleaseGoneLayers(CPageView *view) override;
  int HitTest(CPageView *view, int x, int y);

  // ---- tails and balloon operations
  void LoadTails(QVLayer *balloon);
  void LoadTail(QVRulerObject *ruler, int rulerIndex, int target);
  void AppendTail(const _TAILCTRLINFO &tail) { m_tails.Add(tail); }
  int CommitTails();
  // The control takes the ruler; without a balloon it is deleted and 0 answered.
  int AddTail(QVRulerObject *ruler);
  int DeleteTails();
  void SetFrameStyle(const UCLength &lineWidth, uint32_t lineColor, uint32_t insideColor);
  void SetLineColor(uint32_t colour);
  void SetInsideColor(uint32_t colour);
  void SetLineWidth(const UCLength &width);
  void SetTailWidth(const UCLength &width);
  // The sample stays the caller's. 0 refuses a sample that is no balloon and, on a failure, leaves the
  // bound balloon's frame as it was.
  int ApplyBalloonShape(QVLayer *sample);

  // ---- what the editing uses
  void KeepHandleAspect(int k, _HANDLESET &set, double refWidth, double refHeight);
  void LimitFrameHandles(int k);
  void MoveText(CPageView *view, const UCPoint &offset);
  void MoveFrame(CPageView *view, const UCPoint &offset);
  void ApplyFrameHandles(int refreshOnly);

  // ---- for the owners and tests
  const _HANDLESET &GetFrameSet() const { return m_frameSet; }
  const _HANDLESET &GetTextSet() const { return m_textSet; }
  _HANDLESET &FrameSet() { return m_frameSet; }
  _HANDLESET &TextSet() { return m_textSet; }
  int GetTailCount() const { return m_tails.GetSize(); }
  const _TAILCTRLINFO &GetTail(int i) const { return const_cast<CTextFrameControl *>(this)->m_tails[i]; }
  _TAILCTRLINFO &Tail(int i) { return m_tails[i]; }
  CDoItemTextFrame *GetPendingFrameUndo() const { return m_pendingFrameUndo; }
  CDoItemTextLayerSetting *GetPendingTextUndo() const { return m_pendingTextUndo; }
  double GetFrameWidth() const { return m_frameWidth; }
  double GetFrameHeight() const { return m_frameHeight; }
  double GetTextWidth() const { return m_textWidth; }
  double GetTextHeight() const { return m_textHeight; }
  const UCLength &GetLineWidth() const { return m_lineWidth; }
  const UCLength &GetTailWidth() const { return m_tailWidth; }
  // A hook for tests: called inside ApplyBalloonShape after the sample's frames were cloned aside.
  void (*applyShapeProbe)() = nullptr;

  static void ClearHandles(_HANDLESET &set);
  void SetHandleRect(const UCRectD &rect, _HANDLESET &set, int reset);
  void RescaleHandleSet(double scale, _HANDLESET &set);
  static void OffsetHandleSet(_HANDLESET &set, double dx, double dy);
  // Inside the polygon through the eight handles or inside handles 0-4 grown by the margin.
  static int PointInHandleSet(const _HANDLESET &set, int x, int y, int margin);

 private:
  QVTextFrameV4Layer *Balloon() const;
  static void ImageChanged(QVTextFrameV4Layer *balloon);
  double Scale() const;
  double BaseResolution() const;
  double OffsetResolution() const;
  UCRectD BalloonExtent() const;
  void OpenFrameUndo();
  void OpenTextUndo();
  void TextHandleDrag(int k, int x, int y, CPageView *view);
  void FrameHandleDrag(int k, int x, int y, CPageView *view);
  int TailDrag(int x, int y, const UCPoint &offset, CPageView *view);
  void ReleaseTails(int x, int y, int &something, int &changed, int &shapeChanged, int &tailsChanged);
  void DrawSet(QVBitmap *bitmap, CPageView *view, const _HANDLESET &set, uint32_t colour);
  void DrawTails(QVBitmap *bitmap, CPageView *view, uint32_t colour);
  void ContentCorners(UCPointD out[4]) const;
  void SetUpperFoldersEdit(QVLayer *layer, int usePreviewOnly, CPageView *view);

  _HANDLESET m_frameSet;
  _HANDLESET m_textSet;
  UCTArray<_TAILCTRLINFO> m_tails;
  CKeptLayer m_frame;
  CKeptLayer m_text;
  // Bound without recording (a working balloon of the text view), edits open no undo records.
  bool m_recording = true;
  CDoItemTextFrame *m_pendingFrameUndo = nullptr;
  CDoItemTextLayerSetting *m_pendingTextUndo = nullptr;
  CPageView *m_view = nullptr;
  int m_mode = 0;
  int m_caretStarted = 0;
  int m_openedByClick = 0;
  uint32_t m_openedAt = 0;
  double m_frameWidth = 0, m_frameHeight = 0;
  double m_textWidth = 0, m_textHeight = 0;
  int m_autoFit = 0;
  int m_keepAspect = 0;
  uint32_t m_lineColor = 0, m_insideColor = 0;
  UCLength m_lineWidth;
  UCLength m_tailWidth;
  int m_dragCount = 0;
};
