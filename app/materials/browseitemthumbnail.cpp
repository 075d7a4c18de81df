// The pictures items are shown by in lists: made from the item's image, material or tone, and held by
// the item.
#include <memory>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kThumbnailDpi = 144.0;
constexpr double kToneThumbnailDpi = 600.0;

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// The picture scaled into width x height keeping its proportions, at 144 dpi.
UCVOffscreen *Fitted(UCVOffscreen &image, int width, int height) {
  int w = 0, h = 0;
  ulCalcThumbSize(image.GetWidth(), image.GetHeight(), width, height, &w, &h);
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  Image fitted(UCVOffscreen::CreateOffscreen(image.GetBitCount()));
  if (!fitted) ucThrowError(8);
  fitted->Create(ucGetVirtualMemory(), w, h, kThumbnailDpi);
  fitted->ChangeResolution(0, 0, w, h, &image, 0, 0, image.GetWidth(), image.GetHeight(),
                           UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  return fitted.release();
}

QVFPIModule *ReaderOf(const UCFilePath &path) {
  QVFPIManager *plugins = GetFilePlugIns();
  return plugins && !path.IsEmpty() ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
}

}  // namespace

void CBrowseItem::ThumbnailDeleter::operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }

int CBrowseItem::SetThumbnail(UCVOffscreen *image, uint32_t flags) {
  if (!(flags & BROWSEITEM_THUMBNAIL_IMAGE)) return 0;
  const int32_t kind = GetItemKind();
  if (kind != ITEMKIND_ICON_FOLDER && kind != ITEMKIND_MATERIAL && kind != ITEMKIND_PLUGIN_IMAGE &&
      kind != ITEMKIND_TONE)
    return 0;
  m_thumbnail.reset(image);
  return 1;
}

UCVOffscreen *CBrowseItem::MakeThumbnail(int width, int height, IUCAbort *abort, BROWSEITEM_IMAGEINFO &info) {
  info = BROWSEITEM_IMAGEINFO{};
  if (width < 1 || height < 1) return nullptr;
  switch (GetItemKind()) {
    case ITEMKIND_PLUGIN_IMAGE: {
      QVFPIModule *module = ReaderOf(m_path);
      try {
        Image full(module ? module->ReadImage(m_path, 600, abort) : nullptr);
        if (full) {
          info.width = full->GetWidth();
          info.height = full->GetHeight();
          info.resolution = full->GetResolution();
          return Fitted(*full, width, height);
        }
      } catch (...) {
      }
      m_itemKind = ITEMKIND_OTHER;
      return nullptr;
    }
    case ITEMKIND_MATERIAL: {
      MATERIALFOLDERINFO *material = GetMaterialInfo();
      if (!material) return nullptr;
      try {
        double resolution = 0;
        Image full(material->ReadImage(abort, &resolution));
        if (!full) return nullptr;
        info.width = full->GetWidth();
        info.height = full->GetHeight();
        info.resolution = resolution > 0 ? resolution : MATERIAL_DEFAULT_RESOLUTION;
        return Fitted(*full, width, height);
      } catch (...) {
        m_itemKind = ITEMKIND_OTHER;
        return nullptr;
      }
    }
    case ITEMKIND_TONE: {
      QVTone *tone = GetTone();
      if (!tone) return nullptr;
      try {
        Image picture(UCVOffscreen::CreateOffscreen(32));
        if (!picture) ucThrowError(8);
        picture->Create(ucGetVirtualMemory(), width, height, kToneThumbnailDpi);
        if (!tone->RenderThumbnail(picture.get(), abort)) return nullptr;
        return picture.release();
      } catch (...) {
        m_itemKind = ITEMKIND_OTHER;
        return nullptr;
      }
    }
    default: return nullptr;
  }
}

UCVOffscreen *CBrowseItem::LoadCachedThumbnail() {
  if (GetItemKind() != ITEMKIND_ICON_FOLDER || m_iconPath.IsEmpty() || !m_iconPath.IsExistence()) return nullptr;
  return qvJPEGToOffscreen(m_iconPath, 0, nullptr);
}

int CBrowseItem::ReadImageInfo(BROWSEITEM_IMAGEINFO &info) {
  UCFilePath path;
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_PLUGIN_IMAGE) {
    path = m_path;
  } else if (kind == ITEMKIND_MATERIAL) {
    MATERIALFOLDERINFO *material = GetMaterialInfo();
    if (!material) return 0;
    path = material->mainFilePath;
  } else {
    return 0;
  }
  QVFPIModule *module = path.IsExistence() ? ReaderOf(path) : nullptr;
  if (!module) return 0;
  try {
    Image full(module->ReadImage(path, 600, nullptr));
    if (!full) return 0;
    info.width = full->GetWidth();
    info.height = full->GetHeight();
    info.resolution = full->GetResolution();
    return 1;
  } catch (...) {
    return 0;
  }
}
