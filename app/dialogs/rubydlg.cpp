/*
 * Shows the reading as multibyte text in an edit field and turns the typed text back into wide
 * text; a field holding only spaces gives an empty reading.
 */
#include "app/dialogs/rubydlg.h"

#include <vector>

#include "core/text/qvtextword.h"
#include "platform/res/qvres.h"

CWRubyDlg::CWRubyDlg(const UCWideString &reading) : m_reading(reading) { SetModule(qvResGetModule()); }

int CWRubyDlg::DataToControls() {
  const UCString shown = qvTextToMultiByte(m_reading);
  ::SendDlgItemMessageA(m_hWnd, kReading, EM_LIMITTEXT, kMaxReading * 2, 0);
  ::SetDlgItemTextA(m_hWnd, kReading, shown.GetStr());
  ::SendDlgItemMessageA(m_hWnd, kReading, EM_SETSEL, 0, -1);
  ::SetFocus(::GetDlgItem(m_hWnd, kReading));
  return 0;
}

int CWRubyDlg::ControlsToData() {
  // Two bytes a character: 255 characters take 510, leaving room for the terminating zero in 512.
  std::vector<char> typed(kMaxReading * 2 + 2, 0);
  ::GetDlgItemTextA(m_hWnd, kReading, typed.data(), static_cast<int>(typed.size()));
  const char *s = typed.data();
  // Spaces around the reading are no part of it.
  while (*s == ' ') ++s;
  std::string kept(s);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  m_reading = qvTextToWide(kept.c_str(), static_cast<int>(kept.size()));
  return 1;
}
