/*
 * Lets the user choose what each record of a read PSD file becomes, editing the reader's
 * importList in place. List rows run opposite to importList and leave out some records, so a row
 * is turned into an index through ListIndexToRecord. Unless merging is ticked, leaving a row
 * writes the pane into its record and entering one loads the pane, with m_current naming the row
 * the pane stands for. ControlsToData writes the last row and returns 0 while no plain layer is
 * ticked.
 */
#include "app/dialogs/psdoptionsdlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/view/pageview.h"
#include "common/base/ucalert.h"
#include "platform/res/qvres.h"

namespace {

// Only these records take part when settings are shared or when a ticked layer is looked for.
bool PlainRecord(const CPSDFile::IMPORT_LAYERINFO &l) { return !l.adjustment && !l.groupEnd && !l.group; }

// Clamps while the value is still a long, so a huge number cannot wrap in the cast: 300 gives 255
// and -5 gives 0.
int Clamp255(long v) { return static_cast<int>(std::clamp<long>(v, 0, 255)); }

}  // namespace

CWImportPSDDlg::CWImportPSDDlg(CPageView *view, CPSDFile *reader, const UCFilePath &path, const UCLength &width,
                               const UCLength &height, int32_t bitCountHint, double baseResolution)
    : m_path(path),
      m_reader(reader),
      m_pane(view, width, height, bitCountHint, baseResolution, NEWLAYER_CONTEXT_IMPORT, 0, 0) {
  SetModule(qvResGetModule());
}

void CWImportPSDDlg::AttachControls() {
  m_list.Attach(FindDlgItem(kLayerList));
  m_groupNote.Attach(FindDlgItem(kGroupNote));
}

int CWImportPSDDlg::Checked(int id) const { return DlgItemChecked(m_hWnd, id); }

// Walks from the end, because row 0 is the last record, and must skip exactly what FillLayerList
// skips. With layer A, a group end, layer B and a group at indices 0 to 3, row 0 gives 3, row 1
// gives 2 and row 2 gives 0.
int CWImportPSDDlg::ListIndexToRecord(int row) const {
  if (!m_reader || row < 0) return -1;
  int n = 0;
  for (int i = static_cast<int>(m_reader->importList.size()) - 1; i >= 0; --i) {
    const CPSDFile::IMPORT_LAYERINFO &l = m_reader->importList[static_cast<size_t>(i)];
    if (l.adjustment || l.groupEnd) continue;
    if (n++ == row) return i;
  }
  return -1;
}

CPSDFile::IMPORT_LAYERINFO *CWImportPSDDlg::Record(int row) const {
  const int i = ListIndexToRecord(row);
  return i < 0 ? nullptr : &m_reader->importList[static_cast<size_t>(i)];
}

int CWImportPSDDlg::DataToControls() {
  HWND place = FindDlgItem(kPanePlace);
  RECT r{};
  ::GetWindowRect(place, &r);
  // GetWindowRect answers in screen coordinates, while SetWindowPos on a child takes the parent's
  // client coordinates.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
  // The pane takes over the placeholder's position and id, and goes right behind it in z-order,
  // which also sets its place in the tab order.
  m_pane.Create(m_hWnd);
  SetWindowLongPtrA(m_pane, GWLP_ID, kPanePlace);
  ::SetWindowPos(m_pane, place, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ::ShowWindow(place, SW_HIDE);
  ::ShowWindow(m_pane, SW_SHOW);

  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  RECT client{};
  ::GetClientRect(m_list, &client);
  m_list.InsertColumn(0, "", client.right - client.left);

  CheckDlgItem(m_hWnd, kWhiteCheck, m_reader->whiteSetting);
  CheckDlgItem(m_hWnd, kShareCheck, m_reader->shareSetting);
  CheckDlgItem(m_hWnd, kMergeCheck, m_reader->mergeSetting);
  FillLayerList();
  OnMergeClicked();
  return 1;
}

void CWImportPSDDlg::FillLayerList() {
  // Ticking and selecting rows send LVN_ITEMCHANGED. While this is 0 OnLayerListChanged ignores
  // them, so filling the list cannot write the pane into a record.
  m_listReady = 0;
  m_list.DeleteAllItems();
  int row = 0;
  for (int i = static_cast<int>(m_reader->importList.size()) - 1; i >= 0; --i) {
    const CPSDFile::IMPORT_LAYERINFO &l = m_reader->importList[static_cast<size_t>(i)];
    if (l.adjustment || l.groupEnd) continue;
    // Two spaces stand for one level: depth 2 puts four before the name, and a negative depth
    // counts as 0.
    const std::string text = std::string(2 * static_cast<size_t>(std::max(l.depth, 0)), ' ') + l.name;
    m_list.InsertItem(row, text.c_str(), 0, 0);
    m_list.SetCheckState(row, l.visible ? 1 : 0);
    ++row;
  }
  m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_current = 0;
  m_listReady = 1;
  LoadRecordToPane();
}

void CWImportPSDDlg::UpdateShareCheck() { ::EnableWindow(FindDlgItem(kShareCheck), Checked(kMergeCheck) ? FALSE : TRUE); }

// Shows the pane for a layer, the note for a group, and neither while merging. A group leaves the
// pane's fields as they were.
void CWImportPSDDlg::LoadRecordToPane() {
  const CPSDFile::IMPORT_LAYERINFO *l = Record(m_current);
  if (!l) return;
  if (!l->group) {
    CWNewLayerCtrl &pane = m_pane;
    pane.m_layerKind = l->layerKind;
    pane.m_kindWord = CWNewLayerCtrl::GetLayerKindToType(l->layerKind);
    pane.m_resolution = l->resolution;
    pane.m_bitCount = l->bitCount;
    pane.m_printability = l->categoryOption;
    if (l->layerKind == 269) {
      // The lists offer four tone conversions for 8 bits and threshold or dither for fewer.
      if (l->bitCount == 8) {
        pane.m_threshold = l->layerThreshold;
        // Values outside 0 to 3 become 3, so a stored 101 shows as 3 while 2 stays 2.
        pane.m_traceType = l->monoTraceType >= 0 && l->monoTraceType <= 3 ? l->monoTraceType : 3;
      } else {
        pane.m_threshold = l->conversionThreshold;
        pane.m_traceType2 = l->monoTraceType == 101 ? 101 : 100;
      }
    }
    pane.OnKindChange(pane.GetKindIndex(l->layerKind), 0);
    SetDlgItemTextA(pane, 1011, l->name);
    UpdateShareCheck();
  }
  const int merged = Checked(kMergeCheck);
  ::ShowWindow(m_pane, !merged && !l->group ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_groupNote, !merged && l->group ? SW_SHOW : SW_HIDE);
}

void CWImportPSDDlg::ApplyPaneToRecord() {
  const int index = ListIndexToRecord(m_current);
  if (index < 0) return;
  std::vector<CPSDFile::IMPORT_LAYERINFO> &list = m_reader->importList;
  if (!list[static_cast<size_t>(index)].group) {
    CPSDFile::IMPORT_LAYERINFO l = list[static_cast<size_t>(index)];
    CWNewLayerCtrl &pane = m_pane;
    pane.ReadControls();
    const int previousKind = l.layerKind;
    l.layerKind = pane.m_layerKind;
    // Kind 1283 is stored with 32 bits whatever the pane holds.
    l.bitCount = l.layerKind == 1283 ? 32 : pane.m_bitCount;
    if (l.layerKind != previousKind) pane.OnKindChange(pane.GetKindIndex(l.layerKind), 0);
    l.resolution = pane.m_resolution;
    l.kindWord = pane.m_kindWord;
    l.categoryOption = pane.m_printability;
    // Text with no leading number, such as an empty field, is read by strtol as 0.
    const int threshold = Clamp255(std::strtol(DlgItemText(pane, 1197).GetStr(), nullptr, 10));
    if (l.layerKind == 269) {
      l.monoTraceType = pane.m_bitCount == 8 ? pane.m_traceType : pane.m_traceType2;
      // Both thresholds get the same number, because LoadRecordToPane reads one or the other
      // depending on the bit count.
      l.layerThreshold = threshold;
    } else {
      l.monoTraceType = 0;
      l.layerThreshold = 127;
    }
    l.conversionThreshold = threshold;
    l.visible = m_list.GetCheckState(m_current) > 0 ? 1 : 0;
    list[static_cast<size_t>(index)] = l;
  }
  if (!Checked(kShareCheck)) return;
  // A group carries no settings: the nearest layer below it lends its own.
  int source = index;
  while (source >= 0 && !PlainRecord(list[static_cast<size_t>(source)])) --source;
  if (source < 0) return;
  const CPSDFile::IMPORT_LAYERINFO from = list[static_cast<size_t>(source)];
  // Visibility and name are not copied, so each layer keeps its own tick.
  for (size_t i = 0; i < list.size(); ++i) {
    CPSDFile::IMPORT_LAYERINFO &to = list[i];
    if (static_cast<int>(i) == source || !PlainRecord(to)) continue;
    to.layerKind = from.layerKind;
    to.kindWord = from.kindWord;
    to.resolution = from.resolution;
    to.categoryOption = from.categoryOption;
    to.bitCount = from.bitCount;
    to.conversionThreshold = from.conversionThreshold;
    to.layerThreshold = from.layerThreshold;
    to.monoTraceType = from.monoTraceType;
  }
}

void CWImportPSDDlg::StoreCheck(int row) {
  if (CPSDFile::IMPORT_LAYERINFO *l = Record(row)) l->visible = m_list.GetCheckState(row) > 0 ? 1 : 0;
}

void CWImportPSDDlg::OnLayerListChanged(const NMLISTVIEW &change) {
  if (!m_listReady) return;
  const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  // Moving the selection can first clear the old row. That notification finds no selected row and
  // is dropped.
  if (selected < 0) return;
  // A check box can be clicked without selecting its row, so the tick is stored for the row in the
  // notification, not for m_current.
  if (selected == m_current) {
    StoreCheck(change.iItem);
    return;
  }
  const int merged = Checked(kMergeCheck);
  if (merged)
    StoreCheck(m_current);
  else
    ApplyPaneToRecord();
  // Must change before SetCheckState below: the notification that call sends then finds the
  // selection equal to m_current and takes the short path above.
  m_current = selected;
  if (merged) {
    if (const CPSDFile::IMPORT_LAYERINFO *l = Record(m_current)) m_list.SetCheckState(m_current, l->visible);
  } else {
    LoadRecordToPane();
  }
}

void CWImportPSDDlg::OnMergeClicked() {
  const int merged = Checked(kMergeCheck);
  if (merged) LoadRecordToPane();
  // Without merging this shows both the pane and the group note; the LoadRecordToPane call after
  // it hides the one that does not fit the current row.
  for (HWND w : {HWND(m_pane), HWND(m_groupNote), FindDlgItem(kShareCheck), FindDlgItem(kWhiteCheck)})
    ::ShowWindow(w, merged ? SW_HIDE : SW_SHOW);
  if (!merged) LoadRecordToPane();
  UpdateShareCheck();
}

int CWImportPSDDlg::HasImportableLayer() const {
  for (const CPSDFile::IMPORT_LAYERINFO &l : m_reader->importList)
    if (l.visible && PlainRecord(l)) return 1;
  return 0;
}

// Accept comes first, so a pane that refuses its input leaves the records untouched. When no plain
// layer is ticked, the three settings stay unwritten, but edits already made to the records
// remain.
int CWImportPSDDlg::ControlsToData() {
  if (!m_pane.Accept()) return 0;
  ApplyPaneToRecord();
  if (!HasImportableLayer()) {
    UCAlert alert;
    alert.SetAlertID(kNoImportableLayer, 0);
    alert.doAlert(m_hWnd);
    return 0;
  }
  m_reader->mergeSetting = Checked(kMergeCheck);
  m_reader->whiteSetting = Checked(kWhiteCheck);
  m_reader->shareSetting = Checked(kShareCheck);
  return 1;
}

BOOL CWImportPSDDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  if (hwnd == m_hWnd && msg == WM_NOTIFY) {
    const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
    // The id and code are tested through the common NMHDR header first, since only then is lParam
    // known to point to an NMLISTVIEW.
    if (hdr && hdr->idFrom == kLayerList && hdr->code == LVN_ITEMCHANGED) {
      OnLayerListChanged(*reinterpret_cast<const NMLISTVIEW *>(lParam));
      result = 0;
      return TRUE;
    }
  }
  if (hwnd == m_hWnd && msg == WM_COMMAND) {
    // The pane's own notifications need no answer here.
    if (reinterpret_cast<HWND>(lParam) == HWND(m_pane)) return TRUE;
    if (LOWORD(wParam) == kMergeCheck && HIWORD(wParam) == BN_CLICKED) {
      OnMergeClicked();
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
