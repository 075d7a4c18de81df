// Frame folders made from frame lines, frame lines drawn into a layer, frame folders edited in page
// windows of their own, and a frame folder's frame image turned into layers.
#include <functional>
#include <memory>
#include <vector>

#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemvector.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/documents/qvmain.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

constexpr int kFrameLinesDrawnName = 5270;
constexpr int kFrameLayerName = 3300, kMaskCopyName = 3301;
constexpr int kMaxPageWindows = 30;
constexpr unsigned ALERT_FRAME_WINDOW_CLOSED = 0x808001A5u;
// The depth the panel frame tool gives its frame folders unless told otherwise.
constexpr int kFrameFolderBits = 2;

bool IsRasterTarget(uint32_t kind) {
  switch (kind) {
    case QVKIND_RASTER_V3:
    case QVKIND_TONE:
    case QVKIND_MASK:
    case QVKIND_REVERSE:
    case QVKIND_SELECT_AREA:
    case QVKIND_ADJUSTMENT:
      return true;
    default:
      return false;
  }
}

// A page window that edits one frame folder of its page: the folder stays in edit while it lives.
class CFrameFolderWindow : public CPageWindowObject {
 public:
  CFrameFolderWindow(QVFolderLayer *folder) : m_folderId(folder->GetLayerID()) {}
  int32_t GetFolderId() const { return m_folderId; }
  // place: where in the document client the window goes, or null for the default.
  int Open(CPageDocHandler *handler, const RECT *place) {
    if (place) Create(ucwGetClientWnd(), place);
    if (QVFolderLayer *f = Folder(handler)) f->SetEdit(1);
    m_editing = 1;
    if (!ShowPage(handler)) return 0;
    // The window edits its panel: its view shows the panel's area, not the whole page.
    CPageEditView *view = GetPageView();
    QVFolderLayer *f = Folder(handler);
    if (view && f) {
      view->SetTargetLayer(f);
      view->FitToWindow(0);
    }
    return 1;
  }
  void BringForward() { ShowAndActivate(); }
  // The folder, still in the page, is about to leave it: it is edited no more.
  void LeaveEdit() {
    if (m_editing)
      if (QVFolderLayer *f = Folder(GetPageDocHandler())) f->SetEdit(0);
    m_editing = 0;
  }
  // 0 once the folder left and the window stayed on the whole page.
  int EditsFolder() const { return !m_left; }

 protected:
  void OnTargetLayerGone() override {
    m_editing = 0;
    m_left = 1;
    // The page's last window stays, on the whole page: closing it would close the page.
    if (IsPageShownElsewhere()) return DeleteWindow();
    CPageWindowObject::OnTargetLayerGone();
  }
  void OnDestroy() override {
    if (m_editing)
      if (QVFolderLayer *f = Folder(GetPageDocHandler())) f->SetEdit(0);
    m_editing = 0;
    CPageWindowObject::OnDestroy();
  }

 private:
  QVFolderLayer *Folder(CPageDocHandler *handler) const {
    QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
    QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
    if (!layers) return nullptr;
    for (int i = 0; i < layers->GetCount(); ++i)
      if (layers->GetLayer(i)->GetLayerID() == m_folderId) return dynamic_cast<QVFolderLayer *>(layers->GetLayer(i));
    return nullptr;
  }

  int32_t m_folderId;
  int m_editing = 0;
  int m_left = 0;
};

// A window of the handler's page with a size, moved down and right by a caption's height, in the
// document client's coordinates: an MDI child made at the default place has no size here.
bool CascadedFrom(CPageDocHandler *handler, RECT &place) {
  HWND client = ucwGetClientWnd();
  if (!client) return false;
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    if (w->GetPageDocHandler() != handler) continue;
    RECT r;
    if (!GetWindowRect(*w, &r) || r.right <= r.left || r.bottom <= r.top) continue;
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT *>(&r), 2);
    const int step = GetSystemMetrics(SM_CYCAPTION) > 0 ? GetSystemMetrics(SM_CYCAPTION) : 20;
    OffsetRect(&r, step, step);
    place = r;
    return true;
  }
  return false;
}

// A frame-line ruler's outline in the panels' 1/9600 inch.
std::vector<UCPointD> PanelPoints(QVRulerObject *ruler, double resolution) {
  const double k = resolution > 0 ? 9600 / resolution : 1.0;
  std::vector<UCPointD> points;
  for (int i = 0; i < ruler->GetVertexCount(); ++i) {
    const UCPointD *p = ruler->GetPointDirect(i);
    points.push_back({p->x * k, p->y * k});
  }
  return points;
}

}  // namespace

int CPageDocHandler::DrawFrameLinesIntoLayer(QVLayer *frameLineLayer, QVLayer *target, CPageView *view,
                                             int fillWhite, int) {
  auto *lines = dynamic_cast<QVFrameLineLayer *>(frameLineLayer);
  if (!lines || !target || !view || !m_document) return 0;
  const uint32_t kind = target->GetLayerType();
  const bool raster = IsRasterTarget(kind);
  if (!raster && kind != QVKIND_VECTOR_V4) return 0;

  BackupLayer(target, 1);
  std::unique_ptr<CDoItem> item;
  if (raster) {
    auto image = std::make_unique<CDoItemBitmapImage>(this, target->GetLayerID());
    image->SaveBefore(target);
    item = std::move(image);
  } else {
    auto strokes = std::make_unique<CDoItemVector>(this, dynamic_cast<QVVectorV4Layer *>(target));
    strokes->SaveAllStrokes();
    item = std::move(strokes);
  }
  if (raster) {
    const int was = lines->GetFillWhite();
    lines->SetFillWhite(fillWhite);
    try {
      lines->FrameLineRenderForRaster(target);
    } catch (...) {
      lines->SetFillWhite(was);
      throw;
    }
    lines->SetFillWhite(was);
    static_cast<CDoItemBitmapImage *>(item.get())->SaveAfter(target);
  } else {
    lines->FrameLineRenderForVector(target);
    static_cast<CDoItemVector *>(item.get())->RecordArea(UCRect(0, 0, target->GetWidth() * 16, target->GetHeight() * 16));
  }
  target->PushModify();
  item->SetNameById(kFrameLinesDrawnName);
  m_doManager->AddItem(item.release());
  BackupLayer(target, 1);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

namespace {

// A frame folder per closed ruler of the frame-line layers, put above its frame-line layer; unique
// makes each name unique, and a rasterizer given turns each frame into layers unless separate.
int MakeFrameFolders(QVPageDocument *page, const QVLayerPtrArray &sources,
                     const std::function<void(UCString &)> &unique, const UCLength &space, int bitCount,
                     double resolution, const UCString &name, QVLayerPtrArray &made, int separate,
                     CPageDocHandler *rasterizer) {
  QVLayerArray *layers = page->GetLayerArray();
  const int first = made.GetSize();
  // What was put in goes again when a later folder fails: the caller records only a whole run.
  auto takeBack = [&] {
    for (int i = made.GetSize() - 1; i >= first; --i) layers->Delete(made[i], 1);
    while (made.GetSize() > first) made.RemoveAt(made.GetSize() - 1);
  };
  try {
    for (int s = 0; s < sources.GetSize(); ++s) {
      QVLayer *lines = sources[s];
      QVLayer *below = lines;  // the folders keep the rulers' order upwards
      for (int r = 0; r < lines->GetRulerCount(); ++r) {
        QVRulerObject *ruler = lines->GetRulerObject(r);
        if (!ruler->IsClosed() || ruler->GetVertexCount() < 3) continue;
        UCString folderName = name;
        unique(folderName);
        std::unique_ptr<QVLayer> layer(
            page->CreateNewLayer(0, 0, bitCount, resolution, folderName, QVKIND_FRAME_FOLDER, 1));
        auto *folder = dynamic_cast<QVFrameFolderLayer *>(layer.get());
        if (!folder) {
          takeBack();
          return 0;
        }
        while (folder->GetRulerCount()) folder->DeleteRulerObject(folder->GetRulerObject(0));
        const QVMain *main = QVMain::GetMain();
        const std::vector<UCPointD> points = PanelPoints(ruler, lines->GetResolution());
        folder->AddRuler(points.data(), static_cast<int>(points.size()), 1,
                         main ? main->m_frameLineWidth : UCLength(1, 2), 0);
        folder->SetFrameSpace(space);
        folder->SetPaletteIndent(lines->GetPaletteIndent());
        folder->RefreshRulerImage();
        folder->CalcFrameArea();
        layers->SimpleInsert(layer.get(), layers->GetIndex(below) + 1);
        below = folder;
        made.Add(layer.release());
        if (separate) {
          UCString frameName;
          frameName.LoadStringA(kFrameLayerName);
          QVLayer *frame =
              page->CreateNewLayer(0, 0, 2, page->GetBaseResolution(), frameName, QVKIND_RASTER_V3, 1);
          if (!frame) {
            takeBack();
            return 0;
          }
          frame->SetPaletteIndent(folder->GetPaletteIndent() + 1);
          layers->SimpleInsert(frame, layers->GetIndex(folder));
          made.Add(frame);
          frame->CreateAliasID();
          folder->GetFrameLayerID() = frame->GetAliasID();
          folder->SetSeparateFrame(1);
        } else if (rasterizer) {
          QVLayerPtrArray frameLayers;
          if (!rasterizer->RasterizeFrameFolder(folder, frameLayers)) {
            takeBack();
            return 0;
          }
          for (int i = 0; i < frameLayers.GetSize(); ++i) made.Add(frameLayers[i]);
          folder->SetInvisibleFrame(1);
        }
        folder->RefreshPreview(1);
      }
    }
  } catch (...) {
    takeBack();
    throw;
  }
  layers->RefreshLowerStatus();
  return made.GetSize() > first ? 1 : 0;
}

}  // namespace

int CPageDocHandler::CreateFrameFolders(CPageView *view, const UCLength &space, int bitCount, double resolution,
                                        const UCString &name, int, int, QVLayerPtrArray &made, int separate,
                                        int rasterize, int) {
  if (!view || !m_document) return 0;
  QVLayerArray *layers = m_document->GetLayerArray();
  QVLayerPtrArray targets, sources;
  layers->GetTargetRulerLayer(targets, layers->GetCurrentLayer());
  for (int i = 0; i < targets.GetSize(); ++i)
    if (targets[i]->GetLayerType() == QVKIND_FRAME_LINE) sources.Add(targets[i]);
  if (sources.GetSize() == 0 && layers->GetCurrentLayer() &&
      layers->GetCurrentLayer()->GetLayerType() == QVKIND_FRAME_LINE)
    sources.Add(layers->GetCurrentLayer());
  return MakeFrameFolders(
      m_document, sources, [view](UCString &n) { view->GetUniqueLayerName(n); }, space, bitCount, resolution, name,
      made, separate, rasterize ? this : nullptr);
}

int CPageDocHandler::CreateFrameFolders(QVPageDocument *page, const UCLength &space, double resolution,
                                        const UCString &name, QVLayerPtrArray &made) {
  if (!page) return 0;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayerPtrArray sources;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (layers->GetLayer(i)->GetLayerType() == QVKIND_FRAME_LINE && layers->GetLayer(i)->IsVisibility())
      sources.Add(layers->GetLayer(i));
  return MakeFrameFolders(
      page, sources, [layers](UCString &n) { layers->GetUniqueLayerName(n, nullptr); }, space, kFrameFolderBits,
      resolution, name, made, 0, nullptr);
}

int CPageDocHandler::RasterizeFrameFolder(QVFrameFolderLayer *folder, QVLayerPtrArray &made) {
  QVLayerArray *layers = m_document ? m_document->GetLayerArray() : nullptr;
  QVLayer *image = folder ? folder->GetFrameImageLayer() : nullptr;
  UCVOffscreen *pixels = image ? image->GetOffscreenImage() : nullptr;
  if (!layers || !pixels) return 0;
  std::unique_ptr<QVLayer> mask;
  if (QVLayer *m = folder->GetMaskLayer()) mask.reset(m->CopyLayer(1, m_document, 0, 0));
  UCString frameName;
  frameName.LoadStringA(kFrameLayerName);
  std::unique_ptr<QVLayer> frame(m_document->CreateNewLayer(image->GetWidth(), image->GetHeight(), pixels->GetBitCount(),
                                                            image->GetResolution(), frameName, QVKIND_RASTER_V3, 1));
  if (!frame || !frame->GetOffscreenImage()) return 0;
  frame->GetOffscreenImage()->CopyAll(pixels);
  frame->SetOffset(image->GetRealOffset());
  const int indent = folder->GetPaletteIndent() + 1;
  const int at = layers->GetIndex(folder);
  auto place = [&](std::unique_ptr<QVLayer> &layer, int current) {
    layer->SetPaletteIndent(indent);
    if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(layer.get())) bitmap->ClearFrameArea();
    std::unique_ptr<QVLayer> ruler(layer->CreateLowerRuler(QVKIND_RULER));
    layers->SimpleInsert(layer.get(), at);
    if (current) layers->SetCurrentLayer(layer.get(), 0, 1);
    made.Add(layer.release());
    if (ruler) {
      ruler->SetPaletteIndent(indent);
      layers->SimpleInsert(ruler.get(), at);
      made.Add(ruler.release());
    }
  };
  place(frame, folder->IsOpen());
  if (mask) {
    UCString maskName;
    maskName.LoadStringA(kMaskCopyName);
    mask->SetName(maskName);
    place(mask, 0);
  }
  return 1;
}

void CPageDocHandler::CollectWindowsOfFrameFolder(QVLayer *layer, UCTArray<CPageWindow *> &windows) {
  if (!layer) return;
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    auto *frame = dynamic_cast<CFrameFolderWindow *>(w);
    if (frame && frame->EditsFolder() && frame->GetPageDocHandler() == this &&
        frame->GetFolderId() == layer->GetLayerID())
      windows.Add(w);
  }
}

CPageView *CPageDocHandler::CloseWindowsOfFrameFolder(QVLayer *layer, CPageView *view) {
  UCTArray<CPageWindow *> closing;
  CollectWindowsOfFrameFolder(layer, closing);
  if (closing.GetSize() == 0) return view;
  auto isClosing = [&](CPageWindow *w) {
    for (int i = 0; i < closing.GetSize(); ++i)
      if (closing[i] == w) return true;
    return false;
  };
  CPageWindow *stays = nullptr, *first = nullptr;
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    if (w->GetPageDocHandler() != this || isClosing(w)) continue;
    if (!first) first = w;
    if (!stays && w->GetPageView() && !w->GetPageView()->HasFocusLayer()) stays = w;
  }
  if (!stays) stays = first;
  // Each window closes once the step that takes the folder out is done; the page's last window stays
  // on the whole page instead, and then nothing closes to tell of.
  if (stays) {
    UCAlert a;
    a.SetAlertID(ALERT_FRAME_WINDOW_CLOSED, 0);
    a.doAlert(ucwGetMainWnd());
  }
  for (int i = 0; i < closing.GetSize(); ++i) {
    static_cast<CFrameFolderWindow *>(closing[i])->LeaveEdit();
    ::PostMessageA(*closing[i], PAGEVIEW_TARGET_GONE, 0, 0);
  }
  return stays ? stays->GetPageView() : view;
}

int CPageDocHandler::ActivateWindowOfFrameFolder(QVLayer *layer, int activate) {
  if (!layer || layer->GetLayerType() != QVKIND_FRAME_FOLDER) return 0;
  UCTArray<CPageWindow *> windows;
  CollectWindowsOfFrameFolder(layer, windows);
  if (activate && windows.GetSize()) static_cast<CFrameFolderWindow *>(windows[0])->BringForward();
  // A folder put in edit some other way counts as one window.
  return windows.GetSize() ? windows.GetSize() : layer->IsEdit() ? 1 : 0;
}

int CPageDocHandler::OpenFrameFolder(QVLayer *layer) {
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(layer);
  if (!folder || layer->GetLayerType() != QVKIND_FRAME_FOLDER || layer->IsEssentialLocked()) return -1;
  if (ActivateWindowOfFrameFolder(layer, 1) > 0) return 1;
  CBaseApp *app = GetApp();
  if (app && app->CountDocWindows(DOC_KIND_PAGE) >= kMaxPageWindows) ucThrowError(496, 0x808001F0u);
  RECT place;
  const bool placed = CascadedFrom(this, place);
  auto *window = new CFrameFolderWindow(folder);
  try {
    window->Open(this, placed ? &place : nullptr);
  } catch (...) {
    window->DeleteWindow();
    throw;
  }
  if (!window->IsValid()) {
    delete window;
    return -1;
  }
  // The window's view made the folder's first layer current, where the tools draw; an empty folder
  // stays current itself.
  QVLayerArray *layers = m_document->GetLayerArray();
  QVLayer *current = layers->GetCurrentLayer();
  if (!current || (current != layer && !current->IsThisParentLayer(layer))) layers->SetCurrentLayer(layer, 0, 1);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}
