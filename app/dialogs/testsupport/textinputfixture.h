// A text input edit over a real edit window with a page of its own standing in for the word page: the
// text, its undo snapshots counted, a page view window, and held keys.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/textinputedit.h"
#include "app/dialogs/textundosnapshot.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/windows.h"

namespace textinputfixture {

// The words as characters, a line break as '\n'.
inline std::u16string Words(const QVText &text) {
  std::u16string out;
  for (int i = 0; i < text.GetWordCount(); ++i) {
    const QVTextWord *w = text.GetWord(i);
    out += w->IsReturnCode() ? std::u16string(u"\n") : std::u16string(w->GetText().GetStr());
  }
  return out;
}

// The key WithKey holds down, 0 for none. It is static because the key state hook is a lambda
// without captures and can reach nothing of the fixture.
inline int &heldKey() {
  static int key = 0;
  return key;
}

// Plays the owner that CWTextInputEdit asks for its text, layer, undo and refreshes. Tests send
// messages to the edit window and then read the text and the counters.
class InputFixture : public CTextInputOwner {
 public:
  InputFixture(const std::u16string &words, int caret, int selStart, int selEnd) {
    text.SetStyle(0);  // horizontal writing: the arrows move along the line
    for (char16_t c : words) {
      QVTextWord w;
      w.SetFontName("Fixture");
      w.SetFontSize(12);
      // A break carries the same mark the edit gives its own breaks; the return style set below is
      // what tells it from a typed character.
      const char16_t one[2] = {c == u'\n' ? u'\u30FB' : c, 0};
      w.SetText(UCWideString(one));
      if (c == u'\n') w.SetStyle(QVTEXTWORD_RETURN);
      text.AddWord(w, -1);
    }
    text.SetCaretIndex(caret);
    // A negative selStart leaves the text with a caret only.
    if (selStart >= 0) text.SetEditSelection(selStart, selEnd);
    undo.Start(text);
    view = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr,
                           nullptr);
    hwnd = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    edit.Attach(hwnd);
    edit.SetOwner(this);
  }
  ~InputFixture() override {
    // Done while the window still exists: the edit is a member, so its own destructor runs after
    // DestroyWindow and could no longer kill the timer.
    edit.SetCaretBlink(0);
    DestroyWindow(hwnd);
    DestroyWindow(view);
  }
  InputFixture(const InputFixture &) = delete;
  InputFixture &operator=(const InputFixture &) = delete;

  QVText *GetText() override { return &text; }
  QVLayer *GetWorkingLayer() override { return layer.get(); }
  // Until UseLayer is called the working layer is null, so IsInputRefused lets input through,
  // while this still hands out placesLayer unless textLayerForPlaces is cleared.
  QVTextLayer *GetTextLayer() override { return layer ? layer.get() : (textLayerForPlaces ? &placesLayer : nullptr); }
  void InitWord(QVTextWord &word, const char *, const char16_t *) override {
    word.SetFontName("Fixture");
    word.SetFontSize(12);
    word.SetStyle(newStyle);
  }
  void RefreshWordControls() override { ++wordRefreshes; }
  void RefreshText(int push, int full) override {
    // A push without a full refresh takes no snapshot, so moving the caret, which asks for (1, 0),
    // leaves the undo step and the counter alone.
    if (full && push) PushUndoSnapshot();
  }
  void PushUndoSnapshot() override {
    undo.Push(text);
    ++snapshots;
  }
  void SwapUndoSnapshot() override { undo.Swap(text); }
  int IsUndoSnapshotUndone() override { return undo.IsUndone() ? 1 : 0; }
  double GetLineGapValue() override { return lineGap; }
  double GetLinePercentValue() override { return linePercent; }
  int EndKeysEnabled() override { return endKeys; }
  void EndEditingByKey(int keep) override { ended.push_back(keep); }
  HWND GetPageViewWindow() override { return view; }
  int TextRectToWindow(const RECT &r, RECT &out) override {
    // A fixed offset stands for the view's place: left 0, top 0 comes out as 10, 20.
    out = RECT{r.left + 10, r.top + 20, r.right + 10, r.bottom + 20};
    return 1;
  }

  // The scan code goes in bits 16 to 23, where OnChar reads it; with scan 0 the edit adds no word.
  void Char(unsigned c, int scan) { SendMessageA(hwnd, WM_CHAR, c, 1 | (static_cast<LPARAM>(scan) << 16)); }
  void KeyDown(int vk) { SendMessageA(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1); }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(hwnd, msg, w, l); }
  void WithKey(int vk, const std::function<void()> &body) {
    heldKey() = vk;
    // Only the one key reads as down while the body runs, so Shift and Control cannot be held
    // together here.
    ulSetKeyStateProc([](int k) { return k == heldKey() ? 1 : 0; });
    body();
    ulSetKeyStateProc(nullptr);
    heldKey() = 0;
  }
  // As the text dialog routes them: what the input method sends to the page view goes to the edit.
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      const bool ime = m.message == WM_IME_STARTCOMPOSITION || m.message == WM_IME_COMPOSITION ||
                       m.message == WM_IME_ENDCOMPOSITION || m.message == WM_IME_NOTIFY || m.message == WM_CHAR;
      if (ime && m.hwnd == view) {
        SendMessageA(hwnd, m.message, m.wParam, m.lParam);
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // Gives the owner a working layer, whose lock or nonzero attribute is what IsInputRefused looks
  // at.
  void UseLayer(int locked, uint32_t attribute) {
    layer = std::make_unique<QVTextLayer>();
    layer->Lock(locked);
    layer->SetTextAttribute(attribute);
  }

  QVText text;
  CTextUndoSnapshot undo;
  CWTextInputEdit edit;
  HWND hwnd = nullptr, view = nullptr;
  std::unique_ptr<QVTextLayer> layer;
  QVTextLayer placesLayer;
  int textLayerForPlaces = 1;
  int snapshots = 0, wordRefreshes = 0, endKeys = 1;
  uint32_t newStyle = 0;
  double lineGap = 0, linePercent = 100;
  // The keep values in the order they came: 1 from Shift+Enter, 0 from Escape.
  std::vector<int> ended;
};

}  // namespace textinputfixture
