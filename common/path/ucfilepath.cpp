/*
 * Keeps a path as one text in m_strPath and edits it by changing a std::string copy and storing
 * that back. Characters are walked whole, because the second byte of a double-byte character may
 * equal a backslash. Name and folder readers first go through FullPathOf, which drops trailing
 * separators, and appending goes through Join and a length check. DivideSubPath cuts off one last
 * component at a time for the edits that need it. MakeTempPath and SequencialFilePath also look at
 * the disk to find a name not yet taken.
 */
#include "common/path/ucfilepath.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/string/ucmbstring.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "platform/win/winshell.h"

namespace {

const char kSep = UCFilePath::kSeparator;

[[noreturn]] void RefuseTooLong() { ucThrowError(ERROR_FILENAME_EXCED_RANGE, UC_ALERT_SYSTEM_ERROR, "", "", "", "", ""); }

void CheckLength(const std::string &text) {
  if (text.size() > static_cast<size_t>(UCFilePath::kMaxPathBytes)) RefuseTooLong();
}

std::string Text(const char *text) { return text ? std::string(text) : std::string(); }

// Byte offsets of every character start, so scans never land inside a double-byte character.
template <class Visit>
void ForEachChar(const std::string &s, Visit visit) {
  for (size_t i = 0; i < s.size();) {
    size_t n = static_cast<size_t>(ucMbsCharBytes(s.c_str() + i));
    if (n == 0) break;
    visit(i, n);
    i += n;
  }
}

// Index of the last separator that is a character of its own, or npos.
size_t LastSeparator(const std::string &s, char sep = kSep) {
  size_t found = std::string::npos;
  ForEachChar(s, [&](size_t i, size_t n) {
    if (n == 1 && s[i] == sep) found = i;
  });
  return found;
}

// The end of the text without its trailing run of separators.
size_t EndWithoutSeparators(const std::string &s) {
  // Moves forward at each character that is no separator, so it ends just after the last of them:
  // "/a/b//" gives 4, while "///" and "" give 0.
  size_t end = 0;
  ForEachChar(s, [&](size_t i, size_t n) {
    if (!(n == 1 && s[i] == kSep)) end = i + n;
  });
  return end;
}

int StripBack(std::string &s) {
  size_t end = EndWithoutSeparators(s);
  int removed = static_cast<int>(s.size() - end);
  s.resize(end);
  return removed;
}

int StripFront(std::string &s) {
  size_t n = 0;
  while (n < s.size() && s[n] == kSep) ++n;
  s.erase(0, n);
  return static_cast<int>(n);
}

bool IsRootText(const std::string &s) { return !s.empty() && EndWithoutSeparators(s) == 0; }

// Trailing separators removed; the root keeps its own.
std::string FullPathOf(const std::string &s) {
  if (IsRootText(s)) return std::string(1, kSep);
  std::string out = s;
  StripBack(out);
  return out;
}

// Puts one separator at the joint: "/a/" and "/b/" give "/a/b". A root base strips to nothing and
// gets its separator back from the joint, so "/" and "a" give "/a". An empty side returns the
// other unchanged, which keeps a relative sub path relative.
std::string Join(const std::string &base, const std::string &sub) {
  if (base.empty()) return sub;
  if (sub.empty()) return base;
  std::string a = base, b = sub;
  StripBack(a);
  StripFront(b);
  std::string joined = a + kSep + b;
  if (!IsRootText(joined)) StripBack(joined);
  return joined;
}

void Replace(std::string &s, char from, char to) {
  ForEachChar(s, [&](size_t i, size_t n) {
    if (n == 1 && s[i] == from) s[i] = to;
  });
}

int MacToWin(std::string &s) {
  // Characters are visited from the front, so s[2] is still a colon when index 1 is tested:
  // "C::dir" becomes "C:/dir", while "C:dir" becomes "C/dir".
  ForEachChar(s, [&](size_t i, size_t n) {
    // A drive letter before a Mac-style separator keeps its colon.
    if (n == 1 && s[i] == ':' && !(i == 1 && s.size() > 2 && s[2] == ':')) s[i] = kSep;
  });
  return 0;
}

int WinToMac(std::string &s) {
  Replace(s, kSep, ':');
  return 0;
}

// These edits never lengthen the text, so the caller's buffer always holds the result.
int EditBuffer(char *buffer, int (*edit)(std::string &)) {
  if (!buffer) return 0;
  std::string s = buffer;
  int result = edit(s);
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return result;
}

int EditString(UCString &text, int (*edit)(std::string &)) {
  std::string s = Text(text);
  int result = edit(s);
  if (s != Text(text)) text = s.c_str();
  return result;
}

std::string FileNameOf(const std::string &full) {
  char buffer[MAX_PATH];
  ulGetFileNamefromFullPath(full.c_str(), buffer, sizeof buffer);
  return buffer;
}

std::string FolderOf(const std::string &full) {
  char buffer[MAX_PATH];
  ulGetFolderfromFullPath(full.c_str(), buffer, sizeof buffer);
  return buffer;
}

void NameAndExtensionOf(const std::string &full, std::string &name, std::string &extension) {
  char buffer[MAX_PATH];
  ulGetFileNameDelExt(full.c_str(), buffer, sizeof buffer);
  name = buffer;
  ulCopyExtension(full.c_str(), buffer, sizeof buffer);
  extension = buffer;
}

// The buffer's size is not passed, so it needs room for kMaxPathBytes and the final zero byte. A
// null buffer is skipped, which lets a caller of GetNameAndExtension ask for one half only.
void CopyOut(const std::string &text, char *buffer) {
  if (!buffer) return;
  CheckLength(text);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// Bytes compared as single-byte letters without case, double-byte characters exactly.
bool SameChar(const std::string &a, const std::string &b, size_t i, size_t n) {
  if (n == 2) return a.compare(i, 2, b, i, 2) == 0;
  unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
  if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
  if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
  return x == y;
}

std::string TempFolder() {
  const char *env = getenv("TMPDIR");
  std::string folder;
  if (!env || !*env || !ulPathFromNative(env, folder)) folder = "/tmp";
  return folder;
}

uint32_t RandomStart() {
  uint32_t value = 0;
  // GRND_NONBLOCK fails rather than wait for the random pool. A fixed start will do then, since
  // MakeTempPath finds a free name by trying.
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) value = 0x5A5A;
  return value;
}

}  // namespace

UCFilePath::UCFilePath() {}

UCFilePath::UCFilePath(const char *text) { SetFullPath(text); }

UCFilePath::UCFilePath(const UCString &text) { SetFullPath(text); }

UCFilePath::UCFilePath(const UCFilePath &src) : m_strPath(src.m_strPath) {}

UCFilePath::~UCFilePath() = default;

UCFilePath &UCFilePath::operator=(const char *text) {
  SetFullPath(text);
  return *this;
}

UCFilePath &UCFilePath::operator=(const UCString &text) {
  SetFullPath(text);
  return *this;
}

UCFilePath &UCFilePath::operator=(const UCFilePath &src) {
  if (this != &src) m_strPath = src.m_strPath;
  return *this;
}

void UCFilePath::Empty() { m_strPath.Empty(); }

int UCFilePath::IsEmpty() const { return m_strPath.IsEmpty() ? 1 : 0; }

// Copies and checks the text before touching m_strPath, so a pointer into the object's own text
// stays usable and a refused length changes nothing.
void UCFilePath::SetFullPath(const char *text) {
  std::string s = Text(text);
  CheckLength(s);
  m_strPath = s.c_str();
}

void UCFilePath::GetFullPath(char *buffer) const { CopyOut(FullPathOf(Text(m_strPath)), buffer); }

void UCFilePath::GetFullPath(UCString &out) const { out = FullPathOf(Text(m_strPath)).c_str(); }

// Counts the stored text with its trailing separators: "/a/b/" gives 5, although GetFullPath hands
// out the 4 bytes of "/a/b".
int UCFilePath::GetFullPathLength() const { return m_strPath.GetLength(); }

void UCFilePath::GetFullPathDirect(UCString &out) const { out = m_strPath; }

void UCFilePath::GetNativePath(char *buffer) const { CopyOut(Text(m_strPath), buffer); }

void UCFilePath::SetNativePath(const char *text) { SetFullPath(text); }

// Trailing separators do not count: "/a/b/" equals "/a/b", and "///" equals "/". The empty path
// still differs from the root.
int UCFilePath::operator==(const UCFilePath &other) const {
  std::string a = FullPathOf(Text(m_strPath)), b = FullPathOf(Text(other.m_strPath));
  return ucMbsICmp(a.c_str(), b.c_str()) == 0 ? 1 : 0;
}

int UCFilePath::operator!=(const UCFilePath &other) const { return *this == other ? 0 : 1; }

void UCFilePath::GetCreaterAndType(unsigned &creator, unsigned &type) const {
  creator = 0;
  type = 0;
}

void UCFilePath::SetCreaterAndType(unsigned, unsigned) {}

void UCFilePath::GetFileName(char *buffer) const { CopyOut(FileNameOf(FullPathOf(Text(m_strPath))), buffer); }

void UCFilePath::GetFileName(UCString &out) const { out = FileNameOf(FullPathOf(Text(m_strPath))).c_str(); }

void UCFilePath::GetNameAndExtension(char *name, char *extension) const {
  std::string n, e;
  NameAndExtensionOf(FullPathOf(Text(m_strPath)), n, e);
  CopyOut(n, name);
  CopyOut(e, extension);
}

void UCFilePath::GetNameAndExtension(UCString &name, UCString &extension) const {
  std::string n, e;
  NameAndExtensionOf(FullPathOf(Text(m_strPath)), n, e);
  name = n.c_str();
  extension = e.c_str();
}

void UCFilePath::GetFolderPath(UCFilePath &out) const { out = FolderOf(FullPathOf(Text(m_strPath))).c_str(); }

void UCFilePath::GetRootPath(UCFilePath &out) const {
  std::string s = Text(m_strPath);
  // The temporary string lives to the end of the statement, long enough for the assignment to copy
  // its text.
  out = (!s.empty() && s[0] == kSep) ? std::string(1, kSep).c_str() : "";
}

int UCFilePath::IsExtensionFile(const char *extension) const {
  std::string n, e;
  NameAndExtensionOf(FullPathOf(Text(m_strPath)), n, e);
  return ucMbsICmp(e.c_str(), extension ? extension : "") == 0 ? 1 : 0;
}

// The joined length is checked before the store, so a sub path that is too long raises with the
// path unchanged.
UCFilePath &UCFilePath::operator+=(const char *subPath) {
  std::string joined = Join(Text(m_strPath), Text(subPath));
  CheckLength(joined);
  m_strPath = joined.c_str();
  return *this;
}

void UCFilePath::CatSubPath(const char *subPath) { *this += subPath; }

void UCFilePath::CatSubPathForWin(const char *subPath) {
  std::string s = Text(subPath);
  // Replace steps by whole characters, so a double-byte character whose second byte equals the
  // backslash stays intact.
  Replace(s, '\\', kSep);
  *this += s.c_str();
}

void UCFilePath::CatSubPathForMac(const char *subPath) {
  std::string s = Text(subPath);
  MacToWin(s);
  *this += s.c_str();
}

void UCFilePath::SetFileName(const char *name) {
  std::string joined = Join(FolderOf(FullPathOf(Text(m_strPath))), Text(name));
  CheckLength(joined);
  m_strPath = joined.c_str();
}

void UCFilePath::SetNameAndExtension(const char *name, const char *extension) {
  std::string last = Text(name);
  std::string ext = Text(extension);
  if (!ext.empty()) {
    if (ext[0] != '.') last += '.';
    last += ext;
  }
  SetFileName(last.c_str());
}

void UCFilePath::ChangeName(const char *name) {
  std::string n, e;
  NameAndExtensionOf(FullPathOf(Text(m_strPath)), n, e);
  SetNameAndExtension(name, e.c_str());
}

void UCFilePath::ChangeExtension(const char *extension) {
  std::string n, e;
  NameAndExtensionOf(FullPathOf(Text(m_strPath)), n, e);
  SetNameAndExtension(n.c_str(), extension);
}

// Moves the last component into last: "/a/b/" gives "b" and leaves "/a", the next call gives "a"
// and leaves "/", and then 0 comes back with last empty. A relative path stops one earlier: "a"
// alone has no separator, so it stays in the path and the caller must fetch it from there.
int UCFilePath::DivideSubPath(UCString &last) {
  last.Empty();
  std::string s = Text(m_strPath);
  if (s.empty() || IsRootText(s)) return 0;
  StripBack(s);
  size_t sep = LastSeparator(s);
  if (sep == std::string::npos || sep + 1 >= s.size()) return 0;
  last = s.substr(sep + 1).c_str();
  // The first component of an absolute path leaves the root.
  std::string rest = sep == 0 ? std::string(1, kSep) : s.substr(0, sep);
  if (!IsRootText(rest)) StripBack(rest);
  m_strPath = rest.c_str();
  return 1;
}

int UCFilePath::ChangeSubFolderName(const char *name) {
  UCString last;
  UCFilePath divided(*this);
  if (!divided.DivideSubPath(last)) return 0;
  divided += name;
  *this = divided;
  return 1;
}

void UCFilePath::SetDefaultPath() {
  // The person's documents folder; the home folder when the shell cannot give it.
  char documents[MAX_PATH] = "";
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents) == S_OK) {
    SetFullPath(documents);
    return;
  }
  // HOME is used only if it starts with a separator; unset, empty or relative, it gives way to
  // "/tmp".
  const char *home = getenv("HOME");
  std::string path;
  if (!ulPathFromNative(home && *home == '/' ? home : "/tmp", path))
    ucThrowError(static_cast<int>(ulGetLastError()), UC_ALERT_SYSTEM_ERROR);
  SetFullPath(path.c_str());
}

// Finds a free name by creating the file, and only then takes it as the path. On success an empty
// file is left for the caller; on 0 the path is unchanged.
int UCFilePath::MakeTempPath(const char *prefix, int sameFolder) {
  std::string folder;
  if (sameFolder) {
    folder = FolderOf(FullPathOf(Text(m_strPath)));
  } else {
    folder = TempFolder();
  }
  // The first three bytes of the prefix, never half a double-byte character.
  std::string head;
  std::string p = Text(prefix);
  ForEachChar(p, [&](size_t i, size_t n) {
    if (i + n <= 3 && head.size() == i) head.append(p, i, n);
  });
  uint32_t start = RandomStart();
  for (uint32_t k = 0; k < 0xFFFF; ++k) {
    // The remainder is 0 to 0xFFFE, so the number runs from 1 to 0xFFFF and prints as at most four
    // hex digits.
    unsigned number = (start + k) % 0xFFFF + 1;
    char name[32];
    std::snprintf(name, sizeof name, "%X.TMP", number);
    std::string candidate = Join(folder, head + name);
    if (candidate.size() > static_cast<size_t>(kMaxPathBytes)) {
      ulSetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    HANDLE file;
    DWORD error = 0;
    // CREATE_NEW fails if the name exists, so checking and claiming are one step and two processes
    // cannot both get it.
    if (ulOpenFile(candidate.c_str(), &file, GENERIC_WRITE, 0, CREATE_NEW, 0, 0, 0, &error)) {
      ulCloseFile(file);
      m_strPath = candidate.c_str();
      return 1;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return 0;
  }
  return 0;
}

int UCFilePath::DeleteBackDelimiter(char *buffer) { return EditBuffer(buffer, StripBack); }

int UCFilePath::DeleteBackDelimiter(UCString &text) { return EditString(text, StripBack); }

int UCFilePath::DeleteFrontDelimiter(char *buffer) { return EditBuffer(buffer, StripFront); }

int UCFilePath::DeleteFrontDelimiter(UCString &text) { return EditString(text, StripFront); }

void UCFilePath::ConvertWinToMacSubPath(char *buffer) { EditBuffer(buffer, WinToMac); }

void UCFilePath::ConvertWinToMacSubPath(UCString &text) { EditString(text, WinToMac); }

void UCFilePath::ConvertMacToWinSubPath(char *buffer) { EditBuffer(buffer, MacToWin); }

void UCFilePath::ConvertMacToWinSubPath(UCString &text) { EditString(text, MacToWin); }

// Expresses target as seen from base, which counts as a folder: base "/a/b" and target "/a/c/d"
// give "../c/d", and target "/a/b/e" gives "e". When just one is empty or the first bytes differ,
// as for an absolute and a relative path, out gets the whole target and the result is 0.
int UCFilePath::MakeRelativePath(UCString &out, const UCFilePath &base, const UCFilePath &target) {
  const std::string b = FullPathOf(Text(base.m_strPath));
  const std::string t = FullPathOf(Text(target.m_strPath));
  if (b.empty() || t.empty() || !SameChar(b, t, 0, 1)) {
    out = t.c_str();
    return b.empty() && t.empty() ? 1 : 0;
  }

  // Walk both while they agree; remember the last separator they share.
  size_t i = 0;
  size_t lastSep = std::string::npos;
  while (i < b.size() && i < t.size()) {
    size_t nb = static_cast<size_t>(ucMbsCharBytes(b.c_str() + i));
    size_t nt = static_cast<size_t>(ucMbsCharBytes(t.c_str() + i));
    // Lengths are compared first, so a single byte is never matched against half of a double-byte
    // character.
    if (nb != nt || !SameChar(b, t, i, nb)) break;
    if (nb == 1 && b[i] == kSep) lastSep = i;
    i += nb;
  }
  if (i == b.size() && i == t.size()) {
    // Equal paths give an empty text, which RemakePath turns back into the base.
    out.Empty();
    return 1;
  }

  // The deepest common folder ends at a component boundary in both paths.
  size_t boundary = lastSep;
  // If one path ended exactly where the other has a separator, the whole shorter path is common.
  // Otherwise the match may stop inside a name: "/a/b" and "/a/bc" agree for 4 bytes, but the
  // boundary stays at 2 and the result is "../bc".
  if (i == b.size() && t[i] == kSep) boundary = i;
  if (i == t.size() && b[i] == kSep) boundary = i;

  // Without a shared separator, as for "ab/c" and "ad", both base components are climbed:
  // "../../ad".
  size_t restStart = boundary == std::string::npos ? 0 : boundary + 1;
  std::string baseRest = restStart < b.size() ? b.substr(restStart) : std::string();
  std::string targetRest = restStart < t.size() ? t.substr(restStart) : std::string();

  std::string result;
  size_t pos = 0;
  while (pos < baseRest.size()) {
    size_t next = baseRest.find(kSep, pos);  // '/' is never a trail byte
    if (next == std::string::npos) next = baseRest.size();
    if (next > pos) result += "../";
    pos = next + 1;
  }
  result += targetRest;
  // Relative texts live in buffers twice the path limit.
  if (result.size() > static_cast<size_t>(2 * MAX_PATH - 1)) RefuseTooLong();
  out = result.c_str();
  return 1;
}

// Undoes MakeRelativePath: "../c/d" on base "/a/b" climbs to "/a" and then appends up to "/a/c/d".
// An absolute text becomes the path by itself and returns 0. The path is assigned last, so a
// refused component leaves it as it was, and base may be this very object.
int UCFilePath::RemakePath(const UCString &relative, const UCFilePath &base) {
  std::string rel = Text(relative);
  if (!rel.empty() && rel[0] == kSep) {
    SetFullPath(rel.c_str());
    return 0;
  }
  UCFilePath result(base);
  result = FullPathOf(Text(base.m_strPath)).c_str();
  size_t pos = 0;
  // pos moves by 3 only after a full match, so it never passes the end of rel, where compare would
  // throw.
  while (rel.compare(pos, 3, "../") == 0) {
    UCFilePath up;
    result.GetFolderPath(up);
    result = up;
    pos += 3;
  }
  while (pos < rel.size()) {
    size_t next = rel.find(kSep, pos);
    if (next == std::string::npos) next = rel.size();
    if (next - pos > static_cast<size_t>(kMaxNameBytes)) RefuseTooLong();
    result += rel.substr(pos, next - pos).c_str();
    pos = next + 1;
  }
  *this = result;
  return 1;
}

// Cleans the components one by one, so ConvertFileName is never handed a separator. Returns 1 only
// if the text changed, which dropping doubled or trailing separators also causes, as in "a//b/".
int UCFilePath::ConvertCannotUseCharactors(UCString &path, int keepExtension) {
  UCFilePath rest;
  rest.m_strPath = path;
  std::vector<std::string> parts;
  UCString last;
  while (rest.DivideSubPath(last)) parts.push_back(Text(last));
  std::string root;
  std::string remaining = Text(rest.m_strPath);
  if (IsRootText(remaining)) {
    root = std::string(1, kSep);  // kept, so an absolute path stays absolute
  } else if (!remaining.empty()) {
    // DivideSubPath leaves the first component of a relative path in rest: "x/y" gives "y" and
    // keeps "x".
    parts.push_back(remaining);
  }
  std::reverse(parts.begin(), parts.end());

  auto clean = [](const std::string &s) {
    UCString text(s.c_str());
    text.ConvertFileName();
    return Text(text);
  };
  std::string result = root;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string part = parts[k];
    std::string cleaned;
    // Only the last component is split at its last dot, and the two sides are cleaned apart so the
    // dot itself stays. An empty side is not cleaned, as the name in ".bak".
    size_t dot = k + 1 == parts.size() && keepExtension ? LastSeparator(part, '.') : std::string::npos;
    if (dot != std::string::npos) {
      std::string name = part.substr(0, dot), ext = part.substr(dot + 1);
      cleaned = (name.empty() ? name : clean(name)) + "." + (ext.empty() ? ext : clean(ext));
    } else {
      cleaned = clean(part);
    }
    result = result.empty() ? cleaned : Join(result, cleaned);
  }
  if (result == Text(path)) return 0;
  path = result.c_str();
  return 1;
}

int UCFilePath::GetSequencialFilePath(const UCFilePath &folder, int digits, const char *extension,
                                      const char *prefix) {
  return SequencialFilePath(folder, digits, extension, prefix, false);
}

int UCFilePath::GetSequencialFilePath2(const UCFilePath &folder, int digits, const char *extension,
                                       const char *prefix) {
  return SequencialFilePath(folder, digits, extension, prefix, true);
}

// Takes the first gap above the smallest number found, or else the number after the largest: 1, 2,
// 4 gives 3; 5 and 6 give 7; no numbers give 1. The second form wants the digits straight after
// the prefix, the first form takes the first run of digits in the name. The path is only composed;
// no file is created.
int UCFilePath::SequencialFilePath(const UCFilePath &folder, int digits, const char *extension, const char *prefix,
                                   bool second) {
  std::string pre = Text(prefix);
  std::string ext = Text(extension);
  int width = digits;
  // "007" starts with 0, so the width is 3; "12" gives width 1, which means no padding. The prefix
  // is then cleared, so it no longer filters names.
  if (!second && !pre.empty() && ulIsOnlyNumberString(pre.c_str())) {
    // A prefix of digits only is a width, not a prefix.
    width = pre[0] == '0' ? static_cast<int>(pre.size()) : 1;
    pre.clear();
  }

  std::vector<long long> numbers;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsHidden() || find.IsParentFolder()) continue;
    UCString entry;
    find.GetName(entry);
    std::string name = Text(entry);
    if (!ext.empty()) {
      if (find.IsFolder()) continue;
      std::string n, e;
      NameAndExtensionOf(name, n, e);
      if (ucMbsICmp(e.c_str(), ext.c_str()) != 0) continue;
    }
    if (!pre.empty() && ucMbsNbICmp(name.c_str(), pre.c_str(), pre.size()) != 0) continue;
    size_t at = second ? pre.size() : 0;
    if (!second) {
      // Whole characters are stepped over, so the second byte of a double-byte character is not
      // read as a digit.
      while (at < name.size() && !(name[at] >= '0' && name[at] <= '9'))
        at += static_cast<size_t>(ucMbsCharBytes(name.c_str() + at));
    }
    if (at >= name.size() || !(name[at] >= '0' && name[at] <= '9')) continue;
    long long value = 0;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
      if (value < 100000000000000LL) value = value * 10 + (name[at] - '0');  // no overflow on absurd runs
    }
    numbers.push_back(value);
  }
  find.Close();

  std::sort(numbers.begin(), numbers.end());
  long long number = 1;
  if (!numbers.empty()) {
    number = numbers.back() + 1;
    for (size_t k = 0; k + 1 < numbers.size(); ++k) {
      // Equal numbers differ by 0 and are passed over, as when "1.txt" and "01.txt" both exist.
      if (numbers[k + 1] - numbers[k] > 1) {
        number = numbers[k] + 1;
        break;
      }
    }
  }

  char digitsText[64];
  if (second || width > 1) {
    // At most 32 wide, the padded text fits the 64 bytes, and a negative width, which would mean
    // left alignment, cannot get through.
    std::snprintf(digitsText, sizeof digitsText, "%0*lld", std::clamp(width, 0, 32), number);
  } else {
    std::snprintf(digitsText, sizeof digitsText, "%lld", number);
  }
  std::string name = pre + digitsText;
  if (!ext.empty()) name += "." + ext;
  UCFilePath result(folder);
  result += name.c_str();
  *this = result;
  return 1;
}

void UCFilePath::SetupFileInfo(tagFindInfo &record) const {
  UCFilePath folder;
  GetFolderPath(folder);
  UCFindFile::SetupFileInfo(record, folder);
  UCString name;
  GetFileName(name);
  // Checked before the copy, which also takes the final zero byte and so writes at most
  // kMaxNameBytes + 1 bytes.
  if (name.GetLength() > kMaxNameBytes) RefuseTooLong();
  std::memcpy(record.name, name.GetStr(), static_cast<size_t>(name.GetLength()) + 1);
}

// The record alone is passed on; this object's path plays no part.
void UCFilePath::GetFileInfo(tagFindInfo &record) { UCFindFile::GetFileInfo(record); }

void UCFilePath::SetFindInfos(tagFindInfo &record) { UCFindFile::SetFindInfos(record); }
