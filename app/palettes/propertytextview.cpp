#include "app/palettes/propertytextview.h"

#include "app/canvas/textframecontrol.h"
#include "app/dialogs/propertytextdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

namespace {

constexpr int kNotice = 7553, kLockedNotice = 7554;
constexpr int kRecordName = 6022;
constexpr int kBalloonRecordName = 5256;
constexpr uint32_t kToolCurve = 0x43555256u, kToolLine = 0x4C494E45u;  // 'CURV', 'LINE'

int isEditable(const QVLayer *l) {
  return l && (l->GetLayerType() == QVKIND_TEXT || l->IsBalloonLayer() == 1) && !l->IsEssentialLocked();
}

// Line breaks and the full-width forms the text may hold become a plain layer name.
UCString nameFromText(const QVText &text) {
  UCWideString wide = text.GetString();
  std::u16string plain;
  for (int i = 0; i < wide.GetLength(); ++i) {
    char16_t c = wide[i];
    if (c == u'\r' || c == u'\n') {
      if (!plain.empty() && plain.back() != u' ') plain.push_back(u' ');
      continue;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
    if (c == 0x3000) c = u' ';
    plain.push_back(c);
  }
  while (!plain.empty() && plain.back() == u' ') plain.pop_back();
  return qvTextToMultiByte(UCWideString(plain.c_str()));
}

// The caret and the selection say where the person is, not what the text holds.
bool sameWords(const QVText &a, const QVText &b) {
  QVText x(a), y(b);
  x.ClearEditSelection(), y.ClearEditSelection();
  x.SetCaretIndex(0), y.SetCaretIndex(0);
  return x == y;
}

int toneTextCurrent() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_layerPaletteToneTextCurrent : 1;
}

int openFrameSettings(UCRegKey &key, uint16_t mode) {
  const UCFilePath *root = GetAppSettingsFolder();
  return root && key.Open(*root, MakeRegKeyPath("Data", "TextFrameSettingInfo"), mode);
}

}  // namespace

CPropertyTextView::CPropertyTextView(CPropertyPalette *palette)
    : CPropertyView(palette), m_frameSettings(std::make_unique<QVTextFrameV4Info>()) {}

void CPropertyTextView::OnEvent(int event, intptr_t, void *data) {
  // A command on the page or a change of its layers ends the editing first, keeping what changed.
  if ((event != 7 && event != 26) || !m_layer || m_ending) return;
  if (event == 7 && data == m_layer) return;
  EndEditing(HasChanges());
}

int CPropertyTextView::HasChanges() {
  if (!m_layer || !m_text) return 0;
  return m_modified || !sameWords(m_text->GetText(), m_before) || m_layer->GetOffset() != m_beforeOffset;
}

void CPropertyTextView::Apply() {
  EndEditing(1);
  m_entryEnding = 1;
}

void CPropertyTextView::Cancel() {
  EndEditing(0);
  m_entryEnding = 1;
}

CTextFrameControl *CPropertyTextView::GetTextFrameControl() {
  CPageView *view = GetPageView();
  return view ? dynamic_cast<CTextFrameControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME)) : nullptr;
}

uint32_t CPropertyTextView::GetTextFrameToolId() {
  CTextFrameControl *control = GetTextFrameControl();
  if (control && control->GetMode() == 2) return kToolCurve;
  if (control && control->GetMode() == 3) return kToolLine;
  return TOOL_REQUEST_HAND;
}

CPropertyTextView::~CPropertyTextView() {
  m_hiding = 1;
  EndEditing(1);
  m_dialog.reset();
}

RECT CPropertyTextView::GetViewRect() {
  if (m_layer && m_dialog && m_dialog->IsValid()) return DialogRect(m_dialog.get());
  return GetNoticeRect();
}

void CPropertyTextView::CreateDialogs() {
  if (!m_dialog) {
    m_dialog = std::make_unique<CWPropertyTextDlg>();
    m_dialog->SetView(this);
  }
  if (HWND palette = PaletteWindow()) m_dialog->CreateInPalette(palette);
  UCRegKey key;
  if (openFrameSettings(key, UCRegKey::kRead)) m_frameSettings->RegQueryValueA(key);
}

void CPropertyTextView::DestroyDialogs() {
  m_hiding = 1;
  EndEditing(1);
  m_hiding = 0;
  UCRegKey key;
  if (openFrameSettings(key, UCRegKey::kWrite)) m_frameSettings->RegSetValueA(key);
  m_dialog.reset();
}

CTextStyleList *CPropertyTextView::GetTextStyles() {
  if (!m_styles) {
    m_styles = std::make_unique<CTextStyleList>();
    m_styles->Load();
  }
  return m_styles.get();
}

QVText *CPropertyTextView::GetWorkingText() { return m_text ? &m_text->GetTextRef() : nullptr; }

CPageView *CPropertyTextView::GetPageView() {
  return m_window && ::IsWindow(m_windowHandle) ? m_window->GetPageView() : nullptr;
}

int CPropertyTextView::BeginEditing(const PROPERTYTARGET &t) {
  if (!m_requested || !isEditable(t.layer) || !t.handler) return 0;
  m_requested = 0;
  QVTextLayer *text = t.layer->GetLayerType() == QVKIND_TEXT ? dynamic_cast<QVTextLayer *>(t.layer)
                                                             : dynamic_cast<QVTextLayer *>(t.layer->GetTextLayer());
  if (!text) return 0;
  m_window = t.window;
  m_windowHandle = t.window ? static_cast<HWND>(*t.window) : nullptr;
  m_handler = t.handler;
  m_layer = t.layer;
  m_text = text;
  m_modified = 0;
  m_before = text->GetText();
  m_beforeOffset = t.layer->GetOffset();
  if (t.layer->IsBalloonLayer() == 1) {
    m_frameBefore = std::make_unique<CDoItemTextFrame>(t.handler, t.layer);
    if (auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(t.layer)) balloon->GetTextFrameInfo(*m_frameSettings);
  }
  text->SetEdit(1, 0);
  text->SetInput(1);
  QVText &words = text->GetTextRef();
  words.SetCaretIndex(words.GetWordCount());
  m_undo.Start(words);
  endKeysEnabled = 1;
  if (m_palette) {
    m_palette->GetImage().CollectVisibleLayers(m_window);
    if (m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(m_window, m_layer, 0, 1);
  }
  // The page view leaves its keys to the text while it is edited.
  if (m_dialog && m_dialog->IsValid()) CPageEditView::SetInlineTextWindow(m_dialog->GetEdit());
  return 1;
}

void CPropertyTextView::EndEditing(int keep) {
  if (!m_layer || m_ending) return;
  // Taken at once, so that an editing ending early leaves nothing for the next one.
  QVLayer *toCurrent = m_layerToCurrent;
  m_layerToCurrent = nullptr;
  // A page closed while its text was edited took the text with it.
  if (!m_windowHandle || !::IsWindow(m_windowHandle)) {
    if (m_dialog && m_dialog->IsValid()) m_dialog->EndEditing(0);
    if (m_dialog && CPageEditView::GetInlineTextWindow() == m_dialog->GetEdit()) CPageEditView::SetInlineTextWindow(nullptr);
    m_frameBefore.reset();
    m_layer = nullptr, m_text = nullptr, m_window = nullptr, m_handler = nullptr, m_windowHandle = nullptr;
    return;
  }
  m_ending = 1;
  // The layers hidden for the editing show again.
  if (m_palette && m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(m_window, m_layer, 1, 0);
  if (m_dialog && m_dialog->IsValid()) {
    m_dialog->GetWordPage().GetInputEdit().EndInput();
    m_dialog->EndEditing(keep);
  }
  if (m_dialog && CPageEditView::GetInlineTextWindow() == m_dialog->GetEdit()) CPageEditView::SetInlineTextWindow(nullptr);
  QVTextLayer *text = m_text;
  QVLayer *layer = m_layer;
  CPageDocHandler *handler = m_handler;
  // An undo of the page may have taken the layer out meanwhile: then there is nothing to record.
  QVPageDocument *page = handler->GetPageDocument();
  if (!page || page->GetLayerArray()->GetIndex(layer) < 0) {
    m_frameBefore.reset();
    m_layer = nullptr, m_text = nullptr, m_window = nullptr, m_handler = nullptr, m_windowHandle = nullptr;
    m_ending = 0;
    return;
  }
  text->SetInput(0);
  text->SetEdit(0, 0);
  const bool changed = !sameWords(text->GetText(), m_before) || layer->GetOffset() != m_beforeOffset || m_modified;
  int committed = 0;
  if (keep && changed) {
    // The layer is named after its new text, in the same undo step as the text.
    auto naming = std::make_unique<CDoItemLayerProperty>(handler, layer);
    const UCString name = nameFromText(text->GetText());
    std::unique_ptr<CDoItem> record;
    if (m_frameBefore) {
      if (m_frameBefore->SaveAfter() == 1) record = std::move(m_frameBefore);
    } else {
      auto item = std::make_unique<CDoItemTextLayerSetting>(handler, layer);
      item->SetStates(m_beforeOffset, m_before, layer->GetOffset(), text->GetText());
      record = std::move(item);
    }
    if (record && !sameWords(text->GetText(), m_before) && !name.IsEmpty() && !(layer->GetName() == name)) {
      layer->SetName(name);
      auto group = std::make_unique<CDoItemMulti>(handler);
      group->AddChild(record.release());
      group->AddChild(naming.release());
      record = std::move(group);
    }
    if (record) {
      record->SetNameById(layer->IsBalloonLayer() == 1 ? kBalloonRecordName : kRecordName);
      handler->GetDoManager()->AddItem(record.release());
    }
    layer->SetNewLayer(0);
    layer->PushModify();
    handler->BackupLayer(layer, 1);
    committed = 1;
  } else if (!keep && changed) {
    if (m_frameBefore) {
      UNDO_REPORT report;
      m_frameBefore->Undo(report);
    } else {
      text->SetText(m_before, 1);
      layer->SetOffset(m_beforeOffset);
    }
  }
  m_frameBefore.reset();
  m_layer = nullptr;
  m_text = nullptr;
  m_window = nullptr;
  m_windowHandle = nullptr;
  m_handler = nullptr;
  // The layer current before a new text was made comes back unless the committed text is to stay current.
  if (toCurrent && page->GetLayerArray()->GetIndex(toCurrent) >= 0 && (!committed || toneTextCurrent() == 0)) {
    page->GetLayerArray()->SetCurrentLayer(toCurrent, 0, 0);
    handler->BackupLayer(toCurrent, 1);
  }
  m_ending = 0;
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  // The tab shows its notice again until the next editing, unless the palette is leaving it.
  if (!m_hiding && m_palette && !m_palette->IsBusy() && m_palette->GetCurrentView() == this && m_dialog) {
    HideDialog(m_dialog.get(), 0);
    m_notice = 1;
    m_palette->ShowView(this, -1, 1);
  }
}

void CPropertyTextView::Update() {
  const PROPERTYTARGET t = GetPropertyTarget();
  if (m_layer && t.layer != m_layer) EndEditing(1);
  if (!m_layer && m_dialog && m_dialog->IsValid() && isEditable(t.layer)) BeginEditing(t);
  if (m_layer) {
    if (m_notice) {
      HideNotice();
      if (m_palette) m_palette->ShowView(this, -1, 1);
    } else if (m_dialog) {
      m_dialog->UpdateControls();
    }
    return;
  }
  if (m_notice) return;
  if (m_dialog) HideDialog(m_dialog.get(), 0);
  m_notice = 1;
  if (m_palette) m_palette->ShowView(this, -1, 1);
}

void CPropertyTextView::ShowAt(const RECT &rect) {
  if (!m_layer) {
    const PROPERTYTARGET t = GetPropertyTarget();
    if (m_dialog && m_dialog->IsValid()) BeginEditing(t);
  }
  if (m_layer && m_dialog) {
    HideNotice();
    ShowDialog(m_dialog.get(), rect);
    m_dialog->UpdateControls();
    RedrawText();
  } else {
    if (m_dialog) HideDialog(m_dialog.get(), 0);
    const PROPERTYTARGET t = GetPropertyTarget();
    const bool locked = t.layer && (t.layer->GetLayerType() == QVKIND_TEXT || t.layer->IsBalloonLayer() == 1) &&
                        t.layer->IsEssentialLocked();
    ShowNotice(locked ? kLockedNotice : kNotice, rect);
  }
}

void CPropertyTextView::Hide() {
  m_hiding = 1;
  EndEditing(1);
  m_hiding = 0;
  if (m_dialog) HideDialog(m_dialog.get(), 0);
  HideNotice();
}

void CPropertyTextView::RefreshWordAttributes() {
  if (m_dialog && m_layer) m_dialog->RefreshWordPage();
}

void CPropertyTextView::RefreshText(int pushSnapshot) {
  if (!m_text || !m_handler) return;
  m_text->RefreshTextBitmap();
  // A balloon that fits its text grows and shrinks with the typing.
  auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(m_layer);
  CPageView *view = GetPageView();
  CTextFrameControl *control = GetTextFrameControl();
  if (balloon && view && view->IsShowTextFrameControl() && control && control->GetAutoFit() == 1) {
    control->SetTextLayer(m_text, view, 0);
    balloon->FitWork(0, 1, 1);
    control->RefreshFrameHandles();
  }
  m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  if (pushSnapshot) PushUndoSnapshot();
}

void CPropertyTextView::RedrawText() {
  if (m_handler) m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr);
}

void CPropertyTextView::PushUndoSnapshot() {
  if (QVText *text = GetWorkingText()) m_undo.Push(*text);
}

void CPropertyTextView::SwapUndoSnapshot() {
  if (QVText *text = GetWorkingText()) m_undo.Swap(*text);
}

int CPropertyTextView::GetOtherLayersVisible() { return m_palette ? m_palette->GetShowImage() : m_othersVisible; }

void CPropertyTextView::SetOtherLayersVisible(int visible) {
  m_othersVisible = visible ? 1 : 0;
  if (!m_palette) return;
  m_palette->SetShowImage(m_othersVisible);
  if (!m_window) return;
  CPropertyViewImage &image = m_palette->GetImage();
  if (!visible) image.CollectVisibleLayers(m_window);
  image.SetOthersVisible(m_window, m_layer, visible, 1);
}
