// Layer property presets: the factory defaults of each kind, applying a preset to a layer, reading a
// layer's properties back, copies of properties, names and the base state, and the preset table that
// the core library keeps and the host stores in its settings.
#include "core/layers/qvlayerproperty.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerutility.h"
#include "core/documents/qvpagedocument.h"
#include "platform/ulw/ulmath.h"

// The position of a kind here is also its index in the preset table, and that index plus one is
// the number in its settings labels. Reordering would hand stored values to other kinds, so a new
// kind belongs just before the closing -1, which ends the loops. The order is not numeric: 0x108
// stands at index 6 and 0x107 at 7.
const int kQVPresetLayerKinds[31] = {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x108, 0x107, 0x201, 0x301, 0x303,
                                     0x304, 0x305, 0x302, 0x306, 0x401, 0x501, 0x502, 0x503, 0x601, 0x109, 0x10A,
                                     0x110, 0x10B, 0x10C, 0x10D, 0x111, 0x112, 0x307, 0x113, -1};

namespace {

constexpr uint32_t kCoreTextCopySuffix = 10001;

// Rows are found by kind, so their order is free, unlike that of the list above. Both opacities
// are percentages. The resolutions are nominal classes that ResetProperty translates to those of
// the page. Kinds may share a name text, as 0x107, 0x10D and 0x112 do.
const struct Defaults {
  int kind, nameId;
  double resolution;
  int32_t bits, colorize;
  uint32_t main, sub;
  int32_t opacity, maskOpacity;
  uint32_t printability, maskColor;
} kDefaults[] = {
    {0x101, 1050, 600, 2, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
    {0x102, 1051, 300, 1, 0, 0xFFEC8C3E, 0xFFFFFFFF, 70, 100, 2, 0xFFFF0000},
    {0x103, 1052, 1200, 1, 0, 0xFFFFFF00, 0xFFFF0000, 100, 70, 1, 0xFFFF0000},
    {0x104, 1053, 600, 2, 0, 0xFFFFFF00, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
    {0x105, 1054, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x106, 1055, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x107, 1079, 600, 2, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
    {0x108, 1065, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x109, 1069, 300, 8, 0, 0xFFFFFF00, 0xFFFF0000, 100, 70, 1, 0xFFFF0000},
    {0x10A, 1072, 300, 8, 1, 0x00000000, 0x00000000, 100, 100, 3, 0x00000000},
    {0x10B, 1074, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x10C, 1075, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x10D, 1079, 600, 2, 0, 0xFFEC8C3E, 0xFFFFFFFF, 100, 70, 1, 0xFFFF0000},
    {0x110, 1073, 1200, 1, 0, 0xFF000000, 0xFF000000, 100, 100, 0, 0xFFFF0000},
    {0x111, 1085, 600, 2, 0, 0xFFFF8000, 0xFF0000FF, 100, 100, 0, 0xFFFF0000},
    {0x112, 1079, 1200, 2, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
    {0x113, 1098, 1200, 8, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x201, 1056, 1200, 1, 1, 0xFF008000, 0xFF000000, 50, 100, 3, 0xFFFF0000},
    {0x301, 1057, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 40, 100, 3, 0xFFFF0000},
    {0x302, 1058, 600, 2, 1, 0xFFFF8000, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
    {0x303, 1066, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
    {0x304, 1067, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
    {0x305, 1068, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
    {0x307, 1086, 600, 2, 1, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
    {0x401, 1059, 600, 2, 1, 0xFF969696, 0xFF969696, 100, 100, 3, 0xFFFF0000},
    {0x501, 1060, 600, 2, 1, 0xFF808080, 0xFFC0C0C0, 50, 100, 0, 0xFFFF0000},
    {0x502, 1061, 600, 2, 1, 0xFFFF0000, 0xFFFF0000, 70, 100, 0, 0xFFFF0000},
    {0x503, 1062, 150, 2, 1, 0x00000000, 0x00000000, 100, 100, 2, 0x00000000},
    {0x601, 1064, 1200, 1, 1, 0xFF0000FA, 0xFF000000, 50, 100, 0, 0xFFFF0000},
};

// The kinds that have a visible mask area. ResetProperty and GetProperty both ask here, so writing
// and reading agree.
bool HasToneMask(uint32_t kind) { return kind == QVKIND_TONE || kind == QVKIND_RASTER_V3; }

// Returns -1 for a kind not in the list, and callers must test for it before indexing. The
// terminator itself is never matched.
int PresetIndex(int kind) {
  for (int i = 0; kQVPresetLayerKinds[i] != -1; ++i)
    if (kQVPresetLayerKinds[i] == kind) return i;
  return -1;
}

}  // namespace

// ---- defaults and the layer's own properties ------------------------------------------------------

void QVLayer::GetDefaultLayerProperty(_LAYER_PROP *prop, int kind) {
  // A kind without a row leaves prop as it was. 0x306 is listed as a preset kind but has no row,
  // so its preset keeps the values _LAYER_PROP is constructed with.
  if (!prop) return;
  for (const Defaults &d : kDefaults) {
    if (d.kind != kind) continue;
    // These first fields are the same for all kinds; the row supplies the rest.
    prop->paletteColor = 0xFFC0C0C0;
    prop->lock = prop->visibleMaskArea = prop->layerizeRuler = prop->invisibleRuler = 0;
    prop->monoTraceType = 3;
    prop->threshold = 127;
    prop->name = "";
    qvLoadCoreText(prop->name, static_cast<uint32_t>(d.nameId));
    prop->resolution = d.resolution;
    prop->bitCount = d.bits;
    prop->colorize = d.colorize;
    prop->mainColor = d.main;
    prop->subColor = d.sub;
    prop->opacity = d.opacity;
    prop->maskOpacity = d.maskOpacity;
    prop->printability = d.printability;
    prop->maskColor = d.maskColor;
    return;
  }
}

// Fetches the preset that belongs to this layer and copies only the properties named in flags. Two
// things happen whatever the flags are: the blend mode returns to 0, and a bitmap folder takes
// both ruler settings. Without a QVMain nothing changes.
void QVLayer::ResetProperty(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return;
  _LAYER_PROP p;
  main->GetLayerProperty(p, this);
  if (flags & QVPROP_RESET_NAME) m_name = p.name;
  if (flags & QVPROP_RESET_RESOLUTION) {
    double r = p.resolution;
    if (const QVPageInfo *page = GetPageInfo()) {
      // Pairs each nominal class with the resolution the page really uses. On a page whose base is
      // 600, a preset of 1200 gives a layer of 600. A value outside the four classes, or a layer
      // without page information, keeps the preset's number.
      const double classes[4][2] = {{150, page->GetLowestResolution()},
                                    {300, page->GetLowerResolution()},
                                    {600, page->GetLowResolution()},
                                    {1200, page->GetBaseResolution()}};
      for (const auto &c : classes)
        if (std::fabs(r - c[0]) < 1e-8) {
          // Stopping at the first match matters: a 150 turned into 300 by the page would otherwise
          // be matched again as the class 300.
          r = c[1];
          break;
        }
    }
    m_resolution = r;
  }
  if (flags & QVPROP_RESET_BITCOUNT) m_bitCount = p.bitCount;
  // Presets hold percent, the layer parts of 256: 50 becomes 128 and 100 becomes 256.
  if (flags & QVPROP_RESET_OPACITY) m_opacity = ulMulDiv(p.opacity, 256, 100);
  if (flags & QVPROP_RESET_COLORIZE) m_colorize = p.colorize;
  if (flags & QVPROP_RESET_MAINCOLOR) m_mainColor = p.mainColor;
  if (flags & QVPROP_RESET_SUBCOLOR) m_subColor = p.subColor;
  if (flags & QVPROP_RESET_PALETTECOLOR) m_paletteColor = p.paletteColor;
  if (flags & QVPROP_RESET_LOCK) Lock(p.lock);
  if ((flags & QVPROP_RESET_MASKAREA) && HasToneMask(m_kind)) SetVisibleMaskArea(p.visibleMaskArea);
  if (flags & QVPROP_RESET_PRINTABILITY) m_printability = p.printability;
  if (flags & QVPROP_RESET_MASKCOLOR) {
    m_maskColor = p.maskColor;
    m_maskOpacity = ulMulDiv(p.maskOpacity, 256, 100);
  }
  if (IsBitmapFolderLayer() == 1) {
    SetLayerizeRuler(p.layerizeRuler);
    SetInvisibleRuler(p.invisibleRuler);
  }
  m_blendMode = 0;
}

// The counterpart of ResetProperty for all fields at once. Properties the layer's kind does not
// have are set to fixed values, so nothing from an earlier use of out remains.
void QVLayer::GetProperty(_LAYER_PROP &out) const {
  out.name = m_name;
  out.resolution = m_resolution;
  out.bitCount = m_bitCount;
  out.colorize = m_colorize;
  out.mainColor = m_mainColor;
  out.subColor = m_subColor;
  out.paletteColor = m_paletteColor;
  out.maskColor = m_maskColor;
  // Read through the getter, because m_opacity counts to 256 while _LAYER_PROP holds percent.
  out.opacity = GetTransparency(1);
  out.maskOpacity = GetMaskTransparency(1);
  out.lock = IsLocked();
  out.printability = m_printability;
  out.blendMode = m_blendMode;
  out.visibleMaskArea = HasToneMask(m_kind) ? IsVisibleMaskArea() : 0;
  const bool folder = IsBitmapFolderLayer() == 1;
  out.layerizeRuler = folder ? GetLayerizeRuler() : 0;
  out.invisibleRuler = folder ? GetInvisibleRuler() : 0;
  // These values stand for a layer that is not QVKIND_RASTER_V3 or has a depth of 1 or 2 bits.
  int type = 0, threshold = 127;
  if (m_kind == QVKIND_RASTER_V3 && m_bitCount != 1 && m_bitCount != 2) GetMonoTraceType(type, threshold);
  out.monoTraceType = static_cast<uint32_t>(type);
  out.threshold = threshold;
}

// Copies appearance, not identity: name, kind, resolution, bit count and printability of dst stay.
// The ruler settings and the tone are carried over only when both layers are of the matching kind.
void QVLayer::CopyProperty(QVLayer *dst, QVLayer *src) {
  if (!dst || !src) return;
  dst->m_mainColor = src->m_mainColor;
  dst->m_subColor = src->m_subColor;
  dst->m_maskColor = src->m_maskColor;
  dst->m_paletteColor = src->m_paletteColor;
  // The stored value is copied directly, which avoids rounding through percent.
  dst->m_opacity = src->m_opacity;
  dst->m_colorize = src->m_colorize;
  dst->Lock(src->IsLocked());
  dst->m_maskOpacity = src->m_maskOpacity;
  dst->m_blendMode = src->m_blendMode;
  if (dst->IsBitmapFolderLayer() == 1 && src->IsBitmapFolderLayer() == 1) {
    dst->SetLayerizeRuler(src->GetLayerizeRuler());
    dst->SetInvisibleRuler(src->GetInvisibleRuler());
  }
  if (dst->m_kind == QVKIND_RASTER_V3 && src->m_kind == QVKIND_RASTER_V3) {
    int srcType = 0, srcThreshold = 0, dstType = 0, dstThreshold = 0;
    src->GetMonoTraceType(srcType, srcThreshold);
    dst->GetMonoTraceType(dstType, dstThreshold);
    // Only an 8-bit target takes over the source's type; a target of another depth keeps its own
    // and receives just the threshold. With source type 3 and threshold 127, an 8-bit target of
    // type 0 ends as type 3 and 127, while a 2-bit one stays at type 0 with 127.
    if (dst->m_bitCount == 8 && srcType != dstType) {
      dst->SetMonoTraceType(srcType, -1);
      // Type 3 also needs its tone to be set up, and this comes before AssignTone below works on
      // the target.
      if (srcType == 3) {
        dst->SetToneType(7);
        dst->CreateGrayTone();
      }
      dstType = srcType;
    }
    dst->SetMonoTraceType(dstType, srcThreshold);
    dst->AssignTone(*src);
  }
}

// Children are paired by position, down through nested groups. If one group is longer, its surplus
// layers are left alone: with three source children and two in dst, the third name is unused.
void QVLayer::CopyLayerName(QVLayer *dst, QVLayer *src) {
  if (!dst || !src) return;
  dst->m_name = src->m_name;
  if (!src->IsGroupLayer()) return;
  QVLayerArray *from = src->GetLayerArray(), *to = dst->GetLayerArray();
  if (!from || !to) return;
  for (int i = 0; i < from->GetCount() && i < to->GetCount(); ++i) CopyLayerName(to->GetLayer(i), from->GetLayer(i));
}

// Creates a layer of the same kind on the given page and carries over the base state. The other
// parameters are ignored here. Resolution, bit count and lock state are not copied, nor is any
// drawing. The caller receives the new layer, or null if it could not be created.
QVLayer *QVLayer::CopyLayer(int, QVPageDocument *page, uint32_t, int) {
  QVLayer *copy = CreateLayer(m_kind, 0xFFFFFFFFu, page, 0);
  if (!copy) return nullptr;
  copy->m_name = m_name;
  copy->m_mainColor = m_mainColor;
  copy->m_subColor = m_subColor;
  copy->m_opacity = m_opacity;
  copy->SetVisibility(IsVisibility());
  copy->m_printability = m_printability;
  copy->SetOffset(m_offset);
  copy->m_modifiable = m_modifiable;
  copy->m_colorize = m_colorize;
  copy->m_paletteColor = m_paletteColor;
  copy->SetPaletteIndent(m_paletteIndent);
  copy->m_previewRevision = m_previewRevision;
  copy->m_commonLayer = m_commonLayer;
  copy->m_maskColor = m_maskColor;
  copy->m_maskOpacity = m_maskOpacity;
  copy->m_fillingType = m_fillingType;
  copy->m_blendMode = m_blendMode;
  copy->m_referLayer = m_referLayer;
  // The special attribute 7 belongs to the original only.
  copy->m_specialAttribute = m_specialAttribute == 7 ? 0 : m_specialAttribute;
  copy->m_specialLanguage = m_specialLanguage;
  copy->m_specialLanguageIndex = m_specialLanguageIndex;
  copy->m_specialTextLinkIndex = m_specialTextLinkIndex;
  copy->m_lumoraAttribute = m_lumoraAttribute;
  copy->m_kind = m_kind;
  copy->SetLayerCategory(GetLayerCategory());
  return copy;
}

// Marks the name as a copy without piling up suffixes. If the suffix were "-c", "Ink" would become
// "Ink-c", while "Ink-c 3" would be cut back to "Ink-c" and then made unique among the page's
// layers. A flag of 0 or a missing suffix text leaves the name alone.
void QVLayer::AddCopyFooter(int flag, QVLayer *reference) {
  if (flag == 0) return;
  UCString suffix;
  qvLoadCoreText(suffix, kCoreTextCopySuffix);
  if (suffix.IsEmpty()) return;
  const int length = m_name.GetLength(), n = suffix.GetLength();
  // The last occurrence is taken, since only a suffix at the end of the name, or followed by a
  // number, counts.
  const int p = m_name.ReverseFind(suffix.GetStr());
  bool numbered = false;
  if (p >= 0 && p + n == length) {
    numbered = true;
  } else if (p >= 0 && p + n < length && m_name[p + n] == ' ') {
    // Assumed true until a character other than a digit turns up, so a name ending in the suffix
    // and a single space also counts as numbered.
    numbered = true;
    // The double-byte test comes first, so that a byte of a two-byte character with the value of a
    // digit is not taken for one.
    for (int i = p + n + 1; i < length && numbered; ++i)
      numbered = m_name.IsDoubleByte(i) == 0 && m_name[i] >= '0' && m_name[i] <= '9';
  }
  // A first copy just gets the suffix; the search for a unique name is made only for names that
  // already had one.
  if (!numbered) {
    m_name += suffix;
    return;
  }
  // Drops the old suffix together with its number before the suffix is put back.
  m_name.SetLength(p);
  m_name += suffix;
  if (QVLayerArray *list = PageLayers())
    list->GetUniqueLayerName(m_name, reference ? reference->IsFrameChild() : nullptr);
}

// ---- the preset table ----------------------------------------------------------------------------

void QVMain::DeleteLayerPropertyArray(QVLayerPropertyArray &array) { array.AllDelete(); }

// Fills the table in the order of kQVPresetLayerKinds, which PresetIndex relies on for finding an
// entry.
void QVMain::InitLayerPropertyArray(QVLayerPropertyArray &array) {
  DeleteLayerPropertyArray(array);
  for (int i = 0; kQVPresetLayerKinds[i] != -1; ++i) {
    std::unique_ptr<_LAYER_PROP> prop(new _LAYER_PROP);
    QVLayer::GetDefaultLayerProperty(prop.get(), kQVPresetLayerKinds[i]);
    // Released only after Add has returned: if Add throws, the preset is still freed here.
    array.Add(prop.get());
    prop.release();
  }
}

// Makes a deep copy, so the two tables can be changed independently. Empty slots stay empty, which
// keeps the positions.
void QVMain::CopyLayerPropertyArray(QVLayerPropertyArray &dst, const QVLayerPropertyArray &src) {
  // Without this, deleting the entries of dst would also destroy the source.
  if (&dst == &src) return;
  DeleteLayerPropertyArray(dst);
  dst.SetSize(src.GetSize());
  // If a later new throws, the slots not yet reached hold null and not an undefined pointer.
  for (int i = 0; i < dst.GetSize(); ++i) dst[i] = nullptr;
  for (int i = 0; i < src.GetSize(); ++i) dst[i] = src[i] ? new _LAYER_PROP(*src[i]) : nullptr;
}

void QVMain::GetLayerProperty(_LAYER_PROP &out, int kind) const {
  // A kind without a preset therefore yields freshly constructed values, never what out held
  // before.
  out = _LAYER_PROP();
  const int i = PresetIndex(kind);
  if (i >= 0 && i < m_layerProperties.GetSize() && m_layerProperties[i]) out = *m_layerProperties[i];
}

// Overwrites an existing entry and never adds one; an unknown kind is ignored.
void QVMain::SetLayerProperty(const _LAYER_PROP &prop, int kind) {
  const int i = PresetIndex(kind);
  if (i >= 0 && i < m_layerProperties.GetSize() && m_layerProperties[i]) *m_layerProperties[i] = prop;
}

// A rough raster layer takes the rough preset: the kind follows the layer's printability.
void QVMain::GetLayerProperty(_LAYER_PROP &out, QVLayer *layer) const {
  GetLayerProperty(out, QVLayerUtility::GetLayerTypeToKind(layer));
}

void QVMain::SetLayerProperty(const _LAYER_PROP &prop, QVLayer *layer) {
  // Uses the same mapping as the getter, so a preset read for a layer is written back to the same
  // entry.
  SetLayerProperty(prop, QVLayerUtility::GetLayerTypeToKind(layer));
}

namespace {

// Builds labels such as PrefLayerName_01. The longest in use, with VisibleMaskArea, has 27
// characters and fits the buffer. As a temporary it lives until the end of the full expression, so
// the pointer is valid throughout the settings call.
struct PresetLabel {
  char text[40];
  PresetLabel(const char *name, int n) { std::snprintf(text, sizeof text, "PrefLayer%s_%02d", name, n); }
  operator const char *() const { return text; }
};

}  // namespace

// Overwrites presets that already exist, so the table has to be filled with defaults first. The
// first missing value, apart from the resolution, ends the whole reading: values read up to there
// stay, and later presets keep their defaults.
void QVMain::RegQueryLayerProperty(UCRegKey &key, QVLayerPropertyArray &array) {
  for (int i = 0; kQVPresetLayerKinds[i] != -1 && i < array.GetSize(); ++i) {
    _LAYER_PROP *p = array[i];
    if (!p) return;
    const int n = i + 1;
    if (!key.GetValue(p->name, PresetLabel("Name", n))) return;
    // The exact resolution is preferred and the whole number is the fallback. If both are missing,
    // the preset's resolution stays and reading goes on.
    if (!key.GetValue(p->resolution, PresetLabel("Dpi2", n))) {
      int32_t dpi = 0;
      if (key.GetValue(dpi, PresetLabel("Dpi", n))) p->resolution = dpi;
    }
    // The chain stops at the first value that is missing, so the fields after it keep what they
    // had.
    const bool complete = key.GetValue(p->bitCount, PresetLabel("BitCount", n)) &&
                          key.GetValue(p->opacity, PresetLabel("Opacity", n)) &&
                          key.GetValue(p->maskOpacity, PresetLabel("MaskOpacity", n)) &&
                          key.GetValue(p->colorize, PresetLabel("Colorize", n)) &&
                          key.GetValue(p->mainColor, PresetLabel("MainColor", n)) &&
                          key.GetValue(p->subColor, PresetLabel("SubColor", n)) &&
                          key.GetValue(p->maskColor, PresetLabel("MaskColor", n)) &&
                          key.GetValue(p->paletteColor, PresetLabel("PaletteColor", n)) &&
                          key.GetValue(p->lock, PresetLabel("Lock", n)) &&
                          key.GetValue(p->printability, PresetLabel("Printability", n)) &&
                          key.GetValue(p->visibleMaskArea, PresetLabel("VisibleMaskArea", n)) &&
                          key.GetValue(p->layerizeRuler, PresetLabel("LayerizeRuler", n)) &&
                          key.GetValue(p->invisibleRuler, PresetLabel("InvisibleRuler", n)) &&
                          key.GetValue(p->monoTraceType, PresetLabel("MonoTraceType", n)) &&
                          key.GetValue(p->threshold, PresetLabel("Threshold", n));
    if (!complete) return;
  }
}

// Writes the labels RegQueryLayerProperty looks for; a field added to one must be added to the
// other. The blend mode is in neither.
void QVMain::RegSetLayerProperty(UCRegKey &key, const QVLayerPropertyArray &array) {
  for (int i = 0; kQVPresetLayerKinds[i] != -1 && i < array.GetSize(); ++i) {
    const _LAYER_PROP *p = array[i];
    // A skipped slot still uses up its number, so later presets keep theirs.
    if (!p) continue;
    const int n = i + 1;
    key.SetValue(p->name.GetStr(), PresetLabel("Name", n));
    key.SetValue(p->resolution, PresetLabel("Dpi2", n));
    // Also stored without its fraction, 350.5 as 350, for the fallback in reading.
    key.SetValue(static_cast<int32_t>(p->resolution), PresetLabel("Dpi", n));
    key.SetValue(p->bitCount, PresetLabel("BitCount", n));
    key.SetValue(p->opacity, PresetLabel("Opacity", n));
    key.SetValue(p->maskOpacity, PresetLabel("MaskOpacity", n));
    key.SetValue(p->colorize, PresetLabel("Colorize", n));
    key.SetValue(p->mainColor, PresetLabel("MainColor", n));
    key.SetValue(p->subColor, PresetLabel("SubColor", n));
    key.SetValue(p->maskColor, PresetLabel("MaskColor", n));
    key.SetValue(p->paletteColor, PresetLabel("PaletteColor", n));
    key.SetValue(p->lock, PresetLabel("Lock", n));
    key.SetValue(p->printability, PresetLabel("Printability", n));
    key.SetValue(p->visibleMaskArea, PresetLabel("VisibleMaskArea", n));
    key.SetValue(p->layerizeRuler, PresetLabel("LayerizeRuler", n));
    key.SetValue(p->invisibleRuler, PresetLabel("InvisibleRuler", n));
    key.SetValue(p->monoTraceType, PresetLabel("MonoTraceType", n));
    key.SetValue(p->threshold, PresetLabel("Threshold", n));
  }
}
