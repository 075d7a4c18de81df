// The records of a finished selection-tool gesture or layer move: the tool's settings and the gesture's
// geometry in millimetres, so that a step lands on the same physical place on a page of any resolution.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"

// Selection modes of a step.
enum : int32_t {
  TOOLSELECT_NEW = 0,
  TOOLSELECT_ADD = 1,
  TOOLSELECT_SUBTRACT = 2,
  TOOLSELECT_INTERSECT = 3,
  TOOLSELECT_DESELECT = 4,
};

// Shape kinds of a step.
enum : int32_t {
  TOOLSHAPE_RECT = 0,
  TOOLSHAPE_ELLIPSE = 1,
  TOOLSHAPE_POLYLINE = 2,
  TOOLSHAPE_LASSO = 3,
  TOOLSHAPE_WAND = 4,
};

// The combine code of the selection for a mode: 0-3 as they stand, -1 for any other.
int32_t SelectModeToCombine(int32_t mode);

class CCommandToolSelectData : public CCommandDataBase {
 public:
  CCommandToolSelectData() = default;
  explicit CCommandToolSelectData(int32_t kind) : shapeKind(kind) {}

  void CopyFrom(const CCommandDataBase &other) override;
  // The area options' own section.
  virtual void SerializeAreaOptions(UCArchive &ar);

  int32_t mode = TOOLSELECT_NEW;
  int32_t shapeKind = TOOLSHAPE_RECT;
  // 0 off; 1-4 the new area shrinks to what the reference layers enclose.
  int32_t shrinkType = 0;
  int32_t expandUse = 0;
  UCLength expandWidth{0, 2, 600.0};
  int32_t antiAlias = 0;
  int32_t closeGapUse = 0;
  UCLength closeGapWidth{0, 2, 600.0};
  int32_t referMultiLayer = 0;
  int32_t referLayerType = 0;
  int32_t notReferDraft = 1;
  int32_t vectorCenter = 0;
  int32_t notReferText = 0;
  int32_t useFrame = 0;

 protected:
  // Section A: mode, kind, shrink, expand; anti-alias optional on reading.
  void SerializeCommon(UCArchive &ar);
  // The tool line and the shrink type with its reference lines, as the records lay them out.
  void ToolLine(UCString &text) const;
  void ShrinkLine(UCString &text) const;
  // Reference line n (0 layer type, 1 drafts, 2 text, 3 vector centres) while a shrink reads them.
  void ReferenceLine(UCString &text, int n, int needShrink) const;
};

// A rectangle or ellipse: start to end, turned by the angle about its centre.
class CCommandToolSelectFaceData : public CCommandToolSelectData {
 public:
  explicit CCommandToolSelectFaceData(int32_t kind = TOOLSHAPE_RECT) : CCommandToolSelectData(kind) {}

  int32_t IsEmpty() const override;
  int32_t GetTextCount() const override { return mode == TOOLSELECT_DESELECT ? 0 : 15; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  UCPointD start, end;  // millimetres, page coordinates
  double angle = 0;     // degrees
};

// A polyline or lasso: its points in drawing order.
class CCommandToolSelectFreeData : public CCommandToolSelectData {
 public:
  explicit CCommandToolSelectFreeData(int32_t kind = TOOLSHAPE_LASSO) : CCommandToolSelectData(kind) {}

  int32_t IsEmpty() const override { return mode != TOOLSELECT_DESELECT && points.GetSize() == 0 ? 1 : 0; }
  int32_t GetTextCount() const override { return mode == TOOLSELECT_DESELECT ? 0 : 10; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  UCTArray<UCPointD> points;  // millimetres, page coordinates
};

class CCommandToolSelectMagicWandData : public CCommandToolSelectData {
 public:
  CCommandToolSelectMagicWandData() : CCommandToolSelectData(TOOLSHAPE_WAND) {}

  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return mode == TOOLSELECT_DESELECT ? 0 : 11; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  UCLength clickX{0, 2, 600.0}, clickY{0, 2, 600.0};
  double colourMargin = 0;
  int32_t contiguous = 1;
  int32_t soakIntoNarrow = 1;
  int32_t expandToDark = 0;
};

class CCommandToolLayerMoveData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 1; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  // 0: the layers' joint bounds go to the position; 1: the position is the offset.
  int32_t relative = 0;
  UCPointD position;  // millimetres
};
