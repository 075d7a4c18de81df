// Feeds records to a text input edit whose text stands near its longest: clipboard texts in UTF-16,
// pre-edits with their attributes, clauses and cursor, commits, keys and characters. Whatever they hold,
// the committed text never passes its length and the caret and the composition stay inside the words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/testsupport/textinputfixture.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/windriver.h"

namespace {

struct Reader {
  const uint8_t *p;
  size_t left;
  bool Take(size_t n) { return n <= left; }
  uint8_t Byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  std::u16string Units(size_t n) {
    std::u16string s;
    while (n-- && left >= 2) {
      const char16_t c = static_cast<char16_t>(p[0] | (p[1] << 8));
      p += 2, left -= 2;
      if (c) s.push_back(c);
    }
    return s;
  }
};

void check(textinputfixture::InputFixture &f) {
  const QVText &t = f.text;
  // The characters being composed stand in the text beyond its length until their result is cut.
  int composed = 0;
  if (f.edit.IsComposing())
    for (int i = f.edit.GetCompositionStart(); i <= f.edit.GetCompositionEnd() && i < t.GetWordCount(); ++i)
      composed += t.GetWord(i)->GetTextLength();
  if (t.GetTextLength() - composed > CWTextInputEdit::kMaxLength) abort();
  if (t.GetCaretIndex() < 0 || t.GetCaretIndex() > t.GetWordCount()) abort();
  if (f.edit.IsComposing() &&
      (f.edit.GetCompositionStart() < 0 || f.edit.GetCompositionEnd() >= t.GetWordCount())) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  Reader r{data, size};
  const int start = 2030 + r.Byte() % 18;
  textinputfixture::InputFixture f(std::u16string(static_cast<size_t>(start), u'x'), start, -1, -1);
  SetFocus(f.view);
  for (int step = 0; step < 64 && r.left; ++step) {
    const uint8_t op = r.Byte() % 6;
    switch (op) {
      case 0: f.edit.InsertText(r.Units(r.Byte()).c_str()); break;
      case 1: {
        const std::u16string s = r.Units(r.Byte() % 24);
        std::vector<uint8_t> attributes;
        for (size_t i = 0; i < s.size(); ++i) attributes.push_back(r.Byte() % 5);
        std::vector<uint32_t> clauses;
        for (int n = r.Byte() % 6; n > 0; --n) clauses.push_back(r.Byte() % 30);
        winInjectComposition(s, attributes, clauses, r.Byte() % 30 - 2);
        break;
      }
      case 2: winInjectCompositionResult(r.Units(r.Byte())); break;
      case 3: f.KeyDown(r.Byte()); break;
      case 4: f.Char(r.Byte(), 0x1E); break;
      default: {
        const int a = r.Byte() % 40, b = r.Byte() % 40;
        f.text.SetEditSelection(f.text.GetWordCount() - a, f.text.GetWordCount() - b);
        break;
      }
    }
    f.Pump();
    check(f);
  }
  winInjectComposition(u"", {}, {}, 0);
  f.Pump();
  return 0;
}
