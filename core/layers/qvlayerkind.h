// The layer kind word: the 32-bit word that picks a layer's class, its layer-file extension and its
// layer class. It is not the user-interface layer kind, which has a type of its own.
#pragma once

#include <cstdint>

class QVLayer;
class UCString;

enum QVLayerKindWord : uint32_t {
  QVKIND_NONE = 0,
  QVKIND_BITMAP = 0x1,
  QVKIND_BITMAP_FOLDER_BASE = 0x3,
  QVKIND_RASTER_V3 = 0x5,
  QVKIND_QFM = 0x81,
  QVKIND_TOMBOW = 0x100,
  QVKIND_TONE = 0x101,
  QVKIND_VECTOR = 0x201,
  QVKIND_GUIDE = 0x400,
  QVKIND_TEXT = 0x401,
  QVKIND_GRID = 0x800,
  QVKIND_TEMPLATE = 0x801,
  QVKIND_UNKNOWN = 0x1000,
  QVKIND_GROUP = 0x1001,
  QVKIND_ALIAS = 0x2000,
  QVKIND_FRAME_GROUP = 0x2001,
  QVKIND_TEXT_GROUP = 0x4001,
  QVKIND_COLOR = 0x8001,
  QVKIND_FOLDER = 0x10001,
  QVKIND_TEXT_FOLDER = 0x20001,
  QVKIND_VECTOR_V4 = 0x80001,
  QVKIND_MASK = 0x100001,
  QVKIND_REVERSE = 0x200001,
  QVKIND_FRAME_LINE = 0x400001,
  QVKIND_TEXT_FRAME_V4 = 0x800001,
  QVKIND_SELECT_AREA = 0x1000001,
  QVKIND_RULER = 0x2000001,
  QVKIND_RULER_VANISH_4 = 0x4000001,
  QVKIND_RULER_VANISH_8 = 0x8000001,
  QVKIND_RULER_VANISH_10 = 0x10000001,
  QVKIND_ADJUSTMENT = 0x20000001,
  QVKIND_FRAME_FOLDER = 0x40000001,
};

// Layer classes and categories that the layer list orders by.
enum : uint32_t {
  QVCATEGORY_ORDINARY = 1,
  QVCATEGORY_TOMBOW = 0x100,
  QVCATEGORY_GUIDE = 0x400,
  QVCATEGORY_GRID = 0x800,
  QVCATEGORY_TEMPLATE = 0x801,
  QVCATEGORY_MASK = 0x100001,
  QVCATEGORY_SELECT_AREA = 0x1000001,
  QVCATEGORY_RULER = 0x2000001,
  QVCATEGORY_ADJUSTMENT = 0x20000001,
};

uint32_t qvGetLayerClass(uint32_t kind);
// Without a dot; null for a kind without an extension.
const char *qvGetLayerExtension(uint32_t kind);
// 0 for an extension the table does not know ("qal" and "qfm" among them); letter case is ignored.
uint32_t qvGetLayerKindOfExtension(const char *extension);

// The class of a kind word: each layer kind registers the function that makes its empty object.
// Returns the maker registered before (null when none).
using QVLayerMaker = QVLayer *(*)();
QVLayerMaker qvRegisterLayerClass(uint32_t kind, QVLayerMaker make);
template <class T>
QVLayer *qvMakeLayer() {
  return new T;
}
QVLayerMaker qvGetLayerMaker(uint32_t kind);
// The kind words that have a class now, in the table's order.
int qvGetRegisteredLayerKinds(uint32_t *out, int capacity);

// A text of the core library's table; 0 and the text left as it was when there is none.
int qvLoadCoreText(UCString &out, uint32_t id);
