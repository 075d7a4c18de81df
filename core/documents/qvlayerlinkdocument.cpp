/*
 * Stores a list of layers as a link file: the head, a count, a folder name, and one section per
 * layer with its kind and file name. The layers' contents live in files of their own, which Read
 * looks for in the named folder beside the document and opens through layers created by kind. A
 * single flag, m_deleteLayer, says whether the whole list belongs to this document, and Cleanup
 * acts on it.
 */
#include "core/documents/qvlayerlinkdocument.h"

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayername.h"
#include "core/layers/qvunknownlayer.h"

namespace {
uint32_t ProductCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}
}  // namespace

QVLayerLinkDocument::QVLayerLinkDocument(QVPageDocument *page)
    : QVDocument(ProductCode(), QVLAYERLINK_FILE_TYPE, QVLAYERLINK_VERSION), m_page(page) {}

QVLayerLinkDocument::~QVLayerLinkDocument() { Cleanup(); }

// The flag covers the whole list, so the latest call decides for layers added earlier as well.
void QVLayerLinkDocument::AddLayer(QVLayer *layer, int deleteLayer) {
  m_layers.Add(layer);
  m_deleteLayer = deleteLayer;
}

void QVLayerLinkDocument::DeleteLayer(int index) {
  QVLayer *layer = m_layers[index];
  m_layers.RemoveAt(index);
  if (m_deleteLayer) delete layer;
}

void QVLayerLinkDocument::SetPageDocument(QVPageDocument *page) {
  for (int i = 0; i < m_layers.GetSize(); ++i) m_layers[i]->SetPageDocument(page);
}

// Layers that are not owned are only dropped from the list. Clearing the flag makes the emptied
// list start again as not owned.
void QVLayerLinkDocument::Cleanup() {
  if (m_deleteLayer) {
    for (int i = 0; i < m_layers.GetSize(); ++i) delete m_layers[i];
    m_deleteLayer = 0;
  }
  m_layers.SetSize(0);
}

void QVLayerLinkDocument::Serialize(UCArchive &ar) {
  if (ar.IsLoading()) {
    Read(ar);
  } else {
    Write(ar);
  }
}

void QVLayerLinkDocument::Read(UCArchive &ar) {
  // The old layers go before anything is read, so a failed read leaves an empty list, not the
  // previous one.
  Cleanup();
  try {
    // The layers' own files are opened inside this call too, so running out of data in one of them
    // is also raised as a file format error.
    qvReadStoredForm([&] {
      ReadVersionInfo(ar);
      ar.BeginSection();
      int32_t count = 0;
      UCString folderName;
      ar >> count >> folderName;
      // The folder name becomes part of every layer's path, so a bad one fails the whole read; a
      // bad layer name below skips just that layer.
      if (!qvIsPlainLayerName(folderName)) ucThrowError(UC_ERR_FILE_FORMAT);
      UCFilePath folder;
      GetDocumentFilePath(folder);
      folder.GetFolderPath(folder);
      folder.CatSubPath(folderName.GetStr());
      for (int32_t i = 0; i < count; ++i) {
        ar.BeginSection();
        uint32_t kind = 0;
        UCString name;
        ar >> kind >> name;
        // Closed before the checks, so that each skip below leaves the archive at the next layer's
        // section.
        ar.EndSection();
        if (!qvIsPlainLayerName(name)) continue;
        UCFilePath file(folder);
        file.CatSubPath(name.GetStr());
        if (!file.IsExistence() || file.IsFolder()) continue;
        int converted = 0;
        // A bitmap entry is opened as a raster layer instead; the mark later asks that layer for a
        // ruler, which follows it in the list.
        if (kind == QVKIND_BITMAP) {
          kind = QVKIND_RASTER_V3;
          converted = 1;
        }
        QVLayer *layer = QVLayer::CreateLayer(kind, 0xFFFFFFFFu, m_page, 1);
        if (!layer) continue;
        try {
          layer->OnOpenDocument(file);
          if (m_page && layer->GetLayerType() == QVKIND_TONE && layer->GetToneType() == 7)
            layer = m_page->LayerOpenAfter(layer, converted);
        } catch (...) {
          // The layer is not in the list yet, so the Cleanup of the outer handler would not reach
          // it.
          delete layer;
          throw;
        }
        if (layer->GetLayerType() == QVKIND_UNKNOWN) {
          auto *held = static_cast<QVUnknownLayer *>(layer);
          QVLayerPtrArray made;
          try {
            if (m_unknownConvert == 1)
              held->ConvertCurrentlyLayer(made);
            else
              held->ReadOrgLayer();
          } catch (...) {
            delete layer;
            throw;
          }
          // A kind that converts to nothing stays held as it was read, so that nothing is lost.
          if (made.GetSize() > 0) {
            // The converted layers take the placeholder's place in the list, in the order they
            // were made.
            delete layer;
            for (int k = 0; k < made.GetSize(); ++k) m_layers.Add(made[k]);
            m_deleteLayer = 1;
            continue;
          }
        }
        m_layers.Add(layer);
        m_deleteLayer = 1;
        if (converted)
          if (QVLayer *ruler = layer->CreateLowerRuler(QVKIND_RULER)) m_layers.Add(ruler);
      }
      ar.EndSection();
    });
  } catch (...) {
    Cleanup();
    throw;
  }
}

void QVLayerLinkDocument::Write(UCArchive &ar) {
  WriteVersionInfo(ar);
  ar.BeginSection();
  ar << int32_t(m_layers.GetSize()) << UCString("layer");
  UCFilePath folder;
  GetDocumentFilePath(folder);
  folder.GetFolderPath(folder);
  for (int i = 0; i < m_layers.GetSize(); ++i) {
    QVLayer *layer = m_layers[i];
    // Saving changes the layer's mode and path, so the backup is popped on both ways out.
    layer->PushBackup();
    try {
      layer->SetSaveMode(2);
      layer->SetPageFolderPath(folder);
      layer->SetNewLayerPath();
      UCFilePath path;
      UCString name;
      layer->GetDocumentFilePath(path);
      // Read after SetNewLayerPath, so that the entry names the file this save uses.
      path.GetFileName(name);
      ar.BeginSection();
      ar << layer->GetLayerType() << name;
      ar.EndSection();
      layer->OnSaveDocument(nullptr);
    } catch (...) {
      layer->PopBackup();
      throw;
    }
    layer->PopBackup();
  }
  ar.EndSection();
}
