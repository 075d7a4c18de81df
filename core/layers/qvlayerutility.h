// The tables by which the layer palette and the new-layer and layer-property dialogs present layers:
// the user-interface layer kind of a layer, the names of kinds, categories, bit depths and
// printability, the colours and properties a kind uses, and the bit depths and resolutions it offers.
#pragma once

#include <cstdint>

#include "common/string/ucstring.h"

class QVLayer;
class QVPageDocument;
class UCWComboBox;

// The user-interface layer kind; its high byte is its category.
enum LayerKind : int {
  LAYERKIND_NONE = 0,
  LAYERKIND_RASTER = 0x101,
  LAYERKIND_ROUGH = 0x102,
  LAYERKIND_TONE = 0x103,
  LAYERKIND_TEXT = 0x104,
  LAYERKIND_GROUP = 0x105,
  LAYERKIND_FRAME_GROUP = 0x106,
  LAYERKIND_VECTOR = 0x107,
  LAYERKIND_TEXT_GROUP = 0x108,
  LAYERKIND_GRAY_TONE = 0x109,
  LAYERKIND_COLOR = 0x10A,
  LAYERKIND_FOLDER = 0x10B,
  LAYERKIND_TEXT_FOLDER = 0x10C,
  LAYERKIND_RASTER_V3 = 0x10D,
  LAYERKIND_REVERSE = 0x110,
  LAYERKIND_FRAME_FOLDER = 0x111,
  LAYERKIND_VECTOR_V4 = 0x112,
  LAYERKIND_ADJUSTMENT = 0x113,
  LAYERKIND_SELECT_AREA = 0x201,
  LAYERKIND_RULER = 0x301,
  LAYERKIND_FRAME_LINE = 0x302,
  LAYERKIND_RULER_VANISH_4 = 0x303,
  LAYERKIND_RULER_VANISH_8 = 0x304,
  LAYERKIND_RULER_VANISH_10 = 0x305,
  LAYERKIND_TEXT_FRAME = 0x307,
  LAYERKIND_GUIDE = 0x401,
  LAYERKIND_GRID = 0x501,
  LAYERKIND_TOMBOW = 0x502,
  LAYERKIND_TEMPLATE = 0x503,
  LAYERKIND_MASK = 0x601,
  LAYERKIND_UNKNOWN = 0x1001,
  LAYERKIND_ALIAS = 0x1002,
};

// How a layer is coloured in the palette.
using LayerColorExpression = uint32_t;

class QVLayerUtility {
 public:
  QVLayerUtility() = default;
  virtual ~QVLayerUtility() = default;

  // 0 for a kind word without a kind. A placeholder maps the kind it stands for.
  static LayerKind GetLayerTypeToKind(uint32_t kind, uint32_t printability, QVLayer *layer);
  static LayerKind GetLayerTypeToKind(QVLayer *layer);
  static LayerKind GetLayerCategoryToKind(QVLayer *layer);
  // Each answers 1 with the text loaded, or 0.
  static int GetLayerTypeName(UCString &out, QVLayer *layer);
  static int GetLayerKindName(UCString &out, LayerKind kind);
  static int GetLayerCategoryName(UCString &out, LayerKind kind);
  static LayerColorExpression GetLayerColorExpression(QVLayer *layer);
  static int IsUseLayerMainColor(LayerKind kind);
  static int IsUseLayerSubColor(LayerKind kind);
  static int IsUseLayerMaskColor(LayerKind kind);
  static void GetLayerColorizeStringID(int kind, int bitCount, int &first, int &second, int &third);
  static void GetLayerColorizeString(int kind, int bitCount, UCString &first, UCString &second, UCString &third);
  static void GetLayerBitCountName(UCString &out, unsigned bitCount);
  static void GetLayerPrintabilityName(UCString &out, uint32_t printability);
  static uint32_t GetUsePropertyForLayerKind(int kind, int bitCount);
  // At most 4 entries are written whatever max says.
  static int GetBitCountList(LayerKind kind, unsigned *out, int max);
  static double GetPageResolutionMax(QVPageDocument *page);
  // 0 and nothing written when max cannot hold the list.
  static int GetResolutionList(QVPageDocument *page, LayerKind kind, double resolution, double *out, int max);
  static int IsLayerResolutionCheck(QVPageDocument *page, double resolution, LayerKind kind, double reference);
  // Each item carries a new copy of its value, freed by the destroy functions.
  static void MakeBitCountCombo(UCWComboBox &box, LayerKind kind, unsigned *current, int);
  static void MakeResolutionCombo(QVPageDocument *page, UCWComboBox &box, LayerKind kind, double reference,
                                  double *current, int fixedList);
  static void DestroyBitCountCombo(UCWComboBox &box);
  static void DestroyResolutionCombo(UCWComboBox &box) { DestroyBitCountCombo(box); }
};
