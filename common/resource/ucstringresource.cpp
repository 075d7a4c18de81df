/*
 * Turns CP932 text into tables of numbered strings and answers lookups from them. Resources and
 * files are both reduced to bytes for AddText, which has CreateTextResource cut them into lines
 * and ParseLine store each definition in a fresh Table. A finished table goes to the end of
 * m_tables, and that order decides which text wins when several tables define an id. All
 * LoadStringA overloads go through the UCString one, which searches the tables inside m_lock and
 * leaves conversion and truncation to its callers.
 */
#include "common/resource/ucstringresource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/base/ucalert.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"

namespace {

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Width of the character at s[i] within n bytes: a lead byte with its trail is one character.
inline size_t CharWidth(const unsigned char *s, size_t i, size_t n) {
  // A lead byte in the last place counts as one byte, so stepping by this width never passes n and
  // a width of 2 means s[i + 1] can be read.
  return (ulIsCP932LeadByte(s[i]) && i + 1 < n) ? 2 : 1;
}

constexpr size_t kMaxIdToken = 63;

// Reads one line's definition into table; a line that defines nothing leaves it as it was.
template <class Table>
bool ParseLine(const unsigned char *s, size_t n, Table &table) {
  // True only means that parsing may go on, so blank, comment and malformed lines answer it too.
  // False is kept for memory running out and makes CreateTextResource drop the whole table.
  size_t i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  if (i >= n) return true;
  if (i + 1 < n && s[i] == '/' && s[i + 1] == '/') return true;
  // The token ends only at a blank. In 8"glued" it swallows the quotes as well, no opening quote
  // is left, and the line defines nothing.
  const size_t tokenStart = i;
  while (i < n && !IsBlank(s[i])) i += CharWidth(s, i, n);
  if (i > n) i = n;
  // The id is the token's leading digits; anything else reads as 0.
  long id = 0;
  for (size_t k = tokenStart; k < i && k < tokenStart + kMaxIdToken && s[k] >= '0' && s[k] <= '9'; ++k) {
    id = id * 10 + (s[k] - '0');
    // Stopping as soon as the value passes the limit keeps a long run of digits from overflowing:
    // 700001 stops at 70000, which is then refused as out of range.
    if (id > UCSTRINGRESOURCE_IDS) break;
  }
  // An id that already has a text in this table is skipped, so the first definition wins and Set
  // never replaces a string it owns.
  if (id < 1 || id > UCSTRINGRESOURCE_IDS || table.Get(static_cast<int>(id)) != nullptr) return true;

  // The text runs from the first double quote after the id to the last one of the line.
  size_t open = n;
  // This pass only counts, so that the copying pass can tell the closing quote from quotes inside
  // the text. For "one" "two" the count is 3: two quotes are copied, the third closes, and the
  // text is one" "two.
  int quotesAfter = 0;
  for (size_t k = i; k < n; k += CharWidth(s, k, n)) {
    if (s[k] != '"') continue;
    if (open == n) {
      open = k;
    } else {
      ++quotesAfter;
    }
  }
  if (open == n || quotesAfter == 0) return true;

  // Output never outgrows the line, since an escape turns two bytes into one; the zeroed extra
  // byte is the terminator.
  char *text = static_cast<char *>(std::calloc(n + 1, 1));
  if (!text) return false;
  size_t out = 0;
  bool closed = false;
  for (size_t k = open + 1; k < n;) {
    const size_t w = CharWidth(s, k, n);
    // Both bytes are copied unexamined, because a trail byte may be 0x5C and must not be taken for
    // a backslash.
    if (w == 2) {
      text[out++] = static_cast<char>(s[k]);
      text[out++] = static_cast<char>(s[k + 1]);
      k += 2;
      continue;
    }
    const unsigned char c = s[k];
    if (c == '"') {
      if (--quotesAfter == 0) {
        closed = true;
        break;
      }
      text[out++] = '"';
      ++k;
      continue;
    }
    if (c == '\\' && k + 1 < n) {
      const unsigned char e = s[k + 1];
      const char replaced = e == '\\' ? '\\' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : 0;
      // For any other letter the backslash is copied as it is and the next byte is read on its
      // own. A quote after a backslash therefore still counts as a quote, which keeps this pass in
      // step with the count above.
      if (replaced) {
        text[out++] = replaced;
        k += 2;
        continue;
      }
    }
    text[out++] = static_cast<char>(c);
    ++k;
  }
  // Once Set succeeds the table owns text; in every other case it is still ours to free.
  if (closed && table.Set(static_cast<int>(id), text)) return true;
  std::free(text);
  return !closed;
}

}  // namespace

UCStringResource::UCStringResource() { m_lock.Initialize(); }

UCStringResource::~UCStringResource() {
  for (Table *t : m_tables) FreeTable(t);
  m_tables.clear();
  m_lock.Delete();
}

UCStringResource::Table::~Table() {
  // The texts come from calloc in ParseLine, hence free and not delete; slots never filled are
  // null, which free ignores.
  for (const auto &page : m_pages)
    if (page)
      for (int i = 0; i < (1 << kPageShift); ++i) std::free(page[i]);
}

const char *UCStringResource::Table::Get(int id) const {
  // Ids start at 1, so id 256 is slot 255 of page 0 and id 257 is slot 0 of page 1.
  const size_t page = static_cast<size_t>(id - 1) >> kPageShift;
  // The page list is empty until the first Set, so the size has to be checked before the page.
  if (page >= m_pages.size() || !m_pages[page]) return nullptr;
  return m_pages[page][(id - 1) & ((1 << kPageShift) - 1)];
}

bool UCStringResource::Table::Set(int id, char *text) {
  const size_t page = static_cast<size_t>(id - 1) >> kPageShift;
  try {
    // 65535 >> 8 is 255, so 256 page pointers cover the highest id.
    if (m_pages.empty()) m_pages.resize((UCSTRINGRESOURCE_IDS >> kPageShift) + 1);
    // The trailing () zeroes the slots; Get and the destructor both rely on null for an undefined
    // id.
    if (!m_pages[page]) m_pages[page].reset(new char *[1 << kPageShift]());
  } catch (const std::bad_alloc &) {
    return false;
  }
  m_pages[page][(id - 1) & ((1 << kPageShift) - 1)] = text;
  return true;
}

void UCStringResource::FreeTable(Table *table) { delete table; }

// Returns null only when memory runs out. Text without a single valid definition still gives a
// table, just an empty one.
UCStringResource::Table *UCStringResource::CreateTextResource(const char *text, size_t length) {
  Table *table = new (std::nothrow) Table();
  if (!table) return nullptr;
  const auto *s = reinterpret_cast<const unsigned char *>(text);
  size_t i = 0;
  while (i < length) {
    // Lines end at CR or LF; runs of them make no lines. A double-byte character is never split.
    size_t end = i;
    while (end < length && s[end] != '\r' && s[end] != '\n') end += CharWidth(s, end, length);
    if (end > length) end = length;
    // A NUL ends the text, as it would in the terminated copy.
    const void *nul = std::memchr(s + i, 0, end - i);
    const size_t lineEnd = nul ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - s) : end;
    if (lineEnd > i && !ParseLine(s + i, lineEnd - i, *table)) {
      FreeTable(table);
      return nullptr;
    }
    if (nul) break;
    i = end;
    while (i < length && (s[i] == '\r' || s[i] == '\n')) ++i;
  }
  return table;
}

int UCStringResource::AddText(const char *text, size_t length) {
  if (!text || length == 0) return 0;
  Table *table = CreateTextResource(text, length);
  if (!table) return 0;
  try {
    m_tables.push_back(table);
  } catch (const std::bad_alloc &) {
    FreeTable(table);
    return 0;
  }
  return 1;
}

int UCStringResource::AddResource(HINSTANCE instance, HRSRC resource) {
  if (!resource) return 0;
  HGLOBAL loaded = qvResLoad(instance, resource);
  const DWORD size = qvResSize(instance, resource);
  const void *bytes = loaded ? qvResLock(loaded) : nullptr;
  if (!bytes || size == 0) return 0;
  // Parsing copies every text out, so the table keeps no pointer into the resource's bytes.
  return AddText(static_cast<const char *>(bytes), size);
}

int UCStringResource::AddTextFile(UCFilePath &path) {
  const char *name = static_cast<const char *>(path);
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  if (!ulOpenFile(name, &file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, 0, 0, &error)) return 0;
  std::vector<char> bytes;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    DWORD done = 0;
    // A failed read discards what was read before it, so a file is never added in part.
    if (!ulReadFile(file, chunk, sizeof chunk, &done, &error)) {
      ok = false;
      break;
    }
    if (done == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + done);
  }
  ulCloseFile(file);
  if (!ok) return 0;
  return AddText(bytes.data(), bytes.size());
}

int UCStringResource::LoadStringA(UCString &out, int id) {
  // An id out of range returns before out is touched, while a valid id without a text leaves out
  // empty.
  if (id < 1 || id > UCSTRINGRESOURCE_IDS) return 0;
  m_lock.EnterSection();
  out.Empty();
  int found = 0;
  for (Table *t : m_tables) {
    if (const char *text = t->Get(id)) {
      try {
        out = text;
      } catch (...) {
        // The section has to be left by hand before the exception goes on, or it would stay
        // entered.
        m_lock.LeaveSection();
        throw;
      }
      found = 1;
      break;
    }
  }
  m_lock.LeaveSection();
  return found;
}

int UCStringResource::LoadStringA(char *buffer, int size, int id) {
  if (!buffer || size <= 0) return 0;
  UCString text;
  if (!LoadStringA(text, id)) return 0;
  // Cleared only after the text is found, so a failed lookup leaves the caller's buffer as it was.
  std::memset(buffer, 0, static_cast<size_t>(size));
  text.GetStr(buffer, size);
  return 1;
}

int UCStringResource::LoadStringA(UCWideString &out, int id) {
  UCString text;
  if (!LoadStringA(text, id)) return 0;
  // The answer is the conversion's own result, not a fixed 1.
  return text.ConvertAnsiToWide(out);
}

int UCStringResource::LoadStringA(char16_t *buffer, int units, int id) {
  if (!buffer || units <= 0) return 0;
  UCWideString text;
  UCString narrow;
  if (!LoadStringA(narrow, id)) return 0;
  narrow.ConvertAnsiToWide(text);
  std::memset(buffer, 0, sizeof(char16_t) * static_cast<size_t>(units));
  // One unit is held back for the terminator already written by memset: with units 3, at most 2
  // are copied.
  const int n = std::min(text.GetLength(), units - 1);
  if (n > 0) std::memcpy(buffer, text.GetStr(), sizeof(char16_t) * static_cast<size_t>(n));
  return 1;
}

int UCStringResource::doAlert(HWND owner, unsigned alertId, int code, const char *a1, const char *a2,
                              const char *a3, const char *a4, const char *a5) {
  UCAlert alert;
  alert.SetAlertID(alertId, code, a1, a2, a3, a4, a5);
  return alert.doAlert(owner, this);
}

UCStringResource *ucGetStringResource() {
  // A local static is initialized once even when several threads make the first call together.
  static UCStringResource table;
  return &table;
}
