// The pictures items are shown by in lists: made from the item's image, material or tone, and held by
// the item.
#include <algorithm>

#include <cstring>
#include <memory>

#include "app/materials/browseitem.h"
#include "app/commands/layermerge.h"
#include "app/fileio/fpiimagereader.h"
#include "app/materials/materialfolderinfo.h"
#include "app/fileio/thumbnailcache.h"
#include "app/tools/toolpack.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvcolorset.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kThumbnailDpi = 144.0;
constexpr double kToneThumbnailDpi = 600.0;

// Offscreens go back through DeleteOffscreen, so an Image frees its picture on early returns and
// throws; release() marks the points where the caller takes it over.
struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// The picture scaled into width x height keeping its proportions, at 144 dpi.
UCVOffscreen *Fitted(UCVOffscreen &image, int width, int height) {
  int w = 0, h = 0;
  ulCalcThumbSize(image.GetWidth(), image.GetHeight(), width, height, &w, &h);
  // 2000 x 5 into 100 x 100 would be a quarter of a pixel high; a side below 1 is raised to 1 so
  // that there is still a picture to create.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  Image fitted(UCVOffscreen::CreateOffscreen(image.GetBitCount()));
  if (!fitted) ucThrowError(8);
  fitted->Create(ucGetVirtualMemory(), w, h, kThumbnailDpi);
  fitted->ChangeResolution(0, 0, w, h, &image, 0, 0, image.GetWidth(), image.GetHeight(),
                           UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  return fitted.release();
}

// Null stands for no plug-in manager, an empty path or no module found for reading the file;
// callers take all three as unreadable.
QVFPIModule *ReaderOf(const UCFilePath &path) {
  QVFPIManager *plugins = GetFilePlugIns();
  return plugins && !path.IsEmpty() ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
}

// A colour over white at its alpha (the top byte): none white, partial mixed, full as it is.
uint32_t OverWhite(uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 0) return 0xFFFFFF;
  // Full alpha needs its own case: the division by 256 below would turn opaque black into 255 -
  // 255 * 255 / 256 = 1 instead of 0.
  if (a == 255) return colour & 0xFFFFFF;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF;
    out |= (255 - (255 - c) * a / 256) << shift;
  }
  return out;
}

// The picture fitted into width x height; with fill, white width x height with it at its fitted place.
// A picture already of that size comes back as it is without fill (image is then given up).
UCVOffscreen *FitInto(Image image, int width, int height, int fill) {
  if (!image) return nullptr;
  if (!fill && image->GetWidth() == width && image->GetHeight() == height) return image.release();
  if (!fill) return Fitted(*image, width, height);
  int w = 0, h = 0;
  ulCalcThumbSize(image->GetWidth(), image->GetHeight(), width, height, &w, &h);
  Image out(UCVOffscreen::CreateOffscreen(32));
  if (!out) ucThrowError(8);
  out->Create(ucGetVirtualMemory(), width, height, kThumbnailDpi);
  out->RectFill(UCRect(0, 0, width, height), 0, 0xFFFFFF);
  // 200 x 100 into 128 x 96 becomes 128 x 64 placed at 0, 16. A side of 0 draws nothing and leaves
  // plain white, where Fitted would raise it to 1.
  if (w > 0 && h > 0)
    out->ChangeResolution((width - w) / 2, (height - h) / 2, w, h, image.get(), 0, 0, image->GetWidth(),
                          image->GetHeight(), UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
  return out.release();
}

UCFilePath ChildOf(const UCFilePath &folder, const char *name) {
  UCFilePath out(folder);
  out.CatSubPath(name);
  return out;
}

// The first "jpg" of the folder named "page" or like the main file (hidden files too).
UCFilePath PagePicture(const UCFilePath &main) {
  UCFilePath folder;
  main.GetFolderPath(folder);
  UCString mainName, extension;
  main.GetNameAndExtension(mainName, extension);
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder() || find.IsFolder()) continue;
    UCString entry;
    find.GetName(entry);
    const UCFilePath path = ChildOf(folder, entry.GetStr());
    if (!path.IsExtensionFile("jpg")) continue;
    UCString n, e;
    path.GetNameAndExtension(n, e);
    // The first match in listing order wins, so a folder with both page.jpg and a namesake of the
    // main file shows whichever is listed earlier. No match gives an empty path, which callers
    // test for.
    if (n.CompareNoCase("page") == 0 || n.CompareNoCase(mainName.GetStr()) == 0) return path;
  }
  return UCFilePath();
}

// The last listed visible "jpg" whose name holds "0001-1".
UCFilePath DataPicture(const UCFilePath &main) {
  UCFilePath folder, found;
  main.GetFolderPath(folder);
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder() || find.IsFolder() || find.IsHidden()) continue;
    UCString entry;
    find.GetName(entry);
    const UCFilePath path = ChildOf(folder, entry.GetStr());
    // Each match overwrites the one before, so the last one stays. The text may stand anywhere in
    // the name: both a0001-1.jpg and 0001-12.jpg qualify.
    if (path.IsExtensionFile("jpg") && std::strstr(entry.GetStr(), "0001-1")) found = path;
  }
  return found;
}

// The layers' picture at width x height: one layer draws its own thumbnail, several are merged first.
UCVOffscreen *LayerThumbnail(const QVLayerPtrArray &layers, int width, int height) {
  if (layers.GetSize() == 0) return nullptr;
  // The first layer speaks for all: it gives the resolution, the page and the name of the merged
  // layer. The layers are not freed here; they stay with the caller.
  QVLayer *first = layers[0];
  double resolution = first->GetResolution() > 0 ? first->GetResolution() : MATERIAL_DEFAULT_RESOLUTION;
  Image picture(UCVOffscreen::CreateOffscreen(32));
  if (!picture) ucThrowError(8);
  picture->Create(ucGetVirtualMemory(), width, height, resolution);
  picture->RectFill(UCRect(0, 0, width, height), 0, 0xFFFFFF);
  if (layers.GetSize() == 1) {
    first->RenderThumbnail(picture.get(), 1);
    return picture.release();
  }
  // When the first layer has one of its page's own four resolutions, the merge is done at the
  // page's lowest, which leaves fewer pixels to work on for a small picture. Any other resolution
  // is kept as it is.
  if (QVPageDocument *page = first->GetPageDocument()) {
    const double r = first->GetResolution();
    if (r == page->GetBaseResolution() || r == page->GetLowResolution() || r == page->GetLowerResolution() ||
        r == page->GetLowestResolution())
      resolution = page->GetLowestResolution() > 0 ? page->GetLowestResolution() : resolution;
  }
  std::unique_ptr<QVLayer> merged(QVLayer::CreateLayer(QVKIND_BITMAP, 0, first->GetPageDocument(), 0));
  // This pointer only borrows from merged, which frees the layer. The cast also yields null when
  // CreateLayer returned none, so one test covers both.
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(merged.get());
  if (!bitmap) return nullptr;
  MergeLayersToBitmap(bitmap, layers, 32, resolution, first->GetName(), 0, 0, 0);
  merged->RenderThumbnail(picture.get(), 1);
  return picture.release();
}

}  // namespace

// Gives a new picture that the caller must free, or null when there is none to show, and catches
// nothing itself. Only the kinds that end in FitInto heed fill, and info is written for
// MATERIAL_KIND_IMAGE alone.
UCVOffscreen *MATERIALFOLDERINFO::MakeThumbnail(int width, int height, int fill, IUCAbort *abort,
                                                BROWSEITEM_IMAGEINFO *info) {
  if (width < 1 || height < 1) return nullptr;
  switch (materialKind) {
    case MATERIAL_KIND_PAGE_FILE:
    case MATERIAL_KIND_PAGE: {
      const UCFilePath picture = PagePicture(mainFilePath);
      if (picture.IsEmpty()) return nullptr;
      return FitInto(Image(qvJPEGToOffscreen(picture, 0, abort)), width, height, fill);
    }
    case MATERIAL_KIND_WEB_DATA:
    case MATERIAL_KIND_COPIER_DATA: {
      const UCFilePath picture = DataPicture(mainFilePath);
      if (picture.IsEmpty()) return nullptr;
      return FitInto(Image(qvJPEGToOffscreen(picture, 0, abort)), width, height, fill);
    }
    case MATERIAL_KIND_IMAGE: {
      double resolution = 0;
      Image full(ReadImage(abort, &resolution));
      if (!full) return nullptr;
      // Taken before full is moved into FitInto, since info is to hold the size of the image as
      // read and not of the thumbnail.
      if (info) {
        info->width = full->GetWidth();
        info->height = full->GetHeight();
        info->resolution = resolution > 0 ? resolution : MATERIAL_DEFAULT_RESOLUTION;
      }
      return FitInto(std::move(full), width, height, fill);
    }
    case MATERIAL_KIND_LAYER:
    case MATERIAL_KIND_LAYER_SET: {
      // Layers already held by the material are drawn directly and stay its own; otherwise they
      // are read into a temporary page.
      if (layers.GetSize()) return LayerThumbnail(layers, width, height);
      QVPageDocument page;
      QVPageInfo pageInfo;
      pageInfo.SetBaseResolution(resolution > 0 ? resolution : MATERIAL_DEFAULT_RESOLUTION);
      pageInfo.SetPaperType(1, 0);
      page.CreateNewPage(pageInfo, 0);
      QVLayerPtrArray read;
      if (!ReadLayers(read, &page, 0)) return nullptr;
      // Frees the layers that were read on every way out from here, also on a throw. It is
      // declared after page and read, so it runs before either is destroyed.
      struct Drop {
        QVLayerPtrArray &layers;
        ~Drop() {
          for (int i = 0; i < layers.GetSize(); ++i) delete layers[i];
        }
      } drop{read};
      return LayerThumbnail(read, width, height);
    }
    case MATERIAL_KIND_COLOR_SET: return MakeColorSetThumbnail(mainFilePath, width, height, nullptr);
    case MATERIAL_KIND_FIXED_PICTURE: {
      Image picture(UCVOffscreen::CreateOffscreen(32));
      if (!picture) ucThrowError(8);
      picture->Create(ucGetVirtualMemory(), width, height, kThumbnailDpi);
      picture->RectFill(UCRect(0, 0, width, height), 0, 0xFFFFFF);
      return picture.release();
    }
    case MATERIAL_KIND_TOOL: {
      CToolMaterialFileAccess pack;
      if (pack.Read(mainFilePath) != 1) return nullptr;
      return pack.CreatePreview(width, height);
    }
    default: return nullptr;
  }
}

// Null comes back for a size below 1, for a file that is missing, unreadable or of another
// extension, and for a set without colours. In the last case name has already been filled.
UCVOffscreen *MakeColorSetThumbnail(const UCFilePath &path, int width, int height, UCString *name) {
  if (width < 1 || height < 1 || !path.IsExtensionFile("qls") || !path.IsExistence()) return nullptr;
  QVColorSet set;
  try {
    UCFilePath file(path);
    if (!set.OnOpenDocument(file)) return nullptr;
  } catch (...) {
    return nullptr;
  }
  if (name) *name = set.GetVariantName();
  const int n = set.GetItemCount();
  if (n == 0) return nullptr;
  // Square cells, 16 to a row: 40 colours in 128 x 96 give cells of 8 and 3 rows, a block of 128 x
  // 24.
  int columns = 16, side = width / 16, rows = (n + columns - 1) / columns;
  if (side < 1 || rows * side > height) {
    // Cells shrink to single pixels and the row grows by 16 columns until the rows fit: 3000
    // colours in 100 x 60 make 188, 94, 63 and then 47 rows, so 64 columns are used.
    side = 1;
    while (columns < width && (rows = (n + columns - 1) / columns) > height) columns += 16;
    // The full width is the limit, and a width under 16 comes here at once. The rows are worked
    // out again and capped at the height: of 200 colours in 10 x 10 the first 100 are drawn and
    // the loop below leaves out the rest.
    if (columns >= width) {
      columns = width;
      rows = std::min(height, (n + columns - 1) / columns);
    }
  }
  Image picture(UCVOffscreen::CreateOffscreen(24));
  if (!picture) ucThrowError(8);
  picture->Create(ucGetVirtualMemory(), width, height, 150.0);
  picture->RectFill(UCRect(0, 0, width, height), 0, 0xFFFFFF);
  const int left = (width - columns * side) / 2, top = (height - rows * side) / 2;
  for (int i = 0; i < n && i / columns < rows; ++i) {
    const int x = left + (i % columns) * side, y = top + (i / columns) * side;
    // The picture has 24 bits and so no alpha; translucent colours are mixed with white before
    // they are drawn.
    picture->RectFill(UCRect(x, y, x + side, y + side), 0, OverWhite(set.GetItem(i)->GetColor()));
  }
  return picture.release();
}

void CBrowseItem::ThumbnailDeleter::operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }

// With 1 the item takes over image and frees the picture it held; a null image just clears it.
// With 0 nothing is taken and image still belongs to the caller.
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
        Image full(module ? CFPIImageReader(module).Read(m_path, 600, abort) : nullptr);
        if (full) {
          info.width = full->GetWidth();
          info.height = full->GetHeight();
          info.resolution = full->GetResolution();
          return Fitted(*full, width, height);
        }
      } catch (...) {
      }
      // No reader, an empty result and a throw all end here, and the item is marked as
      // ITEMKIND_OTHER, no longer as an image.
      m_itemKind = ITEMKIND_OTHER;
      return nullptr;
    }
    case ITEMKIND_MATERIAL: {
      MATERIALFOLDERINFO *material = GetMaterialInfo();
      if (!material) return nullptr;
      try {
        return material->MakeThumbnail(width, height, 0, abort, &info);
      } catch (...) {
        // Only a throw marks the material this way; a null picture is returned with the kind
        // unchanged.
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

namespace {

// Where an item's picture is cached: the folder, the file name and the sub-folder name.
struct CacheKey {
  UCFilePath folder;
  UCString name;
  UCString sub;
};

// Answers 1 with the key filled, or 0 for kinds without a key and for a material without info. A
// tone A/x.tne gives folder A and name x.tne with sub left empty; a material A/mt0001 with main
// file main.bin gives folder A, sub mt0001 and name main.bin.
int CacheKeyOf(CBrowseItem &item, CacheKey &key) {
  const int32_t kind = item.GetItemKind();
  if (kind == ITEMKIND_TONE || kind == ITEMKIND_PLUGIN_IMAGE) {
    item.GetPath().GetFolderPath(key.folder);
    item.GetPath().GetFileName(key.name);
    return 1;
  }
  if (kind == ITEMKIND_MATERIAL) {
    MATERIALFOLDERINFO *material = item.GetMaterialInfo();
    if (!material) return 0;
    // The main file's name under the material folder's name, in the folder above.
    item.GetPath().GetFolderPath(key.folder);
    item.GetPath().GetFileName(key.sub);
    material->mainFilePath.GetFileName(key.name);
    return 1;
  }
  return 0;
}

// A cache that cannot be made costs the folder its kept pictures, not the pictures themselves.
CThumbnailCache *CacheOf(const UCFilePath &folder) {
  // Only a UCException counts as a missing cache; anything else thrown goes on to the caller.
  try {
    return FindThumbnailCache(folder);
  } catch (const UCException &) {
    return nullptr;
  }
}

}  // namespace

// A material is judged by its main file alone. Other items need a path that is not read-only, and
// a tone also a folder that is not locked.
int CBrowseItem::IsThumbnailWritable() {
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_MATERIAL) {
    MATERIALFOLDERINFO *material = GetMaterialInfo();
    return material && !material->mainFilePath.GetReadOnly();
  }
  if (m_path.GetReadOnly()) return 0;
  if (kind == ITEMKIND_TONE)
    if (CToneFolder *folder = GetToneFolder(); folder && folder->IsLocked()) return 0;
  return 1;
}

// A result of 1 does not promise a picture: it also comes with *out null when the kind has no
// cache key. 0 means that the icon file is missing or that no cache could be had.
int CBrowseItem::QueryThumbnailCache(UCVOffscreen **out, BROWSEITEM_IMAGEINFO *info) {
  if (out) *out = nullptr;
  if (info) *info = BROWSEITEM_IMAGEINFO{};
  const int32_t kind = GetItemKind();
  if (kind == ITEMKIND_ICON_FOLDER) {
    if (m_iconPath.IsEmpty() || !m_iconPath.IsExistence()) {
      m_itemKind = ITEMKIND_OTHER;
      return 0;
    }
    if (out) *out = qvJPEGToOffscreen(m_iconPath, 0, nullptr);
    return 1;
  }
  CacheKey key;
  if (!CacheKeyOf(*this, key)) return 1;
  CThumbnailCache *cache = CacheOf(key.folder);
  if (!cache) return 0;
  // Without out nothing is loaded; the call then only tells whether there is a cache, and info
  // keeps its reset values.
  if (out)
    *out = cache->Load(key.name.GetStr(), key.sub.IsEmpty() ? nullptr : key.sub.GetStr(), IsThumbnailWritable(), info);
  return 1;
}

UCVOffscreen *CBrowseItem::LoadCachedThumbnail(BROWSEITEM_IMAGEINFO *info) {
  UCVOffscreen *image = nullptr;
  QueryThumbnailCache(&image, info);
  return image;
}

void CBrowseItem::StoreThumbnailCache(UCVOffscreen *image, const BROWSEITEM_IMAGEINFO *info) {
  if (!image) return;
  const int32_t kind = GetItemKind();
  CacheKey key;
  if (!CacheKeyOf(*this, key)) return;
  // CacheKeyOf has already found the material's info, so it is used here without a test. No
  // picture is kept for a main file that is gone.
  if (kind == ITEMKIND_MATERIAL && !GetMaterialInfo()->mainFilePath.IsExistence()) return;
  if (kind != ITEMKIND_MATERIAL && m_path.GetReadOnly()) return;
  if (CThumbnailCache *cache = CacheOf(key.folder))
    cache->Store(image, key.name.GetStr(), key.sub.IsEmpty() ? nullptr : key.sub.GetStr(), info);
}

// Reads the whole image just to learn its size and resolution. The figures are written only on
// success, and a failed read leaves the item's kind as it was, unlike in MakeThumbnail.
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
    Image full(CFPIImageReader(module).Read(path, 600, nullptr));
    if (!full) return 0;
    info.width = full->GetWidth();
    info.height = full->GetHeight();
    info.resolution = full->GetResolution();
    return 1;
  } catch (...) {
    return 0;
  }
}
