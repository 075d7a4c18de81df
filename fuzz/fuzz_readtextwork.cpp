// Reads arbitrary bytes as a text file into a story editor's row list: the first byte picks the selected
// row, the rest is the file. A refusal changes nothing; new texts come as text rows each followed by its
// insertion row, none of more lines than a block holds. The rows are destroyed after.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/base/ucexception.h"
#include "core/text/qvseditor.h"

namespace {

QVSEditorElement row(int32_t kind, const char *label) {
  QVSEditorElement r;
  r.m_kind = kind;
  r.m_label = label;
  r.m_text.SetString(label);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = "/tmp/qv_fuzz_readtext_" + std::to_string(getpid()) + ".txt";
  if (size < 1) return 0;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 1) fwrite(data + 1, 1, size - 1, f);
  fclose(f);

  QVSEditorElementInfo list;
  const int32_t kinds[] = {QVSEDITOR_SEPARATOR, QVSEDITOR_TEXT_INSERT, QVSEDITOR_TEXT, QVSEDITOR_TEXT_INSERT,
                           QVSEDITOR_PAGE_INSERT};
  for (int32_t kind : kinds) list.PushElement(row(kind, "r"));
  list.RenumberPageNumber();
  const int chosen = data[0] % 7;
  if (chosen < 5) list.GetElementDirect(chosen)->m_selected = 1;
  if (chosen == 6) list.GetElementDirect(0)->m_selected = list.GetElementDirect(2)->m_selected = 1;
  const int before = list.GetCount();
  int read = 0;
  try {
    read = list.ReadTextWork(UCFilePath(path.c_str()), nullptr, (data[0] & 0x80) ? "Fuzz" : "", 12.0);
  } catch (const UCException &) {
    if (list.GetCount() != before) abort();
  }
  if (!read && list.GetCount() != before) abort();
  int texts = 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    const QVSEditorElement *r = list.GetElementDirect(i);
    if (r->m_kind != QVSEDITOR_TEXT) continue;
    ++texts;
    if (r->m_text.GetLineCount() > QVTEXT_MAX_LINES) abort();
    if (i + 1 >= list.GetCount() || list.GetElementDirect(i + 1)->m_kind != QVSEDITOR_TEXT_INSERT) abort();
  }
  if (list.GetCount() - before != 2 * (texts - 1)) abort();
  list.SortTextNumber();
  for (int i = 0; i < list.GetCount(); ++i) delete list.GetElementDirect(i);
  return 0;
}
