// Registering: a file, a set of layers or a page becomes a new material folder with its main file, its
// icon and its descriptor.
#include <memory>
#include <string>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/tools/qvfpimanager.h"
#include "app/windows/pagedochandler.h"
#include "app/tools/tool.h"
#include "app/tools/toolpack.h"
#include "app/tools/toolparam.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucpict.h"
#include "core/documents/qvlayerlinkdocument.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "core/render/qvcolorset.h"
#include "core/render/qvimageconvert.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulmath.h"

namespace {

// Side in pixels of the square icon files.
constexpr int kIconSide = 58;
// The kText numbers are string resources, loaded through Text().
constexpr int kTextPageMaterial = 4727;
constexpr int kTextWebData = 4734;
constexpr int kTextCopierData = 4735;
constexpr int kTextDataFolder = 4736;
constexpr int kTextTool = 4737;
constexpr int kTextColorSet = 4739;
constexpr int kTextLinkedFolder = 4798;
// Format strings: the spread one takes the name and two page numbers, the page one the name and a
// single number.
constexpr int kTextSpreadName = 3031;
constexpr int kTextPageName = 3032;
// The layer preset that names frame folders.
constexpr int kFrameFolderPreset = 273;
constexpr int kDefaultFolderPicture = 990;
constexpr uint32_t kAdjustmentCategoryRefused = 2049;
constexpr unsigned char kDataVersion2 = 200;

// Offscreens are given back through DeleteOffscreen, not plain delete, so each one owned here is
// held in an Image.
struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

UCString Text(int id) {
  UCString text;
  text.LoadStringA(id);
  return text;
}

uint32_t ProductCode() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

UCString NameWithoutExtension(const UCFilePath &path) {
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return name;
}

UCString FileName(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  return name;
}

UCFilePath Child(const UCFilePath &folder, const char *name) {
  UCFilePath out(folder);
  out.CatSubPath(name);
  return out;
}

// For arrays that own their layers. The size goes back to 0, so a second call does nothing.
void ClearLayers(QVLayerPtrArray &layers) {
  for (int i = 0; i < layers.GetSize(); ++i) delete layers[i];
  layers.SetSize(0);
}

// Kinds no material is made of.
bool IsRefusedLayerKind(uint32_t kind) {
  return kind == QVKIND_TOMBOW || kind == QVKIND_GUIDE || kind == QVKIND_GRID || kind == QVKIND_UNKNOWN;
}

// A temporary A4 portrait page the layers of a registration belong to.
std::unique_ptr<QVPageDocument> ScratchPage(double resolution) {
  auto page = std::make_unique<QVPageDocument>();
  QVPageInfo info;
  info.SetBaseResolution(resolution > 0 ? resolution : MATERIAL_DEFAULT_RESOLUTION);
  info.SetPaperType(1, 0);
  page->CreateNewPage(info, 0);
  return page;
}

// Every entry of the folder (files and sub-folders; only sub-folders with foldersOnly; only visible
// files of the extension with extension) copied into target; 0 when the folder cannot be listed.
int CopyEntries(const UCFilePath &target, const UCFilePath &folder, bool foldersOnly, const char *extension) {
  UCFindFile find;
  if (!find.First(folder)) return 0;
  for (int more = 1; more; more = find.Next()) {
    // The parent entry has to be skipped, or the copy would climb out of the folder.
    if (find.IsParentFolder()) continue;
    UCString name;
    find.GetName(name);
    const UCFilePath entry = Child(folder, name.GetStr());
    if (find.IsFolder()) {
      // Giving an extension rules out sub-folders and hidden files; without one, hidden files are
      // copied as well.
      if (extension) continue;
      UCFilePath::CopyFolder(target, entry, 0);
    } else {
      if (foldersOnly) continue;
      if (extension && (find.IsHidden() || !entry.IsExtensionFile(extension))) continue;
      UCFilePath::CopyFileA(Child(target, name.GetStr()), entry, 0);
    }
  }
  return 1;
}

// A new folder "mt" + 4 digits in target, made at once.
UCFilePath NewNumberedFolder(const UCFilePath &target, const char *prefix) {
  EnsureMaterialFolder(target);
  UCFilePath folder;
  // Throws when no numbered path can be had, so callers always get a folder path back. The prefix
  // is the caller's: "mt" for materials, "_tmp" for scratch folders.
  if (!folder.GetSequencialFilePath(target, 4, nullptr, prefix)) ucThrowError(UC_ERR_FILE_FORMAT);
  folder.CreateFolder();
  return folder;
}

// Removes the folder unless disarmed: the registrations leave nothing behind when they fail.
class FolderGuard {
 public:
  explicit FolderGuard(const UCFilePath &folder) : m_folder(folder) {}
  ~FolderGuard() {
    if (m_folder.IsEmpty() || !m_folder.IsExistence()) return;
    // The destructor may run while another exception is unwinding, and one escaping from here
    // would end the program. A folder that cannot be deleted is therefore left where it is.
    try {
      m_folder.Delete(0);
    } catch (...) {
    }
  }
  FolderGuard(const FolderGuard &) = delete;
  FolderGuard &operator=(const FolderGuard &) = delete;
  // An emptied path is the disarmed state; the destructor returns at once on it.
  void Keep() { m_folder.Empty(); }

 private:
  UCFilePath m_folder;
};

void WriteIconOf(MATERIALFOLDERINFO &info, const UCFilePath &folder, UCVOffscreen *picture) {
  // Without a picture iconPath stays as it was, and the material is registered without an icon
  // file.
  if (!picture) return;
  info.iconPath = Child(folder, MATERIAL_ICON_NAME);
  WriteIconJPEG(picture, info.iconPath);
}

void WriteMaterialIcon(MATERIALFOLDERINFO &info, const UCFilePath &folder) {
  Image picture(info.MakeThumbnail(kIconSide, kIconSide, 0, nullptr, nullptr));
  WriteIconOf(info, folder, picture.get());
}

// The "jpg" files of the folder: the last listed one whose name holds "0001-1".
UCFilePath LastFirstPicture(const UCFilePath &folder) {
  UCFilePath found;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder() || find.IsFolder() || find.IsHidden()) continue;
    UCString name;
    find.GetName(name);
    const UCFilePath entry = Child(folder, name.GetStr());
    if (entry.IsExtensionFile("jpg") && std::string(name.GetStr()).find("0001-1") != std::string::npos) found = entry;
  }
  return found;
}

}  // namespace

int IsFixedPreviewKind(uint16_t kind) {
  return kind == MATERIAL_KIND_COLOR_SET || kind == MATERIAL_KIND_FIXED_PICTURE || kind == MATERIAL_KIND_TOOL;
}

void WriteIconJPEG(UCVOffscreen *image, const UCFilePath &path) {
  if (!image) return;
  // A picture that already has the icon's size is written as it is, which spares it the
  // resampling.
  if (image->GetWidth() == kIconSide && image->GetHeight() == kIconSide) {
    qvOffscreenToJPEG(path, ProductCode(), image, 100);
    return;
  }
  int w = 0, h = 0;
  ulCalcThumbSize(image->GetWidth(), image->GetHeight(), kIconSide, kIconSide, &w, &h);
  Image icon(UCVOffscreen::CreateOffscreen(24));
  if (!icon) ucThrowError(8);
  icon->Create(ucGetVirtualMemory(), kIconSide, kIconSide, MATERIAL_DEFAULT_RESOLUTION);
  // White fills the margins that the scaled picture leaves. For w 58 and h 29 the picture goes to
  // x 0 and y (58 - 29) / 2 = 14. If either side comes out as 0, the icon stays plain white.
  icon->RectFill(UCRect(0, 0, kIconSide, kIconSide), 0, 0xFFFFFF);
  if (w > 0 && h > 0)
    icon->ChangeResolution((kIconSide - w) / 2, (kIconSide - h) / 2, w, h, image, 0, 0, image->GetWidth(),
                           image->GetHeight(), UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  qvOffscreenToJPEG(path, ProductCode(), icon.get(), 100);
}

void WriteFolderIcon(const UCFilePath &folder, UCVOffscreen *image) {
  if (!folder.IsExistence()) folder.CreateFolder();
  const UCFilePath icon = Child(folder, MATERIAL_ICON_NAME);
  if (image) {
    // Written in the size it comes in, unlike in WriteIconJPEG; scaling is left to the caller.
    qvOffscreenToJPEG(icon, ProductCode(), image, 100);
  } else {
    HBITMAP picture = ulLoadPictResource(qvResGetModuleHandle("qvwRes"), kDefaultFolderPicture);
    if (!picture) return;
    // The bitmap handle has no owner object, so it is deleted on both ways out, also when writing
    // the JPEG throws.
    try {
      qvHBITMAPToJPEG(icon, ProductCode(), picture, 100);
    } catch (...) {
      DeleteObject(picture);
      throw;
    }
    DeleteObject(picture);
  }
  if (!icon.IsHidden()) icon.SetHidden(1);
}

// Copies the layer's own file and then, for a folder layer, those of its children at any depth,
// all flat into the one folder. The first layer without an existing file ends the copy with 0;
// what was copied by then stays for the caller to clear away.
int CopyLayerFiles(const UCFilePath &folder, QVLayer *layer) {
  if (!layer) return 0;
  UCFilePath file;
  layer->GetDocumentFilePath(file);
  if (file.IsEmpty() || !file.IsExistence()) return 0;
  UCFilePath::CopyFileA(Child(folder, FileName(file).GetStr()), file, 0);
  if (QVLayerArray *children = layer->IsFolderLayer() ? layer->GetLayerArray() : nullptr)
    for (int i = 0; i < children->GetCount(); ++i)
      if (!CopyLayerFiles(folder, children->GetLayer(i))) return 0;
  return 1;
}

UCString MakePageMaterialName(QVStoryDocument *story, int index, int spread) {
  UCString name;
  if (!story) return name;
  // The name is the story's title, else its file name without ".qst", else the name given to new
  // documents.
  story->GetTitle(name);
  if (name.IsEmpty()) {
    UCFilePath file;
    if (story->GetDocumentFilePath(file) && !file.IsEmpty()) {
      file.GetFileName(name);
      std::string s = name.GetStr();
      const size_t at = s.rfind(".qst");
      if (at != std::string::npos) s.erase(at, 4);
      name = s.c_str();
    } else {
      story->GetNewDocumentName(name);
    }
  }
  // Page numbers shown to the user start at 1: if IndexToPage gives 4, a single page is named with
  // 5 and a spread with 5 and 6.
  const int page = story->IndexToPage(index, 0) + 1;
  UCString out;
  if (spread) out.Format(Text(kTextSpreadName).GetStr(), name.GetStr(), page, page + 1);
  else out.Format(Text(kTextPageName).GetStr(), name.GetStr(), page);
  return out;
}

int ResolveMaterialPath(const UCString &relative, UCFilePath &out) {
  UCFilePath base = GetMaterialFolders().userMaterial;
  EnsureMaterialFolder(base);
  base.CatSubPath(Text(kTextLinkedFolder).GetStr());
  out.RemakePath(relative, base);
  // out is filled in either way; the return value only tells whether something exists at that
  // path.
  return out.IsExistence() ? 1 : 0;
}

int MATERIALFOLDERINFO::Register(const UCFilePath &target, const UCFilePath &source, const char *givenName) {
  // The file kind decides everything that follows: where the folder goes, what is copied, and how
  // name, type name and icon are found.
  materialKind = GetMaterialFileKind(source);
  // Emptied so that a type name from earlier use of this object cannot suppress the fallback near
  // the end.
  typeName.Empty();
  UCFilePath place(target);
  // Web and copier data ignore the caller's target and go into the data folder under the user's
  // materials. The parent is ensured first, then the data folder itself.
  if (materialKind == MATERIAL_KIND_WEB_DATA || materialKind == MATERIAL_KIND_COPIER_DATA) {
    place = GetMaterialFolders().userMaterial;
    EnsureMaterialFolder(place);
    place.CatSubPath(Text(kTextDataFolder).GetStr());
    EnsureMaterialFolder(place);
  }
  UCFilePath sourceFolder;
  source.GetFolderPath(sourceFolder);
  const UCFilePath folder = NewNumberedFolder(place, "mt");
  // Whichever way the function is left before Keep(), by return or by exception, the new folder is
  // removed again.
  FolderGuard guard(folder);
  // A case that breaks out early leaves this value standing, so only a case that runs to its end
  // reports success.
  int result = MATERIAL_REGISTER_FAILED;
  switch (materialKind) {
    case MATERIAL_KIND_STORY: {
      // Sub-folders beside the story file are copied along with it; for a file in a drive's root
      // that would be every folder on the drive.
      if (sourceFolder.IsRoot()) break;
      mainFilePath = Child(folder, FileName(source).GetStr());
      UCFilePath::CopyFileA(mainFilePath, source, 0);
      if (!CopyEntries(folder, sourceFolder, true, nullptr)) break;
      name = NameWithoutExtension(source);
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_PAGE_FILE: {
      const UCFilePath layers = Child(sourceFolder, "layer");
      // A page file counts only with its "layer" folder beside it. The root is refused because the
      // whole source folder gets copied.
      if (sourceFolder.IsRoot() || !layers.IsExistence() || !layers.IsFolder()) break;
      if (!CopyEntries(folder, sourceFolder, false, nullptr)) break;
      mainFilePath = Child(folder, FileName(source).GetStr());
      name = NameWithoutExtension(source);
      WriteMaterialIcon(*this, folder);
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_LAYER: {
      const uint32_t kind = QVLayer::GetLayerTypeFromFile(source);
      // Checked from the file alone, before a page or a layer is made for it.
      if (IsRefusedLayerKind(kind)) {
        result = MATERIAL_REGISTER_REFUSED;
        break;
      }
      std::unique_ptr<QVPageDocument> page = ScratchPage(resolution);
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(kind, 0xFFFFFFFFu, page.get(), 1));
      UCFilePath path(source);
      if (!layer || !layer->OnOpenDocument(path)) break;
      // CopyLayerFiles finds the file to copy through the layer's document path, so the path has
      // to be set before that call.
      layer->SetDocumentFilePath(source);
      mainFilePath = Child(folder, FileName(source).GetStr());
      name = layer->GetName();
      layerKind = layer->GetLayerType();
      QVLayerUtility::GetLayerTypeName(typeName, layer.get());
      if (!CopyLayerFiles(folder, layer.get())) break;
      ClearLayers(layers);
      // The thumbnail is drawn from the member array, which takes ownership here. It must be
      // cleared before this case ends, because the scratch page the layer belongs to is destroyed
      // there.
      layers.Add(layer.release());
      WriteMaterialIcon(*this, folder);
      ClearLayers(layers);
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_IMAGE: {
      mainFilePath = Child(folder, FileName(source).GetStr());
      UCFilePath::CopyFileA(mainFilePath, source, 0);
      name = NameWithoutExtension(source);
      WriteMaterialIcon(*this, folder);
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_OTHER:
    case MATERIAL_KIND_COPIER_DATA:
    case MATERIAL_KIND_WEB_DATA: {
      mainFilePath = Child(folder, FileName(source).GetStr());
      UCFilePath::CopyFileA(mainFilePath, source, 0);
      // Files of no special kind keep their extension in the name, as in "notes.txt"; the data
      // kinds lose it.
      name = materialKind == MATERIAL_KIND_OTHER ? FileName(source) : NameWithoutExtension(source);
      if (materialKind == MATERIAL_KIND_COPIER_DATA) typeName = Text(kTextCopierData);
      if (materialKind == MATERIAL_KIND_WEB_DATA) {
        typeName = Text(kTextWebData);
        unsigned char version = 0;
        if (ReadDataFileVersion(source, version) && version >= kDataVersion2) typeName += " Ver2.0.0";
        // The pictures beside the source are copied first, because the icon is then looked for in
        // the new folder and not in the source.
        CopyEntries(folder, sourceFolder, false, "jpg");
        const UCFilePath picture = LastFirstPicture(folder);
        if (!picture.IsEmpty()) {
          Image decoded(qvJPEGToOffscreen(picture, 0, nullptr));
          WriteIconOf(*this, folder, decoded.get());
        }
      }
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_COLOR_SET: {
      mainFilePath = Child(folder, FileName(source).GetStr());
      UCFilePath::CopyFileA(mainFilePath, source, 0);
      typeName = Text(kTextColorSet);
      // The name is passed along to be filled in by the thumbnail call; nothing else in this case
      // sets it.
      Image picture(MakeColorSetThumbnail(mainFilePath, kIconSide, kIconSide, &name));
      WriteIconOf(*this, folder, picture.get());
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_LAYER_SET: {
      std::unique_ptr<QVPageDocument> page = ScratchPage(resolution);
      auto link = std::make_unique<QVLayerLinkDocument>(page.get());
      UCFilePath path(source);
      if (!link->OnOpenDocument(path)) break;
      // An empty set is refused before anything is copied, which also makes GetLayer(0) below
      // valid.
      if (link->GetLayerCount() == 0) {
        result = MATERIAL_REGISTER_REFUSED;
        break;
      }
      if (!CopyEntries(folder, sourceFolder, false, nullptr)) break;
      mainFilePath = Child(folder, FileName(source).GetStr());
      QVLayer *first = link->GetLayer(0);
      name = first->GetName();
      layerKind = first->GetLayerType();
      QVLayerUtility::GetLayerTypeName(typeName, first);
      ClearLayers(layers);
      for (int i = 0; i < link->GetLayerCount(); ++i) layers.Add(link->GetLayer(i));
      // The layers now belong to the member array. The link document has to be told not to delete
      // them before it goes, or ClearLayers would delete them a second time.
      link->SetDeleteLayer(0);
      link.reset();
      WriteMaterialIcon(*this, folder);
      ClearLayers(layers);
      result = MATERIAL_REGISTERED;
      break;
    }
    case MATERIAL_KIND_TOOL: {
      mainFilePath = Child(folder, FileName(source).GetStr());
      UCFilePath::CopyFileA(mainFilePath, source, 0);
      name = NameWithoutExtension(source);
      CToolMaterialFileAccess pack;
      // A pack that cannot be read is still registered, just without an icon and with the general
      // type name.
      if (pack.Read(mainFilePath) == 1) {
        if (CTool *tool = pack.GetTool(); tool && tool->GetNameID())
          typeName.Format(Text(kTextTool).GetStr(), Text(tool->GetNameID()).GetStr());
        Image picture(pack.CreatePreview(kIconSide, kIconSide));
        WriteIconOf(*this, folder, picture.get());
      }
      result = MATERIAL_REGISTERED;
      break;
    }
    default: break;
  }
  if (result != MATERIAL_REGISTERED) return result;
  // Runs after the copy, since the type name is asked of the main file in its new place.
  if (typeName.IsEmpty()) typeName = CBrowseItem(mainFilePath).GetTypeName();
  if (givenName) name = givenName;
  descriptorPath = Child(folder, MATERIAL_DESCRIPTOR_NAME);
  Write();
  // Disarmed only once the descriptor is written, so a failing Write() leaves no folder without
  // one.
  guard.Keep();
  return MATERIAL_REGISTERED;
}

namespace {

// Written into a scratch folder of the target, which goes again, then registered as the file.
template <typename WriteFile>
int RegisterWritten(MATERIALFOLDERINFO &info, const UCFilePath &target, UCString name, const char *fallback,
                    const char *extension, const char *givenName, WriteFile write) {
  const UCFilePath scratch = NewNumberedFolder(target, "_tmp");
  FolderGuard removeScratch(scratch);
  // Converted before the test for emptiness, so a name that ends up empty also gets the fallback.
  // With "color" and ".qls" the file is then "color.qls".
  UCFilePath::ConvertCannotUseCharactors(name, 0);
  if (name.IsEmpty()) name = fallback;
  name += extension;
  UCFilePath path = Child(scratch, name.GetStr());
  if (!write(path)) return MATERIAL_REGISTER_FAILED;
  // Register copies the file while the scratch folder still exists; removeScratch deletes it only
  // after the result is known.
  return info.Register(target, path, givenName);
}

}  // namespace

int MATERIALFOLDERINFO::RegisterColorSet(const UCFilePath &target, QVColorSet *set, const char *givenName) {
  if (!set) return MATERIAL_REGISTER_FAILED;
  return RegisterWritten(*this, target, set->GetVariantName(), "color", ".qls", givenName,
                         [&](UCFilePath &path) { return set->OnSaveDocument(&path) != 0; });
}

int MATERIALFOLDERINFO::RegisterTool(const UCFilePath &target, CToolParam *param, const char *givenName) {
  if (!param) return MATERIAL_REGISTER_FAILED;
  return RegisterWritten(*this, target, param->m_name, "tool", ".tos", givenName,
                         [&](UCFilePath &path) { return WriteToolPack(param, path) != 0; });
}

int MATERIALFOLDERINFO::RegisterLayers(const UCFilePath &target, const QVLayerPtrArray &source) {
  if (source.GetSize() == 0) return MATERIAL_REGISTER_FAILED;
  // All layers are checked before any folder is made, so one refused layer turns down the whole
  // set without touching the disk.
  for (int i = 0; i < source.GetSize(); ++i) {
    const uint32_t kind = source[i]->GetLayerType();
    if (IsRefusedLayerKind(kind)) return MATERIAL_REGISTER_REFUSED;
    if (kind == QVKIND_ADJUSTMENT && source[i]->GetLayerCategory() == kAdjustmentCategoryRefused)
      return MATERIAL_REGISTER_REFUSED;
  }
  QVPageDocument *page = source[0]->GetPageDocument();
  QVLayerLinkDocument link(page);
  for (int i = 0; i < source.GetSize(); ++i) link.AddLayer(source[i], 0);
  const UCFilePath scratch = NewNumberedFolder(target, "_tmp");
  FolderGuard removeScratch(scratch);
  UCFilePath file = Child(scratch, "layer.qlk");
  const int saved = link.OnSaveDocument(&file);
  // The save result is kept so that Cleanup runs whether or not saving worked.
  link.Cleanup();
  if (!saved) return MATERIAL_REGISTER_FAILED;
  // Register builds its scratch page from this resolution, so it has to be set before the call.
  if (page) resolution = page->GetBaseResolution();
  return Register(target, file, nullptr);
}

int MATERIALFOLDERINFO::RegisterPageMaterial(const UCFilePath &target, QVPageDocument *page, const char *givenName) {
  // Pages of structure 0, the spreads, are turned down here.
  if (!page || page->GetPageInfo()->GetStructure() == 0) return MATERIAL_REGISTER_FAILED;
  const UCFilePath folder = NewNumberedFolder(target, "mt");
  FolderGuard guard(folder);
  materialKind = MATERIAL_KIND_PAGE;
  UCFilePath pageFile;
  UCString mainName = "page.qpg";
  // A page that was saved keeps its own file name in the material; a new one becomes "page.qpg".
  if (page->GetDocumentFilePath(pageFile) && !pageFile.IsEmpty()) pageFile.GetFileName(mainName);
  name = mainName;
  mainFilePath = Child(folder, mainName.GetStr());
  QVPageDocument copy;
  copy.CreateNewPage(*page->GetPageInfo(), 0);
  int copied = 0;
  QVLayerArray *layers = page->GetLayerArray();
  // The frame lines become frame folders on the page only while they are copied: the person's page
  // keeps no layers that no step of its history made.
  QVLayerPtrArray made;
  struct TakeBack {
    QVLayerArray *layers;
    QVLayerPtrArray &made;
    ~TakeBack() {
      // Goes from the last made to the first, and refreshes the lower status only if something was
      // taken out. As a destructor it also covers the early returns and exceptions below, which is
      // why it is declared before CreateFrameFolders runs.
      for (int i = made.GetSize() - 1; i >= 0; --i) layers->Delete(made[i], 1);
      if (made.GetSize()) layers->RefreshLowerStatus();
    }
  } takeBack{layers, made};
  if (const QVMain *main = QVMain::GetMain()) {
    _LAYER_PROP frame;
    main->GetLayerProperty(frame, kFrameFolderPreset);
    CPageDocHandler::CreateFrameFolders(page, main->m_frameMargin, page->GetBaseResolution(), frame.name, made);
  }
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    // Takes the page's own frame folders as well as those just made from frame lines, but only
    // visible ones.
    if (layer->GetLayerType() != QVKIND_FRAME_FOLDER || !layer->IsVisibility()) continue;
    QVLayer *frame = layer->CopyLayer(1, &copy, 0, 0);
    if (!frame) continue;
    // In the copy each frame stands at the top level, so the indent it had in its old place is
    // dropped.
    frame->SetPaletteIndent(0);
    copy.InsertLayer(frame, -1, 0);
    ++copied;
  }
  // No frame copied gives an answer of its own, apart from plain failure; the guard removes the
  // empty folder.
  if (copied == 0) return MATERIAL_REGISTER_NO_FRAMES;
  copy.SetSaveMode(2);
  if (!copy.OnSaveDocument(&mainFilePath)) return MATERIAL_REGISTER_FAILED;
  const QVMain *main = QVMain::GetMain();
  copy.CreateThumbnailFile(copy.RevisionThumbResolution2(main ? main->m_thumbnailSizeMode : 0), &mainFilePath);
  // The thumbnail needs the saved main file and the material kind, both of which are in place by
  // now.
  WriteMaterialIcon(*this, folder);
  typeName = Text(kTextPageMaterial);
  if (givenName) name = givenName;
  descriptorPath = Child(folder, MATERIAL_DESCRIPTOR_NAME);
  Write();
  guard.Keep();
  return MATERIAL_REGISTERED;
}
