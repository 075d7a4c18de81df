// The filter plug-ins the program knows: each ".qfl" library below the plug-in folder, described once at
// start-up (id, flags, category, name, default settings, icon) and loaded again only while a call needs
// it, and the manager that lists them by category and name and builds the Filter menu from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/memory/uchandle.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/thread/uccriticalsection.h"
#include "common/window/ucpict.h"
#include "core/plugins/qvfilterrecord.h"
#include "core/plugins/qvfpihost.h"

class UCArchive;

// What a child does with a filter library before the program takes it: what Initialize asks at the start.
int QVLPITrial(HMODULE library);

class QVLPIModule {
 public:
  explicit QVLPIModule(const UCFilePath &path);
  // A module the program describes itself, whose entry point (if any) is always at hand.
  QVLPIModule(uint32_t id, uint32_t flags, QVLPIEntryProc entry = nullptr, const char *category = "",
              const char *name = "");
  virtual ~QVLPIModule();
  QVLPIModule(const QVLPIModule &) = delete;
  QVLPIModule &operator=(const QVLPIModule &) = delete;

  // Loads the library and sends the open selector; 1 when the plug-in is ready.
  int Open();
  // Sends the close selector and unloads the library.
  void Close();
  int32_t CallPlugIn(int32_t selector, _FILTERRECORD *record);
  // Takes the plug-in's information and, when it keeps settings, its default settings; 1 on success.
  int Initialize();
  // The plug-in's default settings into the handle; 1 on success.
  int InitSettingParam(UCHandle &handle);
  // The plug-in reads or writes the settings through the archive; 1 on success.
  int Serialize(UCArchive &ar, UCHandle &handle);
  void CopySettingParam(UCHandle &handle) const;

  int IsOpen() const { return m_entry != nullptr; }
  const UCFilePath &GetFilePath() const { return m_path; }
  const UCString &GetCategoryName() const { return m_category; }
  const UCString &GetFilterName() const { return m_name; }
  uint32_t GetID() const { return m_id; }
  uint32_t GetType() const { return m_flags; }
  int IsUseSettingParam() const { return (m_flags & QVLPI_USE_SETTING_PARAM) != 0; }
  int IsNoAttachLayer() const { return (m_flags & QVLPI_NO_ATTACH_LAYER) != 0; }
  HBITMAP GetIcon() const { return m_icon.IsValid() ? static_cast<HBITMAP>(m_icon) : nullptr; }
  uint32_t GetMenuID() const { return m_menuId; }
  void SetMenuID(uint32_t id) { m_menuId = id; }
  UCCriticalSection *GetCriticalSection() { return &m_section; }
  const UCHandle &GetSettingParam() const { return m_settingParam; }

 private:
  // Shows an error the plug-in left pending, once.
  static void ShowPendingError(QVFilterRecord &record);

  UCFilePath m_path;
  HMODULE m_library = nullptr;
  QVLPIEntryProc m_entry = nullptr;
  // A module described by the program keeps its entry point when closed.
  QVLPIEntryProc m_ownEntry = nullptr;
  uint32_t m_id = 0;
  uint32_t m_flags = 0;
  UCString m_category;
  UCString m_name;
  UCHandle m_settingParam;
  UCPict m_icon;
  uint32_t m_menuId = 0;
  UCCriticalSection m_section;
};

class QVLPIManager {
 public:
  QVLPIManager() = default;
  virtual ~QVLPIManager();
  QVLPIManager(const QVLPIManager &) = delete;
  QVLPIManager &operator=(const QVLPIManager &) = delete;

  // Searches the folder and everything below it; 1 when it exists and gave a module at least.
  int Initialize(const UCFilePath &folder);
  void Close();
  // A module of the program's own; the manager takes it and keeps the list sorted.
  void AddModule(QVLPIModule *module);
  int GetLPICount() const { return static_cast<int>(m_modules.size()); }
  // By list index (kind 0), menu command id (1) or plug-in id (2); null for none or another kind.
  QVLPIModule *GetLPIModule(uint32_t value, int kind) const;
  // Replaces the menu's items from position on by a separator and one popup per category.
  void InsertMenuA(HMENU menu, int position) const;
  // Category first, then filter name, both case-sensitive; 1 when a goes before b.
  static int SortProc(const QVLPIModule *a, const QVLPIModule *b);

  IUCProgressBar *GetProgress() { return &m_progress; }
  IUCAbort *GetAbort() { return &m_abort; }

 protected:
  int Search(const UCFilePath &folder);

 private:
  void Sort();
  std::vector<std::unique_ptr<QVLPIModule>> m_modules;
  IUCProgressBarImplT m_progress;
  IUCAbortImplT m_abort;
};
