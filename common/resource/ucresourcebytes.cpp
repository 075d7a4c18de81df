/*
 * Keeps a process-wide list that maps module, type and id to bytes owned by the registering
 * module. Registering fills a matching entry or appends one, finding turns a live entry into a
 * handle, and reading turns the handle back into a position in the list. Each of these calls holds
 * the registry's one mutex while it touches the list.
 */
#include "common/resource/ucresourcebytes.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Entry {
  HMODULE module;
  std::string type;
  UINT id;
  const void *data;
  DWORD size;
};

struct Registry {
  std::mutex lock;
  // Entries are never erased, only emptied, so a handle (an entry's index + 1) stays valid.
  std::vector<Entry> entries;
};

Registry &TheRegistry() {
  static Registry registry;
  return registry;
}

// Index 0 becomes handle 1, which leaves the null handle free to mean "not found".
HRSRC ToHandle(size_t index) { return reinterpret_cast<HRSRC>(static_cast<uintptr_t>(index + 1)); }

}  // namespace

HRSRC ucRegisterResourceBytes(HMODULE module, const char *type, UINT id, const void *data, DWORD size) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  const std::string t = type ? type : "";
  for (size_t i = 0; i < r.entries.size(); ++i) {
    Entry &e = r.entries[i];
    if (e.module == module && e.id == id && e.type == t) {
      // The slot is reused, so a handle given out earlier now leads to the new bytes.
      e.data = data;
      e.size = size;
      return ToHandle(i);
    }
  }
  r.entries.push_back(Entry{module, t, id, data, size});
  return ToHandle(r.entries.size() - 1);
}

void ucUnregisterResourceBytes(HMODULE module) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (Entry &e : r.entries) {
    if (e.module == module) {
      // The key stays behind: registering it again revives this slot and the old handles to it.
      e.data = nullptr;
      e.size = 0;
    }
  }
}

HRSRC ucFindResourceBytes(HMODULE module, UINT id, const char *type) {
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const Entry &e = r.entries[i];
    // Null data marks an emptied entry, which must not be found.
    if (e.module == module && e.id == id && e.data && type && e.type == type) return ToHandle(i);
  }
  return nullptr;
}

const void *ucGetResourceBytes(HRSRC resource, DWORD *size) {
  if (size) *size = 0;
  const uintptr_t index = reinterpret_cast<uintptr_t>(resource);
  Registry &r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  if (index == 0 || index > r.entries.size()) return nullptr;
  const Entry &e = r.entries[index - 1];
  if (size) *size = e.size;
  return e.data;
}
