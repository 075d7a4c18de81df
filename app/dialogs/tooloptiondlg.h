// The base of the option panes of the tool option palette: a modeless child dialog over the block it
// edits, told of the application's events while it lives. Every change is written into the block at
// once and then broadcast with the code of what changed, so that the other views follow.
#pragma once

#include <cstdint>

#include "app/palettes/paneviewdlg.h"

class CBaseControlWndObject;
class CBrushControlButton;
class CBrushShapeCtrl;
class QVPageView;
class UCLength;
class CToolParam;
class QVLayer;
class UCWEdit;
class UCWFlatButton;

// What a pane's broadcast says changed; receivers refresh only that.
enum : int {
  TOOL_CHANGE_BRUSH_SIZE = 1,
  TOOL_CHANGE_OPACITY = 2,
  TOOL_CHANGE_HARDNESS = 3,
  TOOL_CHANGE_INTERVAL = 4,
  TOOL_CHANGE_ORIENTATION = 5,
  TOOL_CHANGE_ROUNDNESS = 6,
  TOOL_CHANGE_HEAD = 7,
  TOOL_CHANGE_SPRAY_SIZE = 8,
  TOOL_CHANGE_DENSITY = 9,
  TOOL_CHANGE_TAPER_IN = 10,
  TOOL_CHANGE_TAPER_OUT = 11,
  TOOL_CHANGE_ANTIALIAS = 12,
  TOOL_CHANGE_CURVES = 13,
};

class CWToolOptionDlg : public CWPaneViewDlg {
 public:
  CWToolOptionDlg();
  ~CWToolOptionDlg() override;
  int GetTemplateID() override { return 775; }
  int DataToControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  virtual void SetParam(CToolParam *param) { m_param = param; }
  CToolParam *GetParam() const { return m_param; }
  // Writes every control, its enabling and its layout from the block; broadcasts nothing.
  virtual void UpdateControls() {}
  void UpdatePane() override;
  void ShowPane(int show) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  int IsUpdating() const { return m_updating; }
  // Draws what SchedulePreviews asked for at once.
  void FlushPreviews();

 protected:
  // The controls of a change made elsewhere; called with the updating flag set.
  virtual void OnToolChange(int /*code*/) {}
  // 1 when a change is only to be written: the palette refreshes, or the pane follows another's change.
  int IsQuiet() const;
  void Broadcast(int code);
  // A brush control button of a curve kind in the host, left of the edit at its height.
  CBrushControlButton *MakeControlButton(CBaseControlWndObject &host, int id, int kindIndex, const UCWEdit &edit);
  // The toggle's icon and its tool-tip text.
  void InitToggle(UCWFlatButton &button, int icon, UINT tip);
  // The previews are drawn from the message loop, once for any number of changes before, and not
  // while the pane is hidden; typing is not held up by drawing.
  void SchedulePreviews();
  virtual void DrawPreviews() {}

  CToolParam *m_param = nullptr;  // not owned
  int32_t m_updating = 0;
  int32_t m_previewsPending = 0;
  int32_t m_previewsStale = 0;
};

// A brush preview of the edit mode in the host, a square of kBrushPreviewSide pixels at the pane's top
// right, top pixels down.
inline constexpr int kBrushPreviewSide = 52;
CBrushShapeCtrl *MakeBrushPreview(CBaseControlWndObject &host, HWND pane, int id, int editMode, int top);
// A diameter the user dragged in a preview on the view, as a pixel length at 600 pixels per inch; the
// view's zoom is taken out unless the brush keeps its size on the screen.
void BrushPreviewToLength(UCLength &out, QVPageView *view, int pixels, int sync);
// The view of the active page; null without one.
QVPageView *GetToolOptionView();
// The view a page view's event was sent with: the page view window itself.
QVPageView *ViewOfEvent(void *pointer);
// The current layer of the active page; null without one.
QVLayer *GetToolOptionLayer();
// The preference under which low-depth layers take opacity through dithering.
int IsToolDitherOn();
