// A view over a text layer of its own, as the property palette's text view edits the page's: the dialog
// and its pages work on it, its refreshes, snapshots and endings are counted.
#pragma once

#include <memory>
#include <string>

#include "app/dialogs/texteditview.h"
#include "core/text/qvtextlayer.h"

struct QvFakeTextView : CTextEditView {
  std::unique_ptr<QVTextLayer> layer = std::make_unique<QVTextLayer>();
  int snapshots = 0, oks = 0, cancels = 0, othersVisible = 1;
  QVLayer *GetWorkingLayer() override { return layer.get(); }
  QVLayer *GetSourceLayer() override { return layer.get(); }
  QVText *GetWorkingText() override { return &layer->GetTextRef(); }
  CPageView *GetPageView() override { return nullptr; }
  CPageDocHandler *GetDocHandler() override { return nullptr; }
  void RefreshText(int push) override { snapshots += push; }
  void RedrawText() override {}
  void PushUndoSnapshot() override { ++snapshots; }
  void SwapUndoSnapshot() override {}
  void OnDialogOK() override { ++oks; }
  void OnDialogCancel() override { ++cancels; }
  void SetOtherLayersVisible(int v) override { othersVisible = v; }
  int GetOtherLayersVisible() override { return othersVisible; }
  CTextStyleList *GetTextStyles() override { return nullptr; }
};

// The words as characters, a line break as '\n'.
inline std::u16string QvTextWords(const QVText &text) {
  std::u16string out;
  for (int i = 0; i < text.GetWordCount(); ++i)
    out += text.GetWord(i)->IsReturnCode() ? std::u16string(u"\n") : std::u16string(text.GetWord(i)->GetText().GetStr());
  return out;
}
