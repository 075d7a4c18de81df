// What the page handler brings into its page from outside: an image placed through the free transform,
// layer files, every layer file of a folder, and the paragraphs of a text file as text layers; and the
// page's text written out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/ucwbrowsefolder.h"
#include "app/controls/ucwfiledialog.h"
#include "app/commands/layerrecords.h"
#include "app/dialogs/docdialogs.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/readimagepos.h"
#include "app/fileio/readimageplacement.h"
#include "app/filters/layerfilterapply.h"
#include "app/history/domanager.h"
#include "app/history/doitemlayer.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/textsetting.h"
#include "app/view/pageview.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/color/uclookuptable.h"
#include "common/file/ucfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpageinfo.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulmem.h"
#include "common/string/uccodepage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/plugins/qvfpimanager.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvimportrecords.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvtemplatelayer.h"
#include "core/text/qvtextlayer.h"

namespace {

using readimage::CollectTree;
using readimage::OwnedImage;
using readimage::RecordAdded;
using readimage::RemoveTree;

constexpr int kLayerFilesFilter = 4026;
constexpr int kLayerFolderTitle = 4027;
constexpr int kImportLayerName = 30042;
constexpr int kImportTextName = 31068;
constexpr int kNewTextName = 6500;
// A text file larger than this is not a page's text; it is refused rather than read into memory.
constexpr int64_t kTextFileLimit = 16 << 20;
// Layer names are cut to this many bytes, at a character boundary.
constexpr size_t kNameLimit = 63;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string CutName(const std::string &text) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > kNameLimit) break;
    end += step;
  }
  return text.substr(0, end);
}

HWND Owner(CPageView *view) { return view ? static_cast<HWND>(*view) : nullptr; }

// Loads the layer files into the page above the layer, as one undo step; the number that came in.
int InsertLayerFiles(CPageDocHandler *handler, QVLayer *above, const std::vector<UCFilePath> &files) {
  QVPageDocument *page = handler->GetPageDocument();
  if (!page || files.empty() || !handler->CanAddLayers(static_cast<int>(files.size()), 1)) return 0;
  QVLayerArray *array = page->GetLayerArray();
  int at = above && array->GetIndex(above) >= 0 ? array->GetIndex(above) + 1 : array->GetCount();
  QVLayerPtrArray added;
  try {
    for (UCFilePath path : files) {
      QVLayer *layer = QVLayer::CreateLayerAndSerialize(path, page, 0);
      if (!layer) continue;
      // The page keeps its own copy: saving it never writes over the file it came from.
      layer->SetDocumentFilePath(UCFilePath());
      layer->SetLayerID(QVLayer::NextLayerID());
      UCString name(layer->GetName());
      array->GetUniqueLayerName(name, nullptr);
      layer->SetName(name);
      at = page->InsertLayer(layer, at, 0) + 1;
      added.Add(layer);
    }
  } catch (...) {
    RemoveTree(page, added);
    throw;
  }
  if (!added.GetSize()) return 0;
  RecordAdded(handler, page, added, kImportLayerName);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return added.GetSize();
}

// Paragraphs of CP932 text: blocks of lines between empty lines. Lines end with CR LF, LF or CR.
std::vector<std::vector<std::string>> SplitParagraphs(const std::string &text) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> block;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(i, end - i);
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!block.empty()) blocks.push_back(std::move(block));
      block.clear();
    } else {
      block.push_back(line);
    }
    if (end == text.size()) break;
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  if (!block.empty()) blocks.push_back(std::move(block));
  return blocks;
}

// A text layer holding the lines, or null when none of them is text the program can show.
QVTextLayer *MakeTextLayer(QVPageDocument *page, const std::vector<std::string> &lines) {
  std::string joined;
  bool any = false;
  for (const std::string &line : lines) {
    std::u16string wide;
    if (!ucAnsiToUTF16(line.data(), line.size(), wide) || wide.empty()) continue;
    if (any) joined += "\r\n";
    joined += line;
    any = true;
  }
  if (!any) return nullptr;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT, 0, page, 0));
  auto *layer = dynamic_cast<QVTextLayer *>(made.get());
  if (!layer) return nullptr;
  if (page) layer->Create(page->GetPageInfo()->GetBaseResolution(), nullptr);
  if (!layer->SetString(joined.c_str())) return nullptr;
  layer->SetName(CutName(lines.front()).c_str());
  made.release();
  return layer;
}

// A text block holds so many lines; a longer paragraph goes on in further layers.
std::vector<std::vector<std::string>> SplitLongBlocks(const std::vector<std::vector<std::string>> &blocks) {
  std::vector<std::vector<std::string>> out;
  for (const auto &lines : blocks)
    for (size_t i = 0; i < lines.size(); i += QVTEXT_MAX_LINES)
      out.emplace_back(lines.begin() + static_cast<long>(i),
                       lines.begin() + static_cast<long>(std::min(lines.size(), i + QVTEXT_MAX_LINES)));
  return out;
}

}  // namespace

int CPageDocHandler::ImportImage(CPageView *view, int mode, UCVOffscreen *image, const UCString &name,
                                 std::function<void(QVLayer *)> placed, const UCPoint *drop) {
  OwnedImage owned(image, UCVOffscreen::DeleteOffscreen);
  if ((mode != 0 && mode != 3) || !image || !view || !m_document || m_transform || m_readImageInfo) return 0;
  IMPORTIMAGE_SETTINGS settings;
  LoadImportImageSettings(settings);
  return readimage::BeginImagePlacement(this, view, mode, owned, name, settings, std::move(placed), drop, nullptr, nullptr);
}

int CPageDocHandler::EditTemplateLayer(CPageView *view, QVLayer *layer) {
  auto *layout = dynamic_cast<QVTemplateLayer *>(layer);
  if (!layout || !view || !m_document || m_transform || m_readImageInfo) return 0;
  // A locked template stays as it is, as a transform leaves locked layers.
  if (m_document->GetLayerArray()->GetIndex(layer) < 0 || layer->IsEssentialLocked()) return 0;
  layout->SettingMakeOrgOffscr();
  _SETDATAINFO request;
  _IMPORTIMAGEFILE_INFO info;
  UCPointD corners[4];
  request.points = corners;
  layout->SettingReadImageInfo(request, info);
  OwnedImage image(request.image, UCVOffscreen::DeleteOffscreen);
  if (!image) return 0;
  IMPORTIMAGE_SETTINGS settings;
  settings.layerKind = info.layerKind;
  settings.resolution = info.resolution;
  settings.bitCount = info.bitCount;
  settings.isDraft = info.draft;
  settings.monoTraceType = static_cast<uint32_t>(info.monoTraceType);
  settings.threshold = info.threshold;
  settings.whiteTrans = info.whiteTrans;
  if (!readimage::BeginImagePlacement(this, view, 0, image, request.name, settings, nullptr, nullptr, corners, layout)) return 0;
  for (int i = 0; i < CReadImageInfo::kFilterSlots; ++i) {
    int enabled = 0;
    QVLayerFilterData slot;
    layout->GetFilterData(i, enabled, slot);
    m_readImageInfo->SetFilterData(i, enabled, slot);
  }
  m_readImageInfo->UpdateImage(1);
  return 1;
}


int CPageDocHandler::ImportImageAtPoint(CPageView *view, QVLayer *, const UCFilePath &path, int, const UCPoint &point) {
  if (!view || !m_document || m_transform || m_readImageInfo || !CanAddLayers(2, 1)) return 0;
  QVFPIManager *plugins = GetFilePlugIns();
  QVFPIModule *module = plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
  if (!module) return 0;
  READFILE_INFO request;
  request.path = path;
  request.resolution = m_document->GetPageInfo()->GetBaseResolution();
  UCVOffscreen *image = nullptr;
  {
    UCWaitCursor wait;
    image = CFPIImageReader(module).Read(request);
  }
  if (!image) return 0;
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return ImportImage(view, 0, image, name, nullptr, &point);
}

namespace {

// The folder the layer imports start in and remember: the general one of the user's settings.
class ImportFolder {
 public:
  ImportFolder() {
    CBaseApp *app = GetApp();
    if (!app || !app->GetUserEnvironment()) return;
    m_initial = std::make_unique<CInitialFolder>(CInitialFolder::GENERAL, *app->GetUserEnvironment());
    m_initial->Load();
    UCString start;
    m_initial->GetPath().GetFullPath(start);
    snprintf(path, sizeof path, "%s", start.GetStr());
  }
  void Remember(const UCFilePath &folder) {
    if (!m_initial) return;
    m_initial->SetPath(folder);
    m_initial->Save();
  }
  char path[MAX_PATH] = "";

 private:
  std::unique_ptr<CInitialFolder> m_initial;
};

}  // namespace

int CPageDocHandler::ImportLayerFiles(CPageView *view, QVLayer *above) {
  ImportFolder folder;
  UCWFileDialog dialog;
  dialog.InitFromResource(1, kLayerFilesFilter,
                          OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                          folder.path[0] ? folder.path : nullptr, 1, Owner(view));
  if (dialog.DoModal() != 1) return 0;
  UCFilePath chosenFolder;
  dialog.GetFolderPath(chosenFolder);
  folder.Remember(chosenFolder);
  std::vector<UCFilePath> files;
  for (int i = 0; i < dialog.GetPathCount(); ++i) {
    UCFilePath path;
    dialog.GetFilePath(path, i);
    files.push_back(path);
  }
  return InsertLayerFiles(this, above, files);
}

int CPageDocHandler::ImportLayerFolder(CPageView *view, QVLayer *above) {
  ImportFolder folder;
  UCString title;
  title.LoadStringA(kLayerFolderTitle);
  if (ucwBrowseForFolder(Owner(view), folder.path, CSIDL_DESKTOP, title.GetStr(), 1, nullptr) != 1) return 0;
  folder.Remember(UCFilePath(folder.path));
  // Every layer file of the folder, in name order so that numbered files keep their order.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder.path, error)) {
    if (!entry.is_regular_file(error)) continue;
    std::string extension = entry.path().extension().string();
    if (extension.size() > 1 && qvGetLayerKindOfExtension(extension.c_str() + 1)) names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<UCFilePath> files;
  for (const std::string &n : names) files.emplace_back(n.c_str());
  return InsertLayerFiles(this, above, files);
}

int CPageDocHandler::ImportTextFile(CPageView *, UCFile &file) {
  QVPageDocument *page = m_document;
  if (!page) return 0;
  const int64_t length = file.GetLength();
  if (length <= 0 || length > kTextFileLimit) return 0;
  std::string text(static_cast<size_t>(length), '\0');
  DWORD done = 0;
  file.Read(text.data(), static_cast<DWORD>(length), &done);
  text.resize(done);
  const auto blocks = SplitLongBlocks(SplitParagraphs(text));
  if (blocks.empty() || !CanAddLayers(static_cast<int>(blocks.size()), 1)) return 0;

  QVLayerArray *array = page->GetLayerArray();
  QVLayer *current = array->GetCurrentLayer();
  const int at = current && array->GetIndex(current) >= 0 ? array->GetIndex(current) + 1 : array->GetCount();
  QVLayerPtrArray added;
  try {
    for (const auto &lines : blocks) {
      QVTextLayer *layer = MakeTextLayer(page, lines);
      if (!layer) continue;
      UCString name(layer->GetName());
      array->GetUniqueLayerName(name, nullptr);
      layer->SetName(name);
      // Each later paragraph goes below the one before, so that the page reads them from the top.
      page->InsertLayer(layer, at, 0);
      added.Add(layer);
    }
  } catch (...) {
    RemoveTree(page, added);
    throw;
  }
  if (!added.GetSize()) return 0;
  RecordAdded(this, page, added, kImportTextName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

void CPageDocHandler::ExportTextFile(UCFile &file, int layout) {
  if (m_document) m_document->ExportTextFile(nullptr, file, layout);
}

QVLayer *CPageDocHandler::CreateText(CPageView *view, QVLayer *target, const UCPoint &point, int textFolder) {
  QVPageDocument *page = m_document;
  if (!page || !view || !CanAddLayers(1, 1)) return nullptr;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT, 0, page, 0));
  auto *text = dynamic_cast<QVTextLayer *>(made.get());
  if (!text) return nullptr;
  text->Create(page->GetPageInfo()->GetBaseResolution(), &point);
  // Only the writing direction and style bits come from the settings; the text view applies the rest.
  CTextSettingInfo settings;
  settings.Load();
  text->GetTextRef().SetStyle(settings.m_style);
  text->SetInsertTextFolder(textFolder ? 1 : 0);
  _LAYER_PROP preset;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(preset, text);
  UCString name = preset.name;
  if (name.IsEmpty()) name.LoadStringA(6022);
  page->GetLayerArray()->GetUniqueLayerName(name, nullptr);
  text->SetName(name);
  QVLayer *folder = target && target->IsFolderLayer() == 1 ? target : nullptr;
  const int index = view->CalcInsertIndexIn(text, folder, 0);
  QVLayer *before = page->GetCurrentLayer();
  page->InsertLayer(text, index, 1);
  made.release();
  text->SetNewLayer(1);
  page->SetCurrentLayer(text);
  BackupLayer(text, 1);
  QVLayerPtrArray added;
  added.Add(text);
  RecordAdded(this, page, added, kNewTextName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr, view);
  if (CBaseApp *app = GetApp())
    if (auto *palette = dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY))) {
      if (CPropertyTextView *texts = palette->GetTextView()) {
        texts->SetLayerToCurrent(before, GetTickCount());
        texts->RequestEditing();
      }
      palette->Update(0, nullptr);
      if (palette->GetCurrentViewKind() != PROPERTY_TEXT) palette->SelectViewByKind(PROPERTY_TEXT);
      else if (CPropertyTextView *texts = palette->GetTextView()) texts->Update();
    }
  return text;
}

namespace {

constexpr int kPasteMaterialName = 30042;

// Where a material lands: the point in mode 1, else the cursor over the view.
UCPoint DropPoint(CPageView *view, int mode, const UCPoint &point) {
  if (mode == 1 || !view) return point;
  POINT cursor{};
  if (!static_cast<HWND>(*view) || !GetCursorPos(&cursor)) return point;
  ScreenToClient(*view, &cursor);
  UCPoint page;
  view->WindowToPagePoint(page, cursor.x, cursor.y);
  return page;
}

int InsertIndexAbove(QVPageDocument *page, QVLayer *target) {
  QVLayerArray *array = page->GetLayerArray();
  const int at = target ? array->GetIndex(target) : -1;
  return at >= 0 ? at + 1 : array->GetCount();
}

void DeleteAll(QVLayerPtrArray &layers) {
  for (int i = 0; i < layers.GetSize(); ++i) delete layers[i];
  layers.SetSize(0);
}

// Moves the layers one by one into the page from at on, each readied by ready(layer) first. When one
// cannot go in, it and the layers still waiting are deleted and those added taken out again.
template <class Ready>
void InsertTaken(QVPageDocument *page, QVLayerPtrArray &layers, int at, QVLayerPtrArray &added, Ready &&ready) {
  try {
    while (layers.GetSize()) {
      QVLayer *layer = layers[0];
      layers.RemoveAt(0);
      layer->SetPageDocument(page);
      layer->SetLayerID(QVLayer::NextLayerID());
      ready(layer);
      try {
        at = page->InsertLayer(layer, at, 0) + 1;
      } catch (...) {
        delete layer;
        throw;
      }
      added.Add(layer);
    }
  } catch (...) {
    DeleteAll(layers);
    RemoveTree(page, added);
    throw;
  }
}

}  // namespace

int CPageDocHandler::InsertLayersAtPoint(CPageView *view, QVLayerPtrArray &layers, QVLayer *target, int mode,
                                         const UCPoint &point) {
  QVPageDocument *page = m_document;
  if (!page || !layers.GetSize()) {
    DeleteAll(layers);
    return 0;
  }
  UCRect joint;
  bool any = false;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    // What the layer draws; layers that cannot tell answer their blocks.
    RECT drawn{0, 0, 0, 0};
    layer->GetExtentRect(drawn);
    UCRect block(drawn.left, drawn.top, drawn.right, drawn.bottom);
    if (block.right <= block.left || block.bottom <= block.top) {
      layer->RefreshExtentBlock();
      block = layer->GetExtentBlock();
    }
    if (block.right <= block.left || block.bottom <= block.top) continue;
    if (!any) joint = block;
    else joint |= block;
    any = true;
  }
  if (any) {
    const UCPoint at = DropPoint(view, mode, point);
    // Offsets count in the page's offset units, not its pixels.
    const double base = page->GetPageInfo()->GetBaseResolution();
    const double units = base > 0 ? page->GetOffsetResolution() / base : 1;
    const UCPoint delta(ulDouble2Int((at.x - (joint.left + joint.right) / 2.0) * units),
                        ulDouble2Int((at.y - (joint.top + joint.bottom) / 2.0) * units));
    if (delta.x || delta.y)
      for (int i = 0; i < layers.GetSize(); ++i) layers[i]->OffsetOffset(delta);
  }
  QVLayerArray *array = page->GetLayerArray();
  QVLayerPtrArray added;
  InsertTaken(page, layers, InsertIndexAbove(page, target), added, [&](QVLayer *layer) {
    UCString name(layer->GetName());
    array->GetUniqueLayerName(name, nullptr);
    layer->SetName(name);
  });
  RecordAdded(this, page, added, kPasteMaterialName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

int CPageDocHandler::InsertImageLayer(CPageView *view, QVLayer *, UCVOffscreen *image, const UCString &name,
                                      double resolution, int mode, const UCPoint &point) {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> owned(image, UCVOffscreen::DeleteOffscreen);
  if (!image || !view || !m_document) return 0;
  const int bits = image->GetBitCount();
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return 0;
  QVPageDocument *page = m_document;
  const double pageResolution = page->GetPageInfo()->GetBaseResolution();
  PAGEVIEW_NEWLAYER request;
  request.bitCount = bits <= 8 ? 8 : 32;
  request.resolution = pageResolution;
  request.name = name;
  request.kind = QVKIND_RASTER_V3;
  QVLayer *layer = view->CreateNewLayer(request);
  if (!layer) return 0;
  QVLayerPtrArray tree;
  CollectTree(page, layer, tree);
  try {
    const double scale = pageResolution / (resolution > 0 ? resolution : 600.0);
    const int w = std::max(1, static_cast<int>(image->GetWidth() * scale + 0.5));
    const int h = std::max(1, static_cast<int>(image->GetHeight() * scale + 0.5));
    const UCPoint at = DropPoint(view, mode, point);
    if (UCVOffscreen *target = layer->GetOffscreenImage())
      target->StretchCopy(at.x - w / 2, at.y - h / 2, w, h, image, 0, 0, image->GetWidth(), image->GetHeight());
    layer->RefreshExtentBlock();
  } catch (...) {
    RemoveTree(page, tree);
    throw;
  }
  RecordAdded(this, page, tree, kPasteMaterialName);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

namespace {

// The page's frame folders on the side that receives new frames (0 the whole page), each with its
// layers, top first; whether any of their layers holds something drawn.
struct ExistingFrames {
  QVLayerPtrArray layers;
  int withContent = 0;
};

ExistingFrames FindExistingFrames(QVPageDocument *page, int side) {
  ExistingFrames found;
  QVLayerArray *array = page->GetLayerArray();
  const int half = page->GetPageInfo()->GetWidthAsPixel() / 2;
  for (int i = array->GetCount() - 1; i >= 0; --i) {
    QVLayer *folder = array->GetLayer(i);
    if (folder->GetLayerType() != QVKIND_FRAME_FOLDER) continue;
    if (side == 1 || side == 2) {
      RECT r{};
      folder->GetExtentRect(r);
      // A folder without a border of its own belongs to neither half alone.
      if (r.right > r.left && ((r.left + r.right) / 2 < half) != (side == 1)) continue;
    }
    QVLayerPtrArray tree;
    CollectTree(page, folder, tree);
    // A frame folder inside this one goes with it.
    i -= tree.GetSize() - 1;
    for (int k = 0; k < tree.GetSize(); ++k) {
      QVLayer *l = tree[k];
      // A raster layer holds its rulers below it; it is its own drawing that counts.
      if (l != folder && !l->IsNormalFolderLayer() && !l->IsRulerInLayer()) {
        RECT r{};
        l->GetExtentRect(r);
        // Only raster layers can tell that they are blank.
        if (!dynamic_cast<QVBitmapLayer *>(l) || (r.right > r.left && r.bottom > r.top)) found.withContent = 1;
      }
      found.layers.Add(l);
    }
  }
  return found;
}

}  // namespace

int CPageDocHandler::InsertPageFrames(CPageView *, QVPageDocument *frames, int side) {
  QVPageDocument *page = m_document;
  if (!page || !frames) return 0;
  QVLayerArray *source = frames->GetLayerArray();
  // Bottom first, as they are inserted: a folder lies above its layers.
  QVLayerPtrArray moving;
  for (int i = 0; i < source->GetCount(); ++i) {
    if (source->GetLayer(i)->GetLayerType() != QVKIND_FRAME_FOLDER) continue;
    QVLayerPtrArray tree;
    CollectTree(frames, source->GetLayer(i), tree);
    for (int k = tree.GetSize() - 1; k >= 0; --k) moving.Add(tree[k]);
  }
  if (!moving.GetSize()) return 0;
  // Frames already on the page give way to the new ones; only frames holding drawings are asked about.
  ExistingFrames existing = FindExistingFrames(page, side);
  if (existing.withContent) {
    CWChangePageFrameDlg ask;
    CBaseApp *app = GetApp();
    const INT_PTR choice = ask.DoModal(app ? app->GetMainWindow() : nullptr);
    if (choice == 2) return 0;
    if (choice == 1) existing.layers.SetSize(0);
  }
  auto group = std::make_unique<CDoItemMulti>(this);
  group->SetNameById(kPasteMaterialName);
  QVLayerArray *array = page->GetLayerArray();
  if (existing.layers.GetSize()) {
    QVLayer *current = array->GetCurrentLayer();
    int currentGoes = 0;
    for (int i = 0; i < existing.layers.GetSize(); ++i) {
      group->AddChild(CDoItemRestoreLayer::CreateDeleted(this, existing.layers[i], nullptr));
      currentGoes |= existing.layers[i] == current;
    }
    for (int i = 0; i < existing.layers.GetSize(); ++i) page->DeleteLayer(existing.layers[i], 0);
    if (currentGoes && array->GetCount()) array->SetCurrentLayer(array->GetLayer(array->GetCount() - 1), 0, 0);
    array->RefreshLowerStatus();
  }
  // The right side of a spread starts at its middle.
  const UCPoint delta(side == 2 ? page->GetPageInfo()->GetWidthAsPixel() / 2 : 0, 0);
  for (int i = 0; i < moving.GetSize(); ++i) frames->DeleteLayer(moving[i], 0);
  QVLayerPtrArray added;
  try {
    InsertTaken(page, moving, array->GetCount(), added, [&](QVLayer *layer) {
      if (delta.x) layer->OffsetOffset(delta);
    });
  } catch (...) {
    // The frames taken away come back: the group holds only their records yet.
    UNDO_REPORT report{};
    group->Undo(report);
    UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
  // The group redoes its records in the order they were added and the recorder adds them from the end
  // of the list: handed top first, the layers come back bottom first, each into its own place.
  QVLayerPtrArray topFirst;
  for (int i = added.GetSize() - 1; i >= 0; --i) topFirst.Add(added[i]);
  CDoItemRestoreLayer::RecordAddedLayers(this, topFirst, group.get(), 0);
  if (CDoManager *history = GetDoManager()) history->AddItem(group.release());
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}
