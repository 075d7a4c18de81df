// The one-step undo inside a text editing: the text as it was before the last change and as it is after
// it. An undo exchanges the text with the before-copy, so a second one redoes; a redo exchanges them only
// after an undo.
#pragma once

#include "core/text/qvtext.h"

class CTextUndoSnapshot {
 public:
  void Start(const QVText &text) {
    m_before = text;
    m_after = text;
    m_undone = false;
  }
  void Push(const QVText &text) {
    m_before = m_after;
    m_after = text;
    m_undone = false;
  }
  void Swap(QVText &text) {
    QVText now(text);
    text = m_before;
    m_before = now;
    m_after = text;
    m_undone = !m_undone;
  }
  bool IsUndone() const { return m_undone; }
  const QVText &GetBefore() const { return m_before; }

 private:
  QVText m_before;
  QVText m_after;
  bool m_undone = false;
};
