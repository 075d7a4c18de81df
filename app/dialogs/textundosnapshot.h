// The one-step undo inside a text editing: the text as it was before the last change and as it is after
// it. An undo exchanges the text with the before-copy, so a second one redoes.
#pragma once

#include "core/text/qvtext.h"

class CTextUndoSnapshot {
 public:
  void Start(const QVText &text) {
    m_before = text;
    m_after = text;
  }
  void Push(const QVText &text) {
    m_before = m_after;
    m_after = text;
  }
  void Swap(QVText &text) {
    QVText now(text);
    text = m_before;
    m_before = now;
    m_after = text;
  }
  const QVText &GetBefore() const { return m_before; }

 private:
  QVText m_before;
  QVText m_after;
};
