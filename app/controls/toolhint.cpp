#include "app/controls/toolhint.h"

#include <algorithm>

#include "common/window/ucwenv.h"
#include "platform/ulw/ultext.h"

UCWToolHintContainer::~UCWToolHintContainer() { RemoveAll(); }

void UCWToolHintContainer::Initialize(UCWMessageLoop *loop, HWND owner) {
  m_loop = loop;
  m_owner.Attach(owner);
}

void UCWToolHintContainer::EnsureTip() {
  if (m_tip && IsWindow(m_tip)) return;
  m_tip.Create(m_owner, TTS_ALWAYSTIP);
  if (m_loop) m_loop->AddMessageFilter(this);
}

int UCWToolHintContainer::FindById(int id) const {
  for (int i = 0; i < m_hints.GetSize(); ++i)
    if (!m_hints[i]->window && m_hints[i]->id == id) return i;
  return -1;
}

int UCWToolHintContainer::FindByWindowId(int controlId) const {
  for (int i = 0; i < m_hints.GetSize(); ++i)
    if (m_hints[i]->window && GetDlgCtrlID(m_hints[i]->window) == controlId) return i;
  return -1;
}

void UCWToolHintContainer::SetHint(int id, const char *text, const RECT *rect, int plain) {
  EnsureTip();
  const int i = FindById(id);
  if (i >= 0) {
    UCWToolHintInfo &hint = *m_hints[i];
    if (plain) hint.plain = 1;
    hint.text = text ? text : "";
    hint.display.Empty();
    hint.first.Empty();
    hint.second.Empty();
    if (rect) m_tip.NewToolRect(m_owner, static_cast<UINT>(id), *rect);
    return;
  }
  auto *hint = new UCWToolHintInfo;
  hint->id = id;
  hint->text = text ? text : "";
  hint->plain = plain ? 1 : 0;
  m_hints.Add(hint);
  const RECT none{0, 0, 0, 0};
  m_tip.AddTool(m_owner, LPSTR_TEXTCALLBACKA, rect ? rect : &none, static_cast<UINT>(id));
  m_tip.Activate(TRUE);
}

void UCWToolHintContainer::SetWindowHint(HWND child, const char *text) {
  EnsureTip();
  const int i = FindByWindowId(GetDlgCtrlID(child));
  if (i >= 0) {
    UCWToolHintInfo &hint = *m_hints[i];
    hint.text = text ? text : "";
    hint.display.Empty();
    hint.first.Empty();
    hint.second.Empty();
    return;
  }
  auto *hint = new UCWToolHintInfo;
  hint->window.Attach(child);
  hint->text = text ? text : "";
  m_hints.Add(hint);
  m_tip.AddTool(child, LPSTR_TEXTCALLBACKA, nullptr, 0);
  m_tip.Activate(TRUE);
}

int UCWToolHintContainer::RemoveHint(int key, int byWindow) {
  if (!m_tip) return 0;
  const int i = byWindow ? FindByWindowId(key) : FindById(key);
  if (i < 0) return 0;
  UCWToolHintInfo *hint = m_hints[i];
  if (hint->window)
    m_tip.DelTool(hint->window, 0);
  else
    m_tip.DelTool(m_owner, static_cast<UINT>(hint->id));
  m_hints.RemoveAt(i);
  delete hint;
  return 1;
}

void UCWToolHintContainer::RemoveAll() {
  if (m_loop) m_loop->RemoveMessageFilter(this);
  m_loop = nullptr;
  m_tip.DestroyTip();
  for (int i = 0; i < m_hints.GetSize(); ++i) delete m_hints[i];
  m_hints.SetSize(0);
}

BOOL UCWToolHintContainer::PreTranslateMessage(MSG *msg) {
  if (m_tip && msg) m_tip.RelayEvent(msg);
  return FALSE;
}

BOOL UCWToolHintContainer::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD) {
  switch (msg) {
    case WM_NOTIFY: {
      auto *hdr = reinterpret_cast<NMHDR *>(lParam);
      if (!hdr || !m_tip || hdr->hwndFrom != static_cast<HWND>(m_tip)) return FALSE;
      if (hdr->code == TTN_GETDISPINFOA) {
        result = 0;
        return OnToolTipNeedText(reinterpret_cast<NMTTDISPINFOA *>(lParam)) ? TRUE : FALSE;
      }
      if (hdr->code == TTN_POP) {
        HWND to = m_status ? static_cast<HWND>(m_status) : ucwGetMainWnd();
        if (to) SendMessageA(to, QV_STATUS_CLEARHELP, reinterpret_cast<WPARAM>(static_cast<HWND>(m_owner)), 0);
        result = 0;
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      if (m_tip) {
        const DWORD pos = GetMessagePos();
        MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
              POINT{GET_X_LPARAM(static_cast<LPARAM>(pos)), GET_Y_LPARAM(static_cast<LPARAM>(pos))}};
        m_tip.RelayEvent(&m);
      }
      return FALSE;
  }
  return FALSE;
}

void UCWToolHintContainer::BuildDisplay(UCWToolHintInfo &hint) {
  const char *s = hint.text;
  const int n = hint.text.GetLength();
  int at = -1;
  for (int i = 0; i < n;) {
    if (ulIsCP932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < n) {
      i += 2;  // a trail byte is never a line feed of its own
      continue;
    }
    if (s[i] == '\n') {
      at = i;
      break;
    }
    ++i;
  }
  if (at >= 0) {
    hint.first = "[";
    hint.first += s + at + 1;
    hint.first += "]";
    hint.second = hint.text.Mid(0, at);
    hint.display = hint.first;
    hint.display += "\r\n";
    hint.display += hint.second;
  } else {
    hint.first = hint.text;
    hint.second.Empty();
    hint.display = hint.first;
  }
}

int UCWToolHintContainer::OnToolTipNeedText(NMTTDISPINFOA *info) {
  if (!info) return 0;
  const int i = (info->uFlags & TTF_IDISHWND)
                    ? FindByWindowId(GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom)))
                    : FindById(static_cast<int>(info->hdr.idFrom));
  if (i < 0 || m_hints[i]->text.IsEmpty()) return 0;
  UCWToolHintInfo &hint = *m_hints[i];
  if (hint.plain) {
    m_tip.SetMaxTipWidth(m_tip.GetTextWidth(hint.text));
    info->lpszText = const_cast<char *>(static_cast<const char *>(hint.text));
    return 1;
  }
  if (hint.display.IsEmpty()) BuildDisplay(hint);
  int width = m_tip.GetTextWidth(hint.first);
  if (!hint.second.IsEmpty()) width = std::max(width, m_tip.GetTextWidth(hint.second));
  m_tip.SetMaxTipWidth(width);
  info->lpszText = const_cast<char *>(static_cast<const char *>(hint.display));
  return 1;
}
