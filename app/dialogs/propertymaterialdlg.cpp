/*
 * Shows the selected material's texts, icon and preview, and puts its layers, tones or colours to
 * use. UpdateControls fills the form from the descriptor of the view's item; when the descriptor's
 * path has changed, it drops the kept layers and has MakePreview draw them anew. LoadLayers reads
 * the layers once, into a page of their own, and pasting, the list popups and the tone picking all
 * work from that kept set. MakePreview also stores the scale and region by which PickAt turns a
 * click into a page position. Pasting and choosing from a popup go through idleTarget and do
 * nothing while there is no page ready.
 */
#include "app/dialogs/propertymaterialdlg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/commands/layerfunctions.h"
#include "app/controls/basecontrol.h"
#include "app/dialogs/layerlistpopup.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/palettes/propertytoneviews.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/resource/ucstringresource.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/render/qvbitmap.h"
#include "core/tones/qvtonelayer.h"
#include "app/palettes/restorevalue.h"
#include "platform/res/qvres.h"

namespace {

// Upper limit for each side of the preview in pixels: a control of 300 by 200 gets a preview of at
// most 256 by 200.
constexpr int kPreviewLimit = 256;
constexpr int kToneRecordEvent = 18, kToneHistoryEvent = 16;

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

void enable(HWND dialog, int id, int on) {
  if (HWND item = GetDlgItem(dialog, id)) ::EnableWindow(item, on ? TRUE : FALSE);
}

// The right and bottom edges are outside: in an image 64 wide, x = 63 is the last column. Reads
// through MoveCursor are made only after this test.
int inside(const UCVOffscreen &image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight();
}

int isLayerKind(uint16_t kind) { return kind == MATERIAL_KIND_LAYER || kind == MATERIAL_KIND_LAYER_SET; }

// The page a material goes onto: the active page window's, while its handler runs no editing mode.
PROPERTYTARGET idleTarget() {
  // When the page is not ready the result is an empty target, so callers need to test the handler
  // only.
  const PROPERTYTARGET t = GetPropertyTarget();
  return t.handler && t.handler->GetPageDocument() && t.handler->GetEditMode() == 0 ? t : PROPERTYTARGET{};
}

void showError(const UCException &e) { const_cast<UCException &>(e).doAlert(ucwGetMainWnd()); }

// How the two list popups were left, for the rest of the run.
struct PopupSettings {
  // View mode and sort kind are shared by both popups, but each has its own size: index 0 for the
  // list of all layers, 1 for the list of tones.
  int viewMode = 33;
  int sortKind = 1;
  SIZE size[2] = {{300, 200}, {300, 200}};
};
PopupSettings gPopups;

// The layer's picture for a list entry: 24 bits, 64 pixels square at 96 dpi, owned by the list.
UCVOffscreen *entryThumbnail(QVLayer *layer) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
  if (!image) return nullptr;
  image->Create(ucGetVirtualMemory(), 64, 64, 96);
  // Painted white first, so that parts the layer leaves uncovered look like paper.
  image->RectFill(UCRect(0, 0, 64, 64), 0, 0xFFFFFF);
  layer->RenderThumbnail(image, 1);
  return image;
}

// Where the layer has ink, on the page, as its picture finds it: from the image, or from its smaller copy
// while the image is not loaded; the whole layer when neither can say.
UCRect inkedExtent(QVLayer *layer) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  // A null image also takes the first branch, so the smaller copy is looked up only when there is
  // an image that is not loaded.
  UCVOffscreen *source = !image || image->IsLoadImage() ? image : layer->GetLowOffscreen().GetLowOffscrImage(0);
  if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0) return layer->GetOffsetRect();
  tagRECT e{};
  // A layer without ink gives an empty rectangle, which MakePreview leaves out of the extent.
  if (!source->GetExtentRect(e, nullptr)) return UCRect();
  if (source != image) {
    // The copy's extent is scaled up and rounded outwards, so that no inked edge is cut off. With
    // an image 1000 wide and a copy 300 wide, a left edge of 10 becomes 33 and a right edge of 20
    // becomes 67.
    const double fx = static_cast<double>(image->GetWidth()) / source->GetWidth(),
                 fy = static_cast<double>(image->GetHeight()) / source->GetHeight();
    e = UCRect(static_cast<int>(std::floor(e.left * fx)), static_cast<int>(std::floor(e.top * fy)),
               static_cast<int>(std::ceil(e.right * fx)), static_cast<int>(std::ceil(e.bottom * fy)));
  }
  return layer->LayerToPage(UCRect(e));
}

UCFilePath fileOf(QVLayer *layer) {
  UCFilePath path;
  // Emptied on failure, so that callers compare a definite value and not something left over from
  // the lookup.
  if (!layer->GetDocumentFilePath(path)) path.Empty();
  return path;
}

}  // namespace

CWPropertyMaterialDlg::CWPropertyMaterialDlg(CPropertyMaterialView *view) : CPropertyOwnedDlg(view) {}

CWPropertyMaterialDlg::~CWPropertyMaterialDlg() {
  DropLayers();
  UCVOffscreen::DeleteOffscreen(m_icon);
  UCVOffscreen::DeleteOffscreen(m_preview);
}

CPropertyMaterialView *CWPropertyMaterialDlg::MaterialView() const {
  return static_cast<CPropertyMaterialView *>(GetOwner());
}

// Looked up on each call and not kept, because the view's item can change between messages. Null
// means that no material is selected, which callers have to check.
MATERIALFOLDERINFO *CWPropertyMaterialDlg::Info() const {
  CPropertyMaterialView *v = MaterialView();
  return v && v->GetItem().Exists() ? v->GetItem().GetMaterialInfo() : nullptr;
}

// The array holds plain pointers, so the layers are deleted before it is emptied. Clearing
// m_loaded makes the next LoadLayers read again.
void CWPropertyMaterialDlg::DropLayers() {
  for (int i = 0; i < m_layers.GetSize(); ++i) delete m_layers[i];
  m_layers.SetSize(0);
  m_loaded = 0;
}

// Gives 1 when the material's layers are at hand, else 0. Success is remembered until DropLayers;
// a failure is not, so the next call tries again.
int CWPropertyMaterialDlg::LoadLayers() {
  if (m_loaded) return m_loaded;
  MATERIALFOLDERINFO *info = Info();
  if (!info || !isLayerKind(info->materialKind)) return 0;
  // The layers live in a page of their own, at the material's resolution, until a paste copies them.
  static QVPageDocument *readingPage = [] {
    auto *page = new QVPageDocument;
    QVPageInfo pageInfo;
    pageInfo.SetBaseResolution(MATERIAL_DEFAULT_RESOLUTION);
    pageInfo.SetPaperType(1, 0);
    page->CreateNewPage(pageInfo, 0);
    return page;
  }();
  try {
    // A read that succeeds but brings no layers counts as not loaded, so callers may rely on at
    // least one layer after a result of 1.
    m_loaded = info->ReadLayers(m_layers, readingPage, 0) && m_layers.GetSize() ? 1 : 0;
  } catch (UCException &e) {
    DropLayers();
    showError(e);
  }
  return m_loaded;
}

void CWPropertyMaterialDlg::AttachControls() {
  m_name.Attach(GetDlgItem(m_hWnd, kName));
  m_comment.Attach(GetDlgItem(m_hWnd, kComment));
  m_paste.Attach(GetDlgItem(m_hWnd, kPaste));
  m_layerList.Attach(GetDlgItem(m_hWnd, kLayerList));
  m_toneList.Attach(GetDlgItem(m_hWnd, kToneList));
  m_colorSet.Attach(GetDlgItem(m_hWnd, kColorSet));
}

int CWPropertyMaterialDlg::DataToControls() {
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  for (int id : {kIcon, kPreview})
    if (HWND item = GetDlgItem(m_hWnd, id)) ::SetClassLongPtrA(item, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
  m_name.SetKind(UCWEdit::KIND_TEXT, 1);
  m_comment.SetKind(UCWEdit::KIND_TEXT, 1);
  struct {
    UCWFlatButton &button;
    int text, tip;
  } buttons[] = {{m_paste, 11213, 11214}, {m_layerList, 11215, 11216}, {m_toneList, 11217, 11218},
                 {m_colorSet, 11227, 11228}};
  for (auto &b : buttons) {
    b.button.SetStyle(UCWFB_FRAME, 0);
    b.button.SetText(uiText(b.text), 0);
    b.button.SetToolTip(uiText(b.tip), 0);
  }
  return CPropertyOwnedDlg::DataToControls();
}

// Draws the selected material at the size of the preview control and works out how preview pixels
// relate to page positions. The old picture goes first, so each early return leaves the preview
// empty rather than showing another material.
void CWPropertyMaterialDlg::MakePreview() {
  UCVOffscreen::DeleteOffscreen(m_preview);
  m_preview = nullptr;
  MATERIALFOLDERINFO *info = Info();
  HWND control = GetDlgItem(m_hWnd, kPreview);
  if (!info || !control) return;
  RECT client{};
  ::GetClientRect(control, &client);
  const int w = std::min<int>(client.right, kPreviewLimit), h = std::min<int>(client.bottom, kPreviewLimit);
  if (w <= 0 || h <= 0) return;
  // Materials of other kinds have no layers to read and are drawn by the descriptor alone.
  if (isLayerKind(info->materialKind) && !LoadLayers()) return;
  try {
    // The descriptor draws the layers it holds; the dialog keeps owning them.
    if (m_loaded)
      for (int i = 0; i < m_layers.GetSize(); ++i) info->layers.Add(m_layers[i]);
    m_preview = info->MakeThumbnail(w, h, 1, nullptr, nullptr);
    // The borrowed pointers are taken out again on success and on failure alike. Left in, they
    // would point to freed layers after the next DropLayers.
    info->layers.SetSize(0);
  } catch (UCException &) {
    info->layers.SetSize(0);
    m_preview = nullptr;
  }
  // The layers' pictures fit their inked extent into the preview and centre it; a click maps back the
  // same way.
  UCRect extent;
  for (int i = 0; i < m_layers.GetSize(); ++i) {
    const UCRect r = inkedExtent(m_layers[i]);
    // Layers without ink must not stretch the extent; if none has ink, it stays empty.
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    if (extent.Width() <= 0)
      extent = r;
    else
      extent |= r;
  }
  if (extent.Width() > 0 && extent.Height() > 0) {
    // The tighter side decides the scale, in page units per preview pixel. An extent of 1000 by
    // 800 at the origin in a preview of 200 by 100 gives max(5, 8) = 8. The preview then spans
    // 1600 by 800 page units from left = (1000 - 1600) / 2 = -300 and top = 0, so a click at x =
    // 100 means page position 100 * 8 - 300 = 500, the middle of the extent.
    m_scale = std::max(static_cast<double>(extent.Width()) / w, static_cast<double>(extent.Height()) / h);
    const int shownW = static_cast<int>(std::lround(w * m_scale)), shownH = static_cast<int>(std::lround(h * m_scale));
    const int left = extent.left + (extent.Width() - shownW) / 2, top = extent.top + (extent.Height() - shownH) / 2;
    m_region = UCRect(left, top, left + shownW, top + shownH);
  } else {
    // Without ink there is nothing to fit, so a click maps to the same numbers on the page.
    m_scale = 1;
    m_region = UCRect();
  }
}

void CWPropertyMaterialDlg::UpdateControls() {
  if (!m_hWnd) return;
  MATERIALFOLDERINFO *info = Info();
  if (!info) {
    DropLayers();
    return;
  }
  // Only another descriptor path counts as a change. Filling the form again for the same material,
  // after a rename for instance, keeps its layers and its preview.
  const int changed = !(info->descriptorPath == m_materialPath);
  if (changed) DropLayers();
  // While this is set, a field losing the focus does not store its text, so filling the form
  // cannot write back into the descriptor.
  CRestoreValue<int32_t> quiet(m_updating, 1);
  SetDlgItemTextA(m_hWnd, kName, info->name);
  SetDlgItemTextA(m_hWnd, kComment, info->keywords);
  SetDlgItemTextA(m_hWnd, kKindText, info->typeName);
  const int readOnly = MaterialView()->GetItemFlag();
  for (int id : {kName, kComment}) SendDlgItemMessageA(m_hWnd, id, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
  UCVOffscreen::DeleteOffscreen(m_icon);
  // An icon file that does not exist leaves m_icon null, and Paint then shows a plain white box.
  m_icon = info->iconPath.IsExistence() ? info->LoadIcon() : nullptr;
  ::InvalidateRect(GetDlgItem(m_hWnd, kIcon), nullptr, FALSE);

  const int pageReady = idleTarget().handler != nullptr;
  // The list popups are offered only for materials whose own layer is a folder or frame folder,
  // while pasting is open to any layer material.
  const int lists = pageReady && (info->layerKind == QVKIND_FOLDER || info->layerKind == QVKIND_FRAME_FOLDER);
  const int paste = pageReady && isLayerKind(info->materialKind);
  const uint16_t kind = info->materialKind;
  enable(m_hWnd, kColorSet, kind == MATERIAL_KIND_COLOR_SET || kind == MATERIAL_KIND_FIXED_PICTURE ||
                                kind == MATERIAL_KIND_TOOL);
  if (changed) {
    MakePreview();
    ::InvalidateRect(GetDlgItem(m_hWnd, kPreview), nullptr, FALSE);
  }
  m_materialPath = info->descriptorPath;
  enable(m_hWnd, kPaste, paste);
  enable(m_hWnd, kLayerList, lists);
  enable(m_hWnd, kToneList, lists);
}

// Draws the icon or the preview, whichever control asks, on white and inside a sunken frame.
void CWPropertyMaterialDlg::Paint(const DRAWITEMSTRUCT &item) {
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    const int w = box.right, h = box.bottom;
    HBRUSH white = ::CreateSolidBrush(0xFFFFFF);
    ::FillRect(memory, &box, white);
    ::DeleteObject(white);
    {
      // The inner block ends the life of gdi before the frame is drawn straight onto the same
      // device context.
      UCGdi gdi(memory);
      if (item.CtlID == kIcon && m_icon)
        QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, w, h, m_icon, 0, 0, m_icon->GetWidth(), m_icon->GetHeight(), 0);
      if (item.CtlID == kPreview && m_preview) {
        // The icon is stretched to its control, but the preview is drawn pixel for pixel from the
        // top left corner. PickAt depends on this, as it uses a position in the control directly
        // as a position in the picture.
        const int pw = std::min(w, m_preview->GetWidth()), ph = std::min(h, m_preview->GetHeight());
        QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, pw, ph, m_preview, 0, 0, pw, ph, 0);
      }
    }
    UCDrawSunkenFrame(memory, box, true);
  });
}

// Writes one of the two fields into the descriptor and saves it. Unchanged text returns early, so
// merely leaving a field does not save the material.
void CWPropertyMaterialDlg::StoreText(int id) {
  MATERIALFOLDERINFO *info = Info();
  if (!info) return;
  UCString text;
  (id == kName ? m_name : m_comment).GetText(text);
  UCString &stored = id == kName ? info->name : info->keywords;
  if (text == stored) return;
  // The new text has to be in the descriptor before saving, since SaveMaterialInfo is given no
  // text of its own.
  stored = text;
  MaterialView()->SaveMaterialInfo();
}

// Copies the kept layers into the active page at the current layer. The kept set stays with the
// dialog, so the same material can be pasted again. Gives the result of the insertion, or 0 when
// nothing was inserted.
int CWPropertyMaterialDlg::PasteLayers() {
  MATERIALFOLDERINFO *info = Info();
  const PROPERTYTARGET t = idleTarget();
  if (!info || !t.handler || !isLayerKind(info->materialKind) || !LoadLayers()) return 0;
  // Placeholders of the material become the layers they stand for, once, in the kept layers.
  int placeholders = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) placeholders += m_layers[i]->GetLayerType() == QVKIND_UNKNOWN;
  // Conversion runs only for a mixture: one placeholder among three layers is converted, while
  // three out of three are copied as they are.
  if (placeholders && placeholders < m_layers.GetSize()) {
    QVLayerPtrArray converted;
    for (int i = 0; i < m_layers.GetSize(); ++i) {
      auto *unknown = m_layers[i]->GetLayerType() == QVKIND_UNKNOWN ? dynamic_cast<QVUnknownLayer *>(m_layers[i]) : nullptr;
      if (!unknown) {
        converted.Add(m_layers[i]);
        continue;
      }
      // The placeholder puts its replacements at its own place in the order, and is deleted since
      // it is not carried over into the new list.
      unknown->ConvertCurrentlyLayer(converted);
      delete unknown;
    }
    // Emptied without deleting: the surviving layers are already in converted, and go back into
    // the kept set from there.
    m_layers.SetSize(0);
    for (int i = 0; i < converted.GetSize(); ++i) m_layers.Add(converted[i]);
  }
  QVPageDocument *page = t.handler->GetPageDocument();
  QVLayerPtrArray copies;
  try {
    for (int i = 0; i < m_layers.GetSize(); ++i)
      if (QVLayer *copy = m_layers[i]->CopyLayer(1, page, 0, 0)) {
        // The indent is carried over by hand, so that the copies keep their nesting under folders.
        copy->SetPaletteIndent(m_layers[i]->GetPaletteIndent());
        copies.Add(copy);
      }
    if (!copies.GetSize()) return 0;
    // From here the page owns them, whatever happens.
    QVLayerPtrArray handed;
    for (int i = 0; i < copies.GetSize(); ++i) handed.Add(copies[i]);
    // Emptied before the insertion, so that if it throws, the handlers below find nothing to
    // delete and no layer is freed twice.
    copies.SetSize(0);
    CPageEditView *view = t.window->GetPageView();
    return t.handler->InsertLayersAtPoint(view, handed, t.layer, 0, UCPoint());
  } catch (UCException &e) {
    for (int i = 0; i < copies.GetSize(); ++i) delete copies[i];
    showError(e);
  } catch (const std::bad_alloc &) {
    for (int i = 0; i < copies.GetSize(); ++i) delete copies[i];
    // Running out of memory is reported through the same alert as the other errors.
    UCException e(8, UC_ALERT_SYSTEM_ERROR);
    showError(e);
  }
  return 0;
}

// Opens the list of all layers or of the tones below the preview. The button's earlier popup is
// closed first, even if no new one can be shown.
void CWPropertyMaterialDlg::ShowListPopup(int button) {
  std::unique_ptr<CWLayerListPopup> &popup = button == kToneList ? m_toneLayersPopup : m_allLayersPopup;
  popup.reset();
  MATERIALFOLDERINFO *info = Info();
  if (!info || !isLayerKind(info->materialKind) || !idleTarget().handler || !LoadLayers()) return;
  const int slot = button == kToneList ? 1 : 0;
  std::vector<CLayerListCtrl::LAYERFILEINFO> entries;
  // The list runs from the highest index down. With four layers, the list of all visits 3, 2, 1,
  // 0, and the list of tones stops after 1.
  const int last = button == kToneList ? 1 : 0;
  for (int i = m_layers.GetSize() - 1; i >= last; --i) {
    QVLayer *l = m_layers[i];
    // Plain folders and rulers inside a layer are left out of the full list; the other one takes
    // tone layers only.
    const int listed = button == kToneList ? l->GetLayerType() == QVKIND_TONE
                                           : !l->IsNormalFolderLayer() && !l->IsRulerInLayer();
    if (!listed) continue;
    CLayerListCtrl::LAYERFILEINFO e;
    e.name = l->GetName();
    e.path = fileOf(l);
    e.image = entryThumbnail(l);
    entries.push_back(e);
  }
  popup = std::make_unique<CWLayerListPopup>();
  popup->SetSize(gPopups.size[slot].cx, gPopups.size[slot].cy);
  popup->SetEntries(entries);
  popup->SetModes(gPopups.viewMode, gPopups.sortKind);
  RECT under{};
  ::GetWindowRect(GetDlgItem(m_hWnd, kPreview), &under);
  try {
    // Centred under the preview: one that spans 100 to 300 and a popup 300 wide give a left edge
    // of (100 + 300 - 300) / 2 = 50.
    popup->ShowAt(m_hWnd, (under.left + under.right - gPopups.size[slot].cx) / 2, under.bottom);
  } catch (UCException &e) {
    popup.reset();
    showError(e);
  }
}

void CWPropertyMaterialDlg::OnListChosen(HWND window) {
  // A popup whose window is gone can no longer be told from the other one.
  if (!window) return;
  CWLayerListPopup *popup = m_allLayersPopup && HWND(*m_allLayersPopup) == window     ? m_allLayersPopup.get()
                            : m_toneLayersPopup && HWND(*m_toneLayersPopup) == window ? m_toneLayersPopup.get()
                                                                                      : nullptr;
  if (!popup) return;
  // Also serves as the index of the popup's size, 1 for the tones, as in ShowListPopup.
  const int tones = popup == m_toneLayersPopup.get();
  // Remembered before the choice is looked at, so the settings are kept even when nothing was
  // chosen or no page is ready.
  gPopups.viewMode = popup->GetViewMode();
  gPopups.sortKind = popup->GetSortKind();
  gPopups.size[tones] = popup->GetSize();
  CLayerListCtrl::LAYERFILEINFO chosen;
  const PROPERTYTARGET t = idleTarget();
  if (!popup->GetChosen(chosen) || !t.handler) return;
  CPageEditView *view = t.window->GetPageView();
  QVPageDocument *page = t.handler->GetPageDocument();
  QVLayerPtrArray copies;
  try {
    for (int i = 0; i < m_layers.GetSize(); ++i) {
      QVLayer *l = m_layers[i];
      // An entry carries its file's path and not an index, so the layer is found again by that
      // path.
      if (!(fileOf(l) == chosen.path)) continue;
      if (tones) {
        if (auto *tone = l->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(l) : nullptr)
          AddToneLayerFromMaterial(view, tone->GetTone(), t.layer, 1, 1);
        continue;
      }
      // The layer with the layers indented below it.
      for (int j = i; j < m_layers.GetSize() && (j == i || m_layers[j]->GetPaletteIndent() > l->GetPaletteIndent());
           ++j)
        if (QVLayer *copy = m_layers[j]->CopyLayer(1, page, 0, 0)) {
          // With indents 0, 1, 1, 0 and a match at the first layer, the first three are copied and
          // the fourth ends the loop, as it is not deeper than the match.
          copy->SetPaletteIndent(m_layers[j]->GetPaletteIndent());
          copies.Add(copy);
        }
      QVLayerPtrArray handed;
      for (int j = 0; j < copies.GetSize(); ++j) handed.Add(copies[j]);
      // The copies now belong to the page. Emptying the list keeps the handlers below away from
      // them and gives a further match a fresh start.
      copies.SetSize(0);
      if (handed.GetSize()) t.handler->InsertLayersAtPoint(view, handed, t.layer, 0, UCPoint());
    }
  } catch (UCException &e) {
    for (int i = 0; i < copies.GetSize(); ++i) delete copies[i];
    // An exception with error code 0 ends the action without an alert.
    if (e.GetErrorCode()) showError(e);
  } catch (const std::bad_alloc &) {
    for (int i = 0; i < copies.GetSize(); ++i) delete copies[i];
    UCException e(8, UC_ALERT_SYSTEM_ERROR);
    showError(e);
  }
}

// Takes what lies under a click in the preview: the tone, if a tone layer has ink there, otherwise
// the colour of the preview's pixel. In the second case it goes on following the pointer until the
// button is released.
void CWPropertyMaterialDlg::PickAt(POINT at) {
  if (m_loaded && m_layers.GetSize()) {
    // The reverse of the fitting in MakePreview: position times scale, plus the region's corner.
    const UCPoint page(static_cast<int>(std::lround(at.x * m_scale + m_region.left)),
                       static_cast<int>(std::lround(at.y * m_scale + m_region.top)));
    // The first tone layer with ink at the point wins, counted from index 0.
    for (int i = 0; i < m_layers.GetSize(); ++i) {
      auto *tone = m_layers[i]->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(m_layers[i]) : nullptr;
      UCVOffscreen *image = tone ? tone->GetOffscreenImage() : nullptr;
      if (!image) continue;
      const UCPoint p = tone->PageToLayer(page);
      int hit = 0;
      // A layer read from its file keeps its pixels packed until they are wanted.
      if (!image->IsLoadImage()) image->LoadImageA(1);
      UCVOffscreenAutoLock lock(image, 0);
      // The eight neighbours are tried as well, since a preview pixel can stand for several layer
      // pixels and a thin dot could be missed by one.
      for (int y = p.y - 1; y <= p.y + 1 && !hit; ++y)
        for (int x = p.x - 1; x <= p.x + 1 && !hit; ++x)
          if (inside(*image, x, y)) {
            image->MoveCursor(x, y);
            // A colour value other than 0 counts as ink.
            hit = image->GetColor() != 0;
          }
      if (!hit) continue;
      // A hit on a tone of type 6 is not recorded, yet it still ends the click below without
      // taking a colour.
      if (tone->GetToneType() != 6) {
        CItemLink history(2, 1);
        // The history is saved before the events go out, so that listeners reading it find the new
        // tone.
        if (history.AddTone(tone->GetTone())) history.Save();
        if (CBaseApp *app = GetApp()) {
          app->FireEvent(kToneRecordEvent, 0, nullptr, nullptr);
          app->FireEvent(kToneHistoryEvent, 0, nullptr, nullptr);
          if (CAppColorSet *slots = app->GetColorSlots()) slots->SetCurrentSlot(3);
        }
      }
      return;
    }
  }
  if (!m_preview) return;
  HWND control = GetDlgItem(m_hWnd, kPreview);
  CAppColorSet *slots = GetApp() ? GetApp()->GetColorSlots() : nullptr;
  const auto take = [&](POINT p) {
    // Positions outside the picture are ignored, so dragging off the preview keeps the last colour
    // taken.
    if (!inside(*m_preview, p.x, p.y) || !slots) return;
    UCVOffscreenAutoLock lock(m_preview, 0);
    m_preview->MoveCursor(p.x, p.y);
    // Only the low 24 bits are the colour.
    slots->SetCurrentColor(m_preview->GetColor() & 0xFFFFFF);
    slots->UpdateForCurrentLayer();
  };
  // The clicked point first: a click may have been released before the preview heard it.
  take(at);
  // Polls the pointer until the button is up. The window is tested on each pass, because the
  // positions are relative to it, and the short sleep keeps the loop from using up the processor.
  while (IsPrimaryButtonDown() && ::IsWindow(control)) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(control, &cursor);
    take(cursor);
    ::Sleep(1);
  }
}

// Returns TRUE with a result of 0 or 1 for what it handles itself, and FALSE to leave the message
// to others. Only message map 0 is served.
BOOL CWPropertyMaterialDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  if (map != 0) return FALSE;
  if (msg == WM_DRAWITEM) {
    const auto &item = *reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (item.CtlID == kIcon || item.CtlID == kPreview) {
      Paint(item);
      result = 1;
      return TRUE;
    }
    // Other owner-drawn items are sent back to the controls themselves, which do their own
    // drawing.
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    return handled;
  }
  if (msg == WM_SETCURSOR) {
    if (!::IsWindowVisible(m_hWnd)) return FALSE;
    HWND preview = GetDlgItem(m_hWnd, kPreview);
    POINT at;
    ::GetCursorPos(&at);
    HCURSOR cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    // The special cursor appears only when the preview is both the window named in the message and
    // the one really under the pointer; otherwise, or if it cannot be loaded, the arrow stays.
    if (reinterpret_cast<HWND>(wParam) == preview && ::WindowFromPoint(at) == preview)
      if (HCURSOR pick = ::LoadCursorA(qvResGetModule(), MAKEINTRESOURCEA(133))) cursor = pick;
    ::SetCursor(cursor);
    result = 1;
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  CBaseApp *app = GetApp();
  if (id == kName || id == kComment) {
    UCWEdit &edit = id == kName ? m_name : m_comment;
    if (code == 1) {
      UCString text;
      // A confirmed but empty text is refused with a beep, and the focus goes back to the field so
      // that the user can go on typing.
      if (edit.GetText(text) && !text.IsEmpty()) {
        StoreText(id);
      } else {
        ::SetFocus(edit);
        ::MessageBeep(MB_OK);
      }
    } else if (code == EN_SETFOCUS) {
      if (app) app->SetFocusedEdit(reinterpret_cast<HWND>(lParam));
    } else if (code == EN_KILLFOCUS) {
      // Cleared only while it still names this field, so that another field that has registered
      // meanwhile is not wiped out.
      if (app && app->GetFocusedEdit() == reinterpret_cast<HWND>(lParam)) app->SetFocusedEdit(nullptr);
      if (!m_updating) StoreText(id);
    } else {
      return FALSE;
    }
    result = 0;
    return TRUE;
  }
  // The popups have no control id, so their message comes with id 0 and the popup's window in
  // lParam.
  if (id == 0 && code == LISTPOPUP_CHOSEN) {
    OnListChosen(reinterpret_cast<HWND>(lParam));
    result = 0;
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kPreview: {
      // A click notification carries no position, so the pointer is asked and converted to the
      // preview's own coordinates, which PickAt expects.
      POINT at;
      ::GetCursorPos(&at);
      ::ScreenToClient(GetDlgItem(m_hWnd, kPreview), &at);
      PickAt(at);
      break;
    }
    case kPaste:
      PasteLayers();
      break;
    case kLayerList:
    case kToneList:
      ShowListPopup(id);
      break;
    case kColorSet:
      break;
    default:
      return FALSE;
  }
  result = 0;
  return TRUE;
}
