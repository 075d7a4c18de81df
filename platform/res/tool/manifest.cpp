/*
 * Turns the resource list into a set of binary resources and then into C++ source that carries
 * them as arrays. CompileManifest reads the list line by line, hands the named file to the
 * converter for its type and collects the results. Icon and cursor images are held back in groups,
 * and text tables are noted for a cross-check, as both can be finished only after the last line.
 * The first error stops the run and leaves the caller's result untouched. WriteSource takes a
 * completed result and does no checking of its own.
 */
#include "platform/res/tool/manifest.h"

#include <QImage>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/res/tool/bytewriter.h"
#include "platform/res/tool/dialogcompiler.h"
#include "platform/res/tool/imageconverter.h"

namespace qvrc {

namespace {

// These are the Win32 resource type numbers; a group's type is its image type plus 11.
enum : unsigned {
  kTypeCursor = 1,
  kTypeBitmap = 2,
  kTypeIcon = 3,
  kTypeDialog = 5,
  kTypeGroupCursor = 12,
  kTypeGroupIcon = 14,
};

// An empty file is read successfully as an empty string; only a failed open or a read error gives
// false.
bool ReadFile(const std::string &path, std::string &bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Decimal digits only. The limit of five characters keeps n at 99999 or less, so it cannot
// overflow before the range check, and v is left alone on failure.
bool ReadUnsigned(const std::string &w, unsigned lo, unsigned hi, unsigned &v) {
  if (w.empty() || w.size() > 5) return false;
  unsigned n = 0;
  for (char c : w) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n < lo || n > hi) return false;
  v = n;
  return true;
}

// The images of one icon or cursor, gathered over the lines that name it.
struct Group {
  std::string module;
  unsigned id = 0;
  std::string name;
  bool cursor = false;
  struct Image {
    QImage image;
    unsigned hotX = 0, hotY = 0;
  };
  std::vector<Image> images;
};

// Adds a group's images under numbers of their own and the group that lists them.
void AddGroup(const Group &g, std::map<std::pair<std::string, unsigned>, unsigned> &nextImage, Compiled &c) {
  const unsigned imageType = g.cursor ? kTypeCursor : kTypeIcon;
  std::vector<unsigned char> dir;
  PutWord(dir, 0);
  PutWord(dir, g.cursor ? 2 : 1);
  PutWord(dir, static_cast<unsigned>(g.images.size()));
  for (const Group::Image &im : g.images) {
    // Numbers run on across the groups of one module and image type, starting at 1: two icons of
    // two images each get 1, 2 and 3, 4. Restarting for each group would give two images the same
    // number.
    unsigned &next = nextImage[{g.module, imageType}];
    const unsigned number = ++next;
    Resource r;
    r.module = g.module;
    r.typeId = imageType;
    r.id = number;
    // A cursor image starts with its hot spot, ahead of the bitmap header. These 4 bytes count in
    // the size written to the directory below.
    if (g.cursor) {
      PutWord(r.bytes, im.hotX);
      PutWord(r.bytes, im.hotY);
    }
    const std::vector<unsigned char> dib = ImageToIconDib(im.image);
    r.bytes.insert(r.bytes.end(), dib.begin(), dib.end());
    const unsigned w = static_cast<unsigned>(im.image.width()), h = static_cast<unsigned>(im.image.height());
    // The two forms of a directory entry differ here but both fill 4 bytes. A 32x32 cursor is
    // listed as 32 by 64, its height covering colour and mask; an icon has one byte for each side,
    // in which 256 is written as 0.
    if (g.cursor) {
      PutWord(dir, w);
      PutWord(dir, h * 2);
    } else {
      dir.push_back(static_cast<unsigned char>(w >= 256 ? 0 : w));
      dir.push_back(static_cast<unsigned char>(h >= 256 ? 0 : h));
      dir.push_back(0);  // colour count
      dir.push_back(0);
    }
    PutWord(dir, 1);   // planes
    PutWord(dir, 32);  // bits
    PutDword(dir, static_cast<uint32_t>(r.bytes.size()));
    PutWord(dir, number);
    c.resources.push_back(r);
  }
  Resource group;
  group.module = g.module;
  group.typeId = g.cursor ? kTypeGroupCursor : kTypeGroupIcon;
  group.id = g.id;
  group.name = g.name;
  group.bytes = dir;
  c.resources.push_back(group);
}

// Writes a C++ string literal in plain ASCII. An octal escape ends after three digits, so a digit
// that follows in the text is not drawn into it, as it would be after a hexadecimal one: byte 0xE9
// before "1" becomes \3511. Question marks are escaped so that no trigraph can form.
void Literal(std::ostringstream &o, const std::string &s) {
  o << '"';
  for (unsigned char ch : s) {
    if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\' && ch != '?') {
      o << static_cast<char>(ch);
    } else {
      char e[8];
      std::snprintf(e, sizeof(e), "\\%03o", ch);
      o << e;
    }
  }
  o << '"';
}

}  // namespace

bool CompileManifest(const std::string &path, Compiled &compiled, std::string &error) {
  std::string list;
  if (!ReadFile(path, list)) {
    error = path + ": cannot be read";
    return false;
  }
  const size_t slash = path.rfind('/');
  // Files are named relative to the list: "a/b/list" gives "a/b/", and a bare name gives an empty
  // prefix.
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  Compiled c;
  std::vector<Group> groups;
  std::set<std::tuple<std::string, unsigned, std::string, unsigned, std::string, unsigned>> keys;
  std::set<std::pair<std::string, unsigned>> stringKeys;
  // Every language of one text table must define the same ids, or a text shows in one language only.
  struct TableIds {
    std::string source;
    std::set<unsigned> ids;
  };
  // Keyed by module and by name or number. The two cannot collide, since a key that starts with a
  // digit must be a number.
  std::map<std::pair<std::string, std::string>, std::vector<TableIds>> textTables;
  std::istringstream lines(list);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Returns false so that callers can report and leave in one statement.
    auto fail = [&](const std::string &what) {
      error = path + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    // The cut is made wherever // occurs, even inside a path, and the words are then split at
    // white space, so a file name can hold neither.
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    if (w.size() < 5) return fail("a line names a module, a type, an id or name, a language and a file");
    // Apart from type, which is a changed copy, these refer into w, so w must not be altered while
    // the line is handled.
    const std::string &module = w[0], type = Upper(w[1]), &key = w[2], &file = w[4];
    unsigned language = 0;
    // "-" leaves the language at 0, neutral. Others are decimal, such as 1041 for Japanese
    // (0x0411).
    if (w[3] != "-" && !ReadUnsigned(w[3], 0, 0xFFFF, language)) return fail("\"" + w[3] + "\" is not a language");
    unsigned id = 0;
    std::string name;
    if (key != "-") {
      if (key[0] >= '0' && key[0] <= '9') {
        if (!ReadUnsigned(key, 1, 0xFFFF, id)) return fail("\"" + key + "\" is not a number from 1 to 65535");
      } else {
        name = Upper(key);
      }
    }
    unsigned bits = 0, hotX = 0, hotY = 0, codePage = 932;
    for (size_t i = 5; i < w.size(); ++i) {
      const std::string &o = w[i];
      unsigned x = 0, y = 0;
      // The body is empty because ReadUnsigned has already stored the value. A number between 24
      // and 32, such as 28, fails the last test and ends as an unknown option.
      if (o.compare(0, 5, "bits=") == 0 && type == "BITMAP" && ReadUnsigned(o.substr(5), 24, 32, bits) &&
          (bits == 24 || bits == 32)) {
      } else if (o.compare(0, 9, "codepage=") == 0 && type == "TEXT") {
        if (!ReadUnsigned(o.substr(9), 1, 0xFFFF, codePage) || !IsTextCodePage(codePage))
          return fail("\"" + o + "\": a text table is kept in code page 932 or 936");
      } else if (o.compare(0, 8, "hotspot=") == 0 && type == "CURSOR" && o.find(',') != std::string::npos &&
                 ReadUnsigned(o.substr(8, o.find(',') - 8), 0, 0xFFFF, x) &&
                 ReadUnsigned(o.substr(o.find(',') + 1), 0, 0xFFFF, y)) {
        hotX = x;
        hotY = y;
      } else {
        return fail("unknown option \"" + o + "\" for " + type);
      }
    }
    const bool needsKey = type != "STRINGS" && type != "DIALOGS";
    // Refuses both mismatches at once: a missing key where one is needed, and a key for a type
    // whose file brings its own ids.
    if (needsKey == (key == "-")) return fail(needsKey ? type + " needs an id or name" : type + " takes \"-\" for its id");
    const std::string source = folder + file;
    std::string bytes;
    // Images are left out because LoadPng opens the path itself.
    if (type != "BITMAP" && type != "ICON" && type != "CURSOR" && !ReadFile(source, bytes))
      return fail(source + " cannot be read");

    // Every text, dialog and bitmap resource passes through here, so a duplicate is found even
    // when the two come from different files. Names are upper case by now, so spellings that
    // differ in case count as the same resource.
    auto add = [&](unsigned typeId, const std::string &typeName, unsigned rid, const std::string &rname,
                   unsigned lang, std::vector<unsigned char> data) {
      if (!keys.emplace(module, typeId, typeName, rid, rname, lang).second) {
        const std::string what = rname.empty() ? std::to_string(rid) : rname;
        return fail("the resource " + what + " of this type, module and language is listed twice");
      }
      Resource r{module, typeId, typeName, rid, rname, lang, std::move(data)};
      c.resources.push_back(std::move(r));
      return true;
    };

    if (type == "STRINGS") {
      StringTable t{module, language, {}};
      // The reader fills in error itself, so the result is a plain false; fail would overwrite its
      // message.
      if (!ReadTextEntries(bytes, source, t.entries, error)) return false;
      if (!stringKeys.emplace(module, language).second) return fail("a second string table of this module and language");
      c.strings.push_back(std::move(t));
    } else if (type == "TEXT") {
      std::string converted;
      if (!ConvertTextTable(bytes, source, converted, error, codePage)) return false;
      if (!add(0, "TEXT", id, name, language, std::vector<unsigned char>(converted.begin(), converted.end())))
        return false;
      // The original text is read again for its ids alone, which are compared between languages
      // after the last line.
      std::vector<TextEntry> entries;
      if (!ReadTextEntries(bytes, source, entries, error, codePage)) return false;
      TableIds t{source, {}};
      for (const TextEntry &e : entries) t.ids.insert(e.id);
      textTables[{module, name.empty() ? std::to_string(id) : name}].push_back(std::move(t));
    } else if (type == "DIALOGS") {
      std::vector<CompiledDialog> dialogs;
      if (!CompileDialogs(bytes, source, dialogs, error)) return false;
      for (CompiledDialog &d : dialogs)
        if (!add(kTypeDialog, "", d.id, d.name, language, std::move(d.bytes))) return false;
    } else if (type == "BITMAP" || type == "ICON" || type == "CURSOR") {
      if (language != 0) return fail("images are language-neutral (\"-\")");
      QImage image;
      if (!LoadPng(source, image, error)) return false;
      if (type == "BITMAP") {
        std::vector<unsigned char> dib;
        // This error names no file, so fail puts the list and line in front of it.
        if (!ImageToDib(image, static_cast<int>(bits), dib, error)) return fail(error);
        if (!add(kTypeBitmap, "", id, name, 0, std::move(dib))) return false;
      } else {
        const bool cursor = type == "CURSOR";
        // The hot spot counts from 0: in an image 32 pixels wide, x may be at most 31.
        if (cursor && (hotX >= static_cast<unsigned>(image.width()) || hotY >= static_cast<unsigned>(image.height())))
          return fail("the hot spot lies outside the image");
        // Looked up anew for each line, because adding to groups may move its elements and leave
        // an old pointer dangling.
        Group *g = nullptr;
        for (Group &e : groups)
          if (e.module == module && e.cursor == cursor && e.id == id && e.name == name) g = &e;
        if (!g) {
          groups.push_back(Group{module, id, name, cursor, {}});
          g = &groups.back();
        }
        // Images of one group are told apart by size, so each size may occur once.
        for (const Group::Image &e : g->images)
          if (e.image.size() == image.size()) return fail("a second image of the same size for this " + type);
        g->images.push_back(Group::Image{image, hotX, hotY});
      }
    } else {
      return fail("unknown type \"" + w[1] + "\"");
    }
  }
  // Each table is compared with the first in both directions. If all equal the first, they equal
  // one another, so no other pairs are needed. With ids {1, 2} and {1, 3}, the first pass reports
  // 2 as missing from the second table.
  for (const auto &[key, tables] : textTables)
    for (size_t i = 1; i < tables.size(); ++i)
      for (int pass = 0; pass < 2; ++pass) {
        const TableIds &a = pass ? tables[i] : tables[0], &b = pass ? tables[0] : tables[i];
        for (unsigned tid : a.ids)
          if (!b.ids.count(tid)) {
            error = a.source + ": id " + std::to_string(tid) + " has no text in " + b.source;
            return false;
          }
      }
  // Groups are written out only now, since a directory starts with its image count and later lines
  // may still add images.
  std::map<std::pair<std::string, unsigned>, unsigned> nextImage;
  for (const Group &g : groups) AddGroup(g, nextImage, c);
  compiled = std::move(c);
  return true;
}

// The arrays are written first and numbered by position, and the tables after them refer to kData
// and kStrings by the same positions. Both loops must therefore walk the lists in the same order.
std::string WriteSource(const Compiled &c) {
  std::ostringstream o;
  o << "// Written by the resource compiler from the resource list; edits are lost at the next build.\n"
       "#include \"platform/res/qvresdata_p.h\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < c.resources.size(); ++i) {
    const std::vector<unsigned char> &b = c.resources[i].bytes;
    o << "const unsigned char kData" << i << "[] = {";
    for (size_t k = 0; k < b.size(); ++k) o << (k % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(b[k]) << ",";
    // C++ allows no array without elements, so an empty resource gets one zero byte; the size
    // written in its table row is still 0.
    if (b.empty()) o << "0";
    o << "};\n";
  }
  for (size_t i = 0; i < c.strings.size(); ++i) {
    o << "const ULSTRINGENTRY kStrings" << i << "[] = {\n";
    for (const TextEntry &e : c.strings[i].entries) {
      o << "    {" << e.id << ", ";
      Literal(o, e.text);
      o << "},\n";
    }
    // The filler row keeps the array valid, while the count written below stays 0.
    if (c.strings[i].entries.empty()) o << "    {0, nullptr},\n";
    o << "};\n";
  }
  o << "\n}  // namespace\n\nconst QVResEntry kQVResEntries[] = {\n";
  for (size_t i = 0; i < c.resources.size(); ++i) {
    const Resource &r = c.resources[i];
    o << "    {";
    Literal(o, r.module);
    o << ", " << r.typeId << ", ";
    if (r.typeName.empty()) {
      o << "nullptr";
    } else {
      Literal(o, r.typeName);
    }
    o << ", " << r.id << ", ";
    if (r.name.empty()) {
      o << "nullptr";
    } else {
      Literal(o, r.name);
    }
    o << ", " << r.language << ", kData" << i << ", " << r.bytes.size() << "},\n";
  }
  // Again a filler for an empty table. kQVResEntryCount does not include it, so a reader must go
  // by the count and not by the array's size.
  if (c.resources.empty()) o << "    {\"\", 0, nullptr, 0, nullptr, 0, nullptr, 0},\n";
  o << "};\nconst int kQVResEntryCount = " << c.resources.size() << ";\n\nconst QVResStrings kQVResStrings[] = {\n";
  for (size_t i = 0; i < c.strings.size(); ++i) {
    o << "    {";
    Literal(o, c.strings[i].module);
    o << ", " << c.strings[i].language << ", kStrings" << i << ", " << c.strings[i].entries.size() << "},\n";
  }
  if (c.strings.empty()) o << "    {\"\", 0, nullptr, 0},\n";
  o << "};\nconst int kQVResStringsCount = " << c.strings.size() << ";\n";
  return o.str();
}

}  // namespace qvrc
