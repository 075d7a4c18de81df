/*
 * Edits how an image being read becomes a layer and which filters it passes through, and places
 * the layer page inside the property palette's template dialog. Both pages work on the
 * CReadImageInfo reached through the document handler, so SetTarget has to bind them before their
 * handlers have any effect. A change is written into that info, UpdateImage derives the image
 * again where the pixels are affected, and the handler's views are told to refresh. The filter
 * page also keeps its own committed records, so a modal filter dialog can preview into the info
 * and still be cancelled. Binding can itself mark the layer page as changed, which the template
 * dialog clears afterwards.
 */
#include "app/dialogs/readimagedlgs.h"

#include <algorithm>

#include "app/commands/layermergecommands.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/filteradjustdlgs.h"
#include "app/filters/filteradjust.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertypalette.h"
#include "app/view/pageeditview.h"
#include "app/view/readimageinfo.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/resource/ucstringresource.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "platform/res/qvres.h"

namespace {

constexpr uint32_t kRasterWord = 5, kTemplateWord = 2049;
constexpr int kNameEdit = 1011;
// The update code sent to the views after the image has been derived. OnWhiteClicked sends 0x30000
// instead, which contains this bit and 0x10000.
constexpr int kDerived = 0x20000;

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

// Accepts a null handler, so callers need not check whether a document is bound.
void refreshViews(CPageDocHandler *handler, int code) {
  if (handler) handler->UpdateAllViews(0xFE, code, nullptr);
}

}  // namespace

// ---- how the image becomes a layer

CWPropertyReadLayerDlg::CWPropertyReadLayerDlg() {
  SetModule(qvResGetModule());
  // Enter and Escape belong to the host.
  m_closeOnOkCancel = 0;
}

CWPropertyReadLayerDlg::~CWPropertyReadLayerDlg() = default;

// Fetched from the handler at each use and not kept, so the page follows whatever info the handler
// currently has. Callers must expect null, both without a handler and when the handler has no
// info.
CReadImageInfo *CWPropertyReadLayerDlg::Info() const { return m_docHandler ? m_docHandler->GetReadImageInfo() : nullptr; }

void CWPropertyReadLayerDlg::AttachControls() {}

// Hands the name to the pane's member only. The text of an edit that already exists is not touched
// here; ResetName does that.
int CWPropertyReadLayerDlg::DataToControls() {
  if (CReadImageInfo *info = Info(); info && m_pane) m_pane->m_name = info->targetName;
  return 1;
}

// Only a nonzero value is reported through onChanged. Clearing the flag is silent, so an owner
// that keeps a flag of its own has to clear it separately.
void CWPropertyReadLayerDlg::SetChanged(int value) {
  m_changed = value;
  if (value && onChanged) onChanged();
}

// Builds the new-layer pane from the size, resolution and initial depth of the window's page. The
// pane is kept as long as the view is the same, so binding again does not throw its state away;
// without a page, an existing pane is left as it is.
void CWPropertyReadLayerDlg::SetupPane(CPageWindow *window) {
  CPageEditView *view = window ? window->GetPageView() : nullptr;
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  if (!page) return;
  if (m_pane && m_paneView == view) return;
  // The old window has to go before the assignment below deletes the object that serves it.
  if (m_pane && m_pane->IsValid()) m_pane->Destroy();
  const QVPageInfo &info = *page->GetPageInfo();
  const double resolution = info.GetBaseResolution();
  m_pane = std::make_unique<CWNewLayerCtrl>(view, info.GetWidth(), info.GetHeight(), NewLayerInitialBitCount(page),
                                            resolution, NEWLAYER_CONTEXT_READ_IMAGE, 0, resolution);
  m_paneView = view;
}

// May run before the dialog has a window: the pointers and the pane object are then prepared and
// the rest is left to a later call. Once the window exists, the pane's own window is created on
// demand, loaded from the info and moved to its place. A null handler unbinds the page and leaves
// the controls as they are.
void CWPropertyReadLayerDlg::SetTarget(CPageDocHandler *handler, CPageWindow *window) {
  m_docHandler = handler;
  m_pageWindow = window;
  if (!handler) return;
  if (window) SetupPane(window);
  if (!m_pane || !m_hWnd) return;
  if (!m_pane->IsValid()) m_pane->Create(m_hWnd);
  if (!m_pane->IsValid()) return;
  CWNewLayerCtrl &pane = *m_pane;
  if (CReadImageInfo *info = Info()) {
    // Only an image read from a file may become a layout; a template placed again stays one.
    const int layoutable = !info->templateInfo && !info->targetLayer &&
                           (info->kind == CReadImageInfo::KIND_IMAGE_FILE || info->IsLayoutKind());
    EnableDlgItem(m_hWnd, kLayoutCheck, layoutable);
    CheckDlgItem(m_hWnd, kLayoutCheck, info->IsLayoutKind());
    if (info->templateInfo) {
      // A template placed again has its kind and name fixed, so they are shown with everything
      // disabled. Apply is not run, and binding leaves the info as it was.
      pane.SetLayerType(kTemplateWord);
      pane.m_name = info->templateInfo->name;
      pane.EnableAll(0);
      SetDlgItemTextA(pane, kNameEdit, info->templateInfo->name);
      EnableDlgItem(m_hWnd, kWhiteCheck, 0);
    } else {
      pane.SetLayerType(info->targetKind);
      pane.m_bitCount = info->targetBitCount;
      pane.m_resolution = info->targetResolution;
      pane.m_printability = info->optionFlag;
      // The info has one conversionChoice, while the pane has one list for 8 bits and another for
      // the other depths. The depth decides which list the value belongs to, and Apply reads it
      // back by the same rule.
      if (info->targetBitCount == 8)
        pane.m_traceType = info->conversionChoice;
      else
        pane.m_traceType2 = info->conversionChoice;
      pane.m_threshold = info->threshold;
      CheckDlgItem(m_hWnd, kWhiteCheck, info->transparentWhite);
      if (info->IsLayoutKind()) {
        // For a layout Apply is skipped as well, so binding neither changes its conversion nor
        // marks the page as changed.
        pane.EnableAll(0);
        EnableDlgItem(m_hWnd, kWhiteCheck, 0);
      } else {
        pane.EnableAll(1);
        // Brings the conversion settings into line with the pane and may derive the image. It also
        // sets the changed flag, so a caller that is merely binding must clear it afterwards.
        Apply();
      }
    }
  }
  // A placeholder control in the template marks where the pane goes. Only its top left corner is
  // used, converted from screen to client coordinates; if it is missing, the pane is still shown
  // where it was created.
  HWND place = GetDlgItem(m_hWnd, kPanePlace);
  RECT r{};
  if (place && ::GetWindowRect(place, &r)) {
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
    ::SetWindowPos(pane, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::ShowWindow(pane, SW_SHOWNA);
}

// Translates the pane's kind, depth and trace choice into the conversion fields of the info, then
// derives the image and refreshes the views. For example, a 2-bit raster layer with trace choice
// 100 and the white box ticked gives CONVERT_THRESHOLD with transparentWhite 1, and the box stays
// enabled.
void CWPropertyReadLayerDlg::Apply() {
  CReadImageInfo *info = Info();
  if (!info || !m_pane) return;
  CWNewLayerCtrl &pane = *m_pane;
  pane.ReadControls();
  const uint32_t word = pane.m_kindWord;
  const int bits = pane.m_bitCount;
  // The image is derived only if the info has a sourceCopy, except for a template, which always
  // derives. The second flag says whether the white box can be used, which is the case for 2-bit
  // raster layers alone.
  int derive = info->sourceCopy != nullptr, white = 0;
  if (word == kTemplateWord) {
    info->conversionMode = CReadImageInfo::CONVERT_NONE;
    derive = 1;
  } else if (word == kRasterWord && bits == 32) {
    info->transparentWhite = 0;
    info->conversionMode = CReadImageInfo::CONVERT_NONE;
  } else if (word == kRasterWord && bits == 8) {
    info->transparentWhite = 1;
    info->conversionChoice = pane.m_traceType;
    // At 8 bits, trace type 1 means a threshold. Other types convert by tone and leave the stored
    // threshold alone, so it is still there when the person switches back.
    if (pane.m_traceType == 1) {
      info->conversionMode = CReadImageInfo::CONVERT_THRESHOLD;
      info->threshold = pane.m_threshold;
    } else {
      info->conversionMode = CReadImageInfo::CONVERT_TONE;
    }
  } else if (word == kRasterWord && (bits == 2 || bits == 1)) {
    info->threshold = pane.m_threshold;
    // With 2 bits the person chooses whether white is transparent; with 1 bit it always is,
    // whatever the box shows.
    info->transparentWhite = bits == 2 ? DlgItemChecked(m_hWnd, kWhiteCheck) : 1;
    info->conversionChoice = pane.m_traceType2;
    info->conversionMode = pane.m_traceType2 == 100 ? CReadImageInfo::CONVERT_THRESHOLD : CReadImageInfo::CONVERT_TONE;
    white = bits == 2;
  } else {
    // Other kinds and depths keep the conversion fields, the image and the white box as they are,
    // but the page still counts as changed.
    SetChanged(1);
    return;
  }
  EnableDlgItem(m_hWnd, kWhiteCheck, white);
  if (derive) info->UpdateImage(1);
  refreshViews(m_docHandler, kDerived);
  SetChanged(1);
}

// Copies into the info just the values that belong to the notification. Cases that break go on to
// Apply, which derives the image; cases that return leave the pixels alone.
void CWPropertyReadLayerDlg::OnPaneChanged(WORD code) {
  CReadImageInfo *info = Info();
  if (!info || !m_pane) return;
  CWNewLayerCtrl &pane = *m_pane;
  pane.ReadControls();
  switch (code) {
    // A new kind is taken over together with the pane's depth, resolution, printability and
    // threshold, so that Apply does not work with a mixture of old and new values.
    case NEWLAYER_NOTIFY_KIND:
      info->targetKind = pane.m_kindWord;
      info->targetBitCount = pane.m_bitCount;
      info->targetResolution = pane.m_resolution;
      info->optionFlag = pane.m_printability;
      info->threshold = pane.m_threshold;
      break;
    case NEWLAYER_NOTIFY_BITCOUNT: info->targetBitCount = pane.m_bitCount; break;
    case NEWLAYER_NOTIFY_RESOLUTION: info->targetResolution = pane.m_resolution; return;
    case NEWLAYER_NOTIFY_TRACE:
      info->conversionChoice = pane.m_traceType;
      info->threshold = pane.m_threshold;
      break;
    case NEWLAYER_NOTIFY_TRACE2:
      info->conversionChoice = pane.m_traceType2;
      info->threshold = pane.m_threshold;
      break;
    case NEWLAYER_NOTIFY_PRINTABILITY: info->optionFlag = pane.m_printability; break;
    case NEWLAYER_NOTIFY_THRESHOLD: info->threshold = pane.m_threshold; break;
    // The name has no effect on the pixels, so it is stored and marked as a change without
    // deriving the image.
    case NEWLAYER_NOTIFY_NAME:
      info->targetName = pane.m_name;
      SetChanged(1);
      return;
    default: return;
  }
  Apply();
}

void CWPropertyReadLayerDlg::OnWhiteClicked() {
  CReadImageInfo *info = Info();
  if (!info || !m_pane) return;
  CWNewLayerCtrl &pane = *m_pane;
  pane.ReadControls();
  int white = DlgItemChecked(m_hWnd, kWhiteCheck);
  // The kind overrules the tick: a template always gets 0, even if the box is still checked from
  // an earlier choice.
  if (pane.m_kindWord == kTemplateWord)
    white = 0;
  else if (pane.m_kindWord == kRasterWord && pane.m_bitCount != 2)
    white = 1;
  info->transparentWhite = white;
  info->UpdateImage(1);
  refreshViews(m_docHandler, 0x30000);
  SetChanged(1);
}

void CWPropertyReadLayerDlg::OnLayoutClicked() {
  CReadImageInfo *info = Info();
  if (!info || !m_pane) return;
  const int layout = DlgItemChecked(m_hWnd, kLayoutCheck);
  // The info has to know the new kind before UpdateImage or Apply runs, since both derive the
  // image from it. Switching the layout off goes through Apply, which takes the conversion from
  // the pane again and decides anew whether the white box is enabled.
  info->SetLayoutKind(layout);
  // The layers of a layout take their depth and conversion from its own settings.
  m_pane->EnableAll(layout ? 0 : 1);
  if (layout) {
    EnableDlgItem(m_hWnd, kWhiteCheck, 0);
    info->UpdateImage(1);
    refreshViews(m_docHandler, kDerived);
    SetChanged(1);
  } else {
    Apply();
  }
}

// Refuses only when a live pane has an empty layer name. A page that is not bound, or whose pane
// has no window yet, does not hold the person back.
int CWPropertyReadLayerDlg::CanLeave() {
  if (!Info() || !m_pane || !m_pane->IsValid()) return 1;
  return DlgItemText(*m_pane, kNameEdit).IsEmpty() ? 0 : 1;
}

// Puts the info's name back into the pane's member and, if the window exists, into its edit. The
// flag is cleared without calling onChanged.
void CWPropertyReadLayerDlg::ResetName() {
  if (CReadImageInfo *info = Info(); info && m_pane) {
    m_pane->m_name = info->targetName;
    if (m_pane->IsValid()) SetDlgItemTextA(*m_pane, kNameEdit, info->targetName);
  }
  m_changed = 0;
}

BOOL CWPropertyReadLayerDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  if (map == 0 && msg == WM_COMMAND) {
    // A control's WM_COMMAND carries its window handle in lParam, so the pane is recognised by
    // handle and needs no id of its own. The high word then holds the NEWLAYER_NOTIFY code.
    if (m_pane && reinterpret_cast<HWND>(lParam) == static_cast<HWND>(*m_pane)) {
      OnPaneChanged(HIWORD(wParam));
      return MessageHandled(result);
    }
    if (LOWORD(wParam) == kWhiteCheck && HIWORD(wParam) == BN_CLICKED) {
      OnWhiteClicked();
      return MessageHandled(result);
    }
    if (LOWORD(wParam) == kLayoutCheck && HIWORD(wParam) == BN_CLICKED) {
      OnLayoutClicked();
      return MessageHandled(result);
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the filters applied to the image

CWPropertyReadFilterDlg::CWPropertyReadFilterDlg() {
  SetModule(qvResGetModule());
  m_closeOnOkCancel = 0;
}

CReadImageInfo *CWPropertyReadFilterDlg::Info() const {
  return m_docHandler ? m_docHandler->GetReadImageInfo() : nullptr;
}

// The kinds that have a settings dialog. OnSettings relies on this list: its last branch treats
// whatever is left as KIND_LEVEL, so a kind added here needs a branch there too.
int CWPropertyReadFilterDlg::HasSettings(int32_t kind) {
  return kind == KIND_CONTRAST || kind == KIND_CURVE || kind == KIND_POSTERIZE || kind == KIND_LEVEL;
}

void CWPropertyReadFilterDlg::AttachControls() {
  // Each row takes every second id, so row 1 has its list at kFirstList + 2 and its button at
  // kFirstButton + 2.
  for (int r = 0; r < kRows; ++r) m_kindLists[r] = UCWComboBox(GetDlgItem(m_hWnd, kFirstList + 2 * r));
}

int CWPropertyReadFilterDlg::DataToControls() {
  for (int r = 0; r < kRows; ++r) {
    UCWComboBox &list = m_kindLists[r];
    list.ResetContent();
    // The position in the list is used directly as the filter kind, by SetCurSel and GetCurSel, so
    // the order of these strings must match the KIND_ values. The first row's two extra entries
    // come at the end, which keeps the first five positions the same in each row.
    for (int id : {5381, 5359, 5360, 5372, 5365}) list.AddString(uiText(id).GetStr());
    if (r == 0)
      for (int id : {5382, 5361}) list.AddString(uiText(id).GetStr());
  }
  return 1;
}

// Loads each row's kind and record from the info. The records in m_stored are the committed state
// that a cancelled settings dialog returns to. Without a window only the members are filled.
void CWPropertyReadFilterDlg::SetTarget(CPageDocHandler *handler, CPageWindow *window) {
  m_docHandler = handler;
  m_pageWindow = window;
  m_changed = 0;
  CReadImageInfo *info = Info();
  if (!info) return;
  for (int r = 0; r < kRows; ++r) {
    info->GetFilterData(r, m_kinds[r], m_stored[r]);
    if (m_hWnd) {
      m_kindLists[r].SetCurSel(m_kinds[r]);
      EnableDlgItem(m_hWnd, kFirstButton + 2 * r, HasSettings(m_kinds[r]));
    }
  }
}

// The one way a slot gets into the info from this page: store it, derive the image, refresh the
// views. Each call costs a derivation, which is why ApplyFilterRecord compares before it writes.
void CWPropertyReadFilterDlg::WriteSlot(int slot, int32_t kind, const QVLayerFilterData &record) {
  CReadImageInfo *info = Info();
  if (!info) return;
  info->SetFilterData(slot, kind, record);
  info->UpdateImage(1);
  refreshViews(m_docHandler, kDerived);
}

void CWPropertyReadFilterDlg::OnKindChosen(int row, int32_t kind) {
  if (row < 0 || row >= kRows) return;
  m_changed = 1;
  if (m_hWnd) EnableDlgItem(m_hWnd, kFirstButton + 2 * row, HasSettings(kind));
  CReadImageInfo *info = Info();
  if (kind == KIND_NONE) {
    // Only the kind goes: choosing a filter again starts afresh.
    if (info) {
      int32_t oldKind = 0;
      info->GetFilterData(row, oldKind, m_stored[row]);
      WriteSlot(row, KIND_NONE, m_stored[row]);
    }
  } else if (kind != m_kinds[row]) {
    // A newly chosen filter starts from the initial record, and the tone table is built from that
    // same record so that the two agree. Choosing the kind a row already has skips this and keeps
    // its adjusted values.
    QVLayerFilterData &entry = m_stored[row];
    entry.Init();
    UCLookUpTable table;
    CLayerFilterApply apply(1);
    apply.filterData = entry;
    apply.MakeLookUpTable(table);
    entry.toneTable.Copy(table);
    UCVOffscreen *source = info ? info->sourceImage : nullptr;
    // The automatic filter measures the whole source image and stores the result as plain
    // brightness and contrast. If there is no source or the measurement fails, the initial record
    // is used.
    if (kind == KIND_AUTO && source) {
      int contrast = 0, brightness = 0;
      if (CLayerFilterApply::ComputeAutoContrast(source, 0, 0, source->GetWidth(), source->GetHeight(), &contrast,
                                                 &brightness)) {
        entry.Init();
        entry.brightness = brightness;
        entry.contrast = contrast;
      }
    }
    WriteSlot(row, kind, entry);
  }
  // Updated last, because the comparison above needs the row's previous kind.
  m_kinds[row] = kind;
}

// Runs the modal dialog for the row's filter, starting from the committed record. The dialog has
// this page as its receiver, so previews can reach ApplyFilterRecord while it is open; its answer
// then decides between committing and restoring.
void CWPropertyReadFilterDlg::OnSettings(int row) {
  if (row < 0 || row >= kRows) return;
  m_changed = 1;
  const int32_t kind = m_hWnd ? m_kindLists[row].GetCurSel() : m_kinds[row];
  if (!HasSettings(kind)) {
    m_editedSlot = -1;
    return;
  }
  // Must be set before the dialog runs, since ApplyFilterRecord finds its slot here and ignores
  // calls while it is -1.
  m_editedSlot = row;
  const QVLayerFilterData &from = m_stored[row];
  QVLayerFilterData committed;
  // Each branch fills in only the fields of its own filter, so the others keep their initial
  // values in the committed record.
  committed.Init();
  INT_PTR answer = 0;
  const auto run = [&](CWFilterSmartDrawDlg &d) {
    d.pageWindow = m_pageWindow;
    d.receiver = this;
    return d.DoModalLoop(0, nullptr, 0);
  };
  if (kind == KIND_CONTRAST) {
    CWFilterContrastDlg d;
    d.data.brightness = from.brightness;
    d.data.contrast = from.contrast;
    answer = run(d);
    committed.brightness = d.data.brightness;
    committed.contrast = d.data.contrast;
  } else if (kind == KIND_CURVE) {
    CWFilterToneCurveDlg d;
    d.data.table.Copy(from.toneTable);
    d.data.pointCount = from.pointCount;
    // The curve's points are a two-dimensional array, copied as one run of 64 values; the copy
    // back below has to use the same count.
    std::copy(&from.points[0][0], &from.points[0][0] + 64, &d.data.points[0][0]);
    answer = run(d);
    committed.toneTable.Copy(d.data.table);
    committed.pointCount = d.data.pointCount;
    std::copy(&d.data.points[0][0], &d.data.points[0][0] + 64, &committed.points[0][0]);
  } else if (kind == KIND_POSTERIZE) {
    CWFilterPosterizeDlg d;
    d.data.levels = from.posterize;
    answer = run(d);
    committed.posterize = d.data.levels;
  } else {
    CWFilterLevelDlg d;
    d.data.level.FromLayerFilter(from);
    answer = run(d);
    d.data.level.ToLayerFilter(committed);
  }
  // 1 is IDOK. With any other answer the record collected above is dropped and the null call
  // undoes what was previewed.
  if (answer == 1) {
    ApplyFilterRecord(&committed, 0);
    m_changed = 1;
  } else {
    ApplyFilterRecord(nullptr, 0);
  }
}

// A null record restores the committed one, a preview goes to the info alone, and a final record
// also replaces m_stored. Say the stored brightness is 0 and 30 is previewed: the info holds 30
// and m_stored still 0. Cancelling writes 0 back, while confirming 30 stores it and, as the info
// already matches, derives nothing again.
void CWPropertyReadFilterDlg::ApplyFilterRecord(const QVLayerFilterData *record, int preview) {
  CReadImageInfo *info = Info();
  const int slot = m_editedSlot;
  if (!info || slot < 0 || slot >= kRows) return;
  int32_t kind = 0;
  QVLayerFilterData current;
  info->GetFilterData(slot, kind, current);
  if (!record) {
    if (current != m_stored[slot]) WriteSlot(slot, kind, m_stored[slot]);
  } else if (preview) {
    if (current != *record) WriteSlot(slot, kind, *record);
  } else {
    m_stored[slot] = *record;
    if (current != m_stored[slot]) WriteSlot(slot, kind, m_stored[slot]);
  }
}

BOOL CWPropertyReadFilterDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  if (map == 0 && msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    for (int r = 0; r < kRows; ++r) {
      if (id == kFirstList + 2 * r && code == CBN_SELCHANGE) {
        OnKindChosen(r, m_kindLists[r].GetCurSel());
        return MessageHandled(result);
      }
      if (id == kFirstButton + 2 * r && code == BN_CLICKED) {
        OnSettings(r);
        return MessageHandled(result);
      }
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the property palette's template dialog

CWPropertyTemplateDlg::CWPropertyTemplateDlg(CPropertyTemplateView *view) : CPropertySnapshotDlg(view) {
  // Passes the layer page's changes on to the view. The pointer is captured as it is, so the view
  // has to outlive any change the page can report.
  m_layerPage.onChanged = [view] {
    if (view) view->SetChanged(1);
  };
}

// The cast is unchecked and relies on the owner being the view given to the constructor.
CPropertyTemplateView *CWPropertyTemplateDlg::TemplateView() const {
  return static_cast<CPropertyTemplateView *>(GetOwner());
}

int CWPropertyTemplateDlg::DataToControls() {
  if (!m_layerPage.IsValid()) {
    const PROPERTYTARGET t = GetPropertyTarget();
    // Binding before Create prepares the pane object while the page has no window. The pane's own
    // window follows when UpdateControls binds again.
    m_layerPage.SetTarget(t.handler, t.window);
    if (m_layerPage.Create(static_cast<UCWMessageLoop *>(nullptr), m_hWnd)) {
      ::SetWindowPos(m_layerPage, nullptr, 0, 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ::ShowWindow(m_layerPage, SW_SHOWNA);
    }
  }
  return CPropertySnapshotDlg::DataToControls();
}

void CWPropertyTemplateDlg::UpdateControls() {
  if (!m_hWnd) return;
  const PROPERTYTARGET t = GetPropertyTarget();
  // Bound again on each update, so that the page follows the current target. Now that the page has
  // a window, this also creates and fills the pane.
  m_layerPage.SetTarget(t.handler, t.window);
  if (m_layerPage.IsValid()) ::ShowWindow(m_layerPage, SW_SHOWNA);
  CPropertyTemplateView *v = TemplateView();
  // Binding derives the image once; the person has changed nothing yet.
  m_layerPage.SetChanged(0);
  // The view needs its own reset: binding may have set its flag through onChanged, and clearing
  // the page's flag is not passed on.
  if (v) v->SetChanged(0);
  if (CPropertyPalette *palette = v ? v->GetPalette() : nullptr) CheckDlgItem(m_hWnd, kShowOthers, palette->GetShowImage());
}

BOOL CWPropertyTemplateDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result, DWORD map) {
  // Unlike the two pages above, this handler does not pass messages on to a base class; FALSE
  // tells the caller that the message was not handled here.
  if (map != 0) return FALSE;
  if (msg == WM_COMMAND && LOWORD(wParam) == kShowOthers && HIWORD(wParam) == BN_CLICKED) {
    if (CPropertyTemplateView *v = TemplateView()) v->SetShowImage(DlgItemChecked(m_hWnd, kShowOthers));
    return MessageHandled(result);
  }
  if (msg == WM_DESTROY) return MessageHandled(result);
  return FALSE;
}
