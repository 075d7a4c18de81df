/*
 * Decodes a binary dialog template, plain or extended, into a DlgTemplate whose strings are
 * converted from UTF-16. parseDialogTemplate walks the bytes once with a Reader: header, menu,
 * class and title, the optional font, then the items. Reader remembers a failed read and yields
 * zeros or empty strings from then on, so the parser can read a group of fields and check ok()
 * afterwards. When parsing fails, out may hold the part read so far.
 */
#include "platform/ulw/ultext.h"
#include "platform/win/dialog/dlgtemplate_p.h"

#include <iconv.h>

#include <cstring>

namespace qvw {

namespace {

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT
constexpr size_t kUnbounded = static_cast<size_t>(-1);

class Reader {
 public:
  Reader(const BYTE *p, size_t size) : p_(p), size_(size ? size : kUnbounded) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  bool need(size_t n) {
    // pos_ stays at or below size_, so this subtraction can't wrap, whereas pos_ + n could.
    if (!ok_ || n > size_ - pos_) ok_ = false;
    return ok_;
  }
  WORD word() {
    if (!need(2)) return 0;
    WORD v;
    std::memcpy(&v, p_ + pos_, 2);
    pos_ += 2;
    return v;
  }
  DWORD dword() {
    // The low word is read in a statement of its own, because the order of two calls within one
    // expression is not fixed.
    DWORD lo = word();
    return lo | (static_cast<DWORD>(word()) << 16);
  }
  BYTE byte() {
    if (!need(1)) return 0;
    return p_[pos_++];
  }
  short sword() { return static_cast<short>(word()); }
  void align4() {
    // Alignment counts from the start of the template, not from the memory address: offset 18
    // becomes 20, and 20 stays 20.
    size_t to = (pos_ + 3) & ~size_t{3};
    // The last item may end without its padding.
    if (size_ != kUnbounded && to > size_) to = size_;
    pos_ = to;
  }
  std::u16string string() {
    std::u16string s;
    for (;;) {
      WORD c = word();
      if (!ok_ || c == 0) break;
      s.push_back(static_cast<char16_t>(c));
    }
    return s;
  }
  DlgName name() {
    DlgName n;
    WORD first = word();
    // 0xFFFF announces a number in the next word, 0 is an empty field, and another value is
    // already the first character of the text.
    if (first == 0xFFFF) {
      n.isNumber = true;
      n.number = word();
    } else if (first != 0) {
      std::u16string s(1, static_cast<char16_t>(first));
      s += string();
      n.text = utf16ToCP932(s.data(), s.size());
    }
    return n;
  }
  void bytes(std::vector<BYTE> &out, size_t n) {
    if (!need(n)) return;
    out.assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
  }

 private:
  const BYTE *p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string utf16ToCP932(const WCHAR *text, size_t length) {
  std::string out;
  iconv_t cd = iconv_open(ulAnsiCodePageName(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (size_t i = 0; i < length; ++i) out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
  }
  for (size_t i = 0; i < length; ++i) {
    char16_t unit[2] = {text[i], 0};
    size_t units = 1;
    // A surrogate pair goes to iconv as one character, so a failure yields one '?' rather than
    // two.
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < length) {
      unit[1] = text[++i];
      units = 2;
    }
    char in[4], buf[8];
    for (size_t k = 0; k < units; ++k) {
      in[2 * k] = static_cast<char>(unit[k] & 0xFF);
      in[2 * k + 1] = static_cast<char>(unit[k] >> 8);
    }
    char *ip = in, *op = buf;
    size_t inLeft = 2 * units, outLeft = sizeof buf;
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');
    } else {
      out.append(buf, static_cast<size_t>(op - buf));
    }
  }
  iconv_close(cd);
  return out;
}

const char *dialogAtomClass(WORD atom) {
  static const char *const names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  // Atom 0x82 gives index 2, "Static"; the range check keeps the index within the table.
  return atom >= 0x80 && atom <= 0x85 ? names[atom - 0x80] : nullptr;
}

bool parseDialogTemplate(const void *bytes, size_t size, DlgTemplate &out) {
  out = DlgTemplate{};
  if (!bytes) return false;
  Reader r(static_cast<const BYTE *>(bytes), size);
  WORD count = 0;
  {
    WORD first = r.word(), second = r.word();
    // The words 1 and 0xFFFF mark the extended form. Otherwise they are the two halves of the
    // style: 0x00C0 and 0x80C8 give 0x80C800C0.
    out.extended = first == 1 && second == 0xFFFF;
    if (out.extended) {
      out.helpId = r.dword();
      out.exStyle = r.dword();
      out.style = r.dword();
    } else {
      out.style = first | (static_cast<DWORD>(second) << 16);
      out.exStyle = r.dword();
    }
    count = r.word();
    out.x = r.sword();
    out.y = r.sword();
    out.cx = r.sword();
    out.cy = r.sword();
  }
  out.menu = r.name();
  out.cls = r.name();
  std::u16string title = r.string();
  out.title = utf16ToCP932(title.data(), title.size());
  if (out.style & kSetFont) {
    out.hasFont = true;
    out.pointSize = r.word();
    if (out.extended) {
      out.weight = r.word();
      out.italic = r.byte();
      out.charset = r.byte();
    }
    std::u16string face = r.string();
    out.face = utf16ToCP932(face.data(), face.size());
  }
  if (!r.ok()) return false;
  out.items.reserve(count);
  for (WORD i = 0; i < count; ++i) {
    r.align4();
    DlgItem it;
    // The extended form puts the help id first and the style last; the plain one starts with the
    // style and has an id of one word.
    if (out.extended) {
      it.helpId = r.dword();
      it.exStyle = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.exStyle = r.dword();
    }
    it.x = r.sword();
    it.y = r.sword();
    it.cx = r.sword();
    it.cy = r.sword();
    it.id = out.extended ? r.dword() : r.word();
    it.cls = r.name();
    it.title = r.name();
    WORD extra = r.word();
    r.bytes(it.extra, extra);
    if (!r.ok()) return false;
    out.items.push_back(std::move(it));
  }
  return r.ok();
}

}  // namespace qvw
