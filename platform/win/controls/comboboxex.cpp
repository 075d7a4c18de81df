// The extended combo box: a combo box child drawn by its host, so that every item shows an image from the
// host's image list, indented by its level. The host is as tall as the closed box, its open list a popup
// of the box; the box's notifications reach the parent as the host's own.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/wincommctl.h"

namespace qvw {

namespace {

constexpr int kIndentStep = 10;
constexpr UINT kComboId = 1;
constexpr int kComboEditId = 1001;  // the combo box's own edit

// Drawing and the item messages look an entry up by the child box's index, so an entry's place in
// the list must match its string's place in the child. Whatever inserts or deletes has to change
// both.
struct ExItem {
  std::string text;
  int image = 0, selectedImage = 0, indent = 0;
  LPARAM param = 0;
};

// One per host window. The image list is borrowed: nothing here destroys it, and replacing it
// hands the old one back to the caller. The child handle stays null until creation has returned
// it, so messages that arrive during creation can find it unset.
struct Ex {
  std::vector<ExItem> items;
  HWND combo = nullptr;
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
};

int closedHeight(HWND combo) {
  RECT r;
  GetWindowRect(combo, &r);
  return r.bottom - r.top;
}

// Keeps position, stacking order and width and changes only the height, without activating the
// window.
void fitTo(HWND h, int height) {
  RECT r;
  GetWindowRect(h, &r);
  SetWindowPos(h, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Writes only the fields named in the mask, so an insertion leaves the rest at their defaults and
// a change leaves them as they were. A null text and a callback text are both stored as an empty
// string; the parent is not asked for the latter.
void setFields(ExItem &it, const COMBOBOXEXITEMA &in) {
  if (in.mask & CBEIF_TEXT) it.text = in.pszText && in.pszText != LPSTR_TEXTCALLBACKA ? in.pszText : "";
  if (in.mask & CBEIF_IMAGE) it.image = in.iImage;
  if (in.mask & CBEIF_SELECTEDIMAGE) it.selectedImage = in.iSelectedImage;
  if (in.mask & CBEIF_INDENT) it.indent = in.iIndent;
  if (in.mask & CBEIF_LPARAM) it.param = in.lParam;
}

void drawItem(Ex &x, const DRAWITEMSTRUCT &d) {
  const bool field = d.itemState & ODS_COMBOBOXEDIT;
  const bool selected = d.itemState & ODS_SELECTED;
  FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An empty closed field is drawn with item -1, which as an unsigned number is larger than any
  // list size. Such a call paints just the background.
  if (d.itemID >= x.items.size()) return;
  const ExItem &it = x.items[d.itemID];
  // The closed field ignores the level. In the list, a row starting at 0 with indent 2 puts its
  // image at 2 + 2 * 10 = 22; a 16-pixel image then moves the text to 22 + 16 + 4 = 42.
  int left = d.rcItem.left + 2 + (field ? 0 : it.indent * kIndentStep);
  int cx = 0, cy = 0;
  // Without an image list the size query fails and the text takes the place of the image.
  if (ImageList_GetIconSize(x.images, &cx, &cy)) {
    const int top = d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - cy) / 2;
    ImageList_Draw(x.images, selected ? it.selectedImage : it.image, d.hDC, left, top, ILD_TRANSPARENT);
    left += cx + 4;
  }
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t{left, d.rcItem.top, d.rcItem.right, d.rcItem.bottom};
  DrawTextA(d.hDC, it.text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Tells the parent that an item goes, so that what its data word holds can be freed.
void notifyDelete(HWND h, intptr_t index, const ExItem &it) {
  HWND parent = GetParent(h);
  if (!parent) return;
  NMCOMBOBOXEXA nm{};
  nm.hdr = NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), CBEN_DELETEITEM};
  nm.ceItem.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
  nm.ceItem.iItem = index;
  // The parent gets a pointer into the item's own string, so the caller must keep the item alive
  // until the send returns. The cast is needed because the structure's field isn't const.
  nm.ceItem.pszText = const_cast<char *>(it.text.c_str());
  nm.ceItem.cchTextMax = static_cast<int>(it.text.size()) + 1;
  nm.ceItem.iImage = it.image;
  nm.ceItem.iSelectedImage = it.selectedImage;
  nm.ceItem.iIndent = it.indent;
  nm.ceItem.lParam = it.param;
  SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Empties the item list, the parent hearing of every item from the first.
void dropAll(HWND h, Ex &x) {
  // The list is emptied before the first notification. A parent that sends messages back to the
  // host meanwhile finds no items and can't disturb this loop, while the indices it is told are
  // still those the items had.
  std::vector<ExItem> gone;
  gone.swap(x.items);
  for (size_t i = 0; i < gone.size(); ++i) notifyDelete(h, static_cast<intptr_t>(i), gone[i]);
}

LRESULT exProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A template's scroll bar style is the list's: a bar on the host would lie over the box's arrow.
  if (msg == WM_NCCREATE)
    if (const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); style & (WS_VSCROLL | WS_HSCROLL))
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(style & ~DWORD{WS_VSCROLL | WS_HSCROLL}));
  Ex *x = controlState<Ex>(h, msg);
  if (!x) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      // The low two style bits hold the box kind: 1 simple, 2 drop-down, 3 drop-down list. A host
      // made with none of them gets a drop-down.
      const DWORD kind = static_cast<DWORD>(cs->style) & 0x3;
      // The requested height goes to the child, where it is room for the open list. The host
      // shrinks to the closed height just after.
      x->combo = CreateWindowExA(0, "ComboBox", "",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | (kind ? kind : DWORD{CBS_DROPDOWN}) |
                                     CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                 0, 0, cs->cx, cs->cy, h, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kComboId)),
                                 nullptr, nullptr);
      if (!x->combo) return -1;
      fitTo(h, closedHeight(x->combo));
      return 0;
    }
    case WM_MEASUREITEM: {
      auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      // The sizes start at 0 because the query leaves them alone when there is no image list, as
      // while the child is being created; the row is then max(16, 0 + 2) = 16 pixels.
      int cx = 0, cy = 0;
      ImageList_GetIconSize(x->images, &cx, &cy);
      m->itemHeight = static_cast<UINT>(std::max(16, cy + 2));
      return TRUE;
    }
    case WM_DRAWITEM: drawItem(*x, *reinterpret_cast<const DRAWITEMSTRUCT *>(lParam)); return TRUE;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) != x->combo) break;
      // The notification code in the high word is kept, while the control id and window handle
      // become the host's, since the parent knows nothing of the child.
      if (HWND parent = GetParent(h))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), HIWORD(wParam)),
                     reinterpret_cast<LPARAM>(h));
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // A height asked for beyond the closed box is room for the open list, which is a popup of its
      // own: the host stays one line tall, so that it covers nothing below it unpainted.
      auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
      // With SWP_NOSIZE the height carries no meaning and is left alone. Otherwise, for a closed
      // box of 24 pixels, a request for 424 becomes 24; a smaller request passes unchanged.
      if (pos && x->combo && !(pos->flags & SWP_NOSIZE)) pos->cy = std::min(pos->cy, closedHeight(x->combo));
      break;
    }
    case WM_SIZE: {
      // The child follows the host's width only and keeps its own height, from which the host's
      // limit is taken.
      RECT r;
      GetWindowRect(x->combo, &r);
      SetWindowPos(x->combo, nullptr, 0, 0, LOWORD(lParam), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFONT:
      SendMessageA(x->combo, WM_SETFONT, wParam, lParam);
      return fontMessage(h, x->font, msg, wParam, lParam);
    case WM_GETFONT: return fontMessage(h, x->font, msg, wParam, lParam);
    case WM_SETFOCUS: SetFocus(x->combo); return 0;
    // The child paints from its own enabled state, so disabling the host alone would leave it
    // looking active.
    case WM_ENABLE: EnableWindow(x->combo, static_cast<BOOL>(wParam)); return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return SendMessageA(x->combo, msg, wParam, lParam);
    case CBEM_INSERTITEMA: {
      const auto *in = reinterpret_cast<const COMBOBOXEXITEMA *>(lParam);
      if (!in) return -1;
      ExItem it;
      setFields(it, *in);
      const int n = static_cast<int>(x->items.size());
      // A negative index or one past the end appends: with three items, -1 and 7 both give 3.
      const int at = in->iItem < 0 || in->iItem > n ? n : static_cast<int>(in->iItem);
      // The child goes first. If it refuses, with either of its negative error codes, the item
      // list is still untouched and the two stay in step.
      if (SendMessageA(x->combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(it.text.c_str())) < 0)
        return -1;
      x->items.insert(x->items.begin() + at, std::move(it));
      return at;
    }
    case CBEM_GETITEMA:
    case CBEM_SETITEMA: {
      auto *io = reinterpret_cast<COMBOBOXEXITEMA *>(lParam);
      if (!io) return FALSE;
      intptr_t i = io->iItem;
      // Index -1 means the selected item. With no selection the child also answers -1, which the
      // range check below turns down.
      if (i == -1) i = SendMessageA(x->combo, CB_GETCURSEL, 0, 0);
      if (i < 0 || i >= static_cast<intptr_t>(x->items.size())) return FALSE;
      ExItem &it = x->items[static_cast<size_t>(i)];
      if (msg == CBEM_SETITEMA) {
        setFields(it, *io);
        // A combo box has no message to replace a string, so it is deleted and inserted again at
        // the same index. Deleting the selected string drops the selection, hence it is read
        // before and restored after. These messages go straight to the child, so the parent is not
        // told of a deleted item.
        if (io->mask & CBEIF_TEXT) {
          const LRESULT cur = SendMessageA(x->combo, CB_GETCURSEL, 0, 0);
          SendMessageA(x->combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
          SendMessageA(x->combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(it.text.c_str()));
          if (cur == i) SendMessageA(x->combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        // The child doesn't know of images and indents and wouldn't repaint for them by itself.
        InvalidateRect(x->combo, nullptr, TRUE);
        return TRUE;
      }
      if ((io->mask & CBEIF_TEXT) && io->pszText && io->cchTextMax > 0) {
        // The buffer size counts the terminating null: with room for 4, "Pages" is returned as
        // "Pag".
        const size_t len = std::min(it.text.size(), static_cast<size_t>(io->cchTextMax - 1));
        it.text.copy(io->pszText, len);
        io->pszText[len] = '\0';
      }
      if (io->mask & CBEIF_IMAGE) io->iImage = it.image;
      if (io->mask & CBEIF_SELECTEDIMAGE) io->iSelectedImage = it.selectedImage;
      if (io->mask & CBEIF_INDENT) io->iIndent = it.indent;
      if (io->mask & CBEIF_LPARAM) io->lParam = it.param;
      return TRUE;
    }
    case CBEM_SETIMAGELIST: {
      HIMAGELIST old = x->images;
      x->images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(x->combo, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST: return reinterpret_cast<LRESULT>(x->images);
    case CBEM_GETCOMBOCONTROL: return reinterpret_cast<LRESULT>(x->combo);
    // A drop-down list has no edit, so the answer is then null.
    case CBEM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(GetDlgItem(x->combo, kComboEditId));
    case CB_DELETESTRING: {
      const LRESULT left = SendMessageA(x->combo, msg, wParam, lParam);
      if (left >= 0 && wParam < x->items.size()) {
        // The item leaves the list before the parent hears of it, so a handler that queries the
        // host sees the remaining items at their new indices. The local copy keeps the text valid
        // during the notification.
        const ExItem gone = std::move(x->items[wParam]);
        x->items.erase(x->items.begin() + static_cast<long>(wParam));
        notifyDelete(h, static_cast<intptr_t>(wParam), gone);
      }
      return left;
    }
    case CB_RESETCONTENT: {
      const LRESULT r = SendMessageA(x->combo, msg, wParam, lParam);
      dropAll(h, *x);
      return r;
    }
    // The window and its parent link still exist at this point, so the parent can be told of the
    // remaining items.
    case WM_DESTROY: dropAll(h, *x); break;
    // Data words live in the host's list; the child is never given them, so these two messages
    // must not be forwarded to it.
    case CB_GETITEMDATA: return wParam < x->items.size() ? x->items[wParam].param : CB_ERR;
    case CB_SETITEMDATA:
      if (wParam >= x->items.size()) return CB_ERR;
      x->items[wParam].param = lParam;
      return TRUE;
    default:
      // The combo box's own messages.
      if (msg >= 0x0140 && msg <= 0x0165) return SendMessageA(x->combo, msg, wParam, lParam);
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void registerComboBoxEx() { registerControlClass(WC_COMBOBOXEXA, exProc, 0, 1, IDC_ARROW); }

}  // namespace qvw
