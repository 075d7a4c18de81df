/*
 * Implements the settings pane for making, importing, merging or converting a layer, and the
 * dialog that wraps it. Context and mode choose a list of kinds that runs parallel to the kind
 * box, so one index serves both, with 0 standing for a separator line. Changes in the boxes update
 * the pane's fields and the enabled state of the controls that depend on them. Initial values come
 * from presets, the registry or the dialog's Preset; on OK, Accept reads the controls back and
 * Values hands the fields to the caller. The resolution and depth boxes hold pointers as item
 * data, which must be freed while the boxes exist.
 */
#include "app/dialogs/newlayerctrl.h"

#include <cmath>
#include <cstring>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/filtershddlg.h"
#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {

constexpr const char *kKey = "Data\\NewLayerCtrlSetting";
constexpr const char *kSeparator = "---------------------------";

const struct {
  int layerKind;
  uint32_t kindWord;
} kKindWords[] = {
    {259, 0x101},      {267, 0x10001},    {268, 0x20001},     {269, 5},      {272, 0x200001}, {274, 0x80001},
    {513, 0x1000001},  {769, 0x2000001},  {770, 0x400001},    {1025, 0x400}, {1283, 0x801},   {1537, 0x100001},
};

// Every control of the pane but the kind box.
const int kControls[] = {1011, 1007, 1006, 1452, 1453, 1432, 1433, 1434, 1435, 1197, 1198,
                         1328, 1531, 2459, 1532, 1138, 1454};

UCString uiText(int id) {
  UCString s;
  ucGetStringResource()->LoadStringA(s, id);
  return s;
}

void enable(HWND pane, int id, int on) { ::EnableWindow(ucwFindDlgItem(pane, id), on ? TRUE : FALSE); }
void show(HWND pane, int id, int on) { ::ShowWindow(ucwFindDlgItem(pane, id), on ? SW_SHOW : SW_HIDE); }
int isIn(int v, std::initializer_list<int> list) {
  for (int x : list)
    if (x == v) return 1;
  return 0;
}

}  // namespace

CWNewLayerCtrl::CWNewLayerCtrl(QVPageView *host) : m_host(host), m_settingsRoot(GetAppSettingsFolder()) {
  SetModule(qvResGetModule());
}

CWNewLayerCtrl::CWNewLayerCtrl(QVPageView *host, const UCLength &width, const UCLength &height, int32_t bitCountHint,
                               double pageResolution, int16_t context, int32_t mode, double sourceResolution)
    : CWNewLayerCtrl(host) {
  m_sourceResolution = sourceResolution;
  Init(width, height, bitCountHint, pageResolution, context, mode);
}

CWNewLayerCtrl::~CWNewLayerCtrl() {
  // A pane that goes before its window no longer hears the window's end: its boxes' values go now.
  if (m_hWnd && IsWindow(m_hWnd)) FreeComboData();
}

uint32_t CWNewLayerCtrl::GetLayerKindToType(int layerKind) {
  for (const auto &k : kKindWords)
    if (k.layerKind == layerKind) return k.kindWord;
  return 0;
}

int CWNewLayerCtrl::GetTypeToLayerKind(uint32_t kindWord) {
  for (const auto &k : kKindWords)
    if (k.kindWord == kindWord) return k.layerKind;
  return 269;
}

// The order is that of the kind box. Modes count only in the new-layer context; one without a
// case, such as 7, gives an empty list, with which Accept refuses.
std::vector<int> CWNewLayerCtrl::OfferedKinds(int16_t context, int32_t mode, uint32_t currentKindWord) {
  switch (context) {
    case NEWLAYER_CONTEXT_NEW:
      switch (mode) {
        case 0: return {269, 272, 1537, 267, 268, 0, 513, 0, 769, 770, 0, 1025};
        case 1: return {269, 0, 770, 272, 1537, 0, 267, 268};
        case 2: return {1537};
        case 3: return {513};
        case 4: return {769, 770};
        case 5: return {1025};
        case 6: return {269, 0, 770, 272, 1537, 0, 267, 268, 0, 769};
        case 8: return {513, 0, 769};
        default: return {};
      }
    case NEWLAYER_CONTEXT_READ_IMAGE:
    case NEWLAYER_CONTEXT_IMPORT:
      return {269, 1283};
    case NEWLAYER_CONTEXT_MERGE_SELECT:
      return {513};
    case NEWLAYER_CONTEXT_MERGE_RULER:
      return {769, 770};
    case NEWLAYER_CONTEXT_CHANGE:
    case NEWLAYER_CONTEXT_CHANGE_KEEP: {
      std::vector<int> kinds{269, 259, 272, 1537, 513};
      if (currentKindWord == 0x80001 || currentKindWord == 0x201) kinds.push_back(769);
      return kinds;
    }
    default:
      return {269};
  }
}

// Modes 1 and 6, 2 and 7, and 3 and 8 share a stored value, so a mode can read what its partner
// wrote. A null name means that the kind is neither read nor written.
const char *CWNewLayerCtrl::KindValueName(int16_t context, int32_t mode) {
  if (context == NEWLAYER_CONTEXT_READ_IMAGE || context == NEWLAYER_CONTEXT_IMPORT) return "NewLayerTypeImport";
  switch (mode) {
    case 0: return "NewLayerTypeAll";
    case 1: case 6: return "NewLayerTypeBitmap";
    case 2: case 7: return "NewLayerTypeMasking";
    case 3: case 8: return "NewLayerTypeSelect";
    case 4: return "NewLayerTypeRuler";
    case 5: return "NewLayerTypeGuide";
    default: return nullptr;
  }
}

QVPageDocument *CWNewLayerCtrl::Page() const { return m_host ? m_host->GetPageDocument() : nullptr; }

void CWNewLayerCtrl::Init(const UCLength &width, const UCLength &height, int32_t bitCountHint, double pageResolution,
                          int16_t context, int32_t mode) {
  m_width = width;
  m_height = height;
  m_bitCountHint = bitCountHint;
  m_pageResolution = pageResolution;
  // LoadSettings picks the name of the stored kind by these two, so they must be set before it
  // runs.
  m_context = context;
  m_mode = mode;
  m_resolution = 600;
  m_bitCount = 1;
  m_printability = 0;
  m_threshold = 127;
  m_traceType = 3;
  m_traceType2 = 100;
  m_name.Empty();
  QVLayer *current = m_host ? m_host->GetCurrentLayer() : nullptr;
  m_kinds = OfferedKinds(context, mode, current ? current->GetLayerType() : 0);
  if (!m_kinds.empty()) m_layerKind = m_kinds[0];
  m_kindWord = GetLayerKindToType(m_layerKind);
  LoadSettings();
}

void CWNewLayerCtrl::SetLayerType(uint32_t kindWord) {
  m_kindWord = kindWord;
  m_layerKind = GetTypeToLayerKind(kindWord);
}

int CWNewLayerCtrl::LoadSettings() {
  UCRegKey reg;
  if (!m_settingsRoot || !reg.Open(*m_settingsRoot, kKey, UCRegKey::kRead)) return 0;
  reg.GetValue(m_maxLineWidth, "VectorizeMaxLineWidth");
  reg.GetValue(m_samplingLevel, "VectorizeSamplingLevel");
  reg.GetValue(m_vectorizeWhite, "VectorizeWhite");
  reg.GetValue(m_checkLineEdge, "VectorizeCheckLineEdge");
  reg.GetValue(m_useSHD, "SHDUse");
  reg.GetValue(m_shdResolution, "SHDResolution");
  reg.GetValue(m_shdThreshold, "SHDThreshold");
  reg.GetValue(m_shdThresholdSize, "SHDThresholdSize");
  uint32_t word = 5;
  if (const char *name = KindValueName(m_context, m_mode)) reg.GetValue(word, name);
  // A family that cannot make the remembered kind takes its own.
  if (m_mode == 1 && (word == 0x2000001 || word == 0x400001)) word = 5;
  if (m_mode == 2 && word == 0x2000001) word = 0x100001;
  // Mode 8 shares this stored value and offers 769, whose word is 0x2000001. Mode 3 offers 513
  // alone, so that word read back here becomes 0x1000001, the word of 513.
  if (m_mode == 3 && word == 0x2000001) word = 0x1000001;
  m_kindWord = word;
  return 1;
}

void CWNewLayerCtrl::SaveSettings() const {
  UCRegKey reg;
  if (!m_settingsRoot || !reg.Open(*m_settingsRoot, kKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_maxLineWidth, "VectorizeMaxLineWidth");
  reg.SetValue(m_samplingLevel, "VectorizeSamplingLevel");
  reg.SetValue(m_vectorizeWhite, "VectorizeWhite");
  reg.SetValue(m_checkLineEdge, "VectorizeCheckLineEdge");
  reg.SetValue(m_useSHD, "SHDUse");
  reg.SetValue(m_shdResolution, "SHDResolution");
  reg.SetValue(m_shdThreshold, "SHDThreshold");
  reg.SetValue(m_shdThresholdSize, "SHDThresholdSize");
  if (const char *name = KindValueName(m_context, m_mode)) reg.SetValue(m_kindWord, name);
}

// A kind that is not offered gives 0, the same as a match on the first entry or an empty list, so
// callers still check the bound before indexing.
int CWNewLayerCtrl::GetKindIndex(int layerKind) const {
  for (size_t i = 0; i < m_kinds.size(); ++i)
    if (m_kinds[i] == layerKind) return static_cast<int>(i);
  return 0;
}

// The tolerance lets resolutions match that differ by rounding alone; without a match the first
// entry is taken.
int CWNewLayerCtrl::GetResolutionIndex(double resolution) const {
  double list[8];
  const int n = QVLayerUtility::GetResolutionList(Page(), static_cast<LayerKind>(m_layerKind), m_pageResolution,
                                                  list, 8);
  for (int i = 0; i < n; ++i)
    if (std::fabs(list[i] - resolution) < 1e-8) return i;
  return 0;
}

// A separator line between the kinds is never a choice: the selection passes on over it the way it
// was going, or back when nothing lies beyond.
int CWNewLayerCtrl::SkipSeparator(int index) const {
  const int n = static_cast<int>(m_kinds.size());
  const auto separator = [&](int i) { return i >= 0 && i < n && m_kinds[static_cast<size_t>(i)] == 0; };
  if (!separator(index)) return index;
  // m_layerKind still holds the kind chosen before, which gives the direction. In a list that
  // starts 269, 0, 770, moving from 269 to index 1 gives step 1 and lands on 770; moving up from
  // 770, at index 2, gives step -1 and lands on 269.
  const int step = GetKindIndex(m_layerKind) > index ? -1 : 1;
  for (int d : {step, -step})
    for (int i = index + d; i >= 0 && i < n; i += d)
      if (!separator(i)) return i;
  return index;
}

int CWNewLayerCtrl::GetBitCountIndex(int bitCount) const {
  unsigned list[8];
  const int n = QVLayerUtility::GetBitCountList(static_cast<LayerKind>(m_layerKind), list, 8);
  for (int i = 0; i < n; ++i)
    if (static_cast<int>(list[i]) == bitCount) return i;
  return 0;
}

// Sent as WM_COMMAND with the pane's own id and handle, as a standard control would do.
// DataToControls sets m_notify as its last step, so the first filling does not disturb the parent.
void CWNewLayerCtrl::Notify(WORD code) {
  if (!m_notify) return;
  const int id = GetDlgCtrlID(m_hWnd);
  SendMessageA(GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_hWnd));
}

int CWNewLayerCtrl::DataToControls() {
  // Filling an edit box raises EN_CHANGE just as typing does; with this set the message handler
  // drops such commands.
  m_filling = 1;
  UCWComboBox kinds(FindDlgItem(1048));
  for (int kind : m_kinds) {
    UCString text;
    if (kind == 0)
      text = kSeparator;
    else if (kind == 770 && (m_mode == 1 || m_mode == 6))
      text = uiText(30542);
    else if (kind == 769 && m_mode >= 6 && m_mode <= 8)
      text = uiText(30548);
    else
      QVLayerUtility::GetLayerKindName(text, static_cast<LayerKind>(kind));
    kinds.AddString(text.GetStr());
  }
  const int index = GetKindIndex(m_layerKind);
  kinds.SetCurSel(index);
  if (index < static_cast<int>(m_kinds.size())) m_kindWord = GetLayerKindToType(m_kinds[static_cast<size_t>(index)]);

  m_thresholdEdit.Attach(FindDlgItem(1197));
  m_thresholdEdit.SetNumberRange(0, 255, 0, 127, 0);
  m_slider.SetRange(255, 0, m_threshold);
  m_slider.AttachEdit(&m_thresholdEdit, 0);
  m_slider.m_pageStep = 10;
  m_sliderButton.Attach(FindDlgItem(1198));
  m_sliderButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_sliderButton.SetPopup(&m_slider);

  UCWComboBox trace(FindDlgItem(1433)), trace2(FindDlgItem(1435));
  for (int id : {7610, 7611, 7612, 7613}) trace.AddString(uiText(id).GetStr());
  trace.SetCurSel(m_traceType);
  trace2.AddString(uiText(7611).GetStr());
  trace2.AddString(uiText(7612).GetStr());
  if (m_context != NEWLAYER_CONTEXT_IMPORT) trace2.AddString(uiText(11002).GetStr());
  trace2.SetCurSel(0);
  m_thresholdEdit.SetInt(m_threshold);

  // Values given through Preset survive the first fill; otherwise the kind's presets replace the
  // fields.
  OnKindChange(index, m_keepValues ? 0 : 1);

  SendMessageA(FindDlgItem(1011), EM_LIMITTEXT, 80, 0);
  SetFocus(FindDlgItem(1011));
  show(m_hWnd, 1531, 0);
  show(m_hWnd, 2459, 0);
  show(m_hWnd, 1532, 0);
  // Reads back what OnKindChange has just written. From here on the name follows the kind as long
  // as the box still shows this text.
  m_autoName = DlgItemText(m_hWnd, 1011);
  m_nameFollows = 1;
  CheckDlgItem(m_hWnd, 2459, m_useSHD);
  m_filling = 0;
  m_notify = 1;
  return 0;
}

// With presets the selection made by the combo helper stands; without them the box is set to the
// entry that matches the field. GetResolutionIndex and GetBitCountIndex go by m_layerKind, not by
// the parameter, so the two must agree when usePresets is 0.
void CWNewLayerCtrl::Fill(int id, int layerKind, int usePresets) {
  UCWComboBox box(FindDlgItem(id));
  if (id == 1007) {
    double wanted = m_resolution;
    QVLayerUtility::MakeResolutionCombo(Page(), box, static_cast<LayerKind>(layerKind), m_pageResolution, &wanted, 0);
    if (!usePresets) box.SetCurSel(GetResolutionIndex(m_resolution));
  } else {
    unsigned wanted = static_cast<unsigned>(m_bitCount);
    QVLayerUtility::MakeBitCountCombo(box, static_cast<LayerKind>(layerKind), &wanted, 0);
    if (!usePresets) box.SetCurSel(GetBitCountIndex(m_bitCount));
  }
}

// Brings the name, the boxes and the enabled states in line with the kind at index. With
// usePresets 1 the kind's preset supplies resolution, depth, trace type, threshold and
// printability; with 0 the fields are the source and the boxes follow them. m_bitCount,
// m_layerKind and m_kindWord must be final before the two rule methods at the end read them.
void CWNewLayerCtrl::OnKindChange(int index, int usePresets) {
  const int kind = index >= 0 && index < static_cast<int>(m_kinds.size()) ? m_kinds[static_cast<size_t>(index)] : 0;
  if (kind == 0) {
    // A separator or an index outside the list leaves no kind to set up.
    for (int id : kControls) enable(m_hWnd, id, 0);
    return;
  }
  for (int id : {1011, 1452, 1453, 1007, 1006, 1531, 1433, 1435, 1197, 1198}) enable(m_hWnd, id, 1);

  _LAYER_PROP preset;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(preset, kind);
  int presetBits = preset.bitCount;
  // A hint of -1 means none. A hint of 8 gives 269 a depth of 8 but 274 a depth of 2, while 32
  // passes to both; for other kinds the preset stands.
  if (m_bitCountHint != -1) {
    if (kind == 269 && isIn(m_bitCountHint, {2, 8, 32})) presetBits = m_bitCountHint;
    if (kind == 274) presetBits = m_bitCountHint == 32 ? 32 : isIn(m_bitCountHint, {2, 8}) ? 2 : presetBits;
  }

  UCString name = m_name;
  if (m_name.IsEmpty()) {
    if (kind == 259) {
      name = uiText(4005);
    } else if (kind == 770 && (m_mode == 1 || m_mode == 6)) {
      _LAYER_PROP raster;
      if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(raster, 269);
      name = raster.name;
    } else if (kind == 769 && m_mode >= 6 && m_mode <= 8) {
      name = uiText(30548);
    } else {
      name = preset.name;
    }
  }
  QVPageDocument *page = Page();
  // Given a page, a kind's default name is made unique in every context, but a name set beforehand
  // only in context 0 or from 8 up; the others keep it as given.
  if ((m_name.IsEmpty() || m_context == 0 || m_context >= 8) && page && m_host)
    m_host->GetLayerArray()->GetUniqueLayerName(name, m_host->GetCurrentLayer());
  // Before m_nameFollows is set the name is written regardless. Afterwards it is replaced only
  // while the box holds the last automatic one: with "Layer 1" in m_autoName, an untouched "Layer
  // 1" gives way to the new kind's name, and a typed "Sky" stays.
  if (!m_nameFollows || std::strcmp(DlgItemText(m_hWnd, 1011).GetStr(), m_autoName.GetStr()) == 0) {
    // SetDlgItemTextA raises EN_CHANGE before it returns. Counting up and down, rather than
    // setting 1 and 0, keeps the guard on when the caller is DataToControls, which has set it
    // already.
    m_filling++;
    SetDlgItemTextA(m_hWnd, 1011, name.GetStr());
    m_filling--;
    if (m_nameFollows) m_autoName = name;
  }

  UCWComboBox trace(FindDlgItem(1433)), trace2(FindDlgItem(1435));
  if (usePresets) {
    m_resolution = page ? std::trunc(page->RevisionResolution(preset.resolution)) : preset.resolution;
    m_bitCount = presetBits;
    Fill(1007, kind, 1);
    Fill(1006, kind, 1);
    UCWComboBox bits(FindDlgItem(1006));
    // The box may not offer the preset's depth, so the field takes the depth of the entry that got
    // selected. Item data is a pointer to the value, so it is read only when there is a selection.
    if (bits.GetCurSel() >= 0) m_bitCount = static_cast<int32_t>(*reinterpret_cast<uint32_t *>(bits.GetItemData(bits.GetCurSel())));
    m_traceType = static_cast<int32_t>(preset.monoTraceType);
    trace.SetCurSel(m_traceType);
    m_threshold = preset.threshold;
    m_printability = preset.printability == 2 ? 1 : 0;
  } else {
    UCWComboBox(FindDlgItem(1048)).SetCurSel(index);
    Fill(1007, kind, 0);
    Fill(1006, kind, 0);
    trace.SetCurSel(m_traceType);
    // m_traceType2 is kept with an offset of 100: 101 selects index 1.
    trace2.SetCurSel(m_traceType2 - 100);
  }
  m_thresholdEdit.SetInt(m_threshold);

  enable(m_hWnd, 1007, isIn(kind, {257, 258, 265, 266, 268, 269}));
  enable(m_hWnd, 1006, isIn(kind, {258, 261, 262, 269, 274, 513}));
  // 269 is the one kind whose printability the user chooses; the others show a fixed, disabled
  // state, ticked for 258 and 1283, which Accept then reads as the value.
  if (kind == 269) {
    enable(m_hWnd, 1452, 1);
    enable(m_hWnd, 1453, 1);
    CheckDlgItem(m_hWnd, 1452, m_printability);
    CheckDlgItem(m_hWnd, 1453, !m_printability);
  } else {
    const int on = kind == 258 || kind == 1283;
    enable(m_hWnd, 1452, 0);
    enable(m_hWnd, 1453, 0);
    CheckDlgItem(m_hWnd, 1452, on);
    CheckDlgItem(m_hWnd, 1453, !on);
  }
  m_layerKind = kind;
  m_kindWord = GetLayerKindToType(kind);
  ApplyConversionRules();
  enable(m_hWnd, 1531, kind == 274);
  ApplySHDRule();
}

// Shows and enables the trace and threshold controls by context, word and depth. The read-image
// and import contexts use two trace boxes, 1433 for depth 8 and 1435 for less; elsewhere 1435
// stays hidden. The selections of both boxes are read here, so they must be set before the call.
void CWNewLayerCtrl::ApplyConversionRules() {
  UCWComboBox trace(FindDlgItem(1433)), trace2(FindDlgItem(1435));
  const int import = m_context == NEWLAYER_CONTEXT_READ_IMAGE || m_context == NEWLAYER_CONTEXT_IMPORT;
  if (import) {
    if (m_kindWord != 5 || m_bitCount > 8) {
      for (int id : {1432, 1433, 1434, 1435, 1197, 1198, 1328}) {
        show(m_hWnd, id, 0);
        enable(m_hWnd, id, 0);
      }
    } else {
      for (int id : {1197, 1198, 1328}) show(m_hWnd, id, 1);
      const int eight = m_bitCount == 8;
      for (int id : {1432, 1433}) {
        show(m_hWnd, id, eight);
        enable(m_hWnd, id, eight);
      }
      for (int id : {1434, 1435}) {
        show(m_hWnd, id, !eight);
        enable(m_hWnd, id, !eight);
      }
      // The threshold goes with string 7611, which is entry 1 of box 1433 but entry 0 of box 1435.
      const int threshold = eight ? trace.GetCurSel() == 1 : trace2.GetCurSel() == 0;
      for (int id : {1197, 1198, 1328}) enable(m_hWnd, id, threshold);
    }
    if (m_context == NEWLAYER_CONTEXT_IMPORT) enable(m_hWnd, 1011, 0);
    return;
  }
  show(m_hWnd, 1434, 0);
  show(m_hWnd, 1435, 0);
  const int traced = m_kindWord == 5 && m_bitCount == 8;
  enable(m_hWnd, 1433, traced);
  enable(m_hWnd, 1197, traced && trace.GetCurSel() == 1);
  enable(m_hWnd, 1198, traced && trace.GetCurSel() == 1);
}

// True when a layer is changed to kind 269 at no less than twice the source resolution and with at
// most 2 bits. From 300, a target of 600 with 1 bit passes; 599, or 8 bits, does not. A source
// resolution of 0 is ruled out first, since the doubling test would then pass for every target
// from 0 up.
int CWNewLayerCtrl::SHDCounts() const {
  return (m_context == NEWLAYER_CONTEXT_CHANGE || m_context == NEWLAYER_CONTEXT_CHANGE_KEEP) && m_layerKind == 269 &&
         m_sourceResolution != 0 && m_resolution >= 2 * m_sourceResolution && m_bitCount <= 2;
}

void CWNewLayerCtrl::ApplySHDRule() {
  const int counts = SHDCounts();
  enable(m_hWnd, 2459, counts);
  enable(m_hWnd, 1532, counts && DlgItemChecked(m_hWnd, 2459));
}

BOOL CWNewLayerCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  // Both messages are reflected back to the child control they came from. A slider message is
  // consumed even if no control handled it, and the field is updated before Notify, so that the
  // parent finds the new threshold.
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (msg == UCW_POPUPSLIDER_NOTIFY && HIWORD(wParam) == UCWPS_CHANGED) {
      m_threshold = GetThreshold();
      Notify(NEWLAYER_NOTIFY_THRESHOLD);
    }
    if (handled || msg == UCW_POPUPSLIDER_NOTIFY) return TRUE;
  }
  // WM_DESTROY reaches a window before its children are destroyed, so the two boxes can still give
  // up the values their items point to. The message then goes on to the base class.
  if (msg == WM_DESTROY) FreeComboData();
  if (msg != WM_COMMAND) return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == 1198) {
    BOOL handled = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    return TRUE;
  }
  if (m_filling) return TRUE;
  UCWComboBox box(reinterpret_cast<HWND>(lParam));
  if (code == CBN_SELCHANGE) {
    const int sel = box.GetCurSel();
    switch (id) {
      case 1048: {
        // Must run before m_layerKind is replaced, since it takes the old kind as the starting
        // point.
        const int at = SkipSeparator(sel);
        if (at != sel) box.SetCurSel(at);
        const int kind = at >= 0 && at < static_cast<int>(m_kinds.size()) ? m_kinds[static_cast<size_t>(at)] : 0;
        // Choosing the same entry again must not put the presets over the user's values. A kind of
        // 0 goes through as well, so that OnKindChange switches the controls off.
        if (kind != m_layerKind || GetLayerKindToType(kind) != m_kindWord || kind == 0) {
          m_layerKind = kind;
          m_kindWord = GetLayerKindToType(kind);
          OnKindChange(at, 1);
        }
        Notify(NEWLAYER_NOTIFY_KIND);
        break;
      }
      case 1006:
        if (sel >= 0) m_bitCount = static_cast<int32_t>(*reinterpret_cast<uint32_t *>(box.GetItemData(sel)));
        // The kind stays the same, so 0 is passed to keep the user's values while the enabled
        // states, some of which depend on the depth, are worked out again.
        OnKindChange(UCWComboBox(FindDlgItem(1048)).GetCurSel(), 0);
        Notify(NEWLAYER_NOTIFY_BITCOUNT);
        break;
      case 1007:
        if (sel >= 0) m_resolution = *reinterpret_cast<double *>(box.GetItemData(sel));
        ApplySHDRule();
        Notify(NEWLAYER_NOTIFY_RESOLUTION);
        break;
      case 1433: {
        m_traceType = sel;
        if (UCWComboBox(FindDlgItem(1006)).GetCurSel() == 2)
          for (int c : {1197, 1198, 1328}) enable(m_hWnd, c, m_traceType == 1);
        Notify(NEWLAYER_NOTIFY_TRACE);
        break;
      }
      case 1435:
        m_traceType2 = 100 + sel;
        if (UCWComboBox(FindDlgItem(1006)).GetCurSel() != 2)
          for (int c : {1197, 1198, 1328}) enable(m_hWnd, c, m_traceType2 == 100);
        Notify(NEWLAYER_NOTIFY_TRACE2);
        break;
      default:
        break;
    }
    return TRUE;
  }
  if (code == BN_CLICKED && (id == 1452 || id == 1453)) {
    m_printability = DlgItemChecked(m_hWnd, 1452);
    Notify(NEWLAYER_NOTIFY_PRINTABILITY);
  } else if (code == BN_CLICKED && id == 2459) {
    enable(m_hWnd, 1532, DlgItemChecked(m_hWnd, 2459));
  } else if (code == BN_CLICKED && id == 1532) {
    CWFilterSHDDlg shd;
    shd.data.resolution = m_shdResolution;
    shd.data.thresholdMode = m_shdThreshold;
    shd.data.thresholdSize = m_shdThresholdSize;
    if (shd.DoModal(GetParent(m_hWnd)) == IDOK) {
      m_shdResolution = shd.data.resolution;
      m_shdThreshold = shd.data.thresholdMode;
      m_shdThresholdSize = shd.data.thresholdSize;
    }
  } else if (code == EN_CHANGE && id == 1197 && GetFocus() == reinterpret_cast<HWND>(lParam)) {
    // The focus test above tells typing from text set by code, which raises EN_CHANGE too.
    m_threshold = GetThreshold();
    Notify(NEWLAYER_NOTIFY_THRESHOLD);
  } else if (code == EN_CHANGE && id == 1011 && GetFocus() == reinterpret_cast<HWND>(lParam)) {
    Notify(NEWLAYER_NOTIFY_NAME);
  }
  return TRUE;
}

// Hands both boxes to the utility class that filled them, to release the values behind their
// items. It needs the boxes to exist, and their item data must not be read afterwards.
void CWNewLayerCtrl::FreeComboData() {
  UCWComboBox resolutions(FindDlgItem(1007)), bits(FindDlgItem(1006));
  QVLayerUtility::DestroyResolutionCombo(resolutions);
  QVLayerUtility::DestroyBitCountCombo(bits);
}

int CWNewLayerCtrl::GetThreshold() {
  int v = 0;
  return m_thresholdEdit.GetInt(v, 0) ? v : 0;
}

// Copies the controls into the fields without the checks, fallbacks and saving that Accept adds.
// Without a selection, kind, resolution and depth keep their fields; the trace fields take the raw
// index, so there it gives -1 and 99.
void CWNewLayerCtrl::ReadControls() {
  const int sel = UCWComboBox(FindDlgItem(1048)).GetCurSel();
  if (sel >= 0 && sel < static_cast<int>(m_kinds.size())) {
    m_layerKind = m_kinds[static_cast<size_t>(sel)];
    m_kindWord = GetLayerKindToType(m_layerKind);
  }
  UCWComboBox resolutions(FindDlgItem(1007)), bits(FindDlgItem(1006));
  if (resolutions.GetCurSel() >= 0) m_resolution = *reinterpret_cast<double *>(resolutions.GetItemData(resolutions.GetCurSel()));
  if (bits.GetCurSel() >= 0) m_bitCount = static_cast<int32_t>(*reinterpret_cast<uint32_t *>(bits.GetItemData(bits.GetCurSel())));
  m_printability = DlgItemChecked(m_hWnd, 1452);
  m_name = DlgItemText(m_hWnd, 1011);
  m_threshold = GetThreshold();
  m_traceType = UCWComboBox(FindDlgItem(1433)).GetCurSel();
  m_traceType2 = 100 + UCWComboBox(FindDlgItem(1435)).GetCurSel();
}

// A separator or no selection gives 0 and leaves fields and registry untouched;
// CWNewLayerDlg::ControlsToData passes that 0 on. Otherwise the fields are filled from the
// controls, with fallbacks for an empty resolution or depth box, and then saved.
int CWNewLayerCtrl::Accept() {
  const int sel = UCWComboBox(FindDlgItem(1048)).GetCurSel();
  if (sel < 0 || sel >= static_cast<int>(m_kinds.size()) || m_kinds[static_cast<size_t>(sel)] == 0) return 0;
  m_layerKind = m_kinds[static_cast<size_t>(sel)];
  m_kindWord = GetLayerKindToType(m_layerKind);
  UCWComboBox resolutions(FindDlgItem(1007)), bits(FindDlgItem(1006));
  QVPageDocument *page = Page();
  m_resolution = resolutions.GetCurSel() >= 0
                     ? *reinterpret_cast<double *>(resolutions.GetItemData(resolutions.GetCurSel()))
                     : page ? page->GetPageInfo()->GetBaseResolution() : 600;
  m_bitCount = bits.GetCurSel() >= 0
                   ? static_cast<int32_t>(*reinterpret_cast<uint32_t *>(bits.GetItemData(bits.GetCurSel())))
                   : 2;
  m_printability = DlgItemChecked(m_hWnd, 1452);
  m_name = DlgItemText(m_hWnd, 1011);
  m_threshold = GetThreshold();
  m_traceType = UCWComboBox(FindDlgItem(1433)).GetCurSel();
  m_traceType2 = 100 + UCWComboBox(FindDlgItem(1435)).GetCurSel();
  m_useSHD = 0;
  SaveSettings();
  return 1;
}

// Switching off notes which controls were enabled, and switching on gives back just those, so
// controls disabled by the kind's rules stay off. The calls must alternate: a second switch-off
// finds nothing enabled and leaves an empty list.
void CWNewLayerCtrl::EnableControls(int on) {
  if (!on) {
    m_disabled.clear();
    for (int id : {1048, 1011, 1007, 1006, 1452, 1453, 1432, 1433, 1434, 1435, 1197, 1198, 1328, 1531, 2459, 1532,
                   1138, 1454})
      if (HWND w = FindDlgItem(id); w && IsWindowEnabled(w)) {
        ::EnableWindow(w, FALSE);
        m_disabled.push_back(w);
      }
    return;
  }
  for (HWND w : m_disabled) ::EnableWindow(w, TRUE);
  m_disabled.clear();
}

// The order differs by direction because OnKindChange enables controls itself. When switching on
// it runs last, to narrow the full set to what the kind allows; when switching off it runs first,
// so that the disabling has the last word.
void CWNewLayerCtrl::EnableAll(int on) {
  const int index = GetKindIndex(m_layerKind);
  if (on) {
    enable(m_hWnd, 1048, 1);
    for (int id : kControls) enable(m_hWnd, id, 1);
    OnKindChange(index, 0);
    return;
  }
  OnKindChange(index, 0);
  enable(m_hWnd, 1048, 0);
  for (int id : kControls) enable(m_hWnd, id, 0);
}

// ---- the new-layer dialog

CWNewLayerDlg::CWNewLayerDlg(const NEWLAYERPARAM &p)
    : m_pane(p.host, p.width, p.height, p.bitCountHint, p.pageResolution, p.context, p.mode, p.sourceResolution),
      m_settingsRoot(GetAppSettingsFolder()),
      m_context(p.context) {
  SetModule(qvResGetModule());
  // A merge that kept its visible sources under the result would show their ink twice: merges start
  // unticked and remember their own choice apart from the kind change's.
  const bool merge = IsMergeContext(m_context);
  if (merge) m_rememberedKeep = 0;
  UCRegKey reg;
  if (m_settingsRoot && reg.Open(*m_settingsRoot, "Data\\NewLayerDlgSetting", UCRegKey::kRead))
    reg.GetValue(m_rememberedKeep, KeepValueName(m_context));
  // The forced 1 goes into m_keepSource alone; m_rememberedKeep still holds the remembered choice.
  m_keepSource = m_context == NEWLAYER_CONTEXT_CHANGE_KEEP ? 1 : m_rememberedKeep;
}

bool CWNewLayerDlg::IsMergeContext(int context) {
  return context == NEWLAYER_CONTEXT_MERGE_RASTER || context == NEWLAYER_CONTEXT_MERGE_SELECT ||
         context == NEWLAYER_CONTEXT_MERGE_RULER || context == 7;
}

const char *CWNewLayerDlg::KeepValueName(int context) {
  return IsMergeContext(context) ? "NewLayerMergeLeaveLayer" : "NewLayerLeaveLayer";
}

int CWNewLayerDlg::DataToControls() {
  RECT place;
  HWND holder = FindDlgItem(1608);
  ::GetWindowRect(holder, &place);
  // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect answers in
  // screen coordinates.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&place), 2);
  m_pane.Create(m_hWnd);
  // The pane takes over the holder's place and id, so its notifications arrive under 1608. The
  // holder was looked up beforehand, as both windows carry that id from now on.
  SetWindowLongPtrA(m_pane, GWLP_ID, 1608);
  ::SetWindowPos(m_pane, holder, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ::ShowWindow(holder, SW_HIDE);
  ::ShowWindow(m_pane, SW_SHOW);
  int title = 5250;
  switch (m_context) {
    case NEWLAYER_CONTEXT_MERGE_RASTER:
    case NEWLAYER_CONTEXT_MERGE_SELECT:
    case NEWLAYER_CONTEXT_MERGE_RULER:
    case 7:
      show(m_hWnd, 1493, 1), show(m_hWnd, 1494, 0), show(m_hWnd, 1498, 0), show(m_hWnd, 1015, 1);
      title = 5269;
      break;
    case NEWLAYER_CONTEXT_CHANGE:
    case NEWLAYER_CONTEXT_CHANGE_KEEP:
      show(m_hWnd, 1498, 1), show(m_hWnd, 1494, 0), show(m_hWnd, 1493, 0), show(m_hWnd, 1015, 1);
      enable(m_hWnd, 1015, m_context != NEWLAYER_CONTEXT_CHANGE_KEEP);
      title = 5270;
      break;
    default:
      show(m_hWnd, 1494, 1), show(m_hWnd, 1493, 0), show(m_hWnd, 1498, 0), show(m_hWnd, 1015, 0);
      break;
  }
  CheckDlgItem(m_hWnd, 1015, m_keepSource);
  SetWindowTextA(m_hWnd, uiText(title).GetStr());
  SetFocus(m_pane.FindDlgItem(1011));
  return 0;
}

int CWNewLayerDlg::ControlsToData() {
  if (!m_pane.Accept()) return 0;
  m_keepSource = DlgItemChecked(m_hWnd, 1015);
  // The box is disabled where its tick is forced, and a forced tick must not overwrite the stored
  // choice.
  if (IsWindowEnabled(FindDlgItem(1015))) {
    UCRegKey reg;
    if (m_settingsRoot && reg.Open(*m_settingsRoot, "Data\\NewLayerDlgSetting", UCRegKey::kWrite))
      reg.SetValue(m_keepSource, KeepValueName(m_context));
  }
  return 1;
}

// To be called before the window is made: DataToControls reads these fields and, with m_keepValues
// set, does not replace them by presets. A kindWord of 0 is derived from the kind, and leaveLayer
// does not override the forced tick of the keep context.
void CWNewLayerDlg::Preset(const NEWLAYERDLG_VALUES &v) {
  m_pane.m_layerKind = static_cast<int>(v.layerKind);
  m_pane.m_kindWord = v.kindWord ? v.kindWord : CWNewLayerCtrl::GetLayerKindToType(m_pane.m_layerKind);
  m_pane.m_resolution = v.resolution;
  m_pane.m_bitCount = v.bitCount;
  m_pane.m_name = v.name;
  m_pane.m_printability = v.draft;
  m_pane.m_threshold = v.threshold;
  m_pane.m_traceType = static_cast<int32_t>(v.monoTraceType);
  m_pane.m_maxLineWidth = v.maxLineWidth;
  m_pane.m_samplingLevel = v.samplingLevel;
  m_pane.m_vectorizeWhite = v.vectorizeWhite;
  m_pane.m_checkLineEdge = v.checkLineEdge;
  m_pane.m_keepValues = 1;
  if (m_context != NEWLAYER_CONTEXT_CHANGE_KEEP) m_keepSource = v.leaveLayer;
}

// Reads the fields, not the controls, so text typed into the name box shows here only once Accept
// or ReadControls has copied it.
NEWLAYERDLG_VALUES CWNewLayerDlg::Values() const {
  NEWLAYERDLG_VALUES v;
  v.bitCount = m_pane.m_bitCount;
  v.resolution = m_pane.m_resolution;
  v.layerKind = static_cast<uint32_t>(m_pane.m_layerKind);
  v.kindWord = m_pane.m_kindWord;
  v.name = m_pane.m_name;
  v.draft = m_pane.m_printability;
  v.threshold = m_pane.m_threshold;
  v.monoTraceType = static_cast<uint32_t>(m_pane.m_traceType);
  v.leaveLayer = m_keepSource;
  v.maxLineWidth = m_pane.m_maxLineWidth;
  v.samplingLevel = m_pane.m_samplingLevel;
  v.vectorizeWhite = m_pane.m_vectorizeWhite;
  v.checkLineEdge = m_pane.m_checkLineEdge;
  v.useSHD = m_pane.m_useSHD;
  v.shdResolution = m_pane.m_shdResolution;
  v.shdThreshold = m_pane.m_shdThreshold;
  v.shdThresholdSize = m_pane.m_shdThresholdSize;
  return v;
}

BOOL CWNewLayerDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD map) {
  // The pane's own notifications need no answer here.
  if (msg == WM_COMMAND && reinterpret_cast<HWND>(lParam) == HWND(m_pane)) return TRUE;
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
