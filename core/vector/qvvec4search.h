// The spatial index over a store's strokes: blocks of 4096 x 4096 stroke units (256 pixels, one block
// of the tiled image store), each listing the strokes whose bound touches it. Edits are staged here
// (strokes to add, refresh and delete) until ApplyEditStroke makes them effective.
#pragma once

#include <cstdint>

#include "core/vector/qvvec4database.h"

using QVVStrokePtrList = UCTPtrWList<QVVStroke, 4096, 12>;

class QVVBlockData {
 public:
  static constexpr int kSize = 4096;

  void Init(const UCRect &block, QVVec4DataBase *store);
  void AddStroke(QVVStroke *stroke) { m_strokes.AddTail(stroke); }
  void RemoveStroke(QVVStroke *stroke) { m_strokes.Remove(stroke); }
  void Release() { m_strokes.RemoveAll(); }
  // Puts the nodes back into the store's stacking order.
  void SortStroke(QVVec4DataBase *store);
  const UCRect &GetBlock() const { return m_block; }
  QVVStrokePtrList &GetStrokePtr() { return m_strokes; }

 private:
  UCRect m_block;
  QVVStrokePtrList m_strokes;
};

class QVVec4Search {
 public:
  explicit QVVec4Search(QVVec4DataBase *store) : m_dataBase(store) {}
  QVVec4Search(const QVVec4Search &) = delete;
  QVVec4Search &operator=(const QVVec4Search &) = delete;
  virtual ~QVVec4Search() = default;

  // The size in stroke units; nodes of earlier blocks are not freed here.
  void Init(int width, int height);
  UCSize GetImageSize() const { return UCSize(m_columns * QVVBlockData::kSize, m_rows * QVVBlockData::kSize); }
  // The point must lie inside the indexed area.
  QVVStrokePtrList &GetBlockStroke(int x, int y);
  void ClearData();
  void BuildData();
  void AddStrokeDirect(QVVStroke *stroke);
  void DeleteStrokeDirect(QVVStroke *stroke);
  void RefreshStrokeDirect(QVVStroke *stroke, UCRect &changed);

  QVVStroke *AddStroke(unsigned int type, QVVPenHead *head, float radius, uint32_t color, QVVStroke *before);
  QVVStroke *AddStroke(QVVStroke *before);
  void DeleteStroke(QVVStroke *stroke) { m_strokesToDelete.Add(stroke); }
  void RefreshStroke(QVVStroke *stroke);
  // A failure leaves every edit staged and the index as it was, except for the strokes already
  // refreshed, which are listed where they now lie.
  void ApplyEditStroke(UCRect &changed, int recalcRect, int sort);
  void CancelEditStroke();
  void SortStroke(UCRect &rect);
  // Forgets the blocks without freeing their nodes (the store's pools go next).
  void Release() { m_blocks.SetSize(0); }

  QVVec4DataBase *GetDataBase() const { return m_dataBase; }
  UCTArray<QVVBlockData> &GetData() { return m_blocks; }
  UCTArray<QVVStroke *> &GetStrokeToAdd() { return m_strokesToAdd; }
  UCTArray<QVVStroke *> &GetStrokeToDelete() { return m_strokesToDelete; }
  int GetColumnCount() const { return m_columns; }
  int GetRowCount() const { return m_rows; }

  // The block range of a rectangle, last column and row exclusive.
  struct Range {
    int firstColumn, lastColumn, firstRow, lastRow;
    bool operator==(const Range &o) const {
      return firstColumn == o.firstColumn && lastColumn == o.lastColumn && firstRow == o.firstRow &&
             lastRow == o.lastRow;
    }
    bool Holds(int c, int r) const { return c >= firstColumn && c < lastColumn && r >= firstRow && r < lastRow; }
  };
  Range RangeOf(const UCRect &r) const;
  QVVBlockData &Block(int column, int row) { return m_blocks[row * m_columns + column]; }

 private:
  void Stage(QVVStroke *stroke);

  QVVec4DataBase *m_dataBase;
  UCTArray<QVVBlockData> m_blocks;
  int32_t m_columns = 0;
  int32_t m_rows = 0;
  UCTArray<QVVStroke *> m_strokesToAdd;
  UCTArray<QVVStroke *> m_strokesToDelete;
  UCTArray<QVVStroke *> m_strokesToRefresh;  // ordered by address, no duplicates
};

// A plain value: a copy continues the same search from the same place.
class QVVStrokeIterator {
 public:
  QVVStrokeIterator() = default;
  QVVStrokeIterator(const QVVStrokeIterator &) = default;
  QVVStrokeIterator &operator=(const QVVStrokeIterator &) = default;
  virtual ~QVVStrokeIterator() = default;

  // Each stroke whose bound meets the rectangle is reported once, blocks row by row.
  int BeginSearch(QVVec4Search *search, const UCRect &rect);
  int NextStroke();
  QVVStroke *GetStroke() const { return m_node ? m_node->data : nullptr; }
  UCTPtrWListNode<QVVStroke> *GetStrokePtr() const { return m_node; }

 protected:
  int NextBlock();
  int IsTargetStroke() const;

 private:
  // From the head of the current block, the first node that passes the test.
  int ScanBlock();

  QVVec4Search *m_search = nullptr;
  UCRect m_searchRect;
  int32_t m_blockIndex = 0;
  UCTPtrWListNode<QVVStroke> *m_node = nullptr;
  int32_t m_firstColumn = 0, m_lastColumn = 0, m_firstRow = 0, m_lastRow = 0;
  int32_t m_inFirstColumn = 0, m_inFirstRow = 0;
  int32_t m_blockLeft = 0, m_blockTop = 0;
  int32_t m_column = 0, m_row = 0;
};
