#include "platform/res/qvres.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/res/qvresdata_p.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ultext.h"

namespace {

enum : DWORD {
  kErrorBadArgument = 87,
  kErrorTypeNotFound = 1813,
  kErrorNameNotFound = 1814,
  kErrorLanguageNotFound = 1815,
};

const char kOwnModule[] = "qvwRes";

struct Bindings {
  std::mutex lock;
  std::map<HMODULE, std::string> names;  // attached modules; this library's own is implicit
};

Bindings &TheBindings() {
  static Bindings bindings;
  return bindings;
}

// The module name whose resources a handle reaches; empty when none.
std::string ModuleName(HMODULE module) {
  if (module && module == qvResGetModule()) return kOwnModule;
  Bindings &b = TheBindings();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.names.find(module);
  return it == b.names.end() ? std::string() : it->second;
}

bool SameText(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if ((ca >= 'a' && ca <= 'z' ? ca - 32 : ca) != (cb >= 'a' && cb <= 'z' ? cb - 32 : cb)) return false;
  }
  return *a == *b;
}

// A type or name argument: a number, or a text (compared without case).
struct Key {
  WORD id = 0;
  const char *text = nullptr;
  bool valid = false;
};

Key ReadKey(LPCSTR p) {
  Key k;
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  if (v == 0) return k;
  if (v < 0x10000) {
    k.id = static_cast<WORD>(v);
  } else if (p[0] == '#') {
    char *end = nullptr;
    const unsigned long n = std::strtoul(p + 1, &end, 10);
    if (p[1] == '\0' || *end != '\0' || n == 0 || n > 0xFFFF) return k;
    k.id = static_cast<WORD>(n);
  } else {
    if (p[0] == '\0') return k;
    k.text = p;
  }
  k.valid = true;
  return k;
}

bool Matches(const Key &k, WORD id, const char *text) {
  if (k.text) return text && SameText(k.text, text);
  return !text && id == k.id;
}

// Searches the module's entries; language < 0 accepts any. Sets found-type when the type exists.
const QVResEntry *Search(const std::string &module, const Key &type, const Key &name, int language,
                         bool *typeSeen) {
  for (int i = 0; i < kQVResEntryCount; ++i) {
    const QVResEntry &e = kQVResEntries[i];
    if (module != e.module || !Matches(type, e.typeId, e.typeName)) continue;
    if (typeSeen) *typeSeen = true;
    if (!Matches(name, e.id, e.name)) continue;
    if (language < 0 || e.language == language) return &e;
  }
  return nullptr;
}

HRSRC ToHandle(const QVResEntry *e) { return reinterpret_cast<HRSRC>(const_cast<QVResEntry *>(e)); }
const QVResEntry *FromHandle(HRSRC r) { return reinterpret_cast<const QVResEntry *>(r); }

}  // namespace

HMODULE qvResGetModule() {
  static const HMODULE module = ulGetModuleHandle(reinterpret_cast<const void *>(&qvResGetModule));
  return module;
}

BOOL qvResAttachModule(HMODULE module, const char *name) {
  if (!module || !name || std::strcmp(name, kOwnModule) == 0) return FALSE;
  bool carried = false;
  for (int i = 0; i < kQVResEntryCount && !carried; ++i) carried = std::strcmp(kQVResEntries[i].module, name) == 0;
  for (int i = 0; i < kQVResStringsCount && !carried; ++i) carried = std::strcmp(kQVResStrings[i].module, name) == 0;
  if (!carried) return FALSE;
  bool rebound = false;
  {
    Bindings &b = TheBindings();
    std::lock_guard<std::mutex> guard(b.lock);
    auto [it, fresh] = b.names.try_emplace(module, name);
    rebound = !fresh && it->second != name;
    it->second = name;
  }
  // A handle carries one module's texts at a time.
  if (rebound) ulUnregisterStringTables(module);
  for (int i = 0; i < kQVResStringsCount; ++i) {
    const QVResStrings &s = kQVResStrings[i];
    if (std::strcmp(s.module, name) == 0) ulRegisterStringTable(module, s.language, 0, s.entries, s.count);
  }
  return TRUE;
}

void qvResDetachModule(HMODULE module) {
  Bindings &b = TheBindings();
  {
    std::lock_guard<std::mutex> guard(b.lock);
    if (b.names.erase(module) == 0) return;
  }
  ulUnregisterStringTables(module);
}

HMODULE qvResGetModuleHandle(const char *name) {
  if (!name) return nullptr;
  if (std::strcmp(name, kOwnModule) == 0) return qvResGetModule();
  Bindings &b = TheBindings();
  std::lock_guard<std::mutex> guard(b.lock);
  for (const auto &[module, n] : b.names)
    if (n == name) return module;
  return nullptr;
}

namespace {

// The module name a lookup searches, after checking its arguments; false (last error set) when they are bad.
bool Prepare(HMODULE module, LPCSTR type, LPCSTR name, Key &t, Key &n, std::string &m) {
  t = ReadKey(type);
  n = ReadKey(name);
  if (!t.valid || !n.valid) {
    ulSetLastError(kErrorBadArgument);
    return false;
  }
  m = ModuleName(module ? module : ulGetModuleHandle(nullptr));
  return true;
}

}  // namespace

HRSRC qvResFind(HMODULE module, LPCSTR name, LPCSTR type) {
  Key t, n;
  std::string m;
  if (!Prepare(module, type, name, t, n, m)) return nullptr;
  bool typeSeen = false;
  const QVResEntry *e = nullptr;
  if (!m.empty()) {
    e = Search(m, t, n, ulGetUILanguage(), &typeSeen);
    if (!e) e = Search(m, t, n, LANG_ID_ENGLISH, nullptr);
    if (!e) e = Search(m, t, n, -1, nullptr);
  }
  if (!e) ulSetLastError(typeSeen ? kErrorNameNotFound : kErrorTypeNotFound);
  return ToHandle(e);
}

HRSRC qvResFindEx(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
  Key t, n;
  std::string m;
  if (!Prepare(module, type, name, t, n, m)) return nullptr;
  bool typeSeen = false;
  const QVResEntry *e = m.empty() ? nullptr : Search(m, t, n, language, &typeSeen);
  if (!e) {
    const bool nameSeen = !m.empty() && Search(m, t, n, -1, nullptr);
    ulSetLastError(nameSeen ? kErrorLanguageNotFound : typeSeen ? kErrorNameNotFound : kErrorTypeNotFound);
  }
  return ToHandle(e);
}

HGLOBAL qvResLoad(HMODULE, HRSRC resource) {
  if (!resource) {
    ulSetLastError(kErrorBadArgument);
    return nullptr;
  }
  return const_cast<unsigned char *>(FromHandle(resource)->data);
}

DWORD qvResSize(HMODULE, HRSRC resource) {
  if (!resource) {
    ulSetLastError(kErrorBadArgument);
    return 0;
  }
  return FromHandle(resource)->size;
}

LPVOID qvResLock(HGLOBAL loaded) { return loaded; }
