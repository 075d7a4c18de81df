// The colour-level selection: the colours picked on the page select the pixels of the target layer whose
// colour lies within the margin of one of them, combined with the selection as it was when the engine
// began. The selection before is kept, so that cancelling puts it back; the change is one undo step.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "platform/ulw/ulwtypes.h"

class CDoItemSelectArea;
class CPageDocHandler;
class CPageView;
class CSelectArea;
class QVLayer;
class UCVOffscreen;

class CSelectColor {
 public:
  CSelectColor() = default;
  CSelectColor(const CSelectColor &) = delete;
  CSelectColor &operator=(const CSelectColor &) = delete;
  virtual ~CSelectColor();

  // The "SelectColorLevel" settings below "Data"; a missing value keeps its field.
  void LoadSettings();
  // all 0 stores the dialog position alone.
  void SaveSettings(int all);

  // Keeps the selection as it is and opens the undo record; 0 without a page to work on.
  int Begin(CPageView *view);
  // ok 1 hands the record to the history when the selection changed; 0 puts the kept selection back.
  void End(int ok);

  void AddColors(const UCTArray<uint32_t> &list);
  // The index of a colour already listed (nothing recomputed), else -1 after it joined the list (create
  // type 0: replaced it) and the selection was made again.
  int AddColor(uint32_t colour);
  // Each selects again while colours are picked.
  void SetCreateType(int32_t type);
  void SetColorMargin(double margin);
  void SetAllLayer(int32_t on);
  // Forgets the colours and deselects.
  void ClearColors();
  // The layer whose pixels are compared: the merged layer with all layers on, else the current layer;
  // none without a page or a raster current layer.
  QVLayer *GetReferenceLayer() const;

  int32_t createType = 0;  // 0 new, 1 add, 2 subtract, 3 intersect
  double colourMargin = 10.0;
  int32_t allLayer = 0;
  POINT dialogPos{0, 0};
  UCTArray<uint32_t> colours;

 private:
  void Reselect();
  void ShowSelection();
  void RestoreKept();
  // The picking phase's link with the colour pick tool.
  void LinkPickTool(int on);
  void BuildMergedLayer();
  void DropMergedLayer();

  CPageView *m_view = nullptr;
  CPageDocHandler *m_handler = nullptr;
  CSelectArea *m_area = nullptr;
  CDoItemSelectArea *m_record = nullptr;
  UCVOffscreen *m_kept = nullptr;
  UCRect m_keptBounds;
  int32_t m_keptState = 0;
  QVLayer *m_merged = nullptr;
};
