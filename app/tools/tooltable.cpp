/*
 * Turns two constant source lists into arrays of fixed-size descriptors and looks descriptors up
 * by id. The first call to any accessor builds both arrays together; later calls only read them.
 * Callers therefore get pointers into shared storage, which they can keep and compare but must not
 * free.
 */
#include "app/tools/tooltable.h"

namespace {

// One source row. The strings are literals, and Tables copies them into the fixed name buffers of
// a TOOLKINDINFO.
struct Entry {
  const char *kind;
  // Null in the slot rows, which gives the descriptor an empty folder name and so marks it as
  // having no settings or presets.
  const char *folder;
  uint32_t id;
  uint32_t group;
  // Packed as described in TOOLKINDINFO: 0x140 is 1.4.0 and 0x150 is 1.5.0.
  uint16_t version;
};

// Packs four characters with the first in the highest byte, so "HAND" becomes 0x48414E44. The
// parameter type accepts only four-character literals, which is why shorter codes are padded with
// spaces, as in "ROT ".
#define F ToolFourCC
// Row order is the order callers see through GetToolTable. Keep TOOL_TABLE_COUNT equal to the
// number of rows: too many rows do not compile, but a missing one leaves a zeroed entry that a
// search for id 0 would find before the slot "none".
const Entry kTable[TOOL_TABLE_COUNT] = {
    {"hand", "HandTool", F("HAND"), F("VIEW"), 0x140},
    {"rotate", "RotateTool", F("ROT "), F("VIEW"), 0x140},
    {"zoom", "ZoomTool", F("ZOOM"), F("VIEW"), 0x140},
    {"shapeLine", "LineTool", F("LINE"), F("SHP "), 0x140},
    {"shapeCurve", "CurveTool", F("CURV"), F("SHP "), 0x140},
    {"shapeRect", "RectTool", F("RECT"), F("SHP "), 0x140},
    {"shapeEllipse", "EllipseTool", F("ELPS"), F("SHP "), 0x140},
    {"shapePolyline", "PolylineTool", F("PLLN"), F("SHP "), 0x140},
    {"shapePolygon", "PolygonTool", F("PLGN"), F("SHP "), 0x140},
    {"shapePath", "PathTool", F("PATH"), F("SHP "), 0x140},
    {"selectRect", "SelectRectTool", F("SLRC"), F("SEL "), 0x140},
    {"selectEllipse", "SelectEllipseTool", F("SLEL"), F("SEL "), 0x140},
    {"selectPolyline", "SelectPolylineTool", F("SLPL"), F("SEL "), 0x140},
    {"selectLasso", "SelectLassoTool", F("SLLA"), F("SEL "), 0x140},
    {"selectMagicwand", "SelectWandTool", F("SLWD"), F("SEL "), 0x140},
    {"selectObject", "SelectObjectTool", F("SLOB"), F("SEL "), 0x140},
    {"selectLayer", "SelectLayerTool", F("SLLY"), F("SEL "), 0x140},
    {"selectCurve", "SelectCurveTool", F("SLCU"), F("SEL "), 0x140},
    {"pen", "PenTool", F("PEN "), F("BRSH"), 0x140},
    {"pencil", "PencilTool", F("PNCL"), F("BRSH"), 0x140},
    {"magic", "MagicTool", F("MAGI"), F("BRSH"), 0x140},
    {"eraser", "EraserTool", F("ERAS"), F("BRSH"), 0x140},
    {"custombrush", "CustombrushTool", F("CSBR"), F("BRSH"), 0x140},
    {"sumibrush", "SumibrushTool", F("SMBR"), F("BRSH"), 0x140},
    {"kneaderase", "KneadEraseTool", F("KNER"), F("BRSH"), 0x140},
    {"jointline", "JointLineTool", F("JINT"), F("IMG "), 0x140},
    {"dust", "DustTool", F("DUST"), F("IMG "), 0x140},
    {"imagesmooth", "BlurTool", F("BLUR"), F("IMG "), 0x140},
    {"speed", "SpeedTool", F("SPED"), F("IMG "), 0x140},
    {"distortion", "DistortionTool", F("DSTR"), F("IMG "), 0x140},
    {"imageBurn", "ImageBurnTool", F("BURN"), F("IMG2"), 0x140},
    {"imageDodge", "ImageDodgeTool", F("DDGE"), F("IMG2"), 0x140},
    {"imageBlend", "ImageBlendTool", F("BLND"), F("IMG2"), 0x140},
    {"stamp", "StampTool", F("STMP"), F("IMG2"), 0x140},
    {"fill", "BucketTool", F("BKT "), F("FILL"), 0x140},
    {"closeFill", "CloseFillTool", F("CLFL"), F("FILL"), 0x140},
    {"gradation", "GradationTool", F("GRAD"), F("FILL"), 0x140},
    {"mulgrad", "MulGradTool", F("MLGR"), F("FILL"), 0x140},
    {"lineSmooth", "LineSmoothTool", F("LSMT"), F("VEC "), 0x140},
    {"lineVolume", "LineVolumeTool", F("LVOL"), F("VEC "), 0x140},
    {"linePush", "LinePushTool", F("LPUS"), F("VEC "), 0x140},
    {"colorpick", "SpuitTool", F("SPUI"), 0, 0x140},
    {"text", "TextTool", F("TEXT"), 0, 0x140},
    {"layermove", "LayerMoveTool", F("LYMV"), 0, 0x140},
    {"rulercut", "RulerCutTool", F("RCUT"), 0, 0x140},
    {"3DFrame", "3DLTFrame", F("3DFM"), 0, 0x140},
    {"3DSelect", "3DLTSelect", F("3DSL"), 0, 0x140},
    {"Frame", "Frame", F("FRAM"), 0, 0x140},
    {"extractline", "ExtractLineTool", F("EXLN"), F("COLR"), 0x150},
    {"waterproof", "WaterProofTool", F("WTPF"), F("COLR"), 0x150},
    {"selectspot", "SelectSpotTool", F("SLSP"), F("COLR"), 0x150},
    {"dividetext", "DivideTextTool", F("DVTX"), F("COLR"), 0x150},
};

// "none" must stay first because GetNoneToolKindInfo returns element 0. Its id is 0, so
// FindToolKindInfo(0) yields this slot and not null.
const Entry kSlots[TOOL_SLOT_COUNT] = {
    {"none", nullptr, 0, 0, 0},
    {"transform", nullptr, F("TRNS"), 0, 0},
    {"special", nullptr, kSpecialToolKind, 0, 0},
    {"brushTracking", nullptr, F("BRTK"), 0, 0},
    {"brushTrackingSample", nullptr, F("BRTS"), 0, 0},
    {"createGuide", nullptr, F("GUID"), 0, 0},
    {"colorMain", nullptr, F("CLMA"), 0, 0},
    {"colorSub", nullptr, F("CLSB"), 0, 0},
    {"colorTrans", nullptr, F("CLTR"), 0, 0},
    {"colorTone", nullptr, F("CLTN"), 0, 0},
};
#undef F

struct Tables {
  TOOLKINDINFO table[TOOL_TABLE_COUNT];
  TOOLKINDINFO slots[TOOL_SLOT_COUNT];
  Tables() {
    for (int i = 0; i < TOOL_TABLE_COUNT; ++i)
      table[i].Set(kTable[i].version, kTable[i].group, kTable[i].id, kTable[i].kind, kTable[i].folder);
    for (int i = 0; i < TOOL_SLOT_COUNT; ++i)
      slots[i].Set(kSlots[i].version, kSlots[i].group, kSlots[i].id, kSlots[i].kind, kSlots[i].folder);
  }
};

// Building inside a function means the arrays are ready even when another static initialiser asks
// for them first.
const Tables &tables() {
  static const Tables t;
  return t;
}

}  // namespace

const TOOLKINDINFO *GetToolTable() { return tables().table; }
const TOOLKINDINFO *GetToolSlots() { return tables().slots; }
const TOOLKINDINFO &GetNoneToolKindInfo() { return tables().slots[0]; }

// Searches the table before the slots, so an id present in both would resolve to the table entry;
// ids need to stay unique across the two.
const TOOLKINDINFO *FindToolKindInfo(uint32_t id) {
  for (const TOOLKINDINFO &k : tables().table)
    if (k.id == id) return &k;
  for (const TOOLKINDINFO &k : tables().slots)
    if (k.id == id) return &k;
  return nullptr;
}
