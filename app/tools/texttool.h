// The text tool: a click on an empty spot makes a new text layer there, a press on a text grabs it and
// the drag moves its frame, a click on a balloon or a double click on a text opens it for editing.
// Characters are typed elsewhere.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CDoItemMoveLayer;
class QVLayer;

class CTextToolParam : public CToolParam {
 public:
  CTextToolParam();
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  int32_t m_textFolder = 0;  // "TextFolder"
};

class CTextTool : public CTool {
 public:
  CTextTool();
  ~CTextTool() override;
  CToolParam *CreateParam() override { return new CTextToolParam; }
  int32_t GetNameID() override { return 6022; }
  void GetIconID(CResourceID &out) override;
  int GetHintText(UCString &text) override;
  int HasDoubleClick() override { return 1; }
  int CanStart(CPageView *view) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // The topmost shown text or balloon under the window point; with select it becomes the current layer.
  static QVLayer *FindTextLayer(CPageView *view, const UCPoint &window, int select);
  // A click at the window point outside the text the text tab edits in the view ends the editing, keeping
  // it, as a click beside it with this tool does: 1 when it ended one.
  static int EndEditingOutside(CPageView *view, const UCPoint &window);
  QVLayer *GetGrabbedLayer() const { return m_grabbed; }
  // Shows the text's settings with the text in editing, opening the folders that hide it.
  void OpenForEditing(CPageView *view, QVLayer *found);

 private:
  CTextToolParam *Param() const;
  static int HitsText(CPageView *view, QVLayer *layer, const UCRect &page);
  // The release stays within ten window pixels of the press.
  int WithinClick(const TOOL_EVENT &e) const;
  void CreateTextAt(const TOOL_EVENT &e);

  void BeginGrabMove(const TOOL_EVENT &e);
  void GrabMove(const TOOL_EVENT &e);
  void EndGrabMove(const TOOL_EVENT &e);

  int32_t m_handled = 0;
  QVLayer *m_grabbed = nullptr;
  UCPoint m_pressPoint;
  int32_t m_clickPending = 0;
  int32_t m_cursorKind = 0;
  // While the frame control has not taken a grab, the tool moves the text itself.
  CDoItemMoveLayer *m_move = nullptr;
  UCPoint m_moveStart;
  UCPoint m_moved;
};
