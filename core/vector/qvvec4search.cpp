/*
 * Files strokes under a grid of square blocks by their bounding rectangle, so that a rectangle
 * search visits just the blocks it overlaps. Block lists hold pointers to strokes the store owns.
 * RangeOf maps a rectangle to blocks for adding, removing, sorting and searching alike, so a
 * listed stroke's bound must keep matching the blocks that list it. Edits staged through
 * AddStroke, RefreshStroke and DeleteStroke reach the lists in ApplyEditStroke. The iterator then
 * walks those lists directly, so nodes must not be removed or sorted away during a search.
 */
#include "core/vector/qvvec4search.h"

#include <algorithm>

// --- blocks --------------------------------------------------------------------------------------

void QVVBlockData::Init(const UCRect &block, QVVec4DataBase *store) {
  m_block = block;
  m_strokes.Bind(&store->GetMemStrokePtr());
}

// Marks the listed strokes, empties the list, then refills it by walking the whole store in
// stacking order. The mark has to be clear on all strokes beforehand, because any marked stroke in
// the store ends up in this list. The cost grows with the store's size, not the block's.
void QVVBlockData::SortStroke(QVVec4DataBase *store) {
  if (m_strokes.GetCount() < 2) return;
  for (auto *n = m_strokes.GetHead(); n; n = n->next) n->data->type |= QVV_SORT_MARK;
  m_strokes.RemoveAll();
  for (QVVStroke *s = store->GetStroke().GetHead(); s; s = s->next) {
    if (!(s->type & QVV_SORT_MARK)) continue;
    m_strokes.AddTail(s);
    s->type &= ~QVV_SORT_MARK;
  }
}

// --- the index -----------------------------------------------------------------------------------

void QVVec4Search::Init(int width, int height) {
  // Rounds up to whole blocks: 9600 gives 9599 / 4096 + 1 = 3 rows. A size of 0 still gives one,
  // as -1 / 4096 truncates to 0.
  m_rows = std::max(0, (height - 1) / QVVBlockData::kSize + 1);
  m_columns = std::max(0, (width - 1) / QVVBlockData::kSize + 1);
  m_blocks.SetSize(0);
  m_blocks.SetSize(m_columns * m_rows);
  for (int r = 0; r < m_rows; ++r) {
    for (int c = 0; c < m_columns; ++c) {
      const int left = c * QVVBlockData::kSize, top = r * QVVBlockData::kSize;
      Block(c, r).Init(UCRect(left, top, left + QVVBlockData::kSize, top + QVVBlockData::kSize), m_dataBase);
    }
  }
}

QVVec4Search::Range QVVec4Search::RangeOf(const UCRect &r) const {
  // Division truncates toward zero, so an edge just left of or above 0 still takes in block 0.
  const int64_t size = QVVBlockData::kSize;
  // Right and bottom are exclusive, hence the - 1: columns for 4000 to 4200 are 0 up to 4199 /
  // 4096 + 1 = 2, while a right edge of 4096 stops at 1. Beyond the area first can exceed last,
  // which callers' loops treat as empty. The 64-bit arithmetic keeps right - 1 from overflowing.
  Range g;
  g.firstColumn = static_cast<int>(std::max<int64_t>(0, r.left / size));
  g.lastColumn = static_cast<int>(std::min<int64_t>(m_columns, (int64_t{r.right} - 1) / size + 1));
  g.firstRow = static_cast<int>(std::max<int64_t>(0, r.top / size));
  g.lastRow = static_cast<int>(std::min<int64_t>(m_rows, (int64_t{r.bottom} - 1) / size + 1));
  return g;
}

QVVStrokePtrList &QVVec4Search::GetBlockStroke(int x, int y) {
  return Block(x / QVVBlockData::kSize, y / QVVBlockData::kSize).GetStrokePtr();
}

void QVVec4Search::ClearData() {
  for (int i = 0; i < m_blocks.GetSize(); ++i) m_blocks[i].Release();
}

// Clearing first prevents double listing, and adding in store order leaves each block already
// sorted.
void QVVec4Search::BuildData() {
  ClearData();
  for (QVVStroke *s = m_dataBase->GetStroke().GetHead(); s; s = s->next) AddStrokeDirect(s);
}

// Appends to the tail of each block without checking for an existing entry, so the stroke must not
// be listed yet and its bound must be up to date.
void QVVec4Search::AddStrokeDirect(QVVStroke *stroke) {
  const Range g = RangeOf(stroke->bound);
  try {
    for (int r = g.firstRow; r < g.lastRow; ++r)
      for (int c = g.firstColumn; c < g.lastColumn; ++c) Block(c, r).AddStroke(stroke);
  } catch (...) {
    // A stroke listed in only some of its blocks would be missed by searches.
    DeleteStrokeDirect(stroke);
    throw;
  }
}

// Finds the blocks through the current bound. If that changed since the stroke was listed, nodes
// in the former blocks would stay behind.
void QVVec4Search::DeleteStrokeDirect(QVVStroke *stroke) {
  const Range g = RangeOf(stroke->bound);
  for (int r = g.firstRow; r < g.lastRow; ++r)
    for (int c = g.firstColumn; c < g.lastColumn; ++c) Block(c, r).RemoveStroke(stroke);
}

void QVVec4Search::RefreshStrokeDirect(QVVStroke *stroke, UCRect &changed) {
  // RecalcRect overwrites both values, and the old ones are needed to find the former blocks and
  // to roll back.
  const UCRect old = stroke->bound;
  const int32_t oldHalfWidth = stroke->maxHalfLineWidth;
  changed.UnionRect(&old);
  stroke->RecalcRect();
  changed.UnionRect(&stroke->bound);
  const Range was = RangeOf(old), now = RangeOf(stroke->bound);
  // With the same blocks the nodes stay put, keeping their place in the order.
  if (was == now) return;
  // The new blocks first: when one cannot take the stroke, it is left listed as before.
  try {
    for (int r = now.firstRow; r < now.lastRow; ++r)
      for (int c = now.firstColumn; c < now.lastColumn; ++c)
        if (!was.Holds(c, r)) Block(c, r).AddStroke(stroke);
  } catch (...) {
    for (int r = now.firstRow; r < now.lastRow; ++r)
      for (int c = now.firstColumn; c < now.lastColumn; ++c)
        if (!was.Holds(c, r)) Block(c, r).RemoveStroke(stroke);
    // The old bound has to return as well, so that it again matches the blocks listing the stroke.
    stroke->bound = old;
    stroke->maxHalfLineWidth = oldHalfWidth;
    throw;
  }
  for (int r = was.firstRow; r < was.lastRow; ++r)
    for (int c = was.firstColumn; c < was.lastColumn; ++c)
      if (!now.Holds(c, r)) Block(c, r).RemoveStroke(stroke);
}

// The stroke enters the store at once, but searches miss it until ApplyEditStroke, which leaves
// the caller time to add its curves.
QVVStroke *QVVec4Search::AddStroke(unsigned int type, QVVPenHead *head, float radius, uint32_t color,
                                   QVVStroke *before) {
  QVVStroke *s = m_dataBase->AddStroke(type, head, radius, color, before);
  Stage(s);
  return s;
}

QVVStroke *QVVec4Search::AddStroke(QVVStroke *before) {
  QVVStroke *s = m_dataBase->AddStroke(before);
  Stage(s);
  return s;
}

void QVVec4Search::Stage(QVVStroke *stroke) {
  try {
    m_strokesToAdd.Add(stroke);
  } catch (...) {
    // Unstaged, the stroke would stay in the store without ever reaching the index.
    m_dataBase->DeleteStroke(stroke);
    throw;
  }
}

void QVVec4Search::RefreshStroke(QVVStroke *stroke) {
  QVVStroke **begin = m_strokesToRefresh.GetData(), **end = begin + m_strokesToRefresh.GetSize();
  // The binary search keeps the list sorted and drops repeats, so staging a stroke twice refreshes
  // it once.
  QVVStroke **at = std::lower_bound(begin, end, stroke);
  if (at != end && *at == stroke) return;
  m_strokesToRefresh.InsertAt(static_cast<int>(at - begin), stroke);
}

// Additions and refreshes, which can fail, run before deletions, which cannot be undone. On
// failure, added counts just the fully indexed strokes, since AddStrokeDirect cleans up after the
// one that threw.
void QVVec4Search::ApplyEditStroke(UCRect &changed, int recalcRect, int sort) {
  int added = 0;
  try {
    for (; added < m_strokesToAdd.GetSize(); ++added) {
      QVVStroke *s = m_strokesToAdd[added];
      if (recalcRect) s->RecalcRect();
      changed.UnionRect(&s->bound);
      AddStrokeDirect(s);
    }
    for (int i = 0; i < m_strokesToRefresh.GetSize(); ++i) RefreshStrokeDirect(m_strokesToRefresh[i], changed);
  } catch (...) {
    // Everything stays staged and the new strokes leave the index again, so that the edits can be
    // applied once more or cancelled; strokes already refreshed are listed where they now lie.
    for (int i = 0; i < added; ++i) DeleteStrokeDirect(m_strokesToAdd[i]);
    throw;
  }
  for (int i = 0; i < m_strokesToDelete.GetSize(); ++i) {
    QVVStroke *s = m_strokesToDelete[i];
    // The bound is read and the index entries removed while the stroke still exists.
    changed.UnionRect(&s->bound);
    DeleteStrokeDirect(s);
    m_dataBase->DeleteStroke(s);
  }
  CancelEditStroke();
  // New nodes were appended at the tail, whatever the stroke's place in the store, so the touched
  // blocks need reordering.
  if (sort) SortStroke(changed);
}

void QVVec4Search::CancelEditStroke() {
  m_strokesToAdd.SetSize(0);
  m_strokesToDelete.SetSize(0);
  m_strokesToRefresh.SetSize(0);
}

void QVVec4Search::SortStroke(UCRect &rect) {
  const Range g = RangeOf(rect);
  for (int r = g.firstRow; r < g.lastRow; ++r)
    for (int c = g.firstColumn; c < g.lastColumn; ++c) Block(c, r).SortStroke(m_dataBase);
}

// --- the iterator --------------------------------------------------------------------------------

int QVVStrokeIterator::IsTargetStroke() const {
  const UCRect &b = m_node->data->bound;
  return b.IsIntersectRect(&m_searchRect) && (m_inFirstColumn || b.left >= m_blockLeft) &&
         (m_inFirstRow || b.top >= m_blockTop);
}

int QVVStrokeIterator::ScanBlock() {
  QVVBlockData &block = m_search->Block(m_column, m_row);
  m_blockIndex = m_row * m_search->GetColumnCount() + m_column;
  m_blockLeft = block.GetBlock().left;
  m_blockTop = block.GetBlock().top;
  for (m_node = block.GetStrokePtr().GetHead(); m_node; m_node = m_node->next)
    if (IsTargetStroke()) return 1;
  return 0;
}

int QVVStrokeIterator::BeginSearch(QVVec4Search *search, const UCRect &rect) {
  m_search = search;
  m_searchRect = rect;
  m_node = nullptr;
  const QVVec4Search::Range g = search->RangeOf(rect);
  m_firstColumn = g.firstColumn;
  m_lastColumn = g.lastColumn;
  m_firstRow = g.firstRow;
  m_lastRow = g.lastRow;
  if (m_firstColumn >= m_lastColumn || m_firstRow >= m_lastRow) return 0;
  m_row = m_firstRow;
  m_column = m_firstColumn;
  // ScanBlock's test reads these flags, so they are set before the first scan.
  m_inFirstRow = 1;
  m_inFirstColumn = 1;
  if (ScanBlock()) return 1;
  return NextBlock();
}

int QVVStrokeIterator::NextStroke() {
  // A null node means the search found nothing or has ended, so further calls keep returning 0.
  if (!m_search || !m_node) return 0;
  for (m_node = m_node->next; m_node; m_node = m_node->next)
    if (IsTargetStroke()) return 1;
  return NextBlock();
}

int QVVStrokeIterator::NextBlock() {
  for (;;) {
    m_inFirstColumn = 0;
    if (++m_column >= m_lastColumn) {
      if (++m_row >= m_lastRow) {
        m_node = nullptr;
        return 0;
      }
      m_column = m_firstColumn;
      // Each new row starts in the first column again, whereas the first-row flag stays off for
      // the rest of the search.
      m_inFirstColumn = 1;
      m_inFirstRow = 0;
    }
    if (ScanBlock()) return 1;
  }
}
