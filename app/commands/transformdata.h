// The records of a finished free or mesh transform: the free transform as its list of steps with their
// totals, the mesh as its grid of points. The transform engine fills them at its end while the command
// table records; the distortion and import records build on them.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/geometry/ucpoint.h"
#include "common/memory/uctarray.h"

class CCommandTransformData : public CCommandDataBase {
 public:
  // Step kinds.
  enum : int32_t {
    ITEM_MOVE = 0,
    ITEM_ROTATE = 1,
    ITEM_SCALE = 2,
    ITEM_REFERENCE = 4,
    ITEM_CORNERS = 5,
    ITEM_FLIP_H = 6,
    ITEM_FLIP_V = 7,
    ITEM_SCALE_MOVE = 9,
    ITEM_ABSOLUTE_SCALE = 11,
  };

  struct HISTORY_ITEM {
    int32_t kind = 0;
    // The dragged handle of a scale, the state's sub-kind of a reference move.
    int32_t handle = 0;
    UCPointD referenceDelta;  // millimetres
    UCPointD moveDelta;
    double rotationDelta = 0;  // degrees
    UCPointD scale{1.0, 1.0};
    UCPointD cornerDeltas[4];  // millimetres
    uint32_t extra0 = 0;
    int32_t extra1 = 0, extra2 = 0;
  };

  // One state of the engine's history: a type word, a sub-kind and seventeen values.
  struct ENGINE_STATE {
    // Type of a reset mark: the steps begin after the last one.
    static constexpr int32_t RESET = 10;
    int32_t type = 0;
    int32_t subKind = 0;
    UCPointD corners[4];  // pixels
    double scaleX = 100, scaleY = 100;
    double moveX = 0, moveY = 0;
    double angle = 0;
    UCPointD reference;  // pixels
  };

  int32_t IsEmpty() const override { return history.GetSize() == 0 ? 1 : 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  // The steps after the last reset mark, each against the state before it, at resolution dpi; then
  // the totals. Nothing changes when no state follows the mark.
  void SetFromHistory(const ENGINE_STATE *states, int count, double resolution);
  // Adds every step to the totals as they stand, then brings the rotation into [0, 360).
  void Recompute();

  UCTArray<HISTORY_ITEM> history;
  UCPointD move;
  double scaleX = 100.0, scaleY = 100.0;
  double rotation = 0;
  UCPointD corners[4];
  UCPointD reference;
  int32_t flippedH = 0, flippedV = 0;
  int32_t option1 = 0, option2 = 0;

 protected:
  // The first section and one section per step; readable at any depth. Reading checks each section
  // against the bytes left and raises 0x2001000B on damage.
  void SerializeFields(UCArchive &ar);
};

class CCommandTransformMeshData : public CCommandDataBase {
 public:
  // The grid every new record starts with; set once at program start.
  static int32_t s_defaultColumns, s_defaultRows;

  CCommandTransformMeshData() : columns(s_defaultColumns), rows(s_defaultRows) {}

  int32_t IsEmpty() const override { return columns < 2 || rows < 2 || points.GetSize() == 0 ? 1 : 0; }
  int32_t GetTextCount() const override { return option ? 2 : 1; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t columns, rows;
  UCTArray<UCPointD> points;
  int32_t option = 0;

 protected:
  void SerializeFields(UCArchive &ar);
};
