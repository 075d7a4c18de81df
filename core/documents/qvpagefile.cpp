// The page file: head, geometry, the layer list section (kind word and file name per layer, the layer
// files lying in the folder the section names, "layer" unless another page beside it holds that one)
// and the print settings.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/pack/ucsafeoutput.h"
#include "common/thread/ucprogressbar.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvlayerfiles_p.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvsavejournal.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvlayername.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winuser.h"

namespace {

constexpr uint32_t kCoreTextReading = 2001;
constexpr uint32_t kCoreTextWriting = 2002;

void ShowProgressBar(UCProgressBar &bar, int total, uint32_t textId) {
  UCString caption;
  qvLoadCoreText(caption, textId);
  bar.Create(total, caption.GetStr());
}

// Lets the host's windows repaint while a long page is read.
int StoredAntiAlias() {
  const QVMain *main = QVMain::GetMain();
  return main && main->m_vectorSetting ? main->m_vectorSetting->IsAntiAlias() : 0;
}

// Any folder above the layer that an older version draws from a preview or a layout, or a frame folder.
bool InConvertedFolder(const QVLayerArray &layers, QVLayer *layer) {
  QVLayerPtrArray above;
  layers.GetUpperIndentLayer(layer, above);
  for (int i = 0; i < above.GetSize(); ++i) {
    const QVLayer *f = above[i];
    if (f->GetLayerType() == QVKIND_FOLDER && (f->IsUsePreview() == 1 || (f->GetExtraDataType() & 0x10)))
      return true;
    if (f->GetLayerType() == QVKIND_FRAME_FOLDER) return true;
  }
  return false;
}

// At 0x200 a member of an invisible folder that will not become a group is written hidden.
bool WrittenHidden(const QVLayerArray &layers, QVLayer *layer) {
  if (!layer->IsVisibility() || layer->GetPaletteIndent() <= 0 || layer->IsEssentialVisibility()) return false;
  QVLayerPtrArray above;
  layers.GetUpperIndentLayer(layer, above);
  for (int i = 0; i < above.GetSize(); ++i) {
    const QVLayer *f = above[i];
    if (f->IsNormalFolderLayer() != 1) continue;
    if (f->CanConvertToGroup()) return false;
    return !f->IsVisibility();
  }
  return false;
}

void CollectPlaceholders(QVLayerArray &layers, std::vector<QVLayer *> &out) {
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *layer = layers.GetLayer(i);
    if (layer->GetLayerType() == QVKIND_UNKNOWN) out.push_back(layer);
    if (layer->IsGroupLayer())
      if (QVLayerArray *members = layer->GetLayerArray()) CollectPlaceholders(*members, out);
  }
}

// Copies the file into the folder under its own name unless it is there already.
void CopyInto(const UCFilePath &folder, const UCFilePath &file, UCFilePath &copy) {
  UCString name;
  file.GetFileName(name);
  copy = folder;
  copy.CatSubPath(name.GetStr());
  if (copy != file && file.IsExistence()) UCFilePath::CopyFileA(copy, file, 0);
}

}  // namespace

struct QVPageDocument::WriteState {
  uint16_t version = QVPAGE_VERSION;
  UCProgressBar *bar = nullptr;
  UCFilePath pageFolder;
  UCFilePath layerFolder;
  QVSaveJournal *journal = nullptr;
  int written = 0;
  std::vector<UCString> listed;
  bool ordinary = false;
};

// ---- writing --------------------------------------------------------------------------------------

// A layer written takes a file name no committed page lists, so the old page keeps its file until
// the page file's replacement switches to the new one.
void QVPageDocument::MakeLayerFile(WriteState &state, QVLayer *layer) {
  layer->SetPageFolderPath(state.pageFolder);
  layer->SetNewLayerPathIn(state.layerFolder);
}

void QVPageDocument::WriteLayerEntry(UCArchive &ar, WriteState &state, QVLayer *layer, int hidden) {
  const bool placeholder = layer->GetLayerType() == QVKIND_UNKNOWN;
  UCFilePath path, in;
  layer->GetDocumentFilePath(path);
  path.GetFolderPath(in);
  const bool write = !placeholder && (layer->IsNewDocument() || IsSaveAs() || !path.IsExistence() ||
                                      layer->IsModified() || std::strcmp(in, state.layerFolder) != 0);
  if (write) {
    MakeLayerFile(state, layer);
    layer->GetDocumentFilePath(path);
  }
  UCString name;
  path.GetFileName(name);
  const uint32_t kind = placeholder ? static_cast<QVUnknownLayer *>(layer)->GetOrgLayerType() : layer->GetLayerType();
  ar.BeginSection();
  ar << kind << name;
  ar.EndSection();
  state.listed.push_back(name);
  if (write) {
    if (hidden) {
      QVLockLayerSettings lock(layer, 0, 0, 0);
      layer->SetVisibility(0);
      layer->OnSaveDocument(nullptr);
    } else {
      layer->OnSaveDocument(nullptr);
    }
  }
  ++state.written;
  if (layer->GetLayerCategory() == QVCATEGORY_ORDINARY) state.ordinary = true;
}

// Writes layer i in the form of the save version, or leaves it out; i moves past a layer left out
// with it.
void QVPageDocument::WriteLayerAt(UCArchive &ar, WriteState &state, int &i) {
  const bool current = state.version == 0x500;
  if (m_showProgress) state.bar->Step();
  QVLayer *layer = m_layers.GetLayer(i);
  if (!current && layer->IsRulerInLayer()) {
    QVLayer *holder = m_layers.GetUpperIndentLayer(layer);
    if (!holder) return;
    QVLayer::CHECKANDCONVERTINFO check;
    check.saveVersion = state.version;
    check.layerCount = 1;
    check.checkOnly = 1;
    const int converts = holder->CheckAndConvertLayer(check);
    delete check.converted;
    check.extraLayers.AllDelete();
    // The holder's entry goes with its ruler.
    if (!converts) {
      ++i;
      return;
    }
  }
  layer->SetSaveMode(GetSaveMode());
  QVLayer::CHECKANDCONVERTINFO info;
  info.saveVersion = state.version;
  const auto release = [&info] {
    delete info.converted;
    info.converted = nullptr;
    info.extraLayers.AllDelete();
  };
  if (!current) {
    if (layer->GetPaletteIndent() > 0 && InConvertedFolder(m_layers, layer)) return;
    if (!layer->CheckAndConvertLayer(info)) {
      release();
      return;
    }
  }
  const int hidden = state.version == 0x200 && WrittenHidden(m_layers, layer);
  std::vector<QVLayer *> toWrite{info.converted ? info.converted : layer};
  for (int j = 0; j < info.extraLayers.GetSize(); ++j) toWrite.push_back(info.extraLayers[j]);
  try {
    for (QVLayer *w : toWrite) {
      if (!current) w->SetSerializeVersion(state.version);
      WriteLayerEntry(ar, state, w, hidden);
    }
  } catch (...) {
    release();
    throw;
  }
  release();
}

void QVPageDocument::WriteKeptEntry(UCArchive &ar, WriteState &state, const KeptEntry &k) {
  ar.BeginSection();
  ar << k.kind << k.fileName;
  ar.EndSection();
  state.listed.push_back(k.fileName);
  ++state.written;
}

void QVPageDocument::WriteKeptEntries(UCArchive &ar, WriteState &state, int32_t belowId) {
  for (const KeptEntry &k : m_kept)
    if (k.belowId == belowId) WriteKeptEntry(ar, state, k);
}

void QVPageDocument::CopyKeptFiles(const UCFilePath &layerFolder) {
  if (m_keptFolder.IsEmpty() || m_keptFolder == layerFolder) return;
  for (const KeptEntry &k : m_kept) {
    if (!qvIsPlainLayerName(k.fileName)) continue;
    UCFilePath file(m_keptFolder), copy;
    file.CatSubPath(k.fileName.GetStr());
    if (m_save && m_save->journal && file.IsExistence()) m_save->journal->AddNew(k.fileName);
    CopyInto(layerFolder, file, copy);
  }
}

void QVPageDocument::Write(UCArchive &ar) {
  WriteState state;
  // The head decides the version: an older one only when the caller set it for this save, not the
  // version the page was read in, so that head and layers agree.
  WriteVersionInfo(ar);
  const uint16_t version = GetSerializeVersion();
  state.version = version == 0x500 || version == 0x400 ? version : 0x200;
  const bool current = state.version == 0x500;
  UCFilePath pagePath;
  GetDocumentFilePath(pagePath);
  pagePath.GetFolderPath(state.pageFolder);
  const UCString folderName = m_save ? m_save->folderName : m_layerFolderName;
  UCFilePath layerFolder(state.pageFolder);
  layerFolder.CatSubPath(folderName.GetStr());
  if (!layerFolder.IsExistence()) layerFolder.CreateFolder();
  state.layerFolder = layerFolder;
  state.journal = m_save ? m_save->journal : nullptr;

  m_pageInfo.Serialize(ar);
  ar.BeginSection();
  const uint32_t countAt = ar.GetPosition();
  ar << int32_t(m_layers.GetCount());
  ar << int32_t(current ? m_layers.GetCurrentIndex() + 1 : 1);
  ar << folderName;

  UCProgressBar bar;
  if (m_showProgress) ShowProgressBar(bar, m_layers.GetCount(), kCoreTextWriting);
  state.bar = &bar;

  if (IsSaveAs()) {
    if (!layerFolder.IsExistence()) layerFolder.CreateFolder();
    std::vector<QVLayer *> placeholders;
    CollectPlaceholders(m_layers, placeholders);
    for (QVLayer *p : placeholders) {
      UCFilePath file, copy;
      if (!p->GetDocumentFilePath(file)) continue;
      // A group's member files go along with the file that lists them.
      if (state.journal) state.journal->AddNew(qvFileNameOf(file));
      static_cast<QVUnknownLayer *>(p)->CopyOrgLayerFile(layerFolder);
      CopyInto(layerFolder, file, copy);
      p->SetDocumentFilePath(copy);
    }
    CopyKeptFiles(layerFolder);
  }

  // Entries that could not be read are written back as they were read, above the layer they were
  // read above (at the bottom, or on top when that layer is gone), even when that layer is left out.
  WriteKeptEntries(ar, state, -1);
  for (int i = 0; i < m_layers.GetCount(); ++i) {
    const int first = i;
    WriteLayerAt(ar, state, i);
    for (int j = first; j <= i && j < m_layers.GetCount(); ++j)
      WriteKeptEntries(ar, state, m_layers.GetLayer(j)->GetLayerID());
  }
  for (const KeptEntry &k : m_kept) {
    bool anchored = k.belowId == -1;
    for (int i = 0; i < m_layers.GetCount() && !anchored; ++i)
      anchored = m_layers.GetLayer(i)->GetLayerID() == k.belowId;
    if (!anchored) WriteKeptEntry(ar, state, k);
  }

  if (!current && !state.ordinary) {
    std::unique_ptr<QVLayer> raster(CreateNewLayer(0, 0, 2, 0, nullptr, QVKIND_RASTER_V3, 1));
    if (raster) {
      raster->SetSerializeVersion(state.version);
      WriteLayerEntry(ar, state, raster.get(), 0);
    }
  }
  const uint32_t end = ar.GetPosition();
  ar.Seek(static_cast<int32_t>(countAt), 0);
  ar << int32_t(state.written);
  ar.Seek(static_cast<int32_t>(end), 0);

  if (m_showProgress) bar.Destroy();
  m_reserved = 0;
  ar << int32_t(0) << m_reservedPair[0] << m_reservedPair[1] << int32_t(StoredAntiAlias());
  ar.EndSection();
  if (state.version >= 0x400) m_printSettings->WriteForDocument(ar, m_printSettingsRegistered);
  m_keptFolder = layerFolder;

  // Before the commit, what it will make obsolete: a file of the page file it replaces that neither
  // the new list nor any layer uses.
  if (m_save && m_save->purge && m_save->journal) {
    std::vector<UCFilePath> inUse;
    qvCollectLayerFiles(m_layers, inUse);
    for (const UCString &name : m_save->candidates) {
      UCFilePath file(layerFolder);
      file.CatSubPath(name.GetStr());
      const bool stays = std::any_of(state.listed.begin(), state.listed.end(),
                                     [&](const UCString &n) { return std::strcmp(n.GetStr(), name.GetStr()) == 0; });
      if (stays || qvContainsPath(inUse, file) || !qvIsPlainLayerName(name)) continue;
      m_save->journal->AddObsolete(name);
      m_save->obsolete.push_back(file);
    }
  }
}

// ---- reading --------------------------------------------------------------------------------------

void QVPageDocument::Read(UCArchive &ar) {
  m_kept.clear();
  std::vector<QVLayer *> templates;
  try {
    qvReadStoredForm([&] {
      ReadVersionInfo(ar);
      m_pageInfo.Serialize(ar);
      ar.BeginSection();
      int32_t count = 0, currentEntry = 0;
      UCString folderName;
      ar >> count >> currentEntry >> folderName;
      if (currentEntry > 0) --currentEntry;
      if (!qvIsPlainLayerName(folderName)) ucThrowError(UC_ERR_FILE_FORMAT);
      UCFilePath layerFolder;
      GetDocumentFilePath(layerFolder);
      layerFolder.GetFolderPath(layerFolder);
      layerFolder.CatSubPath(folderName.GetStr());

      UCProgressBar bar;
      if (m_showProgress) ShowProgressBar(bar, count, kCoreTextReading);
      bool anyConverted = false;
      bool anyUnread = false;
      int32_t belowId = -1;
      // A layer left unread stays listed, so a later save keeps it in the page and its file on disk.
      const auto keep = [&](uint32_t kind, const UCString &name, int error) {
        m_kept.push_back({kind, name, belowId, error});
        anyUnread = anyUnread || error != 0;
      };
      for (int32_t e = 0; e < count; ++e) {
        qvPumpPaintMessages();
        if (m_showProgress) bar.Step();
        ar.BeginSection();
        const uint64_t entryEnd = uint64_t(ar.GetPosition()) + ar.GetSectionSize();
        uint32_t kind = 0;
        UCString name;
        ar >> kind >> name;
        // A name running past its entry would take the following entries with it.
        if (ar.GetPosition() > entryEnd) ucThrowError(UC_ERR_FILE_FORMAT);
        ar.EndSection();
        if (!m_readTypes.empty() && std::find(m_readTypes.begin(), m_readTypes.end(), kind) == m_readTypes.end()) {
          keep(kind, name, 0);
          continue;
        }
        // A name that is not a plain file name, or names no file, is a damaged entry; the layer's
        // file may lie in the folder under its true name.
        if (!qvIsPlainLayerName(name)) {
          keep(kind, name, UC_ERR_FILE_FORMAT);
          continue;
        }
        UCFilePath file(layerFolder);
        file.CatSubPath(name.GetStr());
        if (!file.IsExistence() || file.IsFolder()) {
          keep(kind, name, UC_ERR_FILE_FORMAT);
          continue;
        }
        const uint32_t storedKind = kind;
        int converted = 0;
        if (kind == QVKIND_BITMAP) {
          kind = QVKIND_RASTER_V3;
          converted = 1;
        }
        // An older vector layer opens as its own class where there is one: a placeholder only copies
        // its file, so a move of the layer would be lost at the next save.
        QVLayer *layer = kind == QVKIND_VECTOR ? QVLayer::CreateLayer(kind, 0xFFFFFFFFu, this, 0) : nullptr;
        if (!layer) layer = QVLayer::CreateLayer(kind, 0xFFFFFFFFu, this, 1);
        if (!layer) {
          keep(storedKind, name, UC_ERR_FILE_FORMAT);
          continue;
        }
        layer->SetNoReadImage(m_noReadImage);
        try {
          layer->OnOpenDocument(file);
          // The entry's kind chose the layer's class: a file of another kind swapped in is damage, not a
          // change of the layer's kind.
          const uint32_t fileKind = layer->GetLayerType();
          if (fileKind != QVKIND_UNKNOWN && fileKind != storedKind && fileKind != kind) ucThrowError(UC_ERR_FILE_FORMAT);
          layer = LayerOpenAfter(layer, converted);
        } catch (const UCException &e) {
          delete layer;
          keep(storedKind, name, e.GetErrorCode() == UC_ERR_PARAMETER ? UC_ERR_FILE_FORMAT : e.GetErrorCode());
          continue;
        } catch (const std::bad_alloc &) {
          delete layer;
          keep(storedKind, name, ERROR_NOT_ENOUGH_MEMORY);
          continue;
        }
        if (layer->GetLayerType() == QVKIND_TEMPLATE && layer->GetSerializeVersion() <= 0x400) {
          templates.push_back(layer);
          continue;
        }
        m_layers.SimpleInsert(layer, -1);
        belowId = layer->GetLayerID();
        if (converted) {
          anyConverted = true;
          if (QVLayer *ruler = layer->CreateLowerRuler(QVKIND_RULER))
            m_layers.SimpleInsert(ruler, m_layers.GetIndex(layer));
        }
      }

      if (!templates.empty()) {
        int at = -1;
        for (int i = 0; i < m_layers.GetCount() - 1 && at < 0; ++i)
          if (m_layers.GetLayer(i)->GetLayerCategory() == QVCATEGORY_ORDINARY) at = i;
        for (QVLayer *t : templates) {
          if (at >= 0) {
            m_layers.SimpleInsert(t, at++);
          } else {
            delete t;
          }
        }
        templates.clear();
      }
      if (count > 0 && m_layers.GetCount() == 0) {
        const QVMain *main = QVMain::GetMain();
        ucThrowError(main ? main->GetStringResource() : nullptr, QVALERT_NO_LAYER_READ);
      }
      if (m_showProgress) bar.Destroy();
      m_layers.RefreshLowerStatusForGroup();

      int32_t reserved = 0, storedAntiAlias = 0;
      if (ar.GetRemainingSectionSize() >= 4) ar >> reserved;
      if (ar.GetRemainingSectionSize() >= 8) ar >> m_reservedPair[0] >> m_reservedPair[1];
      if (ar.GetRemainingSectionSize() >= 4) ar >> storedAntiAlias;
      m_reserved = reserved;
      ar.EndSection();

      if (GetSerializeVersion() < 0x400) {
        m_printSettingsRegistered = 0;
        m_printSettings->InitStruct();
      } else {
        m_printSettings->ReadForDocument(ar, m_printSettingsRegistered);
      }
      if (const int n = m_layers.GetCount(); n > 0)
        m_layers.SetCurrentIndex(anyConverted ? n - 1 : std::min(currentEntry, n - 1), 0, 1);
      // Vector layers saved under the other anti-alias setting, or drawn at the depth of the other, are
      // drawn again under this one.
      if (!m_noReadImage) {
        const int current = StoredAntiAlias();
        const bool other = (storedAntiAlias != 0) != (current != 0);
        for (int i = 0; i < m_layers.GetCount(); ++i) {
          auto *vector = dynamic_cast<QVVectorV4Layer *>(m_layers.GetLayer(i));
          if (!vector || !vector->GetOffscreenImage()) continue;
          const int bits = vector->GetBitCount();
          if (other || (current && bits == 2) || (!current && bits == 16)) vector->ChangeAntiAlias(current);
        }
      }
      m_partialRead = !m_readTypes.empty() || m_noReadImage || anyUnread;
      m_keptFolder = layerFolder;
    });
  } catch (...) {
    for (QVLayer *t : templates) delete t;
    m_layers.Clear();
    m_kept.clear();
    throw;
  }
}

// ---- the geometry alone ---------------------------------------------------------------------------

void QVPageDocument::ReadPageInfo(QVPageInfo &out, const UCFilePath &path) {
  UCArchiveFile ar(UCARCHIVE_LOAD | (GetEndianModeStatic(1) == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                   UCARCHIVE_CACHESIZE);
  ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  qvReadStoredForm([&] {
    ReadVersionInfoStatic(ar, QVPAGE_FILE_TYPE, QVPAGE_VERSION);
    out.Serialize(ar);
  });
  ar.FileClose();
}

bool QVPageDocument::ListEntries(const UCFilePath &pageFile, UCString &folderName, std::vector<UCString> &names) {
  names.clear();
  folderName = "";
  if (pageFile.IsEmpty() || !pageFile.IsExistence()) return true;
  try {
    UCArchiveFile ar(UCARCHIVE_LOAD | (GetEndianModeStatic(1) == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                     UCARCHIVE_CACHESIZE);
    ar.FileOpen(pageFile, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    qvReadStoredForm([&] {
      ReadVersionInfoStatic(ar, QVPAGE_FILE_TYPE, QVPAGE_VERSION);
      QVPageInfo info;
      info.Serialize(ar);
      ar.BeginSection();
      int32_t count = 0, currentEntry = 0;
      ar >> count >> currentEntry >> folderName;
      for (int32_t e = 0; e < count; ++e) {
        if (ar.GetRemainingSectionSize() == 0) ucThrowError(UC_ERR_FILE_FORMAT);
        ar.BeginSection();
        uint32_t kind = 0;
        UCString name;
        ar >> kind >> name;
        ar.EndSection();
        names.push_back(name);
      }
    });
    ar.FileClose();
  } catch (const UCException &) {
    names.clear();
    return false;
  } catch (const std::bad_alloc &) {
    names.clear();
    return false;
  }
  return true;
}

bool QVPageDocument::ReadFileNames(const UCFilePath &pageFile, UCString &folderName, std::vector<UCString> &names) {
  if (!ListEntries(pageFile, folderName, names)) return false;
  if (!pageFile.IsExistence()) return true;
  if (!qvIsPlainLayerName(folderName)) return false;
  UCFilePath layerFolder;
  pageFile.GetFolderPath(layerFolder);
  layerFolder.CatSubPath(folderName.GetStr());
  for (const UCString &name : names) {
    UCFilePath file(layerFolder);
    if (!qvIsPlainLayerName(name)) return false;
    file.CatSubPath(name.GetStr());
    if (!file.IsExistence()) return false;
  }
  QVPageDocument page;
  page.ShowProgress(0);
  page.SetNoReadImage(1);
  try {
    UCFilePath path(pageFile);
    // The plain reading: nothing of the page's folder is settled here.
    page.QVDocument::OnOpenDocument(path);
  } catch (const UCException &) {
    return false;
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (page.HasUnreadEntry()) return false;
  std::vector<UCFilePath> files;
  qvCollectLayerFiles(page.m_layers, files);
  for (const UCFilePath &file : files) {
    UCFilePath in;
    file.GetFolderPath(in);
    const UCString name = qvFileNameOf(file);
    if (std::strcmp(in, layerFolder) != 0) continue;
    if (std::none_of(names.begin(), names.end(), [&](const UCString &n) { return std::strcmp(n.GetStr(), name.GetStr()) == 0; }))
      names.push_back(name);
  }
  return true;
}

UCString QVPageDocument::GetLayerFolderName(const UCFilePath &pageFile) {
  UCString folderName;
  std::vector<UCString> names;
  if (!ListEntries(pageFile, folderName, names) || !qvIsPlainLayerName(folderName)) return UCString("layer");
  return folderName;
}

void QVPageDocument::WritePageInfo(QVPageInfo &info, const UCFilePath &path) {
  // The rest is copied as bytes, so the new file keeps the byte order the old one was read in.
  const uint32_t order = GetEndianModeStatic(1) == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN;
  uint32_t type = 0, edition = 0;
  uint16_t version = 0;
  std::vector<unsigned char> rest;
  {
    UCArchiveFile in(UCARCHIVE_LOAD | order, UCARCHIVE_CACHESIZE);
    in.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    qvReadStoredForm([&] {
      in >> type >> version >> edition;
      if (type != QVPAGE_FILE_TYPE) ucThrowError(UC_ERR_FILE_FORMAT);
      in.SeekSection();
      const uint32_t length = in.GetLength(), at = in.GetPosition();
      if (at > length) ucThrowError(UC_ERR_FILE_FORMAT);
      rest.resize(length - at);
      if (!rest.empty() && in.Read(rest.data(), static_cast<uint32_t>(rest.size())) != rest.size())
        ucThrowError(UC_ERR_FILE_FORMAT);
    });
    in.FileClose();
  }
  const QVMain *main = QVMain::GetMain();
  UCSafeOutput output(path, "ucd");
  UCArchiveFile out(UCARCHIVE_STORE | order, UCARCHIVE_CACHESIZE);
  out.FileCreate(output.GetTempPath(), main ? main->m_productCode : 0, QVPAGE_FILE_TYPE,
                 static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
  out << type << version << edition;
  info.Serialize(out);
  if (!rest.empty()) out.Write(rest.data(), static_cast<uint32_t>(rest.size()));
  out.DoFlush();
  out.FileClose();
  output.Commit();
}
