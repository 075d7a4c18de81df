/*
 * Answers questions about layer kinds from fixed tables: names, colour use, property bits, bit
 * depths and resolutions. A layer's type word is first turned into a LayerKind, and the other
 * lookups mostly start from that number. The combo box builders take the same depth and resolution
 * lists and attach a heap copy of each value to its item. Those copies belong to the box until
 * DestroyBitCountCombo frees them, so it has to run before the items are dropped.
 */
#include "core/layers/qvlayerutility.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "common/window/ucwcombobox.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvunknownlayer.h"

namespace {

// Words are compared whole, not bit by bit. Types that need more than the word to be told apart
// are handled in GetLayerTypeToKind before this table is searched.
const struct {
  uint32_t kindWord;
  LayerKind kind;
} kKindWords[] = {
    {0x101, LAYERKIND_TONE},          {0x401, LAYERKIND_TEXT},           {0x1001, LAYERKIND_GROUP},
    {0x2001, LAYERKIND_FRAME_GROUP},  {0x201, LAYERKIND_VECTOR},         {0x4001, LAYERKIND_TEXT_GROUP},
    {0x8001, LAYERKIND_COLOR},        {0x10001, LAYERKIND_FOLDER},       {0x20001, LAYERKIND_TEXT_FOLDER},
    {0x5, LAYERKIND_RASTER_V3},       {0x200001, LAYERKIND_REVERSE},     {0x40000001, LAYERKIND_FRAME_FOLDER},
    {0x80001, LAYERKIND_VECTOR_V4},   {0x20000001, LAYERKIND_ADJUSTMENT}, {0x1000001, LAYERKIND_SELECT_AREA},
    {0x2000001, LAYERKIND_RULER},     {0x400001, LAYERKIND_FRAME_LINE},  {0x4000001, LAYERKIND_RULER_VANISH_4},
    {0x8000001, LAYERKIND_RULER_VANISH_8}, {0x10000001, LAYERKIND_RULER_VANISH_10},
    {0x800001, LAYERKIND_TEXT_FRAME}, {0x400, LAYERKIND_GUIDE},          {0x800, LAYERKIND_GRID},
    {0x100, LAYERKIND_TOMBOW},        {0x801, LAYERKIND_TEMPLATE},       {0x100001, LAYERKIND_MASK},
    {0x2000, LAYERKIND_ALIAS},
};

const struct {
  LayerKind kind;
  int id;
} kKindNames[] = {
    {LAYERKIND_RASTER, 1120},      {LAYERKIND_ROUGH, 1122},         {LAYERKIND_TONE, 1137},
    {LAYERKIND_TEXT, 1138},        {LAYERKIND_GROUP, 1133},         {LAYERKIND_FRAME_GROUP, 1134},
    {LAYERKIND_VECTOR, 1121},      {LAYERKIND_TEXT_GROUP, 1135},    {LAYERKIND_GRAY_TONE, 1140},
    {LAYERKIND_COLOR, 1141},       {LAYERKIND_FOLDER, 1143},        {LAYERKIND_TEXT_FOLDER, 1144},
    {LAYERKIND_RASTER_V3, 1145},   {LAYERKIND_REVERSE, 1142},       {LAYERKIND_FRAME_FOLDER, 1151},
    {LAYERKIND_VECTOR_V4, 1150},   {LAYERKIND_ADJUSTMENT, 1153},    {LAYERKIND_SELECT_AREA, 1124},
    {LAYERKIND_RULER, 1126},       {LAYERKIND_FRAME_LINE, 1136},    {LAYERKIND_RULER_VANISH_4, 1127},
    {LAYERKIND_RULER_VANISH_8, 1128}, {LAYERKIND_RULER_VANISH_10, 1129}, {LAYERKIND_TEXT_FRAME, 1152},
    {LAYERKIND_GUIDE, 1131},       {LAYERKIND_GRID, 1132},          {LAYERKIND_TOMBOW, 1125},
    {LAYERKIND_TEMPLATE, 1123},    {LAYERKIND_MASK, 1139},          {LAYERKIND_UNKNOWN, 1148},
    {LAYERKIND_ALIAS, 1149},
};

// Returns 0 for a kind without a name, which Load takes as no text.
int KindNameID(int kind) {
  for (const auto &e : kKindNames)
    if (e.kind == kind) return e.id;
  return 0;
}

// The array is taken by reference so that its length is deduced, which also allows a braced list
// in the call.
template <size_t N>
bool In(int kind, const int (&list)[N]) {
  for (int k : list)
    if (k == kind) return true;
  return false;
}

// The combo box names 24 bits apart from 32 and has no name for 4.
int BitCountNameID(unsigned bits, bool combo) {
  // Outside the combo box, 4 shares the name of 8, and 24 that of 32.
  switch (bits) {
    case 1: return 1200;
    case 2: return 1201;
    case 4: return combo ? 0 : 1202;
    case 8: return 1202;
    case 16: return 1203;
    case 24: return combo ? 1204 : 1205;
    case 32: return 1205;
    default: return 0;
  }
}

// For id 0 the text is left untouched and 0 is returned, so a caller that wants an empty string
// must clear it first.
int Load(UCString &out, int id) { return id ? (qvLoadCoreText(out, static_cast<uint32_t>(id)) ? 1 : 0) : 0; }

}  // namespace

LayerKind QVLayerUtility::GetLayerTypeToKind(uint32_t kind, uint32_t printability, QVLayer *layer) {
  switch (kind) {
    case 0x1:
      return printability == 2 ? LAYERKIND_ROUGH : LAYERKIND_RASTER;
    case 0x101:
      // The tone type can only be asked of a layer, so without one each tone is LAYERKIND_TONE.
      return layer && layer->GetToneType() == QVTONE_TYPE_GRAY ? LAYERKIND_GRAY_TONE : LAYERKIND_TONE;
    case 0x1000: {
      const auto *unknown = dynamic_cast<const QVUnknownLayer *>(layer);
      // The cast gives null for a null layer as well. The test for 0x1000 also keeps the call
      // below from recursing without end.
      if (!unknown || unknown->GetOrgLayerType() == 0x1000) return LAYERKIND_UNKNOWN;
      // Printability 3 and no layer mean that an original type of 0x1 becomes LAYERKIND_RASTER,
      // and 0x101 the plain tone.
      return GetLayerTypeToKind(unknown->GetOrgLayerType(), 3, nullptr);
    }
    default:
      for (const auto &e : kKindWords)
        if (e.kindWord == kind) return e.kind;
      return LAYERKIND_NONE;
  }
}

LayerKind QVLayerUtility::GetLayerTypeToKind(QVLayer *layer) {
  return layer ? GetLayerTypeToKind(layer->GetLayerType(), layer->GetPrintability(), layer) : LAYERKIND_NONE;
}

LayerKind QVLayerUtility::GetLayerCategoryToKind(QVLayer *layer) {
  // The category word goes through the same mapping as a type word. No layer is passed, so the
  // tone type and the original type play no part.
  return layer ? GetLayerTypeToKind(layer->GetLayerCategory(), layer->GetPrintability(), nullptr) : LAYERKIND_NONE;
}

int QVLayerUtility::GetLayerTypeName(UCString &out, QVLayer *layer) {
  if (!layer) return 0;
  // A tone names its kind whatever its tone, a placeholder whatever it stands for.
  return Load(out, KindNameID(GetLayerTypeToKind(layer->GetLayerType(), layer->GetPrintability(), nullptr)));
}

int QVLayerUtility::GetLayerKindName(UCString &out, LayerKind kind) { return Load(out, KindNameID(kind)); }

int QVLayerUtility::GetLayerCategoryName(UCString &out, LayerKind kind) {
  // The category is the part of the kind above its low byte. Kind 259 gives 1 and text 1160, kind
  // 1537 gives 6 and text 1165; 4097 gives 16 and has no name.
  const int category = kind >> 8;
  return category >= 1 && category <= 6 ? Load(out, 1159 + category) : 0;
}

// The result depends on the type word, for some types also on bit depth, printability or tone
// type. It is 0 for a null layer, an unlisted type and, in the inner switch, an unlisted depth.
LayerColorExpression QVLayerUtility::GetLayerColorExpression(QVLayer *layer) {
  if (!layer) return 0;
  const int bits = layer->GetBitCount();
  switch (layer->GetLayerType()) {
    case 0x1:
      // The depth matters only at printability 2; the other layers of this type share one value.
      if (layer->GetPrintability() != 2) return 7;
      return bits >= 8 ? 0x20005 : 0x10005;
    case 0x5:
    case 0x20000001:
      switch (bits) {
        case 1: return 0x10005;
        case 2: return 0x10007;
        case 8: return 0x20005;
        case 16: return 0x40007;
        case 24: return 0x40003;
        case 32: return 0x40007;
        default: return 0;
      }
    case 0x101:
      return layer->GetToneType() == QVTONE_TYPE_GRAY ? 0x20005 : 5;
    case 0x201:
      return 3;
    case 0x80001:
      return bits == 32 ? 0x40003 : 3;
    case 0x1000001:
      return bits == 1 ? 5 : 0x20005;
    case 0x100001:
    case 0x200001:
      return 5;
    default:
      return 0;
  }
}

// Works by exclusion, so a kind that is not listed counts as using the colour, even an unknown
// one.
int QVLayerUtility::IsUseLayerMainColor(LayerKind kind) {
  static const int kUnused[] = {261, 262, 264, 266, 267, 268, 272, 273, 275, 775, 1283, 4097, 4098};
  return !In(kind, kUnused);
}

int QVLayerUtility::IsUseLayerSubColor(LayerKind kind) {
  // Contains each kind of the main colour's list, so a kind that uses the sub colour uses the main
  // colour too.
  static const int kUnused[] = {258, 259, 261, 262, 264, 265, 266, 267, 268, 272, 273, 275, 513,
                                769, 770, 771, 772, 773, 775, 1025, 1282, 1283, 1537, 4097, 4098};
  return !In(kind, kUnused);
}

int QVLayerUtility::IsUseLayerMaskColor(LayerKind kind) { return kind == 259 || kind == 265; }

void QVLayerUtility::GetLayerColorizeStringID(int kind, int bits, int &first, int &second, int &third) {
  // Slots that the switch leaves alone keep this id, so the caller gets a text id for all three.
  first = second = third = 1170;
  switch (kind) {
    case 257: case 260: case 263: first = 1171; second = 1172; break;
    case 258: first = 1173; break;
    case 259: case 265: first = 1174; third = 1175; break;
    case 269:
      // Depth 1 sets the first slot, depth 2 the first two, and depth 32 none. Any other depth
      // sets the first slot to a different text.
      if (bits == 1) first = 1171;
      else if (bits == 2) first = 1171, second = 1172;
      else if (bits != 32) first = 1173;
      break;
    case 274:
      if (bits <= 16) first = 1171, second = 1172;
      break;
    case 513: first = 1176; break;
    case 769: first = 1177; break;
    case 770: first = 1181; break;
    case 771: first = 1178; break;
    case 772: first = 1179; break;
    case 773: first = 1180; break;
    case 1025: first = 1182; break;
    case 1281: first = 1183; second = 1184; break;
    case 1282: first = 1185; break;
    case 1537: first = 1186; break;
    default: break;
  }
}

void QVLayerUtility::GetLayerColorizeString(int kind, int bits, UCString &first, UCString &second, UCString &third) {
  int a, b, c;
  GetLayerColorizeStringID(kind, bits, a, b, c);
  Load(first, a);
  Load(second, b);
  Load(third, c);
}

void QVLayerUtility::GetLayerBitCountName(UCString &out, unsigned bits) {
  // Load does not touch the text for a depth without a name, so an old value would otherwise
  // remain.
  out = "";
  Load(out, BitCountNameID(bits, false));
}

void QVLayerUtility::GetLayerPrintabilityName(UCString &out, uint32_t printability) {
  out = "";
  // The ids run backwards: printability 0 gives 1213 and 3 gives 1210. Larger values leave the
  // text empty.
  if (printability <= 3) Load(out, static_cast<int>(1213 - printability));
}

// Builds the property mask from a common base by clearing and setting bits per kind. The bits
// cleared and the bits set do not overlap, so the order of the steps does not matter. Kind 269 at
// 8 bits, for example, starts at 0x2175 and ends at 0x3FBF.
uint32_t QVLayerUtility::GetUsePropertyForLayerKind(int kind, int bits) {
  static const int kColourless[] = {261, 262, 264, 266, 267, 268, 272, 273, 513, 769, 770, 771,
                                    772, 773, 775, 1025, 1281, 1282, 1283, 1537, 4098};
  static const int kKnown[] = {257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 272, 273, 274, 275,
                               513, 769, 770, 771, 772, 773, 775, 1025, 1281, 1282, 1283, 1537, 4097, 4098};
  // Any other kind is treated as 270, which none of the tests below picks out, so it keeps the
  // plain base 0x2175.
  if (!In(kind, kKnown)) kind = 270;
  const LayerKind k = static_cast<LayerKind>(kind);
  const bool full = (kind == 269 || kind == 274) && bits == 32;
  uint32_t m = (kind == 259 || kind == 260 || kind == 1283) ? 0x2174 : 0x2175;
  if (In(kind, {257, 258, 261, 262, 265, 266, 269})) m |= 0x2;
  if (In(kind, kColourless) || full) m &= ~0x10ul;
  // Bit 0x20 follows the main colour and 0x40, in the next line, the sub colour. Both are dropped
  // for 269 and 274 at 32 bits, whatever the colour lists say.
  if (!IsUseLayerMainColor(k) || full) m &= ~0x20ul;
  if ((kind == 269 && bits != 2) || (kind == 274 && bits == 32) || !IsUseLayerSubColor(k)) m &= ~0x40ul;
  if (kind == 259 || kind == 265 || (kind == 269 && bits == 8)) m |= 0x80;
  if (In(kind, {259, 263, 269, 272, 274, 513, 1537})) m |= 0xC00;
  if (kind == 272 || kind == 4098) m &= ~0x2000ul;
  if (kind == 269) m |= bits == 8 ? 0x1208 : 0x208;
  if (In(kind, {261, 262, 264, 268, 274, 513})) m |= 0x8;
  return m;
}

// Returns the number of depths, in ascending order, and copies them if out is given. The last
// argument is not read, so out must have room for the longest list, which has four entries. A kind
// without depths returns 0.
int QVLayerUtility::GetBitCountList(LayerKind kind, unsigned *out, int) {
  static const unsigned k257[] = {2}, k258[] = {1, 8}, kFolders[] = {2, 16, 32}, k264[] = {32}, k269[] = {1, 2, 8, 32},
                        k274[] = {2, 32}, k275[] = {8};
  const unsigned *list = nullptr;
  int n = 0;
  auto use = [&](const unsigned *l, int count) { list = l, n = count; };
  switch (kind) {
    case 257: use(k257, 1); break;
    case 258: case 513: use(k258, 2); break;
    case 261: case 262: case 267: case 268: case 273: use(kFolders, 3); break;
    case 264: use(k264, 1); break;
    case 269: use(k269, 4); break;
    case 274: use(k274, 2); break;
    case 275: use(k275, 1); break;
    default: break;
  }
  // Some valid source is needed even when there is nothing to copy, so k257 stands in with a
  // length of 0.
  if (out) std::memcpy(out, list ? list : k257, sizeof(unsigned) * static_cast<size_t>(n));
  return n;
}

namespace {

// Base, low, lower and lowest resolution of the page.
void PageResolutions(QVPageDocument *page, double r[4]) {
  if (!page) {
    // Without a page these defaults apply.
    r[0] = 1200, r[1] = 600, r[2] = 300, r[3] = 150;
    return;
  }
  const QVPageInfo *info = page->GetPageInfo();
  r[0] = info->GetBaseResolution();
  r[1] = info->GetLowResolution();
  r[2] = info->GetLowerResolution();
  r[3] = info->GetLowestResolution();
}

}  // namespace

double QVLayerUtility::GetPageResolutionMax(QVPageDocument *page) {
  if (!page) return 1200;
  const double base = page->GetPageInfo()->GetBaseResolution();
  // A base of 600 is raised to 1200 and anything above 1200 is cut to it. Other values pass
  // unchanged, so 350 stays 350.
  return base == 600 || base > 1200 ? 1200 : base;
}

// Fills out with the resolutions on offer, in ascending order, and returns their number. For most
// kinds the page's four steps are listed up to the first that reaches a goal g. An unlisted kind,
// or a max too small for the list, returns 0 with nothing written.
int QVLayerUtility::GetResolutionList(QVPageDocument *page, LayerKind kind, double resolution, double *out, int max) {
  double r[4];
  PageResolutions(page, r);
  double g;
  if (kind == 257 || kind == 269) {
    // Here the caller's resolution sets the goal, held to the page's maximum. The kinds in the
    // next branch always aim at the page's low resolution.
    g = std::min(resolution, GetPageResolutionMax(page));
  } else if (In(kind, {258, 261, 262, 264, 267, 268, 273})) {
    g = r[1];
  } else if (In(kind, {259, 260, 263, 272, 274, 275, 513, 769, 770, 775, 1025, 1283, 1537})) {
    // These kinds get the single entry 0, which MakeResolutionCombo shows with an empty label.
    g = 0;
  } else {
    return 0;
  }
  if (std::fabs(g) < 1e-8) {
    if (max < 1) return 0;
    out[0] = g;
    return 1;
  }
  double c[4] = {r[3], r[2], r[1], r[0]};
  for (int i = 1; i < 4; ++i)
    if (c[i] == c[i - 1]) c[i] *= 2;
  int n = 4;
  for (int i = 0; i < 4; ++i)
    if (c[i] >= g) {
      n = i + 1;
      break;
    }
  if (max < n) return 0;
  for (int i = 0; i < n; ++i) out[i] = c[i];
  return n;
}

int QVLayerUtility::IsLayerResolutionCheck(QVPageDocument *page, double resolution, LayerKind kind, double reference) {
  // Eight places are more than the four that GetResolutionList can fill, so it never fails here
  // for lack of room.
  double list[8];
  const int n = GetResolutionList(page, kind, reference, list, 8);
  // The reference shapes the list and resolution is the value looked up in it. The small tolerance
  // allows for rounding.
  for (int i = 0; i < n; ++i)
    if (std::fabs(list[i] - resolution) < 1e-8) return 1;
  return 0;
}

namespace {

// Adds a label and attaches a heap copy of the value, which the box then owns. It must come from
// malloc because DestroyBitCountCombo uses free, and SelectAtLeast must later read it with the
// same T.
template <class T>
void AddItem(UCWComboBox &box, const char *label, T value) {
  const int index = box.AddString(label);
  // A string that was not added gets no copy, as there would be no item to hold it.
  if (index < 0) return;
  void *data = std::malloc(sizeof(T));
  if (!data) throw std::bad_alloc();
  std::memcpy(data, &value, sizeof(T));
  box.SetItemData(index, reinterpret_cast<LPARAM>(data));
}

// The first item whose value is at least the current one, or the last; the first without one.
template <class T>
void SelectAtLeast(UCWComboBox &box, const T *current) {
  const int n = box.GetCount();
  if (n <= 0) return;
  int pick = 0;
  if (current) {
    // The last item stays chosen if no value is large enough. The first match is also the closest
    // only because the values are added in ascending order: with 1, 2, 8 and 32, a current 4 picks
    // 8 and a current 64 picks 32.
    pick = n - 1;
    for (int i = 0; i < n; ++i) {
      const T *value = reinterpret_cast<const T *>(box.GetItemData(i));
      if (value && *value >= *current) {
        pick = i;
        break;
      }
    }
  }
  box.SetCurSel(pick);
}

}  // namespace

// Serves both kinds of combo box, since the values of both come from AddItem. It must not be used
// on a box whose item data was set in another way.
void QVLayerUtility::DestroyBitCountCombo(UCWComboBox &box) {
  for (int i = 0, n = box.GetCount(); i < n; ++i) {
    const LPARAM data = box.GetItemData(i);
    if (data != CB_ERR) std::free(reinterpret_cast<void *>(data));
  }
  // Resetting drops the pointers, so the copies have to be freed before it.
  box.ResetContent();
}

void QVLayerUtility::MakeBitCountCombo(UCWComboBox &box, LayerKind kind, unsigned *current, int) {
  DestroyBitCountCombo(box);
  // Four entries are the most GetBitCountList returns, for kind 269.
  unsigned bits[4];
  const int n = GetBitCountList(kind, bits, 4);
  for (int i = 0; i < n; ++i) {
    UCString label;
    Load(label, BitCountNameID(bits[i], true));
    AddItem<uint32_t>(box, label.GetStr(), bits[i]);
  }
  // Copied into a uint32_t so that the comparison uses the type the items were stored with.
  const uint32_t wanted = current ? *current : 0;
  SelectAtLeast<uint32_t>(box, current ? &wanted : nullptr);
}

void QVLayerUtility::MakeResolutionCombo(QVPageDocument *page, UCWComboBox &box, LayerKind kind, double reference,
                                         double *current, int fixedList) {
  // The box may still hold values from an earlier fill, which would leak if the items were simply
  // replaced.
  DestroyBitCountCombo(box);
  if (fixedList) {
    static const struct {
      // Ascending, as SelectAtLeast needs. Page, kind and reference play no part in this branch.
      double value;
      int id;
    } kFixed[] = {{150, 1191}, {300, 1190}, {600, 1189}, {1200, 1188}};
    for (const auto &f : kFixed) {
      UCString label;
      Load(label, f.id);
      AddItem(box, label.GetStr(), f.value);
    }
  } else {
    double list[8];
    const int n = GetResolutionList(page, kind, reference, list, 8);
    for (int i = 0; i < n; ++i) {
      UCString label;
      // A value of 600 reads "600.0dpi", while 0 keeps the label empty.
      if (list[i] != 0) label.Format("%.1fdpi", list[i]);
      AddItem(box, label.GetStr(), list[i]);
    }
  }
  // The values are doubles in both branches, matching the type of current.
  SelectAtLeast(box, current);
}
