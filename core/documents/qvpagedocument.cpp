// Making pages and layers, queries, print settings and saving in place.
#include "core/documents/qvpagedocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagecombine.h"
#include "core/documents/qvlayerfiles_p.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvsavejournal.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayername.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvtombowlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/qvimageconvert.h"
#include "core/render/qvrender.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr uint32_t kCoreTextNewPage = 2000;
// Preset kinds (the user-interface layer kinds) that new pages take values from.
constexpr int kPresetTone = 0x109;
constexpr int kPresetMainRaster = 0x10D;

// Called while a page is being constructed. Without a QVMain the code is 0, so a page can be built
// before the application object exists.
uint32_t ProductCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

// The kind is tested first, so the text attribute is asked of text layers alone. An attribute that
// is not in the list, such as 0 for ordinary text, gives false.
bool IsStoryText(const QVLayer *layer, std::initializer_list<uint32_t> kinds) {
  if (layer->GetLayerType() != QVKIND_TEXT) return false;
  for (uint32_t k : kinds)
    if (layer->GetTextAttribute() == k) return true;
  return false;
}

}  // namespace

QVPageDocument::QVPageDocument()
    : QVDocument(ProductCode(), QVPAGE_FILE_TYPE, QVPAGE_VERSION), m_printSettings(new QVPrintSettings) {}

// The print settings are made with the page and deleted with it. Whether they count as set is a
// separate flag, m_printSettingsRegistered.
QVPageDocument::~QVPageDocument() { delete m_printSettings; }

// The tests run from the smallest depth up, so with several flags set the smallest wins. With none
// set the page counts as one of 2 bits.
int QVPageDocument::GetDefBitCount() const {
  const uint32_t mode = m_pageInfo.GetPageMode();
  if (mode & QVPAGEMODE_BITS_2) return 2;
  if (mode & QVPAGEMODE_BITS_8) return 8;
  if (mode & QVPAGEMODE_BITS_32) return 32;
  return 2;
}

// Searches the page's own list and not the members inside group layers. A layer without a path is
// passed over, and null means no layer is stored under that path.
QVLayer *QVPageDocument::GetLayer(const UCFilePath &path) const {
  for (int i = 0; i < m_layers.GetCount(); ++i) {
    UCFilePath own;
    QVLayer *layer = m_layers.GetLayer(i);
    if (layer->GetDocumentFilePath(own) && own == path) return layer;
  }
  return nullptr;
}

// Replaces the former choice of kinds; nothing is added to it.
void QVPageDocument::SetReadLayerType(const UCTArray<uint32_t> &kinds) {
  m_readTypes.clear();
  for (int i = 0; i < kinds.GetSize(); ++i) m_readTypes.push_back(kinds[i]);
}

// An index out of range gives null, so a caller may step through without asking for the count
// first.
QVLayer *QVPageDocument::GetSLToolSelectLayer(int index) const {
  return index < 0 || index >= GetSLToolSelectCount() ? nullptr : m_toolSelection[index];
}

int QVPageDocument::IsSLToolSelectLayer(const QVLayer *layer) const {
  for (const QVLayer *l : m_toolSelection)
    if (l == layer) return 1;
  return 0;
}

// ---- documents ------------------------------------------------------------------------------------

void QVPageDocument::PushBackup() {
  // Each layer is a document with a backup of its own, so the page passes the call on. PopBackup
  // goes through the layers in the same way and must be paired with this.
  for (int i = 0; i < m_layers.GetCount(); ++i) m_layers.GetLayer(i)->PushBackup();
  QVDocument::PushBackup();
}

void QVPageDocument::PopBackup() {
  for (int i = 0; i < m_layers.GetCount(); ++i) m_layers.GetLayer(i)->PopBackup();
  QVDocument::PopBackup();
}

int QVPageDocument::IsModified() const {
  // A page or layer that was never stored counts as modified even if nobody has touched it, so it
  // is not left out of a save.
  if (QVDocument::IsModified() || IsNewDocument()) return 1;
  for (int i = 0; i < m_layers.GetCount(); ++i) {
    const QVLayer *layer = m_layers.GetLayer(i);
    if (layer->IsModified() || layer->IsNewDocument()) return 1;
  }
  return 0;
}

// An entry can also be kept with error 0; those do not count here, just the ones whose reading
// ended in an error.
int QVPageDocument::HasUnreadEntry() const {
  for (const KeptEntry &k : m_kept)
    if (k.error != 0) return 1;
  return 0;
}

int QVPageDocument::OnNewDocument(void *param) {
  // The parameter must point to a NEWPAGEINFO and is read without a null check. An empty template
  // path means a blank page; otherwise structure 0 builds a spread with the template on both
  // halves, and any other structure opens the template as the page.
  const auto *record = static_cast<const NEWPAGEINFO *>(param);
  UCWaitCursor wait;
  if (record->templatePath.IsEmpty()) {
    QVPageInfo info = record->pageInfo;
    info.SetStructure(record->structure, 1);
    CreateNewPage(info, 1);
  } else {
    if (record->structure == 0) {
      QVPageCombineWork().CombinePage(*this, record->pageInfo, &record->templatePath, &record->templatePath);
    } else {
      UCFilePath path = record->templatePath;
      OnOpenDocument(path);
      // Opening has made the template's path the page's own. It is cleared so that a later save
      // does not go to the template file.
      SetDocumentFilePath(UCFilePath());
    }
    // Story texts of the template, those with an attribute other than 0, do not belong on a new
    // page. Going from the top down keeps the indexes of the layers still to be looked at valid
    // while others are deleted.
    for (int i = m_layers.GetCount() - 1; i >= 0; --i) {
      QVLayer *layer = m_layers.GetLayer(i);
      if (layer->GetLayerType() == QVKIND_TEXT && layer->GetTextAttribute() != 0) m_layers.Delete(i, 1);
    }
    // The template's kept entries stay with the template.
    m_kept.clear();
  }
  UCString name;
  qvLoadCoreText(name, kCoreTextNewPage);
  SetNewDocumentName(name.GetStr());
  return UCDocument::OnNewDocument(param);
}

namespace {

// A path that cannot be converted gives an empty string.
std::string NativeOf(const UCFilePath &path) {
  std::string native;
  return ulPathToNative(path, native) ? native : std::string();
}

// The names of the files that lie in folder.
std::vector<UCString> NamesIn(const std::vector<UCFilePath> &files, const UCFilePath &folder) {
  std::vector<UCString> out;
  for (const UCFilePath &f : files) {
    UCFilePath in;
    f.GetFolderPath(in);
    // Folders are compared byte for byte, so files in another folder, or in one spelled with other
    // case, are left out. What remains are bare file names, as a page file lists them.
    if (std::strcmp(in, folder) == 0) out.push_back(qvFileNameOf(f));
  }
  return out;
}

bool HasName(const std::vector<UCString> &names, const UCString &name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const UCString &n) { return std::strcmp(n.GetStr(), name.GetStr()) == 0; });
}

// Keeps the first occurrence and the order of arrival, so lists can be merged without duplicates.
void AddName(std::vector<UCString> &names, const UCString &name) {
  if (!HasName(names, name)) names.push_back(name);
}

// A listed file that is missing may be a name damaged in the list: then nothing unlisted is known to
// be garbage.
bool ListIsWhole(const UCFilePath &layerFolder, const std::vector<UCString> &names) {
  for (const UCString &name : names) {
    // The name is checked before it is joined to the folder path. A single bad name or missing
    // file makes the whole list unreliable; an empty list counts as whole.
    if (!qvIsPlainLayerName(name)) return false;
    UCFilePath file(layerFolder);
    file.CatSubPath(name.GetStr());
    if (!file.IsExistence()) return false;
  }
  return true;
}

// A layer folder beside the page file that no other page uses: "layer" while it is free, else one
// named after the page file.
UCString FreeLayerFolderName(const UCFilePath &pageFile) {
  UCFilePath folder;
  pageFile.GetFolderPath(folder);
  UCFilePath candidate(folder);
  candidate.CatSubPath("layer");
  // The folder is not created here, the result is just a name that is free at this moment.
  // OnSaveDocument creates it.
  if (!candidate.IsExistence()) return UCString("layer");
  UCFilePath stemPath(pageFile);
  stemPath.ChangeExtension("");
  UCString stem = qvFileNameOf(stemPath);
  // Taking the extension off can leave the dot at the end; it is cut so that page.qpg gives page
  // and not page followed by a dot.
  if (!stem.IsEmpty() && stem.GetStr()[stem.GetLength() - 1] == '.') stem = UCString(std::string(stem.GetStr(), stem.GetLength() - 1).c_str());
  // For page.qpg the tries are page_layer, page_layer2, page_layer3 and so on. If such a name is
  // not a plain one, layer2, layer3 and so on are tried in its place. The loop ends at the first
  // name that does not exist.
  for (int n = 1;; ++n) {
    UCString name(stem);
    name += "_layer";
    if (n > 1) name += std::to_string(n).c_str();
    if (!qvIsPlainLayerName(name)) name = UCString(("layer" + std::to_string(n + 1)).c_str());
    candidate = folder;
    candidate.CatSubPath(name.GetStr());
    if (!candidate.IsExistence()) return name;
  }
}

}  // namespace

int QVPageDocument::OnOpenDocument(UCFilePath &path) {
  // Read anew, the page no longer uses what a failed save of it wrote.
  m_heldJournal.reset();
  const int opened = QVDocument::OnOpenDocument(path);
  // Must follow the reading, since it collects the files of the layers now in memory. If reading
  // throws, none of the cleaning below takes place.
  NoteCommitted(path);
  UCFilePath pageFolder, layerFolder;
  path.GetFolderPath(pageFolder);
  layerFolder = pageFolder;
  layerFolder.CatSubPath(m_layerFolderName.GetStr());
  // What a save another document runs, or failed and still holds, has written stays.
  if (QVSaveJournal::IsHeld(layerFolder, qvFileNameOf(path))) return opened;
  UCReplacementFile::RemoveStaleIn(NativeOf(pageFolder));
  UCReplacementFile::RemoveStaleIn(NativeOf(layerFolder));
  // Read in part, the page does not know every file its unread layers list: the journal waits for a
  // whole reading.
  if (!m_partialRead) {
    // The names the page uses are passed only if every listed file is there; otherwise a null
    // pointer tells the journal that the list cannot be relied on to judge what is garbage.
    const std::vector<UCString> listed = CommittedNames();
    QVSaveJournal::Settle(layerFolder, qvFileNameOf(path), ListIsWhole(layerFolder, m_listed) ? &listed : nullptr);
  }
  return opened;
}

void QVPageDocument::NoteCommitted(const UCFilePath &pageFile) {
  // Records what the page file on disk uses: its path, the layer folder's name, the names it lists
  // and the files of the layers in memory. A later save compares against this to find out whether
  // the file is still the one this page knows.
  m_committedPath = pageFile;
  UCString folderName;
  std::vector<UCString> names;
  if (ListEntries(pageFile, folderName, names) && qvIsPlainLayerName(folderName)) {
    m_layerFolderName = folderName;
    m_listed = names;
  } else {
    // If the list cannot be read, the former folder name stays and just the listed names are
    // dropped, so paths can still be built.
    m_listed.clear();
  }
  m_committedFiles.clear();
  qvCollectLayerFiles(m_layers, m_committedFiles);
  UCFilePath layerFolder;
  pageFile.GetFolderPath(layerFolder);
  layerFolder.CatSubPath(m_layerFolderName.GetStr());
  // Kept entries have no layer in memory, so their files would be missing from the collection
  // above. Without them a save could take those files for unused.
  for (const KeptEntry &k : m_kept) {
    UCFilePath file(layerFolder);
    file.CatSubPath(k.fileName.GetStr());
    m_committedFiles.push_back(file);
  }
}

std::vector<UCString> QVPageDocument::CommittedNames() const {
  UCFilePath layerFolder;
  m_committedPath.GetFolderPath(layerFolder);
  layerFolder.CatSubPath(m_layerFolderName.GetStr());
  // Joins the names listed on disk with the noted files that lie in the layer folder. Either
  // source can know a file that the other does not, and a name in both appears once.
  std::vector<UCString> names = m_listed;
  for (const UCString &name : NamesIn(m_committedFiles, layerFolder)) AddName(names, name);
  return names;
}

// A save as over an existing page file replaces that page: it takes the page's layer folder, and the
// page's files become candidates for deletion, all but those another page file beside it lists.
void QVPageDocument::PrepareOverwrite(const UCFilePath &target, SaveState &state, std::vector<UCString> &listed,
                                      bool &readable) {
  UCString folderName;
  const bool whole = ReadFileNames(target, folderName, listed);
  // No usable folder name means the old page's files cannot be found. The save then takes a free
  // folder and has no candidates for deletion, and the state counts as readable only if there was
  // no file at all.
  if (!qvIsPlainLayerName(folderName)) {
    state.folderName = FreeLayerFolderName(target);
    listed.clear();
    readable = !target.IsExistence();
    return;
  }
  state.folderName = folderName;
  readable = whole;
  // From here on, each early return leaves purge unset. Files are offered for deletion only after
  // the target and all page files that may share its folder have been read.
  if (!whole || m_notDeleteLayer) return;
  UCFilePath pageFolder;
  target.GetFolderPath(pageFolder);
  std::vector<UCString> others;
  UCFindFile find;
  for (int more = find.First(pageFolder); more; more = find.Next()) {
    if (find.IsFolder() || find.IsParentFolder()) continue;
    const UCFilePath file(find.GetFilePath());
    // Passes over files that are not pages, and the target itself, whose names would otherwise
    // protect all of its own files.
    if (!file.IsExtensionFile("qpg") || std::strcmp(file, target) == 0) continue;
    UCString otherFolder;
    std::vector<UCString> names;
    const bool otherWhole = ReadFileNames(file, otherFolder, names);
    // A page that names another layer folder cannot share these files. One whose folder name is
    // empty is not ruled out and goes on to the next test.
    if (!otherFolder.IsEmpty() && std::strcmp(otherFolder.GetStr(), folderName.GetStr()) != 0) continue;
    // A page file beside it that cannot be read may list any of the files.
    if (!otherWhole) return;
    others.insert(others.end(), names.begin(), names.end());
  }
  find.Close();
  // If the old page lists a, b and c and a neighbour lists b, then a and c become candidates and b
  // stays.
  for (const UCString &name : listed)
    if (!HasName(others, name)) state.candidates.push_back(name);
  state.purge = true;
}

int QVPageDocument::OnSaveDocument(UCFilePath *path) {
  // A null path saves in place, a given path saves elsewhere or as a copy. The order is: find out
  // what the target uses, open a journal, write through the base class, and then delete what is no
  // longer used. Deleting last means a failed save still leaves the old page with its files.
  UCFilePath current;
  GetDocumentFilePath(current);
  const UCFilePath target = path ? *path : current;
  // Without a path there is no folder to prepare or journal to keep, so the base class handles the
  // call alone.
  if (target.IsEmpty()) return QVDocument::OnSaveDocument(path);
  const bool copy = IsCopySave() != 0;
  UCFilePath pageFolder;
  target.GetFolderPath(pageFolder);
  SaveState state;
  // What the committed file at the target uses in its layer folder: when it is the page file this
  // page read or last saved, as then noted; else read whole from disk.
  std::vector<UCString> listed;
  bool readable = false;
  if (path) {
    PrepareOverwrite(target, state, listed, readable);
  } else {
    state.folderName = m_layerFolderName;
    UCString diskFolder;
    std::vector<UCString> diskListed;
    // The file must be the one noted and still list the same names in the same order under the
    // same folder. If something else has written it since, its files are not this page's to
    // remove.
    const bool own = std::strcmp(target, m_committedPath) == 0 && ListEntries(target, diskFolder, diskListed) &&
                     std::strcmp(diskFolder.GetStr(), m_layerFolderName.GetStr()) == 0 && diskListed == m_listed;
    // A page read in part does not know the files of all its layers, so it takes the other branch,
    // which sets neither purge nor candidates.
    if (own && !m_partialRead) {
      listed = CommittedNames();
      UCFilePath layerFolder(pageFolder);
      layerFolder.CatSubPath(state.folderName.GetStr());
      readable = ListIsWhole(layerFolder, m_listed);
      // Only the files of the page file read or last saved here are this page's to delete.
      state.purge = readable && !m_notDeleteLayer;
      if (state.purge) state.candidates = listed;
    } else {
      UCString folderName;
      // A target that does not exist is readable with an empty list: nothing there can be lost. If
      // it exists but names another folder, the list says nothing about the folder written to, and
      // the next line withdraws the claim.
      readable = ReadFileNames(target, folderName, listed) || !target.IsExistence();
      if (target.IsExistence() && std::strcmp(folderName.GetStr(), state.folderName.GetStr()) != 0) readable = false;
    }
  }
  state.layerFolder = pageFolder;
  state.layerFolder.CatSubPath(state.folderName.GetStr());
  if (!state.layerFolder.IsExistence()) state.layerFolder.CreateFolder();

  // What the page in memory uses is never removed by the settling, and what it will list again stays
  // journaled as new until a commit lists it.
  std::vector<UCFilePath> inUse;
  // Collected before writing, because saving may give layers new files. The names in the target
  // folder are handed to the journal as claimed.
  qvCollectLayerFiles(m_layers, inUse);
  std::vector<UCString> claimed = NamesIn(inUse, state.layerFolder);
  if (!path)
    for (const KeptEntry &k : m_kept) AddName(claimed, k.fileName);
  // A journal left by a failed save goes into the new one, so the files that save wrote are still
  // accounted for. This holds for saving in place; saving elsewhere leaves the old journal where
  // it is until it has succeeded.
  std::unique_ptr<QVSaveJournal> held;
  if (!path) held = std::move(m_heldJournal);
  auto journal = std::make_unique<QVSaveJournal>(state.layerFolder, qvFileNameOf(target),
                                                 readable ? &listed : nullptr, claimed, claimed, std::move(held));
  state.journal = journal.get();
  // Only now that this save holds the journal: a save another document runs keeps its temporaries.
  UCReplacementFile::RemoveStaleIn(NativeOf(pageFolder));
  UCReplacementFile::RemoveStaleIn(NativeOf(state.layerFolder));
  // Points at a local variable, so both ways out must reset it, the catch block as well as the
  // normal path.
  m_save = &state;
  int saved = 0;
  try {
    QVSaveJournal::Scope scope(*journal);
    saved = QVDocument::OnSaveDocument(path);
  } catch (...) {
    // The journal stays, held while this page lives: the next save or, once the page is gone, the
    // next open removes what this save made and the page does not use. The layers written count as
    // saved, so the page itself keeps the change unsaved.
    m_save = nullptr;
    if (!path) m_heldJournal = std::move(journal);
    PushModify();
    throw;
  }
  m_save = nullptr;
  // Reached only when the base class did not throw, so the new page file is in place before files
  // it no longer needs are removed.
  for (const UCFilePath &file : state.obsolete) file.Delete();
  // A copy leaves the page tied to its old file, so the folder name and the committed state change
  // only for a real save.
  if (!copy) {
    m_layerFolderName = state.folderName;
    UCFilePath committed;
    GetDocumentFilePath(committed);
    NoteCommitted(committed);
    // Saved elsewhere, the page no longer uses what a failed save at its old path wrote.
    if (path) m_heldJournal.reset();
    std::vector<UCFilePath> now;
    qvCollectLayerFiles(m_layers, now);
    const std::vector<UCString> listedNow = CommittedNames();
    // These names were taken over from the failed save before. One that the new page file does not
    // list and no layer in memory uses has no further purpose and is deleted.
    for (const UCString &name : journal->Carried()) {
      UCFilePath file(state.layerFolder);
      file.CatSubPath(name.GetStr());
      if (!HasName(listedNow, name) && !qvContainsPath(now, file)) file.Delete();
    }
  }
  // Ends the journal last. If the work stops before this line, the journal is still there for the
  // next opening to settle.
  journal->Finish();
  return saved;
}

void QVPageDocument::Serialize(UCArchive &ar) {
  if (ar.IsLoading()) {
    Read(ar);
  } else {
    Write(ar);
  }
}

int QVPageDocument::OnSaveAndRefreshTumbnail(UCFilePath *path) {
  // Without a save that returns 1 no thumbnail is made, so the picture does not run ahead of the
  // page file. An exception from the save passes through.
  if (OnSaveDocument(path) != 1) return 0;
  const QVMain *main = QVMain::GetMain();
  // Beside the file written: a copy saved elsewhere keeps the page's own path.
  CreateThumbnailFile(RevisionThumbResolution2(main ? main->m_thumbnailSizeMode : 0), path && !path->IsEmpty() ? path : nullptr);
  return 1;
}

void QVPageDocument::CreateThumbnailFile(double resolution, const UCFilePath *path) {
  UCFilePath target;
  // A given path is the page file's path, not the picture's. Without one the page's own is used,
  // and a page with no path gets no thumbnail.
  if (path) {
    target = *path;
  } else if (!GetDocumentFilePath(target)) {
    return;
  }
  if (target.IsEmpty()) return;
  // The picture lies beside the page under the same name: page.qpg gives page.jpg.
  target.ChangeExtension("jpg");
  // A thumbnail that cannot be made is simply not written.
  try {
    QVLayerArray array(0);
    CreateRenderArray(array, m_layers, nullptr, 0, 0, 1, 1, 1, 0);
    // Ruler layers do not belong in the picture. The 0 takes them out of this temporary list
    // without deleting them, since they still belong to the page, and going downward keeps the
    // remaining indexes valid.
    for (int i = array.GetCount() - 1; i >= 0; --i)
      if (array.GetLayer(i)->GetLayerCategory() == QVKIND_RULER) array.Delete(i, 0);
    // The deleter is given because RenderPreview hands over an image that has to go back through
    // DeleteOffscreen, also when writing the JPEG throws.
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> preview(RenderPreview(resolution, &array, nullptr, 0),
                                                                     UCVOffscreen::DeleteOffscreen);
    const QVMain *main = QVMain::GetMain();
    qvOffscreenToJPEG(target, main ? main->m_productCode : 0, preview.get(), 100);
  } catch (const UCException &) {
  } catch (const std::bad_alloc &) {
  }
}

void QVPageDocument::RenderPreview(UCVOffscreen *image, QVLayerArray *array, const UCRect *rect, int flag) {
  UCWaitCursor wait;
  const double res = image->GetResolution();
  const double base = m_pageInfo.GetBaseResolution(), offset = m_pageInfo.GetOffsetResolution();
  int width = m_pageInfo.GetWidth().GetAsPixel(res), height = m_pageInfo.GetHeight().GetAsPixel(res);
  UCPoint origin(0, 0);
  // The rectangle is in base pixels and its size is scaled to the image: 800 wide at 600 dpi gives
  // 100 at 75 dpi. Its corner becomes the origin in offset resolution, a scale of its own. Without
  // a rectangle the whole page is drawn.
  if (rect && base > 0) {
    width = static_cast<int>(rect->Width() * res / base);
    height = static_cast<int>(rect->Height() * res / base);
    origin = UCPoint(static_cast<int>(rect->left * offset / base), static_cast<int>(rect->top * offset / base));
  }
  // The lock is held over the whole loop, as the image is drawn block by block.
  UCVOffscreenAutoLock lock(image, 1);
  UCBlockGetter blocks(image, UCRect(0, 0, width, height), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    _RENDERLAYERINFO info;
    info.targetRect = piece;
    info.origin = origin;
    info.renderFlags = flag ? QVRENDER_NO_PAGE_VIEW | QVRENDER_MASK_AS_IMAGE : QVRENDER_NO_PAGE_VIEW;
    // A null array means the page's own layers.
    QVRender::BlockRender(image, array ? array : &m_layers, info, nullptr);
  }
}

UCVOffscreen *QVPageDocument::RenderPreview(double resolution, QVLayerArray *array, const UCRect *rect, int flag) {
  // The size is worked out by the same formula as in the overload that draws, so the area drawn
  // there fits the image made here. The caller receives the image and must release it with
  // DeleteOffscreen.
  int width = m_pageInfo.GetWidth().GetAsPixel(resolution), height = m_pageInfo.GetHeight().GetAsPixel(resolution);
  const double base = m_pageInfo.GetBaseResolution();
  if (rect && base > 0) {
    width = static_cast<int>(rect->Width() * resolution / base);
    height = static_cast<int>(rect->Height() * resolution / base);
  }
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    // The new image is filled with white first, so places no layer covers come out as paper.
    image->RectFill(image->GetRect(), 0, UCVOffscreen::ccrWhite32Bit);
  }
  RenderPreview(image.get(), array, rect, flag);
  return image.release();
}

namespace {
// Declared ahead because the two functions call each other: a layer may hold a list, and its
// members may hold further ones.
void MoveLayerFiles(QVLayerArray &layers, const UCFilePath &layerFolder);

// Changes the paths the layers remember; no file on disk is moved here. The file name stays, so
// /a/layer/x becomes /b/layer/x when the page goes from /a to /b. A layer without a path keeps
// none.
void MoveLayerFile(QVLayer *layer, const UCFilePath &layerFolder) {
  UCFilePath own;
  if (layer->GetDocumentFilePath(own) && !own.IsEmpty()) {
    UCFilePath moved(layerFolder);
    moved.CatSubPath(qvFileNameOf(own).GetStr());
    layer->SetDocumentFilePath(moved);
  }
  if (QVLayerArray *members = layer->GetLayerArray()) MoveLayerFiles(*members, layerFolder);
  // An unknown layer can wrap the layer it was read from, which has a path of its own that must
  // follow too.
  if (auto *unknown = dynamic_cast<QVUnknownLayer *>(layer); unknown && unknown->GetOrgLayer())
    MoveLayerFile(unknown->GetOrgLayer(), layerFolder);
}

void MoveLayerFiles(QVLayerArray &layers, const UCFilePath &layerFolder) {
  for (int i = 0; i < layers.GetCount(); ++i) MoveLayerFile(layers.GetLayer(i), layerFolder);
}
}  // namespace

void QVPageDocument::ChangePageFilePath(const UCFilePath &path) {
  UCFilePath folder;
  path.GetFolderPath(folder);
  folder.CatSubPath(m_layerFolderName.GetStr());
  // The layer folder is created if needed, so the new paths have a folder to lie in.
  if (!folder.IsExistence()) folder.CreateFolder();
  MoveLayerFiles(m_layers, folder);
  // The noted files and the committed path must follow the layers. With old paths left in them,
  // the next save would not recognise the page file as its own or find its names in the layer
  // folder.
  for (UCFilePath &file : m_committedFiles) {
    UCFilePath moved(folder);
    moved.CatSubPath(qvFileNameOf(file).GetStr());
    file = moved;
  }
  // An empty path means there is nothing to follow, and it has to stay empty.
  if (!m_keptFolder.IsEmpty()) m_keptFolder = folder;
  if (!m_committedPath.IsEmpty()) m_committedPath = path;
  SetDocumentFilePath(path);
}

// ---- making pages ---------------------------------------------------------------------------------

void QVPageDocument::CreateNewPage(const QVPageInfo &info, int defaultLayers) {
  m_pageInfo = info;
  try {
    const double base = m_pageInfo.GetBaseResolution();
    // The grid goes in first and so lies lowest, with the tombow over it. Either may be null if
    // its creation failed, and the page is then built without it.
    QVLayer *grid = CreateNewLayer(0, 0, 2, base, nullptr, QVKIND_GRID, 0xFFFFFFFFu);
    if (grid) InsertLayer(grid, -1, 0);
    QVLayer *tombow = CreateNewLayer(0, 0, 2, base, nullptr, QVKIND_TOMBOW, 0xFFFFFFFFu);
    if (tombow) InsertLayer(tombow, -1, 0);
    if (defaultLayers) {
      AddDefaultImageLayer();
    } else if (tombow) {
      // Without image layers the tombow is made current, so the page still has a current layer.
      SetCurrentLayer(tombow);
    }
  } catch (...) {
    // A half-built page is emptied before the error goes on. The page information set above stays.
    m_layers.Clear();
    throw;
  }
}

void QVPageDocument::AddDefaultImageLayer() {
  // The sketch layer lies under the main one and has printability 2, the main one 1. If the sketch
  // cannot be made, the main layer is still tried.
  if (QVLayer *sketch = CreateNewLayer(0, 0, 1, 0, nullptr, QVKIND_RASTER_V3, 2)) {
    sketch->SetPrintability(2);
    sketch->Colorize(1);
    InsertLayer(sketch, -1, 0);
    // Inserting at the layer's own index pushes the layer up by one, which puts the ruler directly
    // beneath it: with the sketch at 2, the ruler takes 2 and the sketch moves to 3.
    if (QVLayer *ruler = sketch->CreateLowerRuler(QVKIND_RULER)) InsertLayer(ruler, m_layers.GetIndex(sketch), 0);
  }
  const QVMain *main = QVMain::GetMain();
  // 0 leaves the depth to the new layer's own preset. Just the setting 1 makes the page's depth
  // decide.
  const int bits = main && main->m_useDocBitCount == 1 ? GetDefBitCount() : 0;
  _LAYER_PROP preset;
  if (main) main->GetLayerProperty(preset, kPresetMainRaster);
  QVLayer *layer = CreateNewLayer(0, 0, bits, 0, nullptr, QVKIND_RASTER_V3, 1);
  if (!layer) return;
  layer->SetPrintability(1);
  if (layer->GetBitCount() == 8) layer->SetMonoTraceType(static_cast<int>(preset.monoTraceType), preset.threshold);
  layer->Select(1);
  InsertLayer(layer, -1, 1);
  if (QVLayer *ruler = layer->CreateLowerRuler(QVKIND_RULER)) InsertLayer(ruler, m_layers.GetIndex(layer), 0);
  SetCurrentLayer(layer);
}

int QVPageDocument::CreateNewPageFromOffscreen(UCVOffscreen *image, const char *name, int32_t structure) {
  const int width = image->GetWidth(), height = image->GetHeight();
  // Images under 256 pixels on either side are refused with 0, before the page or the image has
  // been changed.
  if (width < 256 || height < 256) return 0;
  int resolution = static_cast<int>(image->GetResolution());
  // An odd resolution is raised to the next even one, 299 to 300, and then held between 72 and
  // 1200. The result is written back to the caller's image, so image, page and layer agree and a
  // pixel of the image is a pixel of the layer.
  if (resolution & 1) ++resolution;
  resolution = resolution > 1200 ? 1200 : resolution < 72 ? 72 : resolution;
  image->SetResolution(resolution);

  QVPageInfo info;
  info.SetUnit(0);
  info.SetBaseResolution(resolution);
  info.SetPageSize(UCLength(width, 0, resolution), UCLength(height, 0, resolution));
  info.SetStructure(structure, 1);
  info.EnableDimension(0);
  info.ModifyPageMode(QVPAGEMODE_BITS_MASK, QVPAGEMODE_BITS_32);
  info.SetAlignPageSize();
  CreateNewPage(info, 0);
  for (int i = 0; i < m_layers.GetCount(); ++i) {
    QVLayer *layer = m_layers.GetLayer(i);
    // Grid and tombow exist as on other pages but are hidden, so the picture is seen without marks
    // over it.
    if (layer->GetLayerType() == QVKIND_TOMBOW || layer->GetLayerType() == QVKIND_GRID) layer->SetVisibility(0);
  }

  // Owned here until inserted, so an exception while copying the image frees the layer.
  std::unique_ptr<QVLayer> layer(CreateNewLayer(0, 0, 32, resolution, name, QVKIND_RASTER_V3, 1));
  if (!layer || !layer->GetOffscreenImage()) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
  if (layer->GetBitCount() == 8) layer->SetMonoTraceType(0, -1);
  layer->GetOffscreenImage()->Copy(0, 0, width, height, image, 0, 0, 0);
  std::unique_ptr<QVLayer> ruler(layer->CreateLowerRuler(QVKIND_RULER));
  // The layer is released to the page first, because the ruler's place is found from the index the
  // layer has in the list.
  QVLayer *raw = layer.release();
  InsertLayer(raw, -1, 1);
  if (ruler) InsertLayer(ruler.release(), m_layers.GetIndex(raw), 0);
  return 1;
}

// ---- layers ---------------------------------------------------------------------------------------

QVLayer *QVPageDocument::CreateNewLayer(int width, int height, int bitCount, double resolution, const char *name,
                                        uint32_t kind, uint32_t printability) {
  // The layer is returned without being put in the page: the caller inserts or deletes it. Null
  // means that the kind is not known or that creating it failed.
  QVLayer *layer = QVLayer::CreateLayer(kind, printability, this, 0);
  if (!layer) return nullptr;
  const QVMain *main = QVMain::GetMain();
  try {
    // A new layer starts from the preset of its kind.
    const bool ownPrintability = (kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3) &&
                                 (printability == 1 || printability == 2);
    // The mask switches off one part of the reset: a bitmap or raster layer asked for with
    // printability 1 or 2 keeps it, while the rest of the preset is still applied.
    if (main) layer->ResetProperty(ownPrintability ? ~uint32_t{QVPROP_RESET_PRINTABILITY} : ~uint32_t{0});
    const UCString layerName = name && *name ? UCString(name) : layer->GetName();
    const double base = m_pageInfo.GetBaseResolution();
    double res = resolution;
    // With no resolution given, the layer's preset is moved to the nearest of the page's own
    // resolutions and is not allowed above the base.
    if (res == 0) res = std::fmin(RevisionResolution(layer->GetResolution()), base);
    int bits = bitCount ? bitCount : layer->GetBitCount();
    // These kinds use the base resolution cut to a whole number, whatever the caller passed: 350.5
    // becomes 350.
    if (kind == QVKIND_SELECT_AREA || kind == QVKIND_VECTOR || kind == QVKIND_REVERSE || kind == QVKIND_MASK)
      res = std::floor(base);
    int w = width, h = height;
    // If either side is 0 both are replaced, and the layer covers the page at the resolution just
    // chosen.
    if (w == 0 || h == 0) {
      w = m_pageInfo.GetWidth().GetAsPixel(res);
      h = m_pageInfo.GetHeight().GetAsPixel(res);
    }
    switch (kind) {
      case QVKIND_TOMBOW:
        if (auto *tombow = dynamic_cast<QVTombowLayer *>(layer)) tombow->Create(layerName);
        break;
      case QVKIND_GRID:
        if (auto *grid = dynamic_cast<QVGridLayer *>(layer))
          grid->Create(UCLength(0, 2, base), UCLength(0, 2, base), UCLength(10, 2, base), 4, layerName);
        break;
      case QVKIND_GUIDE:
        if (auto *guide = dynamic_cast<QVGuideLayer *>(layer)) guide->Create(nullptr, 0, layerName);
        break;
      case QVKIND_RULER:
      case QVKIND_FRAME_LINE:
        // A frame-line layer starts with the page's base frame and its image built.
        layer->Create(0, 0, 0, base, layerName);
        layer->SetName(layerName.GetStr());
        break;
      case QVKIND_TEXT:
        layer->SetResolution(res);
        layer->SetName(layerName.GetStr());
        break;
      case QVKIND_MASK:
        layer->Create(w, h, 1, res, layerName);
        break;
      // Tone layers take name and resolution from a preset of their own, so a size that was left
      // open has to be worked out again at that resolution.
      case QVKIND_TONE: {
        _LAYER_PROP tone;
        if (main) main->GetLayerProperty(tone, kPresetTone);
        const UCString toneName = name && *name ? UCString(name) : tone.name;
        const double toneRes = resolution ? resolution : tone.resolution;
        if (width == 0 || height == 0) {
          w = m_pageInfo.GetWidth().GetAsPixel(toneRes);
          h = m_pageInfo.GetHeight().GetAsPixel(toneRes);
        }
        layer->Create(w, h, bits, toneRes, toneName);
        layer->SetName(toneName.GetStr());
        if (bits == 8) layer->CreateGrayTone();
        break;
      }
      case QVKIND_BITMAP:
      case QVKIND_RASTER_V3:
      case QVKIND_VECTOR:
      case QVKIND_SELECT_AREA:
      case QVKIND_TEMPLATE:
      case QVKIND_FOLDER:
      case QVKIND_TEXT_FOLDER:
      case QVKIND_VECTOR_V4:
      case QVKIND_ADJUSTMENT:
      case QVKIND_FRAME_FOLDER:
        layer->Create(w, h, bits, res, layerName);
        // Kinds that keep no image take the name all the same.
        layer->SetName(layerName.GetStr());
        break;
      // Other kinds are returned as CreateLayer made them, with the preset applied and no image
      // created here.
      default:
        break;
    }
  } catch (const UCException &) {
    // An error of the library or a lack of memory becomes null, so callers must test the result
    // and need not catch these two.
    delete layer;
    return nullptr;
  } catch (const std::bad_alloc &) {
    delete layer;
    return nullptr;
  }
  return layer;
}

int QVPageDocument::InsertLayer(QVLayer *layer, int index, int makeCurrent) {
  // Inserting can change the current layer, and a second change may follow. Callbacks are held
  // back until both are done, so a listener does not see the state in between.
  QVCallbackLocker lock(&m_layers);
  QVLayer *remembered = m_layers.GetCurrentLayer();
  const int at = m_layers.Insert(layer, index, 1);
  if (makeCurrent) {
    m_layers.SetCurrentLayer(layer, 0, 0);
  } else if (remembered && m_layers.GetCurrentLayer() != remembered) {
    // Makes the layer that was current before the call current again, if the insertion moved the
    // choice elsewhere.
    m_layers.SetCurrentLayer(remembered, 0, 0);
  }
  lock.Unlock(&m_layers);
  return at;
}

int QVPageDocument::InsertLayer(const QVLayerPtrArray &layers, int index, int makeCurrent) {
  if (layers.GetSize() == 0) return -1;
  int first = -1, at = index;
  for (int i = 0; i < layers.GetSize(); ++i) {
    // Each layer goes in at the index of the one before and pushes it up, so the first of the
    // array ends on top. For a, b, c at 5, a ends at 7, b at 6 and c at 5.
    at = InsertLayer(layers[i], at, makeCurrent);
    if (i == 0) first = at;
  }
  return first;
}

int QVPageDocument::InsertLayer(QVLayer *layer, QVLayer *replace, QVLayer *above) {
  int at = -1;
  QVLayer *reference = nullptr;
  // The layer named in replace is not removed here: the new one takes its index and so lies
  // directly beneath it. With above, it goes one place higher. If neither is found in the list, -1
  // puts it at the top.
  if (replace && m_layers.IsContainLayer(replace)) {
    reference = replace;
    at = m_layers.GetIndex(replace);
  } else if (!replace && above && m_layers.IsContainLayer(above)) {
    reference = above;
    at = m_layers.GetIndex(above) + 1;
  }
  // The indent is copied before inserting, so the new layer joins the same folder level as its
  // neighbour.
  if (reference) layer->SetPaletteIndent(reference->GetPaletteIndent());
  return InsertLayer(layer, at, 0);
}

int QVPageDocument::DeleteLayer(QVLayer *layer, int deleteLayer) {
  // A layer that is not in the page's list is left alone, and the result is 1 all the same. The
  // second argument says whether the layer itself is deleted or just taken out of the list.
  if (m_layers.IsContainLayer(layer)) m_layers.Delete(layer, deleteLayer);
  return 1;
}

QVLayer *QVPageDocument::LayerOpenAfter(QVLayer *layer, int &converted) {
  // An unknown layer stays as the wrapper; just its original is read into it.
  if (auto *unknown = dynamic_cast<QVUnknownLayer *>(layer)) {
    unknown->ReadOrgLayer();
    return layer;
  }
  // A tone layer of type 7 is turned into a raster layer. The caller must go on with the returned
  // pointer, since the old layer is deleted then.
  if (layer->GetLayerType() == QVKIND_TONE && layer->GetToneType() == 7) {
    std::unique_ptr<QVLayer> raster(QVLayer::CreateLayer(QVKIND_RASTER_V3, 1, this, 0));
    auto *v3 = dynamic_cast<QVRasterV3Layer *>(raster.get());
    if (!v3) return layer;
    // The old layer supplies the contents, so it may be deleted only after the conversion. If this
    // throws, it is still there and the new one is freed.
    v3->ConvertFromGrayTone(*layer);
    delete layer;
    converted = 1;
    return raster.release();
  }
  return layer;
}

void QVPageDocument::AddRulerInLayer() {
  // Goes from the top down because each ruler is inserted at i, which shifts just the layers
  // already visited. A layer that has something indented beneath it gets no ruler.
  for (int i = m_layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *layer = m_layers.GetLayer(i);
    if (layer->IsBitmapFolderLayer() != 1 || m_layers.GetLowerIndentLayer(layer, 0) != 0) continue;
    if (QVLayer *ruler = layer->CreateLowerRuler(QVKIND_RULER)) m_layers.SimpleInsert(ruler, i);
  }
}

// ---- queries --------------------------------------------------------------------------------------

int QVPageDocument::GetHaveTitleText() const {
  // The kinds form pairs four apart, left half and right half of a spread: 1 and 5, 4 and 8. A
  // spread counts as having a title if either half has one. The two queries below follow the same
  // pattern with 2 and 6, and with 3 and 7.
  for (int i = 0; i < m_layers.GetCount(); ++i)
    if (IsStoryText(m_layers.GetLayer(i), {1, 4, 5, 8})) return 1;
  return 0;
}

int QVPageDocument::GetHaveNombreText() const {
  for (int i = 0; i < m_layers.GetCount(); ++i)
    if (IsStoryText(m_layers.GetLayer(i), {2, 6})) return 1;
  return 0;
}

int QVPageDocument::GetHavePageNumberText() const {
  for (int i = 0; i < m_layers.GetCount(); ++i)
    if (IsStoryText(m_layers.GetLayer(i), {3, 7})) return 1;
  return 0;
}

int QVPageDocument::GetHaveUnknownLayer() const {
  for (int i = 0; i < m_layers.GetCount(); ++i) {
    QVLayer *layer = m_layers.GetLayer(i);
    if (layer->GetLayerType() == QVKIND_UNKNOWN) return 1;
    // Looks one level into group layers. An unknown layer in a group inside a group is not found
    // here.
    if (layer->IsGroupLayer()) {
      const QVLayerArray *members = layer->GetLayerArray();
      for (int j = 0; members && j < members->GetCount(); ++j)
        if (members->GetLayer(j)->GetLayerType() == QVKIND_UNKNOWN) return 1;
    }
  }
  return 0;
}

int QVPageDocument::GetContainLayerCount() const {
  // A layer reports how many layers it contains, so the sum can differ from the number of entries
  // in the list.
  int n = 0;
  for (int i = 0; i < m_layers.GetCount(); ++i) n += m_layers.GetLayer(i)->GetContainLayerCount();
  return n;
}

double QVPageDocument::GetContainLayerResolution() const {
  // The result is the highest resolution of the layers, or 0 for a page without layers.
  double best = 0;
  for (int i = 0; i < m_layers.GetCount(); ++i)
    best = std::fmax(best, m_layers.GetLayer(i)->GetContainLayerResolution(0));
  return best;
}

int QVPageDocument::GetContainLayerFrame() const { return m_layers.GetTypeCount(QVKIND_FRAME_GROUP) > 0; }

int QVPageDocument::CanCreatePageFrame() const {
  // A spread is refused outright, whatever layers it has. A single page needs at least one frame
  // layer that is in effect visible.
  if (m_pageInfo.GetStructure() == 0) return 0;
  for (int i = 0; i < m_layers.GetCount(); ++i) {
    const QVLayer *layer = m_layers.GetLayer(i);
    const uint32_t kind = layer->GetLayerType();
    if ((kind == QVKIND_FRAME_LINE || kind == QVKIND_FRAME_FOLDER) && layer->IsEssentialVisibility()) return 1;
  }
  return 0;
}

double QVPageDocument::RevisionResolution(double resolution) const {
  const double own[] = {m_pageInfo.GetBaseResolution(), m_pageInfo.GetLowResolution(),
                        m_pageInfo.GetLowerResolution(), m_pageInfo.GetLowestResolution()};
  double best = own[0];
  for (double r : own) {
    if (r == resolution) return r;
    // The comparison is strict, so at equal distance the earlier and usually larger value stays:
    // 450 between 600 and 300 gives 600.
    if (std::fabs(r - resolution) < std::fabs(best - resolution)) best = r;
  }
  return best;
}

double QVPageDocument::RevisionThumbResolution(double resolution) const {
  const double lowest = m_pageInfo.GetLowestResolution();
  // Steps down to a full, half or quarter share of the lowest resolution. With 150 as the lowest,
  // 200 gives 150, 100 gives 75 and 50 gives 37.5, which is also the floor for smaller requests.
  if (resolution >= lowest) return lowest;
  if (resolution >= lowest / 2) return lowest / 2;
  return lowest / 4;
}

double QVPageDocument::RevisionThumbResolution2(int small) const {
  const double lowest = m_pageInfo.GetLowestResolution(), base = m_pageInfo.GetBaseResolution();
  const auto fit = [lowest](double limit) {
    if (lowest <= limit) return lowest;
    if (lowest / 2 <= limit) return lowest / 2;
    return lowest / 4;
  };
  double r = fit(small ? 37.5 : 75);
  if (!small) {
    const double m = fit(37.5);
    // Keeps the normal thumbnail larger than the small one. With a lowest resolution of 300 both
    // limits end at 75, so the normal one is doubled to 150.
    if (r <= m) r = 2 * m;
  }
  // A small page would give a tiny picture, so the resolution is doubled up to three times until
  // one side reaches about 100 pixels. A page of one inch has 75 pixels at 75 dpi and is returned
  // at 150. The base resolution is the limit.
  for (int i = 0; i < 3; ++i) {
    if (m_pageInfo.GetWidth().GetAsPixel(r) >= 100 || m_pageInfo.GetHeight().GetAsPixel(r) > 100) return r;
    r *= 2;
    if (r >= base) return base;
  }
  return r;
}

UCPointD QVPageDocument::PageToUnit(const UCPoint &point, int32_t unit) const {
  // Unit 0 is pixels, so the values pass through without a conversion.
  if (unit == 0) return UCPointD(point.x, point.y);
  const double base = m_pageInfo.GetBaseResolution();
  return UCPointD(UCLength(point.x, 0, base).GetAs(unit), UCLength(point.y, 0, base).GetAs(unit));
}

UCRectD QVPageDocument::PageToUnit(const UCRect &rect, int32_t unit) const {
  // Each corner is converted by itself, so width and height follow from the converted corners.
  const UCPointD a = PageToUnit(UCPoint(rect.left, rect.top), unit);
  const UCPointD b = PageToUnit(UCPoint(rect.right, rect.bottom), unit);
  return UCRectD(a.x, a.y, b.x, b.y);
}

// ---- print settings -------------------------------------------------------------------------------

int QVPageDocument::GetPrintSettings(QVPrintSettings &out) const {
  // As long as no settings were given to the page, the result is 0 and the caller's object stays
  // as it was.
  if (!m_printSettingsRegistered) return 0;
  m_printSettings->CopyForDocument(out, 0);
  return 1;
}

void QVPageDocument::SetPrintSettings(const QVPrintSettings &settings) {
  // The comparison must come before the copy, which would make both equal. The first settings
  // count as a change even if they match the defaults.
  if (!m_printSettingsRegistered || settings.CompForDocument(*m_printSettings) == 1) PushModify();
  settings.CopyForDocument(*m_printSettings, 0);
  m_printSettingsRegistered = 1;
}

void QVPageDocument::ClearPaperSettings() { ClearPaperSettings(0, 0, 0.0, ""); }

void QVPageDocument::ClearPaperSettings(int32_t paper1, int32_t paper2, double paperValue, const char *printer) {
  // Clears first and fills in the given values afterwards, since the other order would wipe them.
  // This does not mark the page as modified or register the settings. A null printer name is
  // stored as an empty one.
  m_printSettings->ClearPaperSettings();
  m_printSettings->m_paperWidth = paper1;
  m_printSettings->m_paperHeight = paper2;
  m_printSettings->m_paperResolution = paperValue;
  m_printSettings->m_printerName = printer ? printer : "";
}

int QVPageDocument::GetParentStoryFile(UCFilePath &out) {
  // A new page has no file yet, so no story can list it.
  if (IsNewDocument()) return 0;
  UCFilePath page, pageFolder, storyFolder;
  GetDocumentFilePath(page);
  // A story file lies two levels up: for s/page0001/page.qpg the folder searched is s.
  page.GetFolderPath(pageFolder);
  pageFolder.GetFolderPath(storyFolder);
  UCFindFile find;
  for (int more = find.First(storyFolder); more; more = find.Next()) {
    if (find.IsFolder() || find.IsParentFolder()) continue;
    UCFilePath file = find.GetFilePath();
    if (!file.IsExtensionFile("qst")) continue;
    // Each story file is opened in full to compare its entries, so the cost grows with the number
    // of stories in the folder. The first one that lists this page is returned.
    QVStoryDocument story;
    try {
      if (!story.OnOpenDocument(file)) continue;
    } catch (const UCException &) {
      continue;  // a damaged story file names no page
    }
    QVStoryLayerPtrArray &entries = story.GetLayerArray();
    for (int i = 0; i < entries.GetSize(); ++i) {
      // A blank entry stands for no page, so there is no path to compare.
      if (entries[i]->IsBlank()) continue;
      UCFilePath entry;
      entries[i]->GetPageFilePath(entry);
      // Paths compare byte for byte: Linux names differ by case.
      if (entry.IsExistence() && std::strcmp(entry, page) == 0) {
        out = file;
        return 1;
      }
    }
  }
  return 0;
}
