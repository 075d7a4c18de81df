// The print and page-setup dialogs over the print system's printers (CUPS). The chosen printer is handed
// back as DEVMODEA and DEVNAMES in global memory; a caller's hook sees every message first.
#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/dialog/commdlg_p.h"
#include "platform/win/dialog/dialog_p.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

// A paper of its own size, given in the width and length fields.
constexpr short kUserPaper = 256;

// A fixed list that stands in for the print system. No value means that CUPS is asked, while an
// empty list means that there are no printers.
struct PrinterFixture {
  std::mutex lock;
  std::optional<std::vector<WinDriverPrinter>> printers;
};
PrinterFixture &fixture() {
  static PrinterFixture f;
  return f;
}

// The printers, the default one first.
std::vector<WinDriverPrinter> printers() {
  {
    // The lock ends with this block, so it is not held while CUPS is asked, which can take time.
    std::lock_guard<std::mutex> g(fixture().lock);
    // Once set from the environment, the list stays until it is cleared or replaced, even if the
    // variable changes.
    if (!fixture().printers && !qvw::printSinkFromEnvironment().empty())
      fixture().printers = std::vector<WinDriverPrinter>{{QV_SINK_PRINTER, true}};
    if (fixture().printers) {
      std::vector<WinDriverPrinter> p = *fixture().printers;
      // A stable partition moves the default to the front and leaves the others in their order.
      std::stable_partition(p.begin(), p.end(), [](const WinDriverPrinter &x) { return x.isDefault; });
      return p;
    }
  }
  std::vector<WinDriverPrinter> out;
  cups_dest_t *dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // A name must fit into the device name of DEVMODEA with its zero. A longer one is left out, as
  // it would be cut and no longer match its queue.
  for (int i = 0; i < n; ++i)
    if (dests[i].name && std::strlen(dests[i].name) < static_cast<size_t>(CCHDEVICENAME))
      out.push_back({dests[i].name, dests[i].is_default != 0});
  cupsFreeDests(n, dests);
  std::stable_partition(out.begin(), out.end(), [](const WinDriverPrinter &x) { return x.isDefault; });
  return out;
}

// The printer named by a DEVNAMES block, or -1.
int namedPrinter(HGLOBAL devNames, const std::vector<WinDriverPrinter> &list) {
  auto *dn = static_cast<const DEVNAMES *>(GlobalLock(devNames));
  if (!dn) return -1;
  int found = -1;
  const size_t size = GlobalSize(devNames);
  // The block comes from the caller, so the offset and the name's length are held to the size of
  // the memory.
  if (dn->wDeviceOffset < size) {
    const char *name = reinterpret_cast<const char *>(dn) + dn->wDeviceOffset;
    const std::string device(name, strnlen(name, size - dn->wDeviceOffset));
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == device) found = static_cast<int>(i);
  }
  GlobalUnlock(devNames);
  return found;
}

// Writes the block into the handle, reusing it when it is large enough.
void store(HGLOBAL &handle, const void *bytes, size_t size) {
  // A block that is too small is freed and replaced, so the caller's handle may change; a pointer
  // it took from the old one is then no longer valid.
  if (handle && GlobalSize(handle) < size) {
    GlobalFree(handle);
    handle = nullptr;
  }
  // GHND gives zeroed, movable memory. If there is none, the lock below yields null and nothing is
  // written.
  if (!handle) handle = GlobalAlloc(GHND, size);
  if (void *p = GlobalLock(handle)) {
    std::memcpy(p, bytes, size);
    GlobalUnlock(handle);
  }
}

// Hands the choice back in the two blocks that the caller passes in again next time. Settings
// already in the DEVMODEA, such as the orientation, are kept; the name, the copies and, for
// another printer, the paper are replaced.
void storeDevice(HGLOBAL &devMode, HGLOBAL &devNames, const WinDriverPrinter &p, short copies) {
  DEVMODEA dm{};
  if (auto *old = static_cast<const DEVMODEA *>(devMode ? GlobalLock(devMode) : nullptr)) {
    // A smaller block would be read past its end, so it is ignored and the defaults apply.
    if (GlobalSize(devMode) >= sizeof dm) dm = *old;
    GlobalUnlock(devMode);
  }
  // Another printer's paper is not this one's: a queue is drawn for on the paper it prints on, so that
  // the print system never shrinks a page made for other paper.
  const auto *named = reinterpret_cast<const char *>(dm.dmDeviceName);
  if (std::string(named, strnlen(named, CCHDEVICENAME)) != p.name) {
    // Zero marks the paper as undecided, so that the queue is asked below.
    dm.dmPaperSize = 0;
    dm.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
  }
  int width = 0, length = 0;
  // Only a queue of the print system can tell its paper; for a fixed list, printerSource gives 2
  // and the paper stays undecided.
  if (!dm.dmPaperSize && qvw::printerSource(p.name) == 1 && qvw::queuePaper(p.name, width, length)) {
    // Sizes are in tenths of a millimetre, and 0.2 mm either way is allowed for rounding: a width
    // of 2158 still counts as Letter's 2159.
    const auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    if (near(width, 2159) && near(length, 2794)) {
      dm.dmPaperSize = DMPAPER_LETTER;
    } else if (!near(width, 2100) || !near(length, 2970)) {
      // A size that is neither Letter nor A4 is given by its measures. A4 itself needs nothing
      // here, because undecided paper becomes A4 below.
      dm.dmPaperSize = kUserPaper;
      dm.dmPaperWidth = static_cast<short>(width);
      dm.dmPaperLength = static_cast<short>(length);
      dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
  }
  // Cleared first, so that nothing of a longer old name is left behind the new one; the copy stops
  // one byte short to keep the closing zero.
  std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
  std::memcpy(dm.dmDeviceName, p.name.c_str(), std::min<size_t>(p.name.size(), CCHDEVICENAME - 1));
  dm.dmSize = sizeof dm;
  dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  if (!dm.dmOrientation) dm.dmOrientation = DMORIENT_PORTRAIT;
  if (!dm.dmPaperSize) dm.dmPaperSize = DMPAPER_A4;
  // A count above 32767 has turned negative on its way into a short, and becomes 1 like zero does.
  dm.dmCopies = copies > 0 ? copies : 1;
  store(devMode, &dm, sizeof dm);

  // DEVNAMES is a header of offsets followed by the strings they point to, counted from the start
  // of the block. With the header's 8 bytes and a printer "Office", the driver is at 8, the device
  // at 13 and the port at 20.
  const std::string driver = "cups", port = "cups:";
  std::vector<char> dn(sizeof(DEVNAMES));
  auto offset = [&](const std::string &s) {
    const auto at = static_cast<WORD>(dn.size());
    dn.insert(dn.end(), s.begin(), s.end());
    dn.push_back(0);
    return at;
  };
  DEVNAMES head{};
  head.wDriverOffset = offset(driver);
  head.wDeviceOffset = offset(p.name);
  head.wOutputOffset = offset(port);
  head.wDefault = p.isDefault ? 1 : 0;
  // The header is written last, as the offsets are known only once the strings are in place.
  std::memcpy(dn.data(), &head, sizeof head);
  store(devNames, dn.data(), dn.size());
}

// One of pd and psd is set, and it tells printProc which of the two dialogs it is serving.
struct PrintState {
  PRINTDLGA *pd = nullptr;
  PAGESETUPDLGA *psd = nullptr;
  std::vector<WinDriverPrinter> list;
  UINT_PTR (*hook)(HWND, UINT, WPARAM, LPARAM) = nullptr;
};

void fillPrinters(HWND dlg, const PrintState &s, int selected) {
  for (const WinDriverPrinter &p : s.list)
    SendDlgItemMessageA(dlg, QV_PD_PRINTER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
  // A printer that was not found, -1, selects the first, which is the default one if there is a
  // default. The index is used for the list later, so the box must keep the order in which the
  // names were added.
  SendDlgItemMessageA(dlg, QV_PD_PRINTER, CB_SETCURSEL, static_cast<WPARAM>(std::max(selected, 0)), 0);
}

// With no selection the box gives -1, which counts as the first printer.
int chosenPrinter(HWND dlg) {
  return std::max(0, static_cast<int>(SendDlgItemMessageA(dlg, QV_PD_PRINTER, CB_GETCURSEL, 0, 0)));
}

// Serves both dialogs. WM_INITDIALOG fills the controls from the caller's record, and OK writes
// them back; cancel leaves the fields and blocks as they were, apart from what a hook does.
INT_PTR printProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *s = reinterpret_cast<PrintState *>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    s = reinterpret_cast<PrintState *>(lParam);
    SetWindowLongPtrA(dlg, DWLP_USER, lParam);
    if (s->pd) {
      PRINTDLGA *pd = s->pd;
      fillPrinters(dlg, *s, namedPrinter(pd->hDevNames, s->list));
      SetDlgItemInt(dlg, QV_PD_COPIES, pd->nCopies ? pd->nCopies : 1, FALSE);
      SetDlgItemInt(dlg, QV_PD_FROM, pd->nFromPage, FALSE);
      SetDlgItemInt(dlg, QV_PD_TO, pd->nToPage, FALSE);
      // The hook runs after the controls are filled, so that it can change them, and gets the
      // caller's record as lParam in place of the internal state.
      if (s->hook) s->hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(pd));
    } else {
      PAGESETUPDLGA *psd = s->psd;
      fillPrinters(dlg, *s, namedPrinter(psd->hDevNames, s->list));
      SetDlgItemInt(dlg, QV_PSD_LEFT, static_cast<UINT>(psd->rtMargin.left), FALSE);
      SetDlgItemInt(dlg, QV_PSD_TOP, static_cast<UINT>(psd->rtMargin.top), FALSE);
      SetDlgItemInt(dlg, QV_PSD_RIGHT, static_cast<UINT>(psd->rtMargin.right), FALSE);
      SetDlgItemInt(dlg, QV_PSD_BOTTOM, static_cast<UINT>(psd->rtMargin.bottom), FALSE);
      if (s->hook) s->hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(psd));
    }
    return TRUE;
  }
  if (!s) return FALSE;
  // A nonzero answer from the hook ends the handling, even for OK and Cancel; the hook must then
  // close the dialog itself.
  if (s->hook && s->hook(dlg, msg, wParam, lParam)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    // The index is held to the list, which is not empty because both callers return early without
    // printers.
    const WinDriverPrinter &p = s->list[static_cast<size_t>(std::min<int>(chosenPrinter(dlg), static_cast<int>(s->list.size()) - 1))];
    if (s->pd) {
      PRINTDLGA *pd = s->pd;
      // An empty or unreadable field reads as 0, and becomes one copy.
      pd->nCopies = static_cast<WORD>(std::max<UINT>(1, GetDlgItemInt(dlg, QV_PD_COPIES, nullptr, FALSE)));
      pd->nFromPage = static_cast<WORD>(GetDlgItemInt(dlg, QV_PD_FROM, nullptr, FALSE));
      pd->nToPage = static_cast<WORD>(GetDlgItemInt(dlg, QV_PD_TO, nullptr, FALSE));
      storeDevice(pd->hDevMode, pd->hDevNames, p, static_cast<short>(pd->nCopies));
    } else {
      PAGESETUPDLGA *psd = s->psd;
      psd->rtMargin = RECT{static_cast<LONG>(GetDlgItemInt(dlg, QV_PSD_LEFT, nullptr, FALSE)),
                           static_cast<LONG>(GetDlgItemInt(dlg, QV_PSD_TOP, nullptr, FALSE)),
                           static_cast<LONG>(GetDlgItemInt(dlg, QV_PSD_RIGHT, nullptr, FALSE)),
                           static_cast<LONG>(GetDlgItemInt(dlg, QV_PSD_BOTTOM, nullptr, FALSE))};
      storeDevice(psd->hDevMode, psd->hDevNames, p, 1);
    }
    return qvw::endDialogWith(dlg, IDOK);
  }
  if (LOWORD(wParam) == IDCANCEL) return qvw::endDialogWith(dlg, IDCANCEL);
  return FALSE;
}

// Both give 210 by 297 mm: 21000 hundredths of a millimetre, or 210 / 25.4 = 8.268 inches as 8268
// thousandths.
void paperSize(PAGESETUPDLGA *psd) {
  // A4, in the record's unit.
  if (psd->Flags & PSD_INHUNDREDTHSOFMILLIMETERS) psd->ptPaperSize = POINT{21000, 29700};
  else psd->ptPaperSize = POINT{8268, 11693};
}

}  // namespace

BOOL PrintDlgA(LPPRINTDLGA pd) {
  // Cleared first, so that a caller who gets FALSE can tell a cancel, which leaves 0, from an
  // error.
  qvw::setCommDlgError(0);
  if (!pd || pd->lStructSize < sizeof(PRINTDLGA)) {
    qvw::setCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  PrintState s;
  s.pd = pd;
  s.list = printers();
  if (s.list.empty()) {
    qvw::setCommDlgError(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  // Answers without a dialog: the list has the default printer in front, or the first one when
  // none is marked.
  if (pd->Flags & PD_RETURNDEFAULT) {
    storeDevice(pd->hDevMode, pd->hDevNames, s.list.front(), 1);
    return TRUE;
  }
  // The flag and the pointer must both be there; a pointer without its flag is ignored.
  if ((pd->Flags & PD_ENABLEPRINTHOOK) && pd->lpfnPrintHook) s.hook = pd->lpfnPrintHook;
  return DialogBoxParamA(nullptr, QV_PRINTDLG_TEMPLATE, pd->hwndOwner, printProc, reinterpret_cast<LPARAM>(&s)) == IDOK;
}

BOOL PageSetupDlgA(LPPAGESETUPDLGA psd) {
  qvw::setCommDlgError(0);
  if (!psd || psd->lStructSize < sizeof(PAGESETUPDLGA)) {
    qvw::setCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  PrintState s;
  s.psd = psd;
  s.list = printers();
  if (s.list.empty()) {
    qvw::setCommDlgError(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  // Written before any dialog, so the caller has it after a cancel too.
  paperSize(psd);
  if (psd->Flags & PSD_RETURNDEFAULT) {
    storeDevice(psd->hDevMode, psd->hDevNames, s.list.front(), 1);
    return TRUE;
  }
  if ((psd->Flags & PSD_ENABLEPAGESETUPHOOK) && psd->lpfnPageSetupHook) s.hook = psd->lpfnPageSetupHook;
  return DialogBoxParamA(nullptr, QV_PAGESETUPDLG_TEMPLATE, psd->hwndOwner, printProc, reinterpret_cast<LPARAM>(&s)) == IDOK;
}

// An empty list is kept as a list of no printers, and makes both dialogs fail with
// PDERR_NODEFAULTPRN.
void winDriverSetPrinters(const std::vector<WinDriverPrinter> &list) {
  std::lock_guard<std::mutex> g(fixture().lock);
  fixture().printers = list;
}

std::string qvw::printSinkFromEnvironment() {
  const char *folder = std::getenv(QV_PRINT_SINK_VARIABLE);
  // A relative path is treated as if the variable were not set.
  return folder && *folder == '/' ? folder : "";
}

// The paper a queue prints on by default, in tenths of a millimetre. On false the two sizes are
// left untouched.
bool qvw::queuePaper(const std::string &name, int &width, int &length) {
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
  if (!dest) return false;
  bool found = false;
  if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    // The queue's own default first (its options, then its driver's), as the print system takes it.
    std::string media;
    // The first option that has a value wins, so "media" goes before "PageSize".
    for (const char *option : {"media", "PageSize"})
      if (const char *value = cupsGetOption(option, dest->num_options, dest->options); media.empty() && value)
        media = value;
    if (media.empty())
      if (ipp_attribute_t *a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media"))
        if (const char *value = ippGetString(a, 0, nullptr)) media = value;
    cups_size_t size{};
    const bool named = !media.empty() && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media.c_str(), 0, &size);
    // A name that CUPS cannot resolve falls back to its default size. The limit of 100000
    // hundredths of a millimetre is one metre, and after the division the sizes fit the short
    // fields of DEVMODEA.
    if ((named || cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size)) && size.width > 0 &&
        size.length > 0 && size.width < 100000 && size.length < 100000) {
      // CUPS counts in hundredths of a millimetre: A4's 21000 becomes 2100.
      width = size.width / 10;
      length = size.length / 10;
      found = true;
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return found;
}

// 2 for a printer of the fixed list, 1 for a queue of the print system, 0 for an unknown name.
int qvw::printerSource(const std::string &name) {
  bool driver;
  // Called for its effect: it may set the fixed list from the environment, which has to happen
  // before the flag is read. The lock is taken after it, because printers takes the same one and
  // the mutex cannot be locked twice.
  printers();
  {
    std::lock_guard<std::mutex> g(fixture().lock);
    driver = fixture().printers.has_value();
  }
  for (const WinDriverPrinter &p : printers())
    if (p.name == name) return driver ? 2 : 1;
  return 0;
}

void winDriverClearPrinters() {
  std::lock_guard<std::mutex> g(fixture().lock);
  // The next request looks at the environment again, and then at CUPS.
  fixture().printers.reset();
}
