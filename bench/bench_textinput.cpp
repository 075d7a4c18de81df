// Two keystrokes in the text input edit (Backspace and a character at the end, each with the page
// refreshed and the undo snapshot taken, which copies the text twice) at 100 and 2047 words, and a paste of 2000
// characters into an empty text, each beside memcpy of the word arrays the same work copies.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/testsupport/textinputfixture.h"

namespace {

[[maybe_unused]] const int kOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

void BM_Keystroke(benchmark::State &state) {
  const int words = static_cast<int>(state.range(0));
  textinputfixture::InputFixture f(std::u16string(static_cast<size_t>(words), u'x'), words, -1, -1);
  // Backspace and a character: two keystrokes, each with its refresh and snapshot, that keep the count.
  for (auto _ : state) {
    f.KeyDown(VK_BACK);
    f.KeyDown('A');
    f.Char('a', 0x1E);
  }
  if (f.text.GetWordCount() != words) state.SkipWithError("the keystroke changed the count");
}
BENCHMARK(BM_Keystroke)->Arg(100)->Arg(2047);

// Each snapshot copies the text twice: the word array's bytes four times for the two keystrokes.
void BM_KeystrokeReference(benchmark::State &state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * sizeof(QVTextWord);
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    for (int copy = 0; copy < 4; ++copy) std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_KeystrokeReference)->Arg(100)->Arg(2047);

void BM_Paste2000(benchmark::State &state) {
  textinputfixture::InputFixture f(u"", 0, -1, -1);
  const std::u16string pasted(2000, u'\u3042');
  for (auto _ : state) {
    f.edit.InsertText(pasted.c_str());
    state.PauseTiming();
    f.text.DeleteWord(f.text.GetWordCount(), 0);
    f.text.SetCaretIndex(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paste2000);

void BM_Paste2000Reference(benchmark::State &state) {
  const size_t bytes = 2000 * sizeof(QVTextWord);
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    for (int copy = 0; copy < 3; ++copy) std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_Paste2000Reference);

}  // namespace
