// Numbered text tables: lines of `id "text"` in CP932, loaded from a resource or a text file, looked up
// by id. One table object is process-wide (ucGetStringResource).
#pragma once

#include <memory>
#include <vector>

#include "common/thread/uccriticalsection.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulwtypes.h"

class UCString;
class UCWideString;
class UCFilePath;

inline constexpr int UCSTRINGRESOURCE_IDS = 65535;

class UCStringResource {
 public:
  UCStringResource();
  virtual ~UCStringResource();
  // Tables are never shared: nothing copies a table object.
  UCStringResource(const UCStringResource &) = delete;
  UCStringResource &operator=(const UCStringResource &) = delete;

  // Each answers 1 when a table was added, 0 when there was nothing to read or it could not be parsed.
  int AddResource(HINSTANCE instance, HRSRC resource);
  int AddTextFile(UCFilePath &path);
  // The same for bytes already in memory (a resource body or a file's contents).
  int AddText(const char *text, size_t length);

  // Ids run from 1 to 65535; the first table added that has the id gives its text.
  int LoadStringA(UCString &out, int id);
  // Copies at most size - 1 bytes, never half a double-byte character, and always terminates.
  int LoadStringA(char *buffer, int size, int id);
  int LoadStringA(UCWideString &out, int id);
  int LoadStringA(char16_t *buffer, int units, int id);

  int doAlert(HWND owner, unsigned alertId, int code, const char *a1 = "", const char *a2 = "",
              const char *a3 = "", const char *a4 = "", const char *a5 = "");

  // Tables added so far (for tests and diagnostics).
  int GetTableCount() const { return static_cast<int>(m_tables.size()); }

 private:
  // Texts by id in pages of 256 ids, each made when one of its ids is first defined: a table of a few
  // texts stays small.
  class Table {
   public:
    Table() = default;
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;
    ~Table();
    // Null when id (1 to 65535) has no text.
    const char *Get(int id) const;
    // Takes text over; false when memory ran out (text is not taken).
    bool Set(int id, char *text);

   private:
    static constexpr int kPageShift = 8;
    std::vector<std::unique_ptr<char *[]>> m_pages;
  };
  static Table *CreateTextResource(const char *text, size_t length);
  static void FreeTable(Table *table);

  std::vector<Table *> m_tables;
  UCCriticalSection m_lock;
};

// The process-wide table, built on first use and destroyed when the library unloads.
UCStringResource *ucGetStringResource();
