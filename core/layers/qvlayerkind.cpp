// Kind words, extensions and the factory.
#include "core/layers/qvlayerkind.h"

#include <strings.h>

#include <iterator>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/qvaliaslayer.h"

namespace {

// made: 1 the factory makes the class directly, 2 only with the placeholder flag 0 (older kinds).
struct KindEntry {
  uint32_t kind;
  const char *extension;
  // 0 means the maker is not called even if one is registered: such a kind yields a placeholder or
  // nothing.
  int made;
};

// The position in this table is also the index into Makers(), and it sets the order in which
// qvGetRegisteredLayerKinds reports. A kind missing here can neither be registered nor made.
const KindEntry kKinds[] = {
    {0x1, "qbt", 1},         {0x3, nullptr, 0},       {0x5, "qra", 1},         {0x81, "qfm", 0},
    {0x100, "qtb", 1},       {0x101, "qtn", 1},       {0x201, "qvt", 2},       {0x400, "qgd", 1},
    {0x401, "qtx", 1},       {0x800, "qgr", 1},       {0x801, "qtp", 1},       {0x1000, nullptr, 1},
    {0x1001, "qgu", 2},      {0x2000, "qal", 1},      {0x2001, "qfg", 2},      {0x4001, "qtg", 2},
    {0x8001, "qcr", 1},      {0x10001, "qlf", 1},     {0x20001, "qtf", 1},     {0x80001, "qv4", 1},
    {0x100001, "qmk", 1},    {0x200001, "qre", 1},    {0x400001, "qfl", 1},    {0x800001, "qt4", 1},
    {0x1000001, "qsa", 1},   {0x2000001, "qru", 1},   {0x4000001, "qrv", 2},   {0x8000001, "qrc", 2},
    {0x10000001, "qrp", 2},  {0x20000001, "alf", 1},  {0x40000001, "qff", 1},
};

// The order in which extensions are recognised.
const struct {
  // Kept apart from kKinds, so a new kind whose files should be recognised needs an entry in both
  // tables.
  const char *extension;
  uint32_t kind;
} kExtensions[] = {
    {"qbt", 0x1},        {"qtn", 0x101},     {"qvt", 0x201},       {"qtx", 0x401},      {"qtp", 0x801},
    {"qgu", 0x1001},     {"qfg", 0x2001},    {"qtg", 0x4001},      {"qfl", 0x400001},   {"qff", 0x40000001},
    {"qsa", 0x1000001},  {"qru", 0x2000001}, {"qrv", 0x4000001},   {"qrc", 0x8000001},  {"qrp", 0x10000001},
    {"qmk", 0x100001},   {"qre", 0x200001},  {"qtb", 0x100},       {"qgd", 0x400},      {"qgr", 0x800},
    {"qcr", 0x8001},     {"qlf", 0x10001},   {"qtf", 0x20001},     {"qra", 0x5},        {"qt4", 0x800001},
    {"qv4", 0x80001},    {"alf", 0x20000001},
};

constexpr int kKindCount = static_cast<int>(std::size(kKinds));

int KindIndex(uint32_t kind) {
  for (int i = 0; i < kKindCount; ++i)
    if (kKinds[i].kind == kind) return i;
  return -1;
}

// One slot per row of kKinds, null until a class registers. Being a local static, the array is
// ready on first use, even when a registration runs during static initialisation of another source
// file.
QVLayerMaker *Makers() {
  static QVLayerMaker makers[kKindCount] = {};
  return makers;
}

int32_t &IDCounter() {
  static int32_t counter = 0;
  return counter;
}

QVLayer *MakeUnknown() { return new QVUnknownLayer; }
QVLayer *MakeAlias() { return new QVAliasLayer; }

// The kinds of the layer model itself are always there.
struct BuiltInKinds {
  BuiltInKinds() {
    // The index is not checked here, so both kinds must stay in kKinds; a missing one would give
    // index -1.
    Makers()[KindIndex(QVKIND_UNKNOWN)] = MakeUnknown;
    Makers()[KindIndex(QVKIND_ALIAS)] = MakeAlias;
  }
};

// The constructor runs on the first call only. Registration and lookup call this before touching
// Makers(), so a later replacement of a built-in maker is not overwritten.
void EnsureBuiltIns() { static BuiltInKinds once; }

}  // namespace

int qvLoadCoreText(UCString &out, uint32_t id) {
  const QVMain *main = QVMain::GetMain();
  return main && main->GetStringResource() ? main->GetStringResource()->LoadStringA(out, static_cast<int>(id)) : 0;
}

// Sorts kinds three ways: some are a class of their own, frame lines and rulers share the ruler
// class, and the rest, unlisted words included, are ordinary (1). So 0x800 gives 0x800, 0x400001
// gives 0x2000001 and 0x10001 gives 1.
uint32_t qvGetLayerClass(uint32_t kind) {
  switch (kind) {
    case 0x100:
    case 0x400:
    case 0x800:
    case 0x801:
    case 0x1000:
    case 0x2000:
    case 0x1000001:
      return kind;
    case 0x400001:
    case 0x800001:
    case 0x2000001:
    case 0x4000001:
    case 0x8000001:
    case 0x10000001:
      return QVCATEGORY_RULER;
    default:
      return 1;
  }
}

const char *qvGetLayerExtension(uint32_t kind) {
  const int i = KindIndex(kind);
  return i < 0 ? nullptr : kKinds[i].extension;
}

uint32_t qvGetLayerKindOfExtension(const char *extension) {
  if (!extension) return 0;
  for (const auto &e : kExtensions)
    if (strcasecmp(e.extension, extension) == 0) return e.kind;
  return 0;
}

// The returned maker can be registered again to undo the change, and a null make empties the slot.
// A kind outside the table is ignored and also gives null, so null does not prove that the
// registration took place.
QVLayerMaker qvRegisterLayerClass(uint32_t kind, QVLayerMaker make) {
  EnsureBuiltIns();
  const int i = KindIndex(kind);
  if (i < 0) return nullptr;
  const QVLayerMaker before = Makers()[i];
  Makers()[i] = make;
  return before;
}

QVLayerMaker qvGetLayerMaker(uint32_t kind) {
  EnsureBuiltIns();
  const int i = KindIndex(kind);
  return i < 0 ? nullptr : Makers()[i];
}

// Stops filling at capacity and returns the number written, not the number available; a result
// equal to capacity may therefore be a shortened list.
int qvGetRegisteredLayerKinds(uint32_t *out, int capacity) {
  EnsureBuiltIns();
  int n = 0;
  for (int i = 0; i < kKindCount; ++i)
    if (Makers()[i] && n < capacity) out[n++] = kKinds[i].kind;
  return n;
}

// ---- QVLayer: kind tests -------------------------------------------------------------------------

int QVLayer::IsRulerLayer() const {
  // 0x800001 is not in this list although qvGetLayerClass puts it in the ruler class, so the two
  // tests are not interchangeable.
  switch (m_kind) {
    case 0x2000001:
    case 0x400001:
    case 0x4000001:
    case 0x8000001:
    case 0x10000001:
      return 1;
    default:
      return 0;
  }
}

int QVLayer::IsGroupLayer() const { return m_kind == 0x1001 || m_kind == 0x2001 || m_kind == 0x4001; }

int QVLayer::IsBitmapFolderLayer() const {
  switch (m_kind) {
    case 3:
    case 5:
    case 0x101:
    case 0x201:
    case 0x100001:
    case 0x200001:
    case 0x1000001:
    case 0x80001:
      return 1;
    default:
      return 0;
  }
}

// The qualified call uses this class's own list of bitmap folders even if a subclass has a version
// of its own.
int QVLayer::IsFolderLayer() const {
  return m_kind == 0x10001 || m_kind == 0x20001 || m_kind == 0x40000001 || QVLayer::IsBitmapFolderLayer();
}

// A ruler-class layer whose category is something else counts as lying in another layer.
// CanRulerInLayer leaves the category out and so asks only whether it could.
int QVLayer::IsRulerInLayer() const {
  return GetLayerClass() == QVCATEGORY_RULER && GetLayerCategory() != QVCATEGORY_RULER && !IsBalloonLayer();
}

int QVLayer::CanRulerInLayer() const { return GetLayerClass() == QVCATEGORY_RULER && !IsBalloonLayer(); }

int QVLayer::IsRulerFunction() const {
  return m_kind == 0x400001 || m_kind == 0x2000001 || m_kind == 0x800001 || m_kind == 0x40000001;
}

int QVLayer::IsDerivedBitmap() const {
  switch (m_kind) {
    case 5:
    case 0x101:
    case 0x201:
    case 0x401:
    case 0x8001:
    case 0x80001:
    case 0x100001:
    case 0x200001:
    case 0x800001:
    case 0x1000001:
    case 0x20000001:
      return 1;
    default:
      return 0;
  }
}

// Not the same set as IsDerivedBitmap: the plain bitmap 1 merges without being derived, while
// 0x8001 and 0x20000001 are derived but do not merge.
int QVLayer::CanMerge() const {
  switch (m_kind) {
    case 1:
    case 5:
    case 0x101:
    case 0x201:
    case 0x400:
    case 0x401:
    case 0x80001:
    case 0x100001:
    case 0x200001:
    case 0x400001:
    case 0x800001:
    case 0x1000001:
    case 0x2000001:
      return 1;
    default:
      return 0;
  }
}

// The text is left as it was for a kind without an extension.
void QVLayer::GetExtension(UCString &out) const {
  if (const char *e = qvGetLayerExtension(m_kind)) out = e;
}

uint32_t QVLayer::GetLayerTypeFromFile(const UCFilePath &path) {
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return qvGetLayerKindOfExtension(extension);
}

// ---- the factory ---------------------------------------------------------------------------------

int32_t QVLayer::NextLayerID() {
  int32_t &counter = IDCounter();
  const int32_t id = counter;
  // The IDs run from 0 to 0x7FFFFFFE. Handing out 0x7FFFFFFE makes the next value 0x7FFFFFFF,
  // which wraps to 0. After a wrap, numbers repeat without a check for layers still holding them.
  counter = counter + 1 >= 0x7FFFFFFF ? 0 : counter + 1;
  return id;
}

void QVLayer::ResetLayerIDCounter(int32_t next) { IDCounter() = next; }

QVLayer *QVLayer::CreateLayer(uint32_t kind, uint32_t printability, QVPageDocument *page, int placeholder) {
  EnsureBuiltIns();
  const int i = KindIndex(kind);
  const QVLayerMaker make = i < 0 ? nullptr : Makers()[i];
  QVLayer *layer = nullptr;
  const bool direct = i >= 0 && kKinds[i].made == 1;
  // Testing make first matters: it is null for an unknown kind, so kKinds is not read at index -1.
  if (make && (direct || (kKinds[i].made == 2 && !placeholder))) {
    layer = make();
  } else if (placeholder) {
    auto *unknown = new QVUnknownLayer;
    unknown->SetOrgLayerType(kind);
    layer = unknown;
  } else {
    return nullptr;
  }
  layer->SetPageDocument(page);
  layer->SetLayerID(NextLayerID());
  if (layer->GetLayerType() != QVKIND_UNKNOWN) layer->SetLayerType(kind);
  // Other values, such as 7 or 0xFFFFFFFF, leave the printability the constructor set.
  if ((kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3) && (printability == 1 || printability == 2))
    layer->SetPrintability(printability);
  if (layer->IsIndexColorLayer() && layer->GetPrintability() > 3) layer->SetPrintability(3);
  return layer;
}
