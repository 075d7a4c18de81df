// The modal guide placement: a one-pixel line follows the pointer across the page view at the angle the
// guide will have on screen, and the release gives the guide's page position.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CToolManager;

// The guide line through a window point, ending on the client rectangle's border: horizontal guides at
// the view's rotation, vertical ones a quarter turn further.
void CalcGuideLine(UCPoint out[2], int vertical, int rotationDegrees, const UCRect &client, const UCPoint &p);

class CCreateGuideTool : public CTool {
 public:
  CCreateGuideTool();
  void OnPointerMove(const TOOL_EVENT &e) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void OnPointerLeave(const TOOL_EVENT &e) override;
  int GetHintText(UCString &text) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  void GetIconID(CResourceID &out) override { out = CResourceID(20146, 1); }

  // 1 with the page point of the release.
  int GetResult(UCPoint &out) const;
  // Draws the line for the window point (a shown one goes first), or only takes it away.
  void DrawLine(CPageView *view, const UCPoint &p, int eraseOnly);
  // 1 while the event comes from the view the placement started in; else the placement ends.
  int CheckView(CPageView *view);

  CToolManager *owner = nullptr;
  int direction = 0;  // 0 a horizontal guide, 1 a vertical one
  int IsShown() const { return m_shown; }
  const UCPoint *GetLine() const { return m_line; }
  CPageView *GetView() const { return m_view; }

 private:
  // The pointer's events: 0 when the placement ended because the pointer went to another view.
  int Follow(const TOOL_EVENT &e);
  void Stop();

  CPageView *m_view = nullptr;
  int32_t m_done = 0;
  UCPoint m_result;
  UCPoint m_line[2];
  int32_t m_shown = 0;
};
