// A group of the older pages becomes a folder of the current model, followed by its contents.
#include <algorithm>
#include <climits>
#include <memory>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/memory/uchandle.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvunknownlayer.h"

// Appends the folder first, then the 3DLT helper layers if there are any, then the members from
// the top down. The group itself is left as it was: members are copied or converted, not moved.
// The new layers in out belong to the caller.
void QVGroupLayer::ConvertV4(uint32_t kind, QVLayerPtrArray &out) {
  QVPageDocument *page = GetPageDocument();
  const bool frame = kind == QVKIND_FRAME_GROUP;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(frame ? QVKIND_FRAME_FOLDER : QVKIND_FOLDER, 0, page, 0));
  auto *folder = dynamic_cast<QVFolderLayer *>(made.get());
  // A missing or unsuitable layer stops the conversion here, before anything has been added to
  // out.
  if (!folder) ucThrowError(8, static_cast<unsigned>(-1));
  if (auto *ff = dynamic_cast<QVFrameFolderLayer *>(folder)) {
    ff->Create(GetWidth(), GetHeight(), GetBitCount(), GetResolution(), GetName(), 0);
    ff->SetFrameArea(GetFrameArea());
  } else {
    folder->Create(GetWidth(), GetHeight(), GetBitCount(), GetResolution(), GetName());
  }
  folder->SetOffset(GetOffset());
  folder->SetUsePreview(1);
  folder->FolderClose(0);
  if (GetOffscreenImage() && folder->GetOffscreenImage()) folder->GetOffscreenImage()->CopyAll(GetOffscreenImage());
  folder->SetPaletteIndent(GetPaletteIndent());
  folder->SetVisibility(IsVisibility());
  out.Add(made.get());
  // Release follows Add, so the folder is still freed if Add throws.
  made.release();
  // v is the indent at which the group's contents start. It becomes one more than the folder's, or
  // two more with 3DLT data, where the contents sit inside the rendering folder.
  int v = folder->GetPaletteIndent();
  const QVPageInfo *pi = GetPageInfo();
  // The page area in the folder's own coordinates, or an empty rectangle when there is no page
  // information.
  const UCRect pageRect = pi ? folder->PageToLayer(UCRect(0, 0, pi->GetWidthAsPixel(), pi->GetHeightAsPixel())) : UCRect();
  if (m_attribute & 2) {
    folder->SetExtraDataType(folder->GetExtraDataType() | QVFolderLayer::EXTRA_3DLT);
    UCHandle block;
    if (m_info3DLT.data && m_info3DLT.dataSize) {
      block.Alloc(m_info3DLT.dataSize);
      block.Copy(m_info3DLT.data, m_info3DLT.dataSize);
    }
    QV3DLTLayerInfo &info = folder->Get3DLTLayerInfo();
    info.SetHandle(block);
    info.OffsetOffset(UCPoint(m_info3DLT.offsetX, m_info3DLT.offsetY));
    folder->Set3DLTFrameRect(pageRect);
    if (pi) folder->Set3DLTBaseSize(pi->GetWidth(), pi->GetHeight());
    // The rendering folder is added last, because the members that follow it one indent deeper
    // become its contents. Either call may give null, which is skipped.
    for (QVLayer *member : {folder->Create3DPreviewLayer(0), static_cast<QVLayer *>(folder->Create3DLTRenderingLayer(0))})
      if (member) out.Add(member);
    folder->SetUsePreview(0);
    v += 2;
  } else {
    v += 1;
    if (m_attribute & 1) {
      folder->SetExtraDataType(folder->GetExtraDataType() | QVFolderLayer::EXTRA_2DLT);
      folder->SetFrameArea(pageRect);
      _IMPORT2DLTINFO &info = folder->Get2DLTLayerInfo().Info();
      QV2DLTLayerInfo::CopyMembers(info, m_info2DLT.info, 1);
      // These resets must follow the copy, which would otherwise overwrite them. A group with a
      // line count of 5 thus comes back with 2.
      info.BackwardCompati = 0;
      info.Call3DLT = 0;
      info.PosterizedLine = 0;
      info.PosterizedLineCnt = 2;
      for (int i = 0; i < 8; ++i) folder->SetFilterData(i, m_filterEnabled[i], m_filterData[i]);
    }
  }

  // Marks where the members begin, so that the indent correction at the end leaves the folder and
  // its helper layers alone.
  const int first = out.GetSize();
  auto rulerInMask = [this](QVLayer *layer) {
    if (!layer->IsRulerInLayer()) return false;
    QVLayer *up = m_contain.GetUpperIndentLayer(layer);
    return up && up->GetLayerType() == QVKIND_MASK;
  };
  // The first pass takes the masks and the rulers inside them, the second takes everything else.
  // Both run from the highest index, the top of the group, downwards.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = m_contain.GetCount() - 1; i >= 0; --i) {
      QVLayer *layer = m_contain.GetLayer(i);
      // Rulers inside a mask layer go with their mask layer.
      const bool firstPass = layer->GetLayerType() == QVKIND_MASK || rulerInMask(layer);
      if (firstPass != (pass == 0)) continue;
      if (auto *held = dynamic_cast<QVUnknownLayer *>(layer)) {
        QVLayer *inner = held->GetOrgLayer();
        // The held layer is converted from its own indent, so that is raised for the call and
        // lowered again on both ways out, leaving the group unchanged.
        if (inner) inner->SetPaletteIndent(inner->GetPaletteIndent() + v);
        // A failure passes on, so that the whole conversion stays all or nothing.
        try {
          held->ConvertCurrentlyLayer(out);
        } catch (...) {
          if (inner) inner->SetPaletteIndent(inner->GetPaletteIndent() - v);
          throw;
        }
        if (inner) inner->SetPaletteIndent(inner->GetPaletteIndent() - v);
        continue;
      }
      std::unique_ptr<QVLayer> copy(layer->CopyLayer(1, page, 0, 0));
      if (!copy) continue;
      copy->SetPaletteIndent(copy->GetPaletteIndent() + v);
      // Outside the group a mask is no longer a special member, so its copy takes over the group's
      // category.
      if (copy->GetLayerCategory() == QVCATEGORY_MASK) copy->SetLayerCategory(GetLayerCategory());
      out.Add(copy.get());
      copy.release();
    }
  }
  // Shifts the members so that the shallowest lands on v and the differences between them stay.
  // With the folder at 2, v is 3: members at 3 and 4 were raised to 6 and 7, m is 6, and they end
  // at 3 and 4. Without members neither loop runs, so INT_MAX is never used.
  int m = INT_MAX;
  for (int i = first; i < out.GetSize(); ++i) m = std::min(m, out[i]->GetPaletteIndent());
  for (int i = first; i < out.GetSize(); ++i) out[i]->SetPaletteIndent(out[i]->GetPaletteIndent() + v - m);
}
