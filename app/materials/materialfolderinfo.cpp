/*
 * Loads, saves and uses the descriptor that ties a material folder's main file to its kind, name,
 * keywords and resolution. ReadFromFolder sets descriptorPath and then calls Read; Write and
 * GetFolderPath work from that same path, so it has to be filled before either is of use. Opening,
 * reading and pasting then branch on materialKind, and the layer kinds go through ReadLayers on
 * their way to a page. Malformed data raises UC_ERR_FILE_FORMAT, while a missing file or a kind
 * that does not apply gives 0 or null. The free functions at the end judge a loose file that has
 * no descriptor.
 */
#include "app/materials/materialfolderinfo.h"

#include <cstring>
#include <memory>

#include "app/dialogs/fpidialog.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/psdfile.h"
#include "app/commands/layerrecords.h"
#include "app/fileio/fpiimagereader.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "common/pack/ucsafeoutput.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/documents/qvlayerlinkdocument.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmem.h"

namespace {

constexpr char kWebText[] = "QuillvesselWebData";
constexpr char kCopierText[] = "QuillvesselXeroxData";
// The longer text has 20 characters and its version byte follows, so both heads fit in these 32
// bytes.
constexpr uint32_t kDataHeadBytes = 32;
constexpr uint32_t kResetMask = 2288;
constexpr int kErrorNoMemory = 8;

// Lead bytes of two-byte CP932 characters. The second byte of such a character can be 0x5C, the
// code of '\', so the separator loops have to know where a character starts.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The stored main file name as a path below the folder: '\' separators become '/', stepping over
// double-byte characters; an absolute name or a ".." component is refused.
std::string RelativeMainName(const UCString &stored) {
  std::string s = stored.GetStr();
  for (size_t i = 0; i < s.size(); ++i) {
    // Steps over the trail byte as well: in 0x83 0x5C the 0x5C belongs to the character and must
    // not become '/'. A lead byte at the very end has no partner and is taken as a single byte.
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == '\\') s[i] = '/';
  }
  // Tested after the conversion, so a leading '\' is caught as '/' too. The ':' test refuses drive
  // names such as "C:/x".
  if (s.empty() || s[0] == '/' || (s.size() > 1 && s[1] == ':')) ucThrowError(UC_ERR_FILE_FORMAT);
  size_t start = 0;
  // Compares whole components, so "sub/../x" is refused at its second one while "a..b" passes. The
  // last component ends at the string's end, which puts start past the size and ends the loop.
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, "..") == 0) ucThrowError(UC_ERR_FILE_FORMAT);
    start = end + 1;
  }
  return s;
}

// The main file's path below the folder, with '\' separators as the file keeps them.
UCString StoredMainName(const UCFilePath &main, const UCFilePath &folder) {
  UCString relative;
  // Only a main file inside the folder keeps its sub-folders; for one elsewhere, or with an empty
  // folder, the bare file name is stored.
  if (!folder.IsEmpty() && IsPathInFolder(main, folder) && UCFilePath::MakeRelativePath(relative, folder, main)) {
    std::string s = relative.GetStr();
    // The stored form starts directly with the first component, so "./layer/waves.qlk" becomes
    // "layer\waves.qlk".
    if (s.rfind("./", 0) == 0) s.erase(0, 2);
    for (size_t i = 0; i < s.size(); ++i) {
      if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
        ++i;
        continue;
      }
      if (s[i] == '/') s[i] = '\\';
    }
    return UCString(s.c_str());
  }
  UCString name;
  main.GetFileName(name);
  return name;
}

// Looks at the two-byte length before the string itself is read, so a text can't run past the end
// of its section. The seek goes back over the length because the string's own operator reads it
// again.
void ReadSectionString(UCArchive &ar, UCString &out) {
  if (ar.GetRemainingSectionSize() < 2) ucThrowError(UC_ERR_FILE_FORMAT);
  uint16_t n = 0;
  ar >> n;
  if (n > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
  ar.Seek(-2, 1);
  ar >> out;
}

uint32_t ProductCode() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

// Null stands both for no plug-in manager and for no module that reads the file; callers treat the
// two alike.
QVFPIModule *ReaderOf(const UCFilePath &path) {
  QVFPIManager *plugins = GetFilePlugIns();
  return plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
}

// Emptying the array after the deletes keeps a second call from freeing the same layers again.
void DeleteLayers(QVLayerPtrArray &layers) {
  for (int i = 0; i < layers.GetSize(); ++i) delete layers[i];
  layers.SetSize(0);
}

// Compares pointers, not contents: it tells whether the array already has charge of this very
// layer.
bool Holds(const QVLayerPtrArray &layers, const QVLayer *layer) {
  for (int i = 0; i < layers.GetSize(); ++i)
    if (layers[i] == layer) return true;
  return false;
}

}  // namespace

// The layers member owns what it holds, which is also why the struct can't be copied.
MATERIALFOLDERINFO::~MATERIALFOLDERINFO() { DeleteLayers(layers); }

// Both paths are set before Read, which opens descriptorPath and builds the main file's path from
// its folder. A raise in Read leaves these two paths set.
int MATERIALFOLDERINFO::ReadFromFolder(const UCFilePath &folder) {
  if (folder.IsEmpty() || !folder.IsExistence()) return 0;
  UCFilePath descriptor(folder);
  descriptor.CatSubPath(MATERIAL_DESCRIPTOR_NAME);
  if (!descriptor.IsExistence()) return 0;
  descriptorPath = descriptor;
  iconPath = folder;
  iconPath.CatSubPath(MATERIAL_ICON_NAME);
  Read();
  return 1;
}

void MATERIALFOLDERINFO::Read() {
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(descriptorPath, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  uint32_t length = 0;
  ar >> length;
  // The claimed length is held against the bytes really left after it, so a file cut short is
  // refused before its section is entered.
  if (length > ar.GetLength() - ar.GetPosition()) ucThrowError(UC_ERR_FILE_FORMAT);
  // Back over the four length bytes, since BeginSection starts at the length itself.
  ar.Seek(-4, 1);
  ar.BeginSection();
  // Two bytes of kind and four of layer kind come first.
  if (ar.GetRemainingSectionSize() < 6) ucThrowError(UC_ERR_FILE_FORMAT);
  uint16_t kind = 0;
  uint32_t layer = 0;
  ar >> kind >> layer;
  UCString readName, readKeywords, readType, mainName;
  ReadSectionString(ar, readName);
  ReadSectionString(ar, readKeywords);
  ReadSectionString(ar, readType);
  ReadSectionString(ar, mainName);
  double readResolution = MATERIAL_DEFAULT_RESOLUTION;
  // Descriptors may end after the main name; they keep the default of 600.
  if (ar.GetRemainingSectionSize() >= 8) ar >> readResolution;
  ar.EndSection();
  ar.FileClose();
  // The name is checked before it is joined to the folder, so a refused name never becomes a path.
  const std::string relative = RelativeMainName(mainName);
  UCFilePath main;
  GetFolderPath(main);
  main.CatSubPath(relative.c_str());
  // The fields are filled only here, after all parsing and checks: a raise above leaves the
  // earlier values as they were.
  materialKind = kind;
  layerKind = layer;
  name = readName;
  keywords = readKeywords;
  typeName = readType;
  mainFilePath = main;
  resolution = readResolution;
}

// Needs descriptorPath to be set, as both the target and the folder for the relative main name
// come from it.
void MATERIALFOLDERINFO::Write() {
  UCFilePath folder;
  GetFolderPath(folder);
  // Written beside the old one and put in its place whole: a reader never meets half a descriptor.
  UCSafeOutput output(descriptorPath, "mfd");
  UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileCreate(output.GetTempPath(), ProductCode(), 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
  ar.BeginSection();
  // The order and widths have to match Read field for field. The resolution is always written,
  // even when the descriptor was read without one.
  ar << materialKind << layerKind << name << keywords << typeName << StoredMainName(mainFilePath, folder)
     << resolution;
  ar.EndSection();
  // Cached bytes must reach the temporary file and its handle must be closed before Commit puts it
  // in place. A raise before that never gets to Commit.
  ar.DoFlush();
  ar.FileClose();
  output.Commit();
}

void MATERIALFOLDERINFO::GetFolderPath(UCFilePath &out) const {
  if (descriptorPath.IsEmpty()) out.Empty();
  else descriptorPath.GetFolderPath(out);
}

// The layer kind counts only for the two layer materials; an image with a text layer kind left in
// the field answers 0.
int MATERIALFOLDERINFO::IsTextMaterial() const {
  if (materialKind != MATERIAL_KIND_LAYER && materialKind != MATERIAL_KIND_LAYER_SET) return 0;
  return layerKind == QVKIND_TEXT || layerKind == QVKIND_TEXT_GROUP || layerKind == QVKIND_TEXT_FRAME_V4;
}

// Answers null for other kinds, for a missing file and when no plug-in reads it. The resolution is
// written only together with an image, so the caller's value survives a null.
UCVOffscreen *MATERIALFOLDERINFO::ReadImage(IUCAbort *abort, double *resolutionOut) const {
  if (materialKind != MATERIAL_KIND_IMAGE || !mainFilePath.IsExistence()) return nullptr;
  QVFPIModule *module = ReaderOf(mainFilePath);
  if (!module) return nullptr;
  UCVOffscreen *image = CFPIImageReader(module).Read(mainFilePath, MATERIAL_DEFAULT_RESOLUTION, abort);
  if (image && resolutionOut) *resolutionOut = image->GetResolution();
  return image;
}

UCVOffscreen *MATERIALFOLDERINFO::LoadIcon() const {
  if (iconPath.IsEmpty() || !iconPath.IsExistence()) return nullptr;
  return qvJPEGToOffscreen(iconPath, 0, nullptr);
}

// The kinds listed have no document of their own to open. Stories, page files, images and the rest
// are handed to a browse item made for the main file.
int MATERIALFOLDERINFO::Open() const {
  switch (materialKind) {
    case MATERIAL_KIND_LAYER:
    case MATERIAL_KIND_WEB_DATA:
    case MATERIAL_KIND_TONE:
    case MATERIAL_KIND_COPIER_DATA:
    case MATERIAL_KIND_COLOR_SET:
    case MATERIAL_KIND_LAYER_SET:
    case MATERIAL_KIND_FIXED_PICTURE:
    case MATERIAL_KIND_PAGE:
    case MATERIAL_KIND_TOOL: return 0;
    default: break;
  }
  CBrowseItem main(mainFilePath);
  return main.Open();
}

// Other kinds answer 0 and leave out untouched.
int MATERIALFOLDERINFO::ReadLayers(QVLayerPtrArray &out, QVPageDocument *page, int mode) const {
  if (materialKind == MATERIAL_KIND_LAYER) return ReadLayerFile(out, page, mode);
  if (materialKind == MATERIAL_KIND_LAYER_SET) return ReadLayerMaterial(out, page, mode);
  return 0;
}

// Until the new layer is in out it belongs to this method, and each path below either adds it or
// deletes it. Mode 1 turns a placeholder for an older layer into current layers; other modes keep
// the placeholder itself.
int MATERIALFOLDERINFO::ReadLayerFile(QVLayerPtrArray &out, QVPageDocument *page, int mode) const {
  if (!mainFilePath.IsExistence()) return 0;
  QVLayer *made = nullptr;
  try {
    const uint32_t fileKind = QVLayer::GetLayerTypeFromFile(mainFilePath);
    // A bitmap file is opened as a raster layer. The file's own kind is kept in fileKind because
    // the ruler step below still asks for it.
    made = QVLayer::CreateLayer(fileKind == QVKIND_BITMAP ? QVKIND_RASTER_V3 : fileKind, 0xFFFFFFFFu, page, 1);
    if (!made) ucThrowError(UC_ERR_FILE_FORMAT);
    UCFilePath path(mainFilePath);
    if (!made->OnOpenDocument(path)) ucThrowError(UC_ERR_FILE_FORMAT);
    // The page keeps its own copy: saving it never writes over the material. A placeholder keeps the
    // path, which its older layer is read from and a saved page copies.
    if (made->GetLayerType() != QVKIND_UNKNOWN) made->SetDocumentFilePath(UCFilePath());
    if (made->GetLayerType() == QVKIND_TONE) {
      // LayerOpenAfter may answer with another layer in place of the one given; the old one is
      // then deleted so that just one goes on.
      if (made->GetToneType() == 7 && page) {
        int converted = 0;
        QVLayer *finished = page->LayerOpenAfter(made, converted);
        if (finished != made) {
          delete made;
          made = finished;
        }
      }
      out.Add(made);
    } else if (made->GetLayerType() == QVKIND_UNKNOWN) {
      auto *unknown = static_cast<QVUnknownLayer *>(made);
      if (mode == 1) {
        unknown->ConvertCurrentlyLayer(out);
      } else {
        unknown->ReadOrgLayer();
        out.Add(made);
      }
    } else {
      out.Add(made);
    }
    if (fileKind == QVKIND_BITMAP && Holds(out, made))
      if (QVLayer *ruler = made->CreateLowerRuler(QVKIND_RULER)) out.Add(ruler);
    // A converted placeholder isn't in out itself and is deleted here. Clearing the pointer keeps
    // the handler below from deleting it again if ResetProperty raises.
    if (!Holds(out, made)) {
      delete made;
      made = nullptr;
    }
    for (int i = 0; i < out.GetSize(); ++i) out[i]->ResetProperty(kResetMask);
  } catch (...) {
    // A layer already in out is left to DeleteLayers, so it is freed once; out comes back empty
    // before the exception goes on.
    if (made && !Holds(out, made)) delete made;
    DeleteLayers(out);
    throw;
  }
  return out.GetSize() > 0;
}

int MATERIALFOLDERINFO::ReadLayerMaterial(QVLayerPtrArray &out, QVPageDocument *page, int mode) const {
  if (!mainFilePath.IsExistence()) return 0;
  QVLayerLinkDocument link(page);
  link.SetUnknownConvert(mode == 1);
  UCFilePath path(mainFilePath);
  if (!link.OnOpenDocument(path)) return 0;
  for (int i = 0; i < link.GetLayerCount(); ++i) out.Add(link.GetLayer(i));
  // Out has the layers now, so link must not delete them when it goes out of scope. A failed open
  // returns earlier, with link still in charge.
  link.SetDeleteLayer(0);
  return link.GetLayerCount() > 0;
}

// The answer speaks of the kind, not of success: 1 also comes back when there is no page, the file
// is missing or nothing could be read.
int MATERIALFOLDERINFO::PasteToPage(CPageView *view, QVLayer *target, int mode, const UCPoint &point) const {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  switch (materialKind) {
    case MATERIAL_KIND_LAYER:
    case MATERIAL_KIND_LAYER_SET: {
      if (!handler || !view->GetPageDocument()) return 1;
      UCWaitCursor wait;
      QVLayerPtrArray read;
      // Mode 1 here is ReadLayers' conversion of older layers, apart from the placing mode passed
      // on to the handler.
      ReadLayers(read, view->GetPageDocument(), 1);
      if (!read.GetSize()) return 1;
      try {
        uint64_t need = 0;
        for (int i = 0; i < read.GetSize(); ++i) {
          QVLayer *layer = read[i];
          if (layer->GetLayerType() == QVKIND_TONE && (layer->GetToneType() == 3 || layer->GetToneType() == 6))
            if (auto *toneLayer = dynamic_cast<QVToneLayer *>(layer)) toneLayer->GetTone().GetJPEGThumbnail();
          need += layer->GetUsedMemory(0);
        }
        DWORD error = 0;
        // A trial allocation of twice the layers' memory, freed at once: layers using 10 MB need
        // 20 MB to be had. It fails before the page is touched.
        ULHANDLE probe = need ? ulAlloc(static_cast<size_t>(need * 2), 0, &error) : nullptr;
        if (need && !probe) ucThrowError(kErrorNoMemory, static_cast<unsigned>(-1));
        ulFree(probe);
        if (GetStoreKindOfPath(descriptorPath) == STOREKIND_FACTORY_MATERIAL)
          for (int i = 0; i < read.GetSize(); ++i)
            if (read[i]->GetLayerType() == QVKIND_TEXT_FRAME_V4)
              static_cast<QVTextFrameV4Layer *>(read[i])->NormalizeFitRect();
      } catch (...) {
        // Up to the handler call the layers belong to this method. That call stands outside the
        // try, so layers already handed over are not deleted here.
        DeleteLayers(read);
        throw;
      }
      handler->InsertLayersAtPoint(view, read, target, mode, point);
      return 1;
    }
    case MATERIAL_KIND_IMAGE: {
      if (!handler || !view->GetPageDocument()) return 1;
      QVFPIModule *module = mainFilePath.IsExistence() ? ReaderOf(mainFilePath) : nullptr;
      if (!module) return 1;
      READFILE_INFO request;
      request.path = mainFilePath;
      request.resolution = MATERIAL_DEFAULT_RESOLUTION;
      UCVOffscreen *image = CFPIImageReader(module).Read(request);
      if (!image) return 1;
      // An image without a usable resolution is placed at 600 dpi.
      const double dpi = image->GetResolution() > 0 ? image->GetResolution() : MATERIAL_DEFAULT_RESOLUTION;
      handler->InsertImageLayer(view, nullptr, image, name, dpi, mode, point);
      return 1;
    }
    case MATERIAL_KIND_PAGE: {
      if (!handler || view->IsTargetLayer()) return 1;
      QVPageDocument *page = view->GetPageDocument();
      if (!page) return 1;
      int side = 0;
      // On a page of structure 0 the point picks the half: with a width of 1000, x = 499 gives
      // side 1 and x = 500 gives side 2. Other structures keep side 0.
      if (page->GetPageInfo()->GetStructure() == 0) side = point.x < page->GetPageInfo()->GetWidthAsPixel() / 2.0 ? 1 : 2;
      UCWaitCursor wait;
      QVPageDocument frames;
      UCTArray<uint32_t> kinds;
      // Limits what is read from the material page to its frame folders.
      kinds.Add(QVKIND_FRAME_FOLDER);
      frames.SetReadLayerType(kinds);
      UCFilePath path(mainFilePath);
      if (!frames.OnOpenDocument(path)) return 1;
      // The temporary document ends with this case, so nothing may keep pointing into it after the
      // call.
      handler->InsertPageFrames(view, &frames, side);
      return 1;
    }
    default: return 0;
  }
}

// The order decides: known extensions come first, then the layer types, and the plug-ins are asked
// last. Tone, fixed picture and page materials are never answered here, so those kinds have to
// come from elsewhere, such as a descriptor.
uint16_t GetMaterialFileKind(const UCFilePath &path) {
  if (path.IsExtensionFile("qst")) return MATERIAL_KIND_STORY;
  if (path.IsExtensionFile("qpg")) return MATERIAL_KIND_PAGE_FILE;
  if (path.IsExtensionFile("qlk")) return MATERIAL_KIND_LAYER_SET;
  if (path.IsExtensionFile("qwb")) return MATERIAL_KIND_WEB_DATA;
  if (path.IsExtensionFile("qwp")) return MATERIAL_KIND_COPIER_DATA;
  if (QVLayer::GetLayerTypeFromFile(path) != 0) return MATERIAL_KIND_LAYER;
  if (path.IsExtensionFile("tos")) return MATERIAL_KIND_TOOL;
  if (path.IsExtensionFile("qls")) return MATERIAL_KIND_COLOR_SET;
  if (ReaderOf(path)) return MATERIAL_KIND_IMAGE;
  return MATERIAL_KIND_OTHER;
}

// The extension only admits the file; the text at its start decides, so a ".qwb" with the copier
// text is accepted too. On 0 the version is left as it was.
int ReadDataFileVersion(const UCFilePath &path, unsigned char &version) {
  const uint16_t kind = GetMaterialFileKind(path);
  if (kind != MATERIAL_KIND_WEB_DATA && kind != MATERIAL_KIND_COPIER_DATA) return 0;
  unsigned char head[kDataHeadBytes] = {};
  DWORD done = 0;
  try {
    UCFile file;
    file.Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (file.GetLength() < kDataHeadBytes) return 0;
    file.Read(head, kDataHeadBytes, &done);
  } catch (const UCException &) {
    // A file that can't be opened or read counts as not being a data file.
    return 0;
  }
  if (done < kDataHeadBytes) return 0;
  if (std::memcmp(head, kWebText, sizeof kWebText - 1) == 0) {
    // The version byte follows the text directly, without a terminating zero: offset 18 here, 20
    // for the copier text.
    version = head[sizeof kWebText - 1];
    return 1;
  }
  if (std::memcmp(head, kCopierText, sizeof kCopierText - 1) == 0) {
    version = head[sizeof kCopierText - 1];
    return 1;
  }
  return 0;
}
