// Undo records of vector strokes inside an edited area (or of a whole vector layer), and of the
// visibility and selection of a layer.
#pragma once

#include <cstdint>

#include "app/history/doitem.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvlayerscope.h"

class QVVec4DataBase;
class QVVectorV4Layer;

class CDoItemVector : public CDoItem {
 public:
  CDoItemVector(CPageDocHandler *owner, QVVectorV4Layer *layer);
  ~CDoItemVector() override;

  // Before a whole-layer edit.
  int32_t SaveAllStrokes();
  // After an edit inside rect (layer pixels), while the backup still holds the layer before it.
  int32_t RecordArea(const UCRect &rect);
  // The same, but an error passes on, so that the history can tell the user the step is lost.
  int32_t RecordAreaChecked(const UCRect &rect);
  static void Record(CPageView *view, QVVectorV4Layer *layer, const UCRect &rect, int stringId);
  static void RecordInto(CDoItemMulti *group, QVVectorV4Layer *layer, const UCRect &rect);

  uint64_t GetUsedMemory(int flag) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

  const UCRect &GetArea() const { return m_area; }
  int IsWholeLayer() const { return m_wholeLayer; }
  // Strokes of a layer that the record covers: wholly inside the area, or all of them.
  int Covers(const UCRect &bound) const;

 private:
  void DeleteStores();
  void SaveBefore();
  void CheckBackup();
  void SaveAfter();
  void CopyStrokes(QVVectorV4Layer *from, QVVec4DataBase *&store, UCTArray<int32_t> &positions);
  void DeleteStrokes(QVVectorV4Layer *layer);
  void InsertStrokes(QVVectorV4Layer *layer, QVVec4DataBase *store, const UCTArray<int32_t> &positions);
  void UpdateBackup(QVVectorV4Layer *backup);
  void Restore(UNDO_REPORT &report, QVVec4DataBase *store, const UCTArray<int32_t> &positions);

  QVVec4DataBase *m_beforeStrokes = nullptr;
  UCTArray<int32_t> m_beforePositions;
  QVVec4DataBase *m_afterStrokes = nullptr;
  UCTArray<int32_t> m_afterPositions;
  QVVectorV4Layer *m_vector;
  UCRect m_area;  // 1/16 pixel
  int32_t m_wholeLayer = 0;
};

class CDoItemVisible : public CDoItem {
 public:
  explicit CDoItemVisible(CPageDocHandler *owner);

  void KeepBefore(QVLayer *layer);
  void KeepAfter(QVLayer *layer);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Reject(QVStatusKeeper &status, UNDO_REPORT &report);

  int32_t m_restoreMode = 0;
  QVStatusKeeper m_before;
  QVStatusKeeper m_after;
};

// 1 when the backup vector layer holds the same strokes as the layer where the record covers them.
int DoVectorBackupMatchesLayer(CPageDocHandler *owner, QVVectorV4Layer *layer, const CDoItemVector &record);
