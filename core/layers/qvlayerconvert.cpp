// Checking and converting layers for saving at an older version, and whether two layers can merge.
#include <memory>

#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrulerlayer.h"

namespace {

// A copy written in place of the layer, at the top of its category's tree.
QVLayer *TopLevelCopy(QVLayer &layer, uint32_t category) {
  QVLayer *copy = layer.CopyLayer(1, layer.GetPageDocument(), 0, 0);
  if (copy) {
    copy->SetLayerCategory(category);
    copy->SetPaletteIndent(0);
  }
  return copy;
}

}  // namespace

// The result 1 lets the layer be written and 0 refuses it. A non-null converted is a layer to
// write in its place, and the caller must delete it; null means that no substitute was made.
// layerCount does not grow for a refused layer.
int QVLayer::CheckAndConvertLayer(CHECKANDCONVERTINFO &info) {
  if ((GetDocumentMode() & 0x10000000u) && info.saveVersion == 0x500) return 1;
  info.converted = nullptr;
  // A layer whose folder will turn into a group travels inside that group, so it is refused on its
  // own. Setting nested skips this test.
  if (info.nested == 0 && QVFolderLayer::IsExistConvertToGroupInRoot(this)) return 0;
  const bool convert = info.checkOnly == 0;
  const bool v2 = info.saveVersion == 0x200;
  switch (m_kind) {
    case QVKIND_TEMPLATE:
      if (v2) {
        // templateSeen lasts from call to call in the same info, so at 0x200 the first template
        // passes and a second is refused.
        if (info.templateSeen) return 0;
        info.templateSeen = 1;
      }
      if (convert && !(info.converted = TopLevelCopy(*this, QVKIND_TEMPLATE))) return 0;
      break;
    case QVKIND_RASTER_V3:
      if (v2 && convert) {
        if (!(info.converted = ConvertV2Layer())) return 0;
      } else if (info.saveVersion == 0x400 && m_bitCount == 32) {
        // The older reader cannot take 32 bits: converted even when only checking.
        if (!(info.converted = ConvertV3Layer())) return 0;
      }
      break;
    case QVKIND_FOLDER:
      if (CanConvertToGroup()) {
        // A folder that fails to become a group is refused only at 0x200; at other versions
        // converted stays null and the folder is kept as it is.
        if (convert && !(info.converted = ConvertToGroup(info, 1)) && v2) return 0;
      } else if (v2) {
        return 0;
      }
      break;
    case QVKIND_TEXT_FOLDER:
    case QVKIND_REVERSE:
      if (v2) return 0;
      break;
    case QVKIND_VECTOR_V4: {
      // A 32-bit layer of this kind is refused also when only checking.
      if (m_bitCount == 32) return 0;
      if (!convert) break;
      // The holder frees the half-built layer should a later step throw; release hands it over
      // once it is complete.
      std::unique_ptr<QVLayer> old(CreateLayer(QVKIND_VECTOR, m_printability, m_page, 0));
      if (!old) return 0;
      old->Create(m_width, m_height, 2, m_resolution, m_name);
      ConvertVectorTo(*old, info.extraLayers);
      old->SetPaletteIndent(m_paletteIndent);
      old->SetVisibility(IsVisibility());
      CopyProperty(old.get(), this);
      info.converted = old.release();
      break;
    }
    case QVKIND_MASK: {
      if (info.inGroup == 1) break;
      QVLayer *frame = IsFrameChild();
      if (!frame || !frame->IsNormalFolderLayer() || frame->GetLayerType() != QVKIND_FRAME_FOLDER) return 0;
      if (!frame->IsInvisibleFrame() && frame->GetRulerCount() > 0) return 0;
      QVLayerPtrArray below;
      PageLayers()->GetLowerIndentLayer(frame, 0, below);
      QVLayer *firstMask = nullptr;
      for (int i = 0; i < below.GetSize() && !firstMask; ++i)
        if (below[i]->GetLayerType() == QVKIND_MASK) firstMask = below[i];
      // The members come topmost first: with masks at 0 and 1 beneath a frame folder at 2, the one
      // at 1 passes and the one at 0 is refused.
      if (firstMask != this) return 0;
      if (convert && !(info.converted = TopLevelCopy(*this, QVKIND_MASK))) return 0;
      break;
    }
    case QVKIND_TEXT_FRAME_V4:
      if (convert) {
        ConvertToRasterAndText(info, info.extraLayers);
        if (!info.converted) return 0;
      }
      break;
    case QVKIND_FRAME_LINE:
    case QVKIND_RULER:
      if (v2) {
        if (info.inGroup && m_paletteIndent > 0) return 0;
        // Object types 0 to 3 count as basic. A ruler layer with types 4 and 6 is refused at
        // 0x200; with a type 3 added it passes.
        int basic = 0;
        for (int i = 0; i < GetRulerCount(); ++i)
          if (const QVRulerObject *o = GetRulerObject(i); o && o->GetType() >= 0 && o->GetType() <= 3) ++basic;
        if (basic == 0) return 0;
      }
      break;
    case QVKIND_FRAME_FOLDER:
      if (convert && !(info.converted = ConvertToFrameGroup(info))) return 0;
      break;
    default:
      break;
  }
  // Extra layers made by the conversion count too: with two of them the sum grows by 3.
  info.layerCount += 1 + info.extraLayers.GetSize();
  return 1;
}

// Writes (1, 0) for layers that merge as they are, (1, 1) when a conversion comes first and (0, 0)
// when they cannot merge. The direction matters: a QVKIND_VECTOR layer takes a QVKIND_VECTOR_V4
// one directly, while the other way round gives at best (1, 1).
void QVLayer::IsLayerMerge(QVLayer *other, int &canMerge, int &needsConversion) const {
  auto answer = [&](int can, int needs) {
    canMerge = can;
    needsConversion = needs;
  };
  if (!other) return answer(0, 0);
  const uint32_t kind = m_kind, otherKind = other->GetLayerType();
  const bool drawable = other->GetLayerClass() == 1 || other->IsBalloonLayer();
  switch (kind) {
    case QVKIND_BITMAP:
    case QVKIND_RASTER_V3:
      if (otherKind == kind) {
        // Two 2-bit layers of one resolution and printability merge directly; 2 and 8 bits need a
        // conversion.
        const bool same = m_resolution == other->GetResolution() && m_bitCount == other->GetBitCount() &&
                          m_printability == other->GetPrintability();
        return answer(1, same ? 0 : 1);
      }
      if (other->GetLayerClass() == 1 || (kind == QVKIND_RASTER_V3 && other->IsBalloonLayer())) return answer(1, 1);
      return answer(0, 0);
    case QVKIND_VECTOR:
    case QVKIND_VECTOR_V4:
      if (otherKind == QVKIND_VECTOR_V4 || (kind == QVKIND_VECTOR && otherKind == QVKIND_VECTOR)) return answer(1, 0);
      return drawable ? answer(1, 1) : answer(0, 0);
    case QVKIND_REVERSE:
    case QVKIND_MASK:
      if (otherKind == kind) return answer(1, 0);
      return drawable ? answer(1, 1) : answer(0, 0);
    case QVKIND_TONE:
    case QVKIND_TEXT:
      return drawable ? answer(1, 1) : answer(0, 0);
    default:
      break;
  }
  if (GetLayerClass() == 1) return answer(1, 1);
  if (IsBalloonLayer()) return GetLayerCategory() == other->GetLayerCategory() ? answer(1, 1) : answer(0, 0);
  if (kind == otherKind) return kind == QVKIND_TOMBOW || kind == QVKIND_GRID ? answer(0, 0) : answer(1, 0);
  if (GetLayerClass() != other->GetLayerClass() || GetLayerClass() != QVCATEGORY_RULER) return answer(0, 0);
  auto vanishing = [](uint32_t k) {
    return k == QVKIND_RULER_VANISH_4 || k == QVKIND_RULER_VANISH_8 || k == QVKIND_RULER_VANISH_10;
  };
  return vanishing(kind) || vanishing(otherKind) ? answer(0, 0) : answer(1, 1);
}
