/*
 * Edits a story as one flat list of row pointers, where a row's page is given only by the nearest
 * separator above it. New rows enter as copies through InsertCopy, and DeleteElement either
 * destroys a row or parks it in a second list. Inserting and importing text share one path: the
 * input is cut at blank lines, and PlaceText adds each block after the insertion row that the
 * previous call returned. Page and text numbers are stored in the rows, so they are current only
 * after the renumbering methods have run, which the low-level add and delete methods don't do. The
 * selection is a flag on each row, and most navigation reads it and then sets it anew.
 */
#include "core/text/qvseditor.h"

#include <memory>
#include <utility>
#include <vector>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvmain.h"
#include "core/text/qvtextstyle.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"

namespace {

inline constexpr int kPageLabel = 3011;
inline constexpr int kTextInsertLabel = 10100;
inline constexpr int kPageInsertLabel = 10101;

UCString coreText(int id) {
  // Stays empty when there is no main object or no string resource, so callers must cope with an
  // empty label or format.
  UCString text;
  const QVMain *main = QVMain::GetMain();
  if (main && main->GetStringResource()) main->GetStringResource()->LoadStringA(text, id);
  return text;
}

bool isText(const QVSEditorElement *row) { return row->m_kind == QVSEDITOR_TEXT; }
bool isPage(const QVSEditorElement *row) { return row->m_kind == QVSEDITOR_SEPARATOR; }

// The parts of a run of n units between blank lines, as [first, end) pairs: a pair of breaks ends a part,
// and the breaks after the pair go with it, all but the run's last unit.
template <class IsBreak>
std::vector<std::pair<int, int>> blankLineParts(int n, IsBreak isBreak) {
  // For the units a b \n \n \n c the pair at 2 and 3 closes [0, 2), the third break is skipped,
  // and [5, 6) follows. A single break stays inside its part, and a run that is empty or holds
  // just one pair of breaks gives no parts.
  std::vector<std::pair<int, int>> parts;
  int start = 0;
  for (int i = 0; i < n;) {
    if (i + 1 < n && isBreak(i) && isBreak(i + 1)) {
      if (i > start) parts.emplace_back(start, i);
      i += 2;
      while (i < n - 1 && isBreak(i)) ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) parts.emplace_back(start, n);
  return parts;
}

void setLabelText(QVSEditorElement &row, const UCString &label) {
  // The label and the row's text object must show the same string, so both are set together.
  row.m_label = label;
  row.m_text.SetString(label.GetStr());
}

QVSEditorElement textInsertRow(const UCString &label, const UCFilePath &path1, const UCFilePath &path2) {
  // The row carries no modify or new-data flag, so adding an insertion row doesn't by itself make
  // IsModified report a change.
  QVSEditorElement row;
  row.m_kind = QVSEDITOR_TEXT_INSERT;
  row.m_path1 = path1;
  row.m_path2 = path2;
  setLabelText(row, label);
  return row;
}

// A new block holding copies of the words, with the settings the source passes on.
void fillFromWords(QVText &block, const QVText &source, int first, int end) {
  block.SetStyleName(source.GetStyleName());
  block.SetAutoAssignQVFont(source.IsAutoAssignQVFont() == 1 ? 1 : 0);
  // An empty range still leaves a block with the style name and font setting.
  if (end <= first) return;
  // One insertion: appending word by word recounts the lines each time.
  std::vector<QVTextWord> words;
  words.reserve(static_cast<size_t>(end - first));
  for (int i = first; i < end; ++i) words.push_back(*source.GetWord(i));
  block.AddWord(words.data(), end - first, -1);
}

// A text file's characters in the multibyte code page, one unit each; a line break ("\r\n", "\r" or "\n")
// is one unit of its own. NUL bytes carry no text and would end it early, so they are dropped.
constexpr char16_t kBreakUnit = u'\n';

std::u16string fileUnits(const unsigned char *bytes, uint32_t n) {
  std::u16string units;
  units.reserve(n);
  for (uint32_t i = 0; i < n;) {
    const unsigned char c = bytes[i];
    if (c == '\r' || c == '\n') {
      units.push_back(kBreakUnit);
      // "\r\n" must count as one unit: as two it would look like a pair of breaks, and
      // blankLineParts would cut at each such line end.
      i += (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == 0) {
      ++i;
      continue;
    }
    // A lead byte at the end of the file, or before a NUL, is converted alone, so the read never
    // passes the buffer and the NUL is still dropped on the next turn.
    const uint32_t width = ulIsCP932LeadByte(c) && i + 1 < n && bytes[i + 1] != 0 ? 2 : 1;
    const UCWideString wide = qvTextToWide(reinterpret_cast<const char *>(bytes + i), static_cast<int>(width));
    // A character that can't be converted becomes a middle dot, so it keeps its place as one unit.
    units.push_back(wide.IsEmpty() ? u'\u30FB' : wide.GetAt(0));
    i += width;
  }
  return units;
}

}  // namespace

// The attachment is left out of this list and so starts as null from its member initializer. A
// field added to the class has to be added here and in operator= as well, or copies lose it.
QVSEditorElement::QVSEditorElement(const QVSEditorElement &src)
    : m_modify(src.m_modify),
      m_newData(src.m_newData),
      m_label(src.m_label),
      m_kind(src.m_kind),
      m_selected(src.m_selected),
      m_path1(src.m_path1),
      m_path2(src.m_path2),
      m_path3(src.m_path3),
      m_sortHint(src.m_sortHint),
      m_text(src.m_text),
      m_singlePage(src.m_singlePage),
      m_pageNumber(src.m_pageNumber),
      m_pageSide(src.m_pageSide) {}

QVSEditorElement &QVSEditorElement::operator=(const QVSEditorElement &src) {
  // Without this check, assigning a row to itself would destroy its attachment.
  if (this == &src) return *this;
  m_modify = src.m_modify;
  m_newData = src.m_newData;
  m_label = src.m_label;
  m_kind = src.m_kind;
  m_selected = src.m_selected;
  m_path1 = src.m_path1;
  m_path2 = src.m_path2;
  m_path3 = src.m_path3;
  m_sortHint = src.m_sortHint;
  m_text = src.m_text;
  m_singlePage = src.m_singlePage;
  m_pageNumber = src.m_pageNumber;
  m_pageSide = src.m_pageSide;
  delete m_attachment;
  // Cleared so that the destructor doesn't delete the same attachment again.
  m_attachment = nullptr;
  return *this;
}

QVSEditorElement::~QVSEditorElement() { delete m_attachment; }

int QVSEditorElement::CanDelete() const {
  if (m_kind == QVSEDITOR_SEPARATOR) return m_newData ? 1 : 0;
  return IsFunction() ? 0 : 1;
}

int QVSEditorElementInfo::IndexOf(const QVSEditorElement *row) const {
  // Rows are matched by address, not content. Null and unknown rows both give -1, which the
  // callers treat as "not in the list".
  if (!row) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (m_rows.GetAtDirect(i) == row) return i;
  return -1;
}

void QVSEditorElementInfo::ClearSelection() {
  for (int i = 0; i < GetCount(); ++i) m_rows.GetAtDirect(i)->m_selected = 0;
}

void QVSEditorElementInfo::SelectOnly(int index) {
  // An index out of range leaves nothing selected; SelectElement relies on this for a row that
  // isn't in the list.
  ClearSelection();
  if (index >= 0 && index < GetCount()) m_rows.GetAtDirect(index)->m_selected = 1;
}

QVSEditorElement *QVSEditorElementInfo::InsertCopy(const QVSEditorElement &row, int at) {
  // The old selection has to go before the copy is inserted, since the copy brings its own
  // selected flag along.
  if (row.m_selected) ClearSelection();
  // The smart pointer owns the copy until the list holds its address, so an exception from
  // InsertAt doesn't leak it.
  auto copy = std::make_unique<QVSEditorElement>(row);
  m_rows.InsertAt(at, copy.get());
  return copy.release();
}

QVSEditorElement *QVSEditorElementInfo::AddElement(const QVSEditorElement &row, int index) {
  if (index < 0) return InsertCopy(row, 0);
  // In a list of 3 rows, index 0 inserts at 1, while index 2 and index 9 both insert at 3, the
  // end.
  return InsertCopy(row, index + 1 < GetCount() ? index + 1 : GetCount());
}

QVSEditorElement *QVSEditorElementInfo::AddElement(const QVSEditorElement &row, const QVSEditorElement *anchor) {
  // A null or unknown anchor becomes -1 and so means the front. ReplaceData uses this when no row
  // stands above the page it replaces.
  return AddElement(row, IndexOf(anchor));
}

QVSEditorElement *QVSEditorElementInfo::PushElement(const QVSEditorElement &row) {
  return InsertCopy(row, GetCount());
}

void QVSEditorElementInfo::AddElementDirect(QVSEditorElement *row, const QVSEditorElement *anchor, int after) {
  // Unlike AddElement, this takes over the caller's object, leaves the selection as it is and
  // appends when the anchor is missing.
  const int at = IndexOf(anchor);
  if (at < 0)
    m_rows.Add(row);
  else
    m_rows.InsertAt(after == 1 ? at + 1 : at, row);
}

int QVSEditorElementInfo::DeleteElement(QVSEditorElement *row, int destroy) {
  const int at = IndexOf(row);
  // A row that isn't in the list is left alone, even with destroy = 1, so the caller still has it.
  if (at < 0) return 0;
  if (destroy != 1) m_deleted.Add(row);
  m_rows.RemoveAt(at);
  if (destroy == 1) delete row;
  return 1;
}

void QVSEditorElementInfo::GetSelectElement(UCTArray<QVSEditorElement *> &out) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_rows.GetAtDirect(i)->m_selected) out.Add(m_rows.GetAtDirect(i));
}

void QVSEditorElementInfo::GetSelectIndex(UCTArray<int32_t> &out) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_rows.GetAtDirect(i)->m_selected) out.Add(i);
}

void QVSEditorElementInfo::SelectElement(const QVSEditorElement *row) { SelectOnly(IndexOf(row)); }

int QVSEditorElementInfo::IsModified() const {
  // Rows parked by DeleteElement count as a change. Rows destroyed at once leave no trace here.
  if (GetDelCount() > 0) return 1;
  for (int i = 0; i < GetCount(); ++i)
    if (m_rows.GetAtDirect(i)->IsModified()) return 1;
  return 0;
}

int QVSEditorElementInfo::CanModify() const {
  int selected = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const QVSEditorElement *row = m_rows.GetAtDirect(i);
    if (!row->m_selected) continue;
    // One selected row of any other kind rules out the whole selection; otherwise exactly one row
    // must be selected.
    if (row->m_kind < QVSEDITOR_SEPARATOR || row->m_kind > QVSEDITOR_TEXT) return 0;
    ++selected;
  }
  return selected == 1 ? 1 : 0;
}

int QVSEditorElementInfo::CanDelete() const {
  const int count = GetCount();
  int counted = 0;
  for (int i = 0; i < count; ++i) {
    const QVSEditorElement *row = m_rows.GetAtDirect(i);
    if (!row->m_selected) continue;
    // A page insertion row for spreads somewhere below means that this page may be half of a
    // spread. The last row has nothing below it, so it skips the check.
    if (isPage(row) && i + 1 < count) {
      bool spreads = false;
      for (int k = i + 1; k < count && !spreads; ++k) {
        const QVSEditorElement *r = m_rows.GetAtDirect(k);
        spreads = r->m_kind == QVSEDITOR_PAGE_INSERT && r->m_singlePage == 0;
      }
      if (spreads) {
        // A page on side 0 pairs with the next separator below, and one on side 1 with the next
        // above. With page 1 on side 0 and page 2 on side 1, selecting only page 1 gives 0 because
        // page 2 isn't selected. If no separator lies in that direction, the page passes.
        const bool left = row->m_pageSide == 0;
        const int step = left ? 1 : -1;
        int k = i + step;
        while (k >= 0 && k < count && !isPage(m_rows.GetAtDirect(k))) k += step;
        if (k >= 0 && k < count) {
          const QVSEditorElement *partner = m_rows.GetAtDirect(k);
          if (partner->m_pageSide != (left ? 1 : 0) || partner->m_pageNumber != row->m_pageNumber + step ||
              !partner->m_selected)
            return 0;
        }
      }
    }
    // Stored pages and function rows in the selection don't block deletion, but at least one
    // deletable row must be selected as well.
    if (isPage(row)) {
      if (row->m_newData) ++counted;
    } else if (!row->IsFunction()) {
      ++counted;
    }
  }
  return counted > 0 ? 1 : 0;
}

int QVSEditorElementInfo::IndexToInsertIndex(int index) const {
  // For the rows separator, insertion, text, insertion, text, index 4 gives 2, and
  // InsertIndexToIndex(2) gives 4 again. An index past the end gives the count of all non-function
  // rows.
  int n = 0;
  for (int i = 0; i < index && i < GetCount(); ++i)
    if (!m_rows.GetAtDirect(i)->IsFunction()) ++n;
  return n;
}

int QVSEditorElementInfo::InsertIndexToIndex(int n) const {
  if (n < 0) return -1;
  // n goes down only on non-function rows, because the && stops before the decrement on the
  // others.
  for (int i = 0; i < GetCount(); ++i)
    if (!m_rows.GetAtDirect(i)->IsFunction() && n-- == 0) return i;
  return -1;
}

int QVSEditorElementInfo::GetElementPageNumber(const QVSEditorElement *row) const {
  // The search starts at the row itself, so a separator gives its own number, and a page insertion
  // row gives that of the page above it.
  for (int i = IndexOf(row); i >= 0; --i)
    if (isPage(m_rows.GetAtDirect(i))) return m_rows.GetAtDirect(i)->m_pageNumber;
  return -1;
}

void QVSEditorElementInfo::RenumberPageNumber() {
  const UCString format = coreText(kPageLabel);
  int number = 0;
  const QVSEditorElement *previous = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    QVSEditorElement *row = m_rows.GetAtDirect(i);
    if (!isPage(row)) continue;
    row->m_pageNumber = ++number;
    // The first separator keeps its side and the later ones alternate from it: a first side of 1
    // gives 1, 0, 1.
    if (previous) row->m_pageSide = previous->m_pageSide == 0 ? 1 : 0;
    UCString label;
    // Falls back to the bare number when the string resource gave no format.
    label.SetNumber(number, format.IsEmpty() ? "%d" : format.GetStr());
    setLabelText(*row, label);
    previous = row;
  }
}

void QVSEditorElementInfo::RenumberTextNumber() {
  // Stays at -1 until the first separator, so texts above it keep their numbers.
  int number = -1;
  for (int i = 0; i < GetCount(); ++i) {
    QVSEditorElement *row = m_rows.GetAtDirect(i);
    if (isPage(row)) {
      number = 0;
    } else if (isText(row) && number >= 0) {
      // The count goes up for every text, but only a changed number marks its row as modified.
      // Texts numbered 1, 3, 3 become 1, 2, 3, and only the second is marked.
      if (row->m_text.GetTextNumber() != ++number) {
        row->m_text.SetTextNumber(number);
        row->SetModify();
      }
    }
  }
}

void QVSEditorElementInfo::SortTextNumber() {
  const int count = GetCount();
  auto at = [this](int i) { return m_rows.GetAtDirect(i); };
  auto number = [&](int i) { return isText(at(i)) ? at(i)->m_text.GetTextNumber() : 0; };
  for (int s = 0; s < count; ++s) {
    if (!isPage(at(s))) continue;
    const int b = s + 1;
    int e = b;
    while (e < count && !isPage(at(e))) ++e;
    // The last page has no separator to end it. It is sorted only if the list ends in a function
    // row, which then serves as the closing row.
    if (e == count) {
      if (s == count - 1 || !at(count - 1)->IsFunction()) continue;
      e = count - 1;
    }
    // The range b to e includes the closing row, which isn't a text and so counts as number 0.
    if (e <= b) continue;

    int c = 0;
    for (int i = b; i <= e; ++i) c = std::max(c, number(i));
    int m = 0;
    // The first pass numbers texts without a sort hint, the second those with one, both above the
    // page's highest number c. Texts numbered 2, 0, 0 without hints become 2, 4, 3: the lowest row
    // gets 2 + 1 + 0 and the one above it 2 + 1 + 1. Sorting puts them in the order 2, 3, 4, and
    // the renumbering at the end turns that into 1, 2, 3.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = e; i >= b; --i) {
        QVSEditorElement *row = at(i);
        if (!isText(row) || row->m_text.GetTextNumber() >= 1) continue;
        if (pass == 0 && row->m_sortHint != -1) continue;
        row->m_text.SetTextNumber((pass == 0 ? 0 : row->m_sortHint) + c + 1 + m);
        ++m;
      }

    // A move shifts other texts into places that q has already reached or passed, so one sweep can
    // miss some. The sweep is repeated once for each row in the range.
    const int sweeps = e - b + 1;
    for (int sweep = 0; sweep < sweeps; ++sweep)
      for (int q = e; q >= b; --q) {
        const int t = number(q);
        if (t < 1) continue;
        int from = q;
        for (int j = q - 1; j >= b;) {
          // The strict comparison keeps texts with equal numbers in their order.
          if (number(j) > t) {
            QVSEditorElement *text = at(from);
            // A text that ends the list moves alone.
            QVSEditorElement *after = from + 1 < count ? at(from + 1) : nullptr;
            // The higher index is removed first so that from stays valid. Both rows then go in at
            // j, the following row first, which leaves the text in front of it.
            if (after) m_rows.RemoveAt(from + 1);
            m_rows.RemoveAt(from);
            if (after) m_rows.InsertAt(j, after);
            m_rows.InsertAt(j, text);
            from = j;
            // Skips the row directly above the new place, which in the normal layout is the
            // insertion row of the text before.
            j -= 2;
          } else {
            j -= 1;
          }
        }
      }
  }
  RenumberTextNumber();
}

void QVSEditorElementInfo::Swap(int index) {
  QVSEditorElement *target = m_rows.GetAtDirect(index);
  // A selected target would be taken out itself, so nothing is moved.
  if (target->m_selected) return;
  std::vector<QVSEditorElement *> moved;
  // Going from the bottom up keeps the indexes still to be visited valid, and inserting at the
  // front of moved keeps the list order.
  for (int i = GetCount() - 1; i >= 0; --i) {
    QVSEditorElement *row = m_rows.GetAtDirect(i);
    if (!row->m_selected || !isText(row)) continue;
    // Marked here because a text that changes pages may end up with the same number, which
    // RenumberTextNumber wouldn't mark.
    row->SetModify();
    QVSEditorElement *next = i + 1 < GetCount() ? m_rows.GetAtDirect(i + 1) : nullptr;
    if (next && next->m_kind == QVSEDITOR_TEXT_INSERT) {
      moved.insert(moved.begin(), next);
      m_rows.RemoveAt(i + 1);
    }
    moved.insert(moved.begin(), row);
    m_rows.RemoveAt(i);
  }
  // The target is looked up again because removals above it have shifted its index. If it left the
  // list as the insertion row of a moved text, the moved rows go to the end.
  int at = IndexOf(target);
  at = at < 0 ? GetCount() : at + 1;
  for (QVSEditorElement *row : moved) m_rows.InsertAt(at++, row);
  RenumberPageNumber();
  RenumberTextNumber();
}

void QVSEditorElementInfo::ReplaceData(const QVSEditorElementInfo &other) {
  int first = 0;
  while (first < other.GetCount() && !isPage(other.GetElementDirect(first))) ++first;
  // Without a separator in the other list there is no page to replace, and this list stays
  // unchanged.
  if (first == other.GetCount()) return;
  const int page = other.GetElementDirect(first)->m_pageNumber;

  // Each row's page is worked out before anything is deleted. Deletion runs from the end, so the
  // entries for the rows still to be visited keep matching.
  std::vector<int> pages(static_cast<size_t>(GetCount()));
  for (int i = 0, current = -1; i < GetCount(); ++i) {
    if (isPage(m_rows.GetAtDirect(i))) current = m_rows.GetAtDirect(i)->m_pageNumber;
    pages[static_cast<size_t>(i)] = current;
  }
  int stop = GetCount() - 1;
  // Needs page numbers that rise down the list. With rows on pages 1, 1, 2, 2, 3 and page 2 to
  // replace, row 4 is passed over, rows 3 and 2 are destroyed, and the loop stops at row 1, which
  // becomes the anchor. If this list lacks the page, nothing is deleted and the new rows go after
  // the last lower page.
  for (; stop >= 0; --stop) {
    const int p = pages[static_cast<size_t>(stop)];
    if (p == page)
      DeleteElement(m_rows.GetAtDirect(stop), 1);
    else if (p == -1 || p < page)
      break;
  }

  const QVSEditorElement *anchor = stop >= 0 ? m_rows.GetAtDirect(stop) : nullptr;
  for (int i = first, current = -1; i < other.GetCount(); ++i) {
    const QVSEditorElement *row = other.GetElementDirect(i);
    if (isPage(row)) current = row->m_pageNumber;
    if (current != page) continue;
    // Each copy becomes the next anchor, which keeps the rows in the other list's order.
    anchor = AddElement(*row, anchor);
  }
}

int QVSEditorElementInfo::UpSelectElement() {
  // Starts at 1 because row 0 has nothing above it. With several rows selected, the topmost of the
  // others decides; when 0 is returned the selection is unchanged.
  for (int i = 1; i < GetCount(); ++i)
    if (m_rows.GetAtDirect(i)->m_selected) {
      SelectOnly(i - 1);
      return 1;
    }
  return 0;
}

int QVSEditorElementInfo::DownSelectElement() {
  // The mirror of UpSelectElement: the lowest selected row decides, leaving out the last row of
  // the list.
  for (int i = GetCount() - 2; i >= 0; --i)
    if (m_rows.GetAtDirect(i)->m_selected) {
      SelectOnly(i + 1);
      return 1;
    }
  return 0;
}

int QVSEditorElementInfo::PageUpSelectElement() {
  int i = 0;
  while (i < GetCount() && !m_rows.GetAtDirect(i)->m_selected) ++i;
  if (i == GetCount() || i == 0) return 0;
  // From inside a page this goes to that page's own separator, and from a separator to the one
  // before.
  for (int k = i - 1; k >= 0; --k)
    if (isPage(m_rows.GetAtDirect(k))) {
      SelectOnly(k);
      return 1;
    }
  return 0;
}

int QVSEditorElementInfo::PageDownSelectElement() {
  const int count = GetCount();
  if (count == 0) return 0;
  int i = count - 1;
  while (i >= 0 && !m_rows.GetAtDirect(i)->m_selected) --i;
  // The last row is the target when nothing is selected or no separator follows the lowest
  // selected row.
  int target = count - 1;
  if (i >= 0)
    for (int k = i + 1; k < count; ++k)
      if (isPage(m_rows.GetAtDirect(k))) {
        target = k;
        break;
      }
  SelectOnly(target);
  return 1;
}

int QVSEditorElementInfo::TopSelectElement() {
  if (GetCount() == 0) return 0;
  SelectOnly(0);
  return 1;
}

int QVSEditorElementInfo::BottomSelectElement() {
  if (GetCount() == 0) return 0;
  SelectOnly(GetCount() - 1);
  return 1;
}

int QVSEditorElementInfo::DeleteElementWork(QVSEditorElement *row, int destroy) {
  if (isPage(row)) {
    if (!row->m_newData) return 0;
    const int at = IndexOf(row);
    if (at < 0) return 1;
    // The next row moves up to at + 1 after each deletion, so the index stays the same. A page
    // insertion row before the next separator goes too.
    while (at + 1 < GetCount() && !isPage(m_rows.GetAtDirect(at + 1)))
      DeleteElement(m_rows.GetAtDirect(at + 1), destroy);
    DeleteElement(row, destroy);
    RenumberPageNumber();
  } else if (isText(row)) {
    const int at = IndexOf(row);
    if (at < 0) return 1;
    // Fetched before the text goes, as its deletion shifts the list. Taking the row above and
    // leaving the one below keeps the layout: separator, insertion, text, insertion becomes
    // separator, insertion. Text numbers aren't renewed here.
    QVSEditorElement *before = at > 0 ? m_rows.GetAtDirect(at - 1) : nullptr;
    DeleteElement(row, destroy);
    if (before) DeleteElement(before, destroy);
  }
  return 1;
}

QVSEditorElement *QVSEditorElementInfo::PlaceText(QVSEditorElement *current, const QVSEditorElement &function,
                                                  const QVText &block, const UCString &insertLabel) {
  QVSEditorElement row;
  row.m_kind = QVSEDITOR_TEXT;
  row.m_path1 = function.m_path1;
  row.m_path2 = function.m_path2;
  row.SetModify();
  row.m_newData = 1;
  // InsertCopy drops the selection for a selected row, so after several calls only the last text
  // placed is selected.
  row.m_selected = 1;
  row.m_text = block;
  row.m_label = qvTextToMultiByte(block.GetString());
  current = AddElement(row, current);
  return AddElement(textInsertRow(insertLabel, function.m_path1, function.m_path2), current);
}

void QVSEditorElementInfo::DoFunction(QVSEditorElement *function, const QVText &text, int split, const char *name,
                                      const char *path) {
  const UCString insertLabel = coreText(kTextInsertLabel);
  const UCString pageLabel = coreText(kPageInsertLabel);
  QVSEditorElement *current = function;
  if (function->m_kind == QVSEDITOR_TEXT_INSERT) {
    if (split == 1) {
      // A text without words gives no parts and so no rows, whereas the branch without splitting
      // places a block in any case.
      const auto parts = blankLineParts(text.GetWordCount(), [&](int i) { return text.GetWord(i)->IsReturnCode(); });
      bool first = true;
      for (const auto &[from, end] : parts) {
        QVText block;
        fillFromWords(block, text, from, end);
        if (name) block.SetCharacterName(name);
        // The name goes to every part, the path only to the first.
        if (path && first) block.SetCharacterPath(path);
        first = false;
        current = PlaceText(current, *function, block, insertLabel);
      }
    } else {
      QVText block(text);
      if (name) block.SetCharacterName(name);
      if (path) block.SetCharacterPath(path);
      PlaceText(current, *function, block, insertLabel);
    }
    RenumberTextNumber();
  } else if (function->m_kind == QVSEDITOR_PAGE_INSERT) {
    const int pages = function->m_singlePage != 0 ? 1 : 2;
    for (int p = 0; p < pages; ++p) {
      QVSEditorElement page;
      page.SetModify();
      page.m_newData = 1;
      // Only the first new page is selected; the second is added unselected and so leaves that
      // selection alone.
      page.m_selected = p == 0 ? 1 : 0;
      current = AddElement(page, current);
      current = AddElement(textInsertRow(insertLabel, UCFilePath(), UCFilePath()), current);
    }
    // The insertion row that was used stays above the new pages, so another one is needed below
    // them to keep one on either side.
    QVSEditorElement pageInsert;
    pageInsert.m_kind = QVSEDITOR_PAGE_INSERT;
    pageInsert.m_singlePage = function->m_singlePage;
    setLabelText(pageInsert, pageLabel);
    AddElement(pageInsert, current);
    RenumberPageNumber();
  }
}

int QVSEditorElementInfo::ReadTextWork(const UCFilePath &path, const QVTextStyle *style, const char *fontName,
                                       double fontSize) {
  UCTArray<int32_t> selected;
  GetSelectIndex(selected);
  // The place for the texts comes from a single row, so no selection or several rows end the
  // import before the file is opened.
  if (selected.GetSize() != 1) return 0;

  std::vector<unsigned char> bytes;
  {
    UCFile file;
    file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    const int64_t length = file.GetLength();
    if (length == 0) return 0;
    // The length is passed to Read as a DWORD, so a larger file has to be refused before the cast.
    if (length > 0xFFFFFFFFll) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    bytes.resize(static_cast<size_t>(length));
    file.Read(bytes.data(), static_cast<DWORD>(length));
    file.Close();
  }

  const int index = selected[0];
  const QVSEditorElement *row = m_rows.GetAtDirect(index);
  QVSEditorElement *target = nullptr;
  auto insertRowAt = [this](int i) {
    return i >= 0 && i < GetCount() && m_rows.GetAtDirect(i)->m_kind == QVSEDITOR_TEXT_INSERT ? m_rows.GetAtDirect(i)
                                                                                            : nullptr;
  };
  // From a separator or a text the insertion row should be the next row, from a page insertion row
  // the one above. A neighbour of another kind gives null, and nothing is inserted.
  if (row->m_kind == QVSEDITOR_SEPARATOR || row->m_kind == QVSEDITOR_TEXT)
    target = insertRowAt(index + 1);
  else if (row->m_kind == QVSEDITOR_TEXT_INSERT)
    target = m_rows.GetAtDirect(index);
  else if (row->m_kind == QVSEDITOR_PAGE_INSERT)
    target = insertRowAt(index - 1);
  if (!target) return 0;

  // Parted at blank lines before any block is filled, so that a file of more than a block's lines is not
  // refused; a part of more lines than a block holds goes on in the next text.
  const std::u16string units = fileUnits(bytes.data(), static_cast<uint32_t>(bytes.size()));
  bytes = {};
  const auto parts = blankLineParts(static_cast<int>(units.size()),
                                    [&](int i) { return units[static_cast<size_t>(i)] == kBreakUnit; });
  std::vector<std::u16string> pieces;
  for (const auto &[from, end] : parts) {
    int lines = 1, start = from;
    for (int i = from; i < end; ++i) {
      // Lines are counted from 1 and go up at each break; the break that would start one line too
      // many becomes the cut and is dropped. With a limit of 3, a\nb\nc\nd would give a\nb\nc and
      // d.
      if (units[static_cast<size_t>(i)] != kBreakUnit || ++lines <= QVTEXT_MAX_LINES) continue;
      pieces.emplace_back(units, static_cast<size_t>(start), static_cast<size_t>(i - start));
      start = i + 1;
      lines = 1;
    }
    // When the cut fell on the part's last unit nothing is left over, and no empty piece is added.
    if (start < end) pieces.emplace_back(units, static_cast<size_t>(start), static_cast<size_t>(end - start));
  }

  const UCString insertLabel = coreText(kTextInsertLabel);
  const bool setFont = fontName && *fontName;
  const int unknownFont = setFont && !qvTextHasFont(fontName) ? 1 : 0;
  QVSEditorElement *current = target;
  for (const std::u16string &piece : pieces) {
    QVText read;
    read.SetString(piece.c_str());
    // A given style takes precedence: the font name and size are then ignored. Without one, a size
    // of 0 or less keeps the words' own size.
    if (style) {
      read.RefreshFromStyle(*style, 0, 0, read.GetWordCount() - 1);
    } else {
      for (int i = 0; i < read.GetWordCount(); ++i) {
        QVTextWord *w = read.GetWord(i);
        if (setFont) {
          w->SetFontName(fontName);
          if (unknownFont) w->SetUseUnknownFont(1);
        }
        if (fontSize > 0) w->SetFontSize(fontSize);
      }
    }
    QVText block;
    fillFromWords(block, read, 0, read.GetWordCount());
    // Continuing from the returned insertion row keeps the pieces in file order below the target
    // row.
    current = PlaceText(current, *target, block, insertLabel);
  }
  RenumberTextNumber();
  return 1;
}
