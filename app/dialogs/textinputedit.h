// The window every keystroke of a text being edited ends in. It shows nothing itself: each character,
// editing key, clipboard command and input-method message becomes a change of the edited text's words,
// caret and selection, which the page draws. With inline composition the characters being composed stand
// in the text as marked words until the input method commits them.
#pragma once

#include <cstdint>
#include <string>

#include "app/controls/ucwcontrol.h"
#include "common/string/ucwidestring.h"

class QVLayer;
class QVText;
class QVTextLayer;
class QVTextWord;

// What the edit asks of the page that holds it.
class CTextInputOwner {
 public:
  virtual ~CTextInputOwner() = default;
  virtual QVText *GetText() = 0;
  // The layer being edited (a text or a balloon), and its text layer.
  virtual QVLayer *GetWorkingLayer() = 0;
  virtual QVTextLayer *GetTextLayer() = 0;
  // Gives a new word the font, size, gap and style of the current settings for the character's class.
  virtual void InitWord(QVTextWord &word, const char *ansi, const char16_t *wide) = 0;
  virtual void RefreshWordControls() = 0;
  // full 1: the layer and the page are refreshed, with an undo snapshot when asked; full 0: a redraw.
  virtual void RefreshText(int pushSnapshot, int full) = 0;
  virtual void PushUndoSnapshot() = 0;
  virtual void SwapUndoSnapshot() = 0;
  // Whether the last step of the snapshot was an undo, which a redo takes back.
  virtual int IsUndoSnapshotUndone() { return 0; }
  virtual double GetLineGapValue() = 0;
  virtual double GetLinePercentValue() = 0;
  // Whether Shift+Enter and Escape may end the editing now (not while a popup of the page is open).
  virtual int EndKeysEnabled() = 0;
  virtual void EndEditingByKey(int keep) = 0;
  // The window the keyboard stays in while the user types into the text: the page view.
  virtual HWND GetPageViewWindow() = 0;
  // A rectangle of the text (its own coordinates) in the page view's client coordinates; 0 without one.
  virtual int TextRectToWindow(const RECT &text, RECT &window) = 0;
  // Whether the tool that moves the text's frame is busy, so that the caret does not blink meanwhile.
  virtual int IsFrameToolBusy() { return 0; }
};

class CWTextInputEdit : public UCWControl {
 public:
  static constexpr int kMaxLength = 2047;
  static constexpr UINT_PTR kCaretTimer = 10600;
  static constexpr UINT kCaretPeriod = 550;

  CWTextInputEdit() = default;
  ~CWTextInputEdit() override;

  void SetOwner(CTextInputOwner *owner) { m_owner = owner; }
  CTextInputOwner *GetOwner() const { return m_owner; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  int HasSelection() const;
  // The words an edit applies to; without anyWord a range of line breaks only is none.
  int GetEditRange(int &first, int &last, int anyWord, int backspace) const;
  int GetEditLineRange(int &firstLine, int &lastLine, int anyWord) const;
  int IsInputRefused() const;
  void InsertText(const char16_t *text);
  void InsertCharacter(uint16_t code, const char *fontName);
  void SetCaretBlink(int on);
  void FocusPageView();
  void SetInlineIme(int on);
  int IsInlineIme() const { return m_imeInline; }
  int IsComposing() const { return !m_inputRefused && m_imeInline && m_composing; }
  void EndInput();
  void CommitComposition();
  // The words of the composition, first and last (valid while composing).
  int GetCompositionStart() const { return m_compStart; }
  int GetCompositionEnd() const { return m_compEnd; }
  // The reading asked for in a small dialog goes beside the selected words as one change, and an empty
  // one takes their ruby away; 0 without selected words, or when the dialog is cancelled.
  int EditRuby();
  // The reading of the rubies over the selected words, in their order; empty without any.
  UCWideString GetSelectedRuby() const;
  // The rubies over first to last give way to the reading split over the words (none when it is empty);
  // 1 when the text changed.
  static int SetRuby(QVText &text, int first, int last, const UCWideString &reading);

  // The reconversion record for a request: its size (0 refused), written into buffer when it holds it.
  LRESULT GetReconvertString(WPARAM request, RECONVERTSTRING *buffer);

 private:
  int OnChar(UINT ch, LPARAM keyData);
  int OnKeyDown(UINT key);
  int OnKeyCommand(UINT key);
  void OnContextMenu(LPARAM at);
  void OnCopy();
  void OnCut();
  void OnPaste();
  void OnClear();
  void OnUndo();
  void OnRedo();
  void OnCaretTimer();
  void SelectAll();
  void ClearSelection();
  void CopyWordsToClipboard(int first, int last);
  // Puts the new words where the edit applies (replacing a selection), the caret after them.
  void PlaceWords(const QVTextWord *words, int count);
  int IsAtokIme() const;

  int OnImeStartComposition();
  int OnImeComposition(WPARAM wParam, LPARAM lParam);
  int OnImeEndComposition();
  void StartCompositionPlain();
  void EndCompositionPlain();
  int UpdateComposition(LPARAM lParam);
  void InsertResultString(WPARAM wParam, LPARAM lParam);
  void ClearComposition();
  void PlaceCandidateWindow();
  void PlaceCompositionWindow();
  void SetCompositionFont();
  int RefusedOrEmpty() const;

  CTextInputOwner *m_owner = nullptr;
  int32_t m_replaceSelection = 0;
  int32_t m_composing = 0;
  int32_t m_skipNextChar = 0;
  int32_t m_compStart = 0;
  int32_t m_compEnd = 0;
  int32_t m_imeInline = 1;
  int32_t m_inputRefused = 0;
  UINT_PTR m_caretTimer = 0;
};
