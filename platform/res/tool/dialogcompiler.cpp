#include "platform/res/tool/dialogcompiler.h"

#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/res/tool/bytewriter.h"
#include "platform/res/tool/textfile.h"

namespace qvrc {

namespace {

struct StyleName {
  const char *name;
  uint32_t value;
};

const StyleName kStyles[] = {
    {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_EX_DLGMODALFRAME", 0x00000001}, {"WS_EX_NOPARENTNOTIFY", 0x00000004}, {"WS_EX_TOPMOST", 0x00000008},
    {"WS_EX_ACCEPTFILES", 0x00000010}, {"WS_EX_TRANSPARENT", 0x00000020}, {"WS_EX_TOOLWINDOW", 0x00000080},
    {"WS_EX_WINDOWEDGE", 0x00000100}, {"WS_EX_CLIENTEDGE", 0x00000200}, {"WS_EX_CONTEXTHELP", 0x00000400},
    {"WS_EX_CONTROLPARENT", 0x00010000}, {"WS_EX_STATICEDGE", 0x00020000},
    {"DS_ABSALIGN", 0x0001}, {"DS_SYSMODAL", 0x0002}, {"DS_3DLOOK", 0x0004}, {"DS_FIXEDSYS", 0x0008},
    {"DS_NOFAILCREATE", 0x0010}, {"DS_LOCALEDIT", 0x0020}, {"DS_SETFONT", 0x0040}, {"DS_MODALFRAME", 0x0080},
    {"DS_NOIDLEMSG", 0x0100}, {"DS_SETFOREGROUND", 0x0200}, {"DS_CONTROL", 0x0400}, {"DS_CENTER", 0x0800},
    {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x0048},
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8}, {"BS_AUTORADIOBUTTON", 0x9}, {"BS_PUSHBOX", 0xA}, {"BS_OWNERDRAW", 0xB},
    {"BS_LEFTTEXT", 0x20}, {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200},
    {"BS_CENTER", 0x300}, {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00},
    {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
    {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
    {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
    {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8},
    {"SS_WHITEFRAME", 0x9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD},
    {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
    {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
    {"SS_ENDELLIPSIS", 0x4000}, {"SS_PATHELLIPSIS", 0x8000},
    {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
    {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0xA00003},
    {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
};

const StyleName kClassAtoms[] = {
    {"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85},
};

const StyleName kControlIds[] = {
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDYES", 6}, {"IDNO", 7}, {"IDC_STATIC", 0xFFFFFFFF},
};

const uint32_t kSetFont = 0x40;

struct Token {
  enum Kind { kWord, kText, kBar } kind;
  std::string text;
};

// Splits a line into words, quoted texts (escapes \\ \" \n \r \t resolved) and bars; stops at //.
bool Tokenise(const std::string &line, std::vector<Token> &tokens, std::string &what) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (c == '|') {
      tokens.push_back(Token{Token::kBar, "|"});
      ++i;
    } else if (c == '"') {
      std::string t;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          const char e = line[i++];
          d = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
          if (e != 'n' && e != 'r' && e != 't' && e != '\\' && e != '"') {
            what = std::string("unknown escape \\") + e;
            return false;
          }
        }
        t += d;
      }
      if (!closed) {
        what = "a quoted text is not closed";
        return false;
      }
      tokens.push_back(Token{Token::kText, t});
    } else {
      const size_t end = line.find_first_of(" \t|\"", i);
      tokens.push_back(Token{Token::kWord, line.substr(i, end == std::string::npos ? std::string::npos : end - i)});
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return true;
}

std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool ReadNumber(const std::string &w, long long lo, long long hi, long long &value) {
  if (w.empty()) return false;
  char *end = nullptr;
  const bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X');
  const long long v = hex ? static_cast<long long>(std::strtoull(w.c_str() + 2, &end, 16)) : std::strtoll(w.c_str(), &end, 10);
  if (*end != '\0' || (hex && w.size() > 10) || v < lo || v > hi) return false;
  value = v;
  return true;
}

bool Lookup(const StyleName *table, size_t n, const std::string &word, uint32_t &value) {
  const std::string u = Upper(word);
  for (size_t i = 0; i < n; ++i)
    if (u == table[i].name) {
      value = table[i].value;
      return true;
    }
  return false;
}

// A cursor over one line's tokens.
struct Reader {
  const std::vector<Token> &tokens;
  size_t at = 0;
  std::string what;

  bool Done() const { return at >= tokens.size(); }
  bool Fail(const std::string &w) {
    what = w;
    return false;
  }
  bool Word(std::string &w) {
    if (Done() || tokens[at].kind != Token::kWord) return Fail("a word is missing");
    w = tokens[at++].text;
    return true;
  }
  bool Text(std::string &t) {
    if (Done() || tokens[at].kind != Token::kText) return Fail("a quoted text is missing");
    t = tokens[at++].text;
    return true;
  }
  bool Number(long long lo, long long hi, long long &v) {
    std::string w;
    if (!Word(w)) return Fail("a number is missing");
    if (!ReadNumber(w, lo, hi, v)) return Fail("\"" + w + "\" is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return true;
  }
  // Names and numbers joined by bars, up to the next word that is neither.
  bool Style(uint32_t &value) {
    value = 0;
    for (;;) {
      std::string w;
      if (!Word(w)) return Fail("a style is missing");
      uint32_t v = 0;
      long long n = 0;
      if (Lookup(kStyles, sizeof(kStyles) / sizeof(kStyles[0]), w, v)) {
        value |= v;
      } else if (ReadNumber(w, 0, 0xFFFFFFFFLL, n)) {
        value |= static_cast<uint32_t>(n);
      } else {
        return Fail("unknown style \"" + w + "\"");
      }
      if (Done() || tokens[at].kind != Token::kBar) return true;
      ++at;
    }
  }
};

struct Bytes {
  std::vector<unsigned char> b;
  void Word(uint32_t v) { PutWord(b, v); }
  void Dword(uint32_t v) { PutDword(b, v); }
  void Byte(uint32_t v) { b.push_back(static_cast<unsigned char>(v)); }
  void Text(const std::u16string &s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  void Align() {
    while (b.size() % 4) b.push_back(0);
  }
};

struct Control {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  int classAtom = 0;  // 0 when the class is named
  std::u16string className;
  int textOrdinal = -1;  // the resource number of a #number text
  std::u16string text;
};

struct Dialog {
  CompiledDialog out;
  int line = 0;
  bool bounds = false;
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption;
  bool font = false;
  int points = 0, weight = 0, italic = 0, charset = 0;
  std::u16string face;
  std::vector<Control> controls;
};

bool Wide(Reader &r, const std::string &utf8, std::u16string &out) {
  std::string what;
  if (!ConvertToUtf16(utf8, out, what)) return r.Fail(what);
  return true;
}

bool ReadControl(Reader &r, Control &c) {
  std::string w;
  if (!r.Done() && r.tokens[r.at].kind == Token::kText) {
    if (!Wide(r, r.tokens[r.at++].text, c.className)) return false;
    if (c.className.empty()) return r.Fail("a class name is empty");
  } else {
    if (!r.Word(w)) return r.Fail("the control's class is missing");
    uint32_t atom = 0;
    if (!Lookup(kClassAtoms, sizeof(kClassAtoms) / sizeof(kClassAtoms[0]), w, atom))
      return r.Fail("unknown control class \"" + w + "\" (a class of its own is written in double quotes)");
    c.classAtom = static_cast<int>(atom);
  }
  if (!r.Word(w)) return r.Fail("the control's id is missing");
  long long n = 0;
  if (Lookup(kControlIds, sizeof(kControlIds) / sizeof(kControlIds[0]), w, c.id)) {
  } else if (ReadNumber(w, -1, 0xFFFFFFFFLL, n)) {
    c.id = static_cast<uint32_t>(n);
  } else {
    return r.Fail("\"" + w + "\" is not a control id");
  }
  if (!r.Done() && r.tokens[r.at].kind == Token::kWord && r.tokens[r.at].text[0] == '#') {
    if (!ReadNumber(r.tokens[r.at].text.substr(1), 0, 0xFFFF, n))
      return r.Fail("\"" + r.tokens[r.at].text + "\" is not a resource number");
    c.textOrdinal = static_cast<int>(n);
    ++r.at;
  } else {
    std::string t;
    if (!r.Text(t) || !Wide(r, t, c.text)) return false;
  }
  long long v[4];
  for (long long &e : v)
    if (!r.Number(-32768, 32767, e)) return false;
  c.x = static_cast<int>(v[0]), c.y = static_cast<int>(v[1]), c.cx = static_cast<int>(v[2]), c.cy = static_cast<int>(v[3]);
  while (!r.Done()) {
    if (!r.Word(w)) return false;
    const std::string k = Upper(w);
    if (k == "STYLE") {
      if (!r.Style(c.style)) return false;
    } else if (k == "EXSTYLE") {
      if (!r.Style(c.exStyle)) return false;
    } else if (k == "HELPID") {
      if (!r.Number(0, 0xFFFFFFFFLL, n)) return false;
      c.helpId = static_cast<uint32_t>(n);
    } else {
      return r.Fail("unknown control field \"" + w + "\"");
    }
  }
  return true;
}

std::vector<unsigned char> Encode(const Dialog &d) {
  Bytes b;
  b.Word(1);  // version
  b.Word(0xFFFF);  // extended form
  b.Dword(d.helpId);
  b.Dword(d.exStyle);
  b.Dword(d.style);
  b.Word(static_cast<uint32_t>(d.controls.size()));
  for (int v : {d.x, d.y, d.cx, d.cy}) b.Word(static_cast<uint16_t>(v));
  b.Word(0);  // no menu
  b.Word(0);  // the dialog class
  b.Text(d.caption);
  if (d.font) {
    b.Word(static_cast<uint32_t>(d.points));
    b.Word(static_cast<uint32_t>(d.weight));
    b.Byte(static_cast<uint32_t>(d.italic));
    b.Byte(static_cast<uint32_t>(d.charset));
    b.Text(d.face);
  }
  for (const Control &c : d.controls) {
    b.Align();
    b.Dword(c.helpId);
    b.Dword(c.exStyle);
    b.Dword(c.style);
    for (int v : {c.x, c.y, c.cx, c.cy}) b.Word(static_cast<uint16_t>(v));
    b.Dword(c.id);
    if (c.classAtom) {
      b.Word(0xFFFF);
      b.Word(static_cast<uint32_t>(c.classAtom));
    } else {
      b.Text(c.className);
    }
    if (c.textOrdinal >= 0) {
      b.Word(0xFFFF);
      b.Word(static_cast<uint32_t>(c.textOrdinal));
    } else {
      b.Text(c.text);
    }
    b.Word(0);  // no creation data
  }
  return b.b;
}

// One line inside a dialog block; sets ended at "end".
bool ReadDialogLine(Reader &r, Dialog &d, bool &ended) {
  std::string w;
  if (!r.Word(w)) return false;
  const std::string k = Upper(w);
  long long n = 0;
  if (k == "END") {
    if (!r.Done()) return r.Fail("\"end\" stands alone on its line");
    if (!d.bounds) return r.Fail("the dialog has no bounds");
    if (d.font) d.style |= kSetFont;
    if (d.controls.size() > 0xFFFF) return r.Fail("too many controls");
    ended = true;
    return true;
  }
  if (k == "BOUNDS") {
    long long v[4];
    for (long long &e : v)
      if (!r.Number(-32768, 32767, e)) return false;
    d.x = static_cast<int>(v[0]), d.y = static_cast<int>(v[1]), d.cx = static_cast<int>(v[2]), d.cy = static_cast<int>(v[3]);
    d.bounds = true;
  } else if (k == "STYLE") {
    if (!r.Style(d.style)) return false;
    if ((d.style & kSetFont) && !d.font) d.style &= ~kSetFont;  // set again by a font line
  } else if (k == "EXSTYLE") {
    if (!r.Style(d.exStyle)) return false;
  } else if (k == "HELPID") {
    if (!r.Number(0, 0xFFFFFFFFLL, n)) return false;
    d.helpId = static_cast<uint32_t>(n);
  } else if (k == "CAPTION") {
    std::string t;
    if (!r.Text(t) || !Wide(r, t, d.caption)) return false;
  } else if (k == "FONT") {
    long long v[4];
    const long long hi[4] = {0xFFFF, 0xFFFF, 1, 0xFF};
    for (int i = 0; i < 4; ++i)
      if (!r.Number(0, hi[i], v[i])) return false;
    std::string face;
    if (!r.Text(face) || !Wide(r, face, d.face)) return false;
    d.points = static_cast<int>(v[0]), d.weight = static_cast<int>(v[1]), d.italic = static_cast<int>(v[2]),
    d.charset = static_cast<int>(v[3]);
    d.font = true;
  } else if (k == "CONTROL") {
    Control c;
    if (!ReadControl(r, c)) return false;
    d.controls.push_back(c);
    return true;
  } else {
    return r.Fail("unknown dialog field \"" + w + "\"");
  }
  if (!r.Done()) return r.Fail("unexpected \"" + r.tokens[r.at].text + "\" at the end of the line");
  return true;
}

}  // namespace

bool CompileDialogs(const std::string &utf8, const std::string &source, std::vector<CompiledDialog> &dialogs,
                    std::string &error) {
  std::vector<CompiledDialog> out;
  std::map<std::string, int> seen;  // the line that first named each dialog
  Dialog d;
  bool inside = false;
  int number = 0;
  size_t start = 0;
  const std::string text = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? utf8.substr(3) : utf8;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<Token> tokens;
    Reader r{tokens, 0, {}};
    auto fail = [&](const std::string &what) {
      error = source + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    if (!Tokenise(line, tokens, r.what)) return fail(r.what);
    if (tokens.empty()) continue;
    if (inside) {
      bool ended = false;
      if (!ReadDialogLine(r, d, ended)) return fail(r.what);
      if (ended) {
        d.out.bytes = Encode(d);
        out.push_back(d.out);
        inside = false;
      }
      continue;
    }
    std::string w, key;
    if (!r.Word(w) || Upper(w) != "DIALOG") return fail("a dialog starts with \"dialog\" and its name or number");
    if (!r.Word(key) || !r.Done()) return fail("\"dialog\" takes one name or number");
    d = Dialog{};
    d.line = number;
    long long n = 0;
    if (key[0] >= '0' && key[0] <= '9') {
      if (!ReadNumber(key, 1, 0xFFFF, n)) return fail("\"" + key + "\" is not a number from 1 to 65535");
      d.out.id = static_cast<unsigned>(n);
    } else {
      for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
          return fail("the dialog name \"" + key + "\" holds other characters than letters, digits and _");
      d.out.id = 0;
      d.out.name = Upper(key);
    }
    const std::string k = d.out.name.empty() ? "#" + std::to_string(d.out.id) : d.out.name;
    auto [it, fresh] = seen.emplace(k, number);
    if (!fresh) return fail("the dialog " + key + " is defined twice (first at line " + std::to_string(it->second) + ")");
    inside = true;
  }
  if (inside) {
    error = source + ":" + std::to_string(d.line) + ": the dialog has no \"end\"";
    return false;
  }
  dialogs = out;
  return true;
}

}  // namespace qvrc
