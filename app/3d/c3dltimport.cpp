/*
 * Builds a folder layer around the given block, inserts it in the page and then has the preview
 * layer made from it, collecting one undo child for each. Failure after the insertion takes both
 * layers out again and rethrows, whereas the checks before it just return null. Only after the
 * undo group is handed over is the new folder selected.
 */
#include "app/3d/c3dltimport.h"

#include <memory>

#include "app/3d/c3dltcontrol.h"
#include "app/3d/z3dltlink.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kImportName = 13040;

}  // namespace

QVFolderLayer *Import3DLayout(CPageView *view, const UCHandle &block, const char *name) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!page || !handler->GetDoManager() || !block.IsValid()) return nullptr;
  QVLayerArray *layers = page->GetLayerArray();
  std::unique_ptr<QVLayer> made(page->CreateNewLayer(0, 0, 8, page->GetBaseResolution(), name, QVKIND_FOLDER, 1));
  auto *folder = dynamic_cast<QVFolderLayer *>(made.get());
  if (!folder) return nullptr;
  folder->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  folder->Set3DLTFrameRect(UCRect(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel()));
  folder->Get3DLTLayerInfo().SetHandle(block);
  QVLayer *current = layers->GetCurrentLayer();
  if (current) folder->SetPaletteIndent(current->GetPaletteIndent());
  // With the current layer at index 3 the folder goes to 4; with none it goes to the end.
  const int at = current ? layers->GetIndex(current) + 1 : layers->GetCount();

  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(kImportName);
  page->InsertLayer(folder, at, 0);
  // Until here the smart pointer frees the folder on an early exit. From here the page holds it,
  // so the catch block has to use DeleteLayer.
  made.release();
  QVLayer *preview = nullptr;
  try {
    group->AddChild(CDoItemRestoreLayer::CreateAdded(handler, folder, nullptr));
    preview = Create3DPreviewLayerInPage(folder);
    if (!preview) ucThrowError(UC_ERR_FILE_FORMAT);
    group->AddChild(CDoItemRestoreLayer::CreateAdded(handler, preview, nullptr));
  } catch (...) {
    // No layout without its undo step: the page goes back to how it was.
    group.reset();
    // Null if making the preview failed, and then just the folder is removed.
    if (preview) page->DeleteLayer(preview, 1);
    page->DeleteLayer(folder, 1);
    throw;
  }
  handler->GetDoManager()->AddItem(group.release());
  page->PushModify();

  if (C3DLTControl *control = Find3DLTControl(view)) {
    control->SelectLayer(folder, 1, folder, 1, 0);
    control->InvalidatePreviewFrame();
    control->UpdateRendering(1, 0);
  } else {
    layers->SetCurrentLayer(folder, 0, 0);
  }
  return folder;
}
