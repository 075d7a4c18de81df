/*
 * Answers text questions for the program: how bytes pair up in double-byte strings, which message
 * belongs to an id or a system error number, and where a module lives on disk. Modules register
 * their strings under module, language and selector; loading looks in the user interface language
 * first and then in English. The tables are shared by all threads under one lock, and the language
 * is an atomic found on first use. Texts and module names leave through one copying helper, which
 * cuts them without splitting a double-byte character.
 */
#include "platform/ulw/ultext.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/ulw/ulfile.h"

UINT ulAnsiCodePageValue = 932;

// Any code page other than these two is refused and leaves the current one in place.
BOOL ulSetAnsiCodePage(UINT codePage) {
  if (codePage != 932 && codePage != 936) return FALSE;
  ulAnsiCodePageValue = codePage;
  return TRUE;
}

// Answers 1 for a lead byte, 2 for a trail byte and 0 for a single byte or an index outside the
// text. The scan has to start at the beginning, since a trail byte can have the value of a lead
// byte or of an ASCII character. In the bytes 41 83 5C, index 1 gives 1 and index 2 gives 2,
// although 5C alone would be a backslash.
int ulIsDoubleByteCheckEx(const char *text, int index) {
  if (!text || index < 0) return 0;
  for (int i = 0; text[i]; ++i) {
    // A lead byte right before the terminator has no partner and counts as a single byte, which
    // also keeps the skip below from stepping over the terminator.
    if (ulIsCP932LeadByte(static_cast<unsigned char>(text[i])) && text[i + 1]) {
      if (index == i) return 1;
      if (index == i + 1) return 2;
      ++i;
    } else if (index == i) {
      return 0;
    }
    if (i >= index) break;
  }
  return 0;
}

// Digits only: a sign, a space or an empty text gives FALSE. The length is not limited, so TRUE
// does not mean that the number fits an int.
BOOL ulIsOnlyNumberString(const char *text) {
  if (!text || !*text) return FALSE;
  for (const char *p = text; *p; ++p)
    if (*p < '0' || *p > '9') return FALSE;
  return TRUE;
}

namespace {

using TableKey = std::tuple<HMODULE, WORD, UINT>;  // module, language, selector

// The inner maps go from string id to an owned copy of the text. Hold the lock for as long as a
// reference into them is in use.
struct StringTables {
  std::mutex lock;
  std::map<TableKey, std::map<UINT, std::string>> tables;
};
StringTables &Tables() {
  static StringTables *t = new StringTables;  // never destroyed: texts may be loaded during exit
  return *t;
}

// The first variable that is set and not empty decides alone: LC_ALL=C gives English even when
// LANG starts with ja.
WORD LanguageFromEnvironment() {
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *v = std::getenv(name);
    if (v && *v) return std::strncmp(v, "ja", 2) == 0 ? LANG_ID_JAPANESE : LANG_ID_ENGLISH;
  }
  return LANG_ID_ENGLISH;
}

// 0 means not determined yet; the next query then reads the environment.
std::atomic<WORD> g_language{0};

// Copies text into buffer, cut on a character boundary to size - 1 bytes; answers the bytes copied.
int CopyText(const char *text, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = static_cast<int>(std::strlen(text));
  if (n > size - 1) {
    n = size - 1;
    // If the last byte that fits is a lead byte, it is dropped as well. For the four bytes 83 74
    // 83 40 and size 4, n starts at 3, byte 2 is a lead byte, and 2 bytes are copied.
    if (n > 0 && ulIsDoubleByteCheckEx(text, n - 1) == 1) --n;
  }
  std::memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// One row per error number, with both texts present. The Japanese bytes are written as escapes, so
// they do not depend on the encoding of the source file.
struct SystemMessage {
  DWORD code;
  const char *english;
  const char *japanese;  // CP932
};
// Texts of the system error numbers the program shows.
const SystemMessage kSystemMessages[] = {
    {2, "The file was not found.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},  // ファイルが見つかりません。
    {3, "The folder was not found.",
     "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},  // フォルダが見つかりません。
    {4, "Too many files are open.",
     "\x8A\x4A\x82\xA2\x82\xC4\x82\xA2\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81\x42"},  // 開いているファイルが多すぎます。
    {5, "Access was denied.",
     "\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42"},  // アクセスが拒否されました。
    {6, "The handle is not valid.",
     "\x83\x6E\x83\x93\x83\x68\x83\x8B\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81\x42"},  // ハンドルが無効です。
    {8, "There is not enough memory to complete the operation.",
     "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95\x73\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF\x91\x80\x8D\xEC\x82\xF0\x8A\xAE\x97\xB9\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42"},  // メモリが不足しているため操作を完了できません。
    {13, "The data are not valid.",
     "\x83\x66\x81\x5B\x83\x5E\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81\x42"},  // データが無効です。
    {19, "The disk is write-protected.",
     "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCD\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E\x7E\x82\xC9\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},  // ディスクは書き込み禁止になっています。
    {29, "The file could not be written.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42"},  // ファイルに書き込めませんでした。
    {30, "The file could not be read.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8E\xE6\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42"},  // ファイルを読み取れませんでした。
    {32, "The file is in use by another program.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x91\xBC\x82\xCC\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xC5\x8E\x67\x97\x70\x92\x86\x82\xC5\x82\xB7\x81\x42"},  // ファイルは他のプログラムで使用中です。
    {38, "The file ends before its data do.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\x72\x92\x86\x82\xC5\x8F\x49\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},  // ファイルがデータの途中で終わっています。
    {39, "The disk is full.",
     "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5\x82\xB7\x81\x42"},  // ディスクがいっぱいです。
    {50, "The request is not supported.",
     "\x82\xB1\x82\xCC\x97\x76\x8B\x81\x82\xCD\x83\x54\x83\x7C\x81\x5B\x83\x67\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42"},  // この要求はサポートされていません。
    {80, "The file already exists.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81\x42"},  // ファイルは既に存在します。
    {87, "A parameter is not valid.",
     "\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81\x42"},  // パラメータが無効です。
    {112, "There is not enough space on the disk.",
     "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x8B\xF3\x82\xAB\x97\xCC\x88\xE6\x82\xAA\x95\x73\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42"},  // ディスクの空き領域が不足しています。
    {123, "The file name, folder name or volume label is not valid.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x41\x83\x74\x83\x48\x83\x8B\x83\x5F\x96\xBC\x82\xDC\x82\xBD\x82\xCD\x83\x7B\x83\x8A\x83\x85\x81\x5B\x83\x80\x83\x89\x83\x78\x83\x8B\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81\x42"},  // ファイル名、フォルダ名またはボリュームラベルが無効です。
    {145, "The folder is not empty.",
     "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xAA\x8B\xF3\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},  // フォルダが空ではありません。
    {183, "A file or folder of that name already exists.",
     "\x93\xAF\x82\xB6\x96\xBC\x91\x4F\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xDC\x82\xBD\x82\xCD\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xAA\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81\x42"},  // 同じ名前のファイルまたはフォルダが既に存在します。
    {206, "The file name or path is too long.",
     "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xDC\x82\xBD\x82\xCD\x83\x70\x83\x58\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81\x42"},  // ファイル名またはパスが長すぎます。
    {1117, "The device reported an input or output error.",
     "\x83\x66\x83\x6F\x83\x43\x83\x58\x82\xC5\x93\xFC\x8F\x6F\x97\xCD\x83\x47\x83\x89\x81\x5B\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},  // デバイスで入出力エラーが発生しました。
};

}  // namespace

// Adds to a table that already exists: a repeated id replaces its text and other ids stay. The
// texts are copied, so the entries need not outlive the call. A null text is stored as an empty
// one, which still counts as found and so stops the fallback to English.
void ulRegisterStringTable(HMODULE module, WORD language, UINT selector, const ULSTRINGENTRY *entries, int count) {
  StringTables &t = Tables();
  std::lock_guard<std::mutex> g(t.lock);
  auto &table = t.tables[TableKey(module, language, selector)];
  for (int i = 0; i < count; ++i) table[entries[i].id] = entries[i].text ? entries[i].text : "";
}

// Drops the module's tables for every language and selector. Handles are load addresses, so a
// module loaded later at the same address would otherwise find these texts.
void ulUnregisterStringTables(HMODULE module) {
  StringTables &t = Tables();
  std::lock_guard<std::mutex> g(t.lock);
  // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
  for (auto it = t.tables.begin(); it != t.tables.end();) {
    if (std::get<0>(it->first) == module)
      it = t.tables.erase(it);
    else
      ++it;
  }
}

WORD ulGetUILanguage() {
  WORD l = g_language.load();
  // Threads that get here together may each read the environment; with the environment unchanged
  // they store the same value, so no lock is needed.
  if (l == 0) {
    l = LanguageFromEnvironment();
    g_language.store(l);
  }
  return l;
}

// Setting 0 makes the next query consult the environment again.
void ulSetUILanguage(WORD language) { g_language.store(language); }

// Answers the bytes copied without the terminator, or 0 with an empty buffer when the id is not
// found.
int ulLoadString(HMODULE module, UINT id, UINT selector, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  const WORD language = ulGetUILanguage();
  StringTables &t = Tables();
  std::lock_guard<std::mutex> g(t.lock);
  // The fallback works per id: a string missing from a table in the chosen language is still
  // looked up in the English one. When the language is English already, the second round merely
  // repeats the first.
  for (WORD l : {language, static_cast<WORD>(LANG_ID_ENGLISH)}) {
    auto table = t.tables.find(TableKey(module, l, selector));
    if (table == t.tables.end()) continue;
    auto text = table->second.find(id);
    // The copy is made under the lock, because unregistering the module would free this text.
    if (text != table->second.end()) return CopyText(text->second.c_str(), buffer, size);
  }
  return 0;
}

// Any language but Japanese gets the English text. An unknown code answers 0 and leaves the buffer
// empty, so the caller can show something else.
int ulFormatSystemMessage(DWORD code, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  const bool japanese = ulGetUILanguage() == LANG_ID_JAPANESE;
  for (const SystemMessage &m : kSystemMessages)
    if (m.code == code) return CopyText(japanese ? m.japanese : m.english, buffer, size);
  return 0;
}

HMODULE ulGetModuleHandle(const void *address) {
  // The entry point lies in the main program.
  if (!address) address = reinterpret_cast<const void *>(getauxval(AT_ENTRY));
  // The handle is the base address of the loaded object that contains the address, so any address
  // inside one module gives the same handle.
  Dl_info info;
  if (!address || dladdr(address, &info) == 0) return nullptr;
  return reinterpret_cast<HMODULE>(info.dli_fbase);
}

int ulGetModuleFileName(HMODULE module, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  std::string native;
  // The main program is asked for through /proc, since the name dladdr reports for it may be just
  // the one it was started with.
  if (module == nullptr || module == ulGetModuleHandle(nullptr)) {
    char path[PATH_MAX];
    // readlink does not terminate what it writes, so one byte is held back for the zero added
    // below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    native = path;
  } else {
    // A handle is itself an address inside its module, so dladdr can look it up directly.
    Dl_info info;
    if (dladdr(module, &info) == 0 || !info.dli_fname) return 0;
    native = info.dli_fname;
  }
  std::string path;
  // The system's path is converted to the program's own form first; if that fails, the answer is 0
  // and the buffer stays empty.
  if (!ulPathFromNative(native.c_str(), path)) return 0;
  return CopyText(path.c_str(), buffer, size);
}
