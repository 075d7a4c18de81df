// Every folder of the program's world (settings root and store, common folder, program, plug-in and
// factory folders, the user data folder and its sub-folders, an older edition's data, the temporary and
// colour-profile folders), the recent document paths, the information file of the user data folder and
// the reset of chosen parts of the user's data.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"

// Kinds of data folders, as bits.
enum : uint32_t {
  UE_MATERIAL = 1,
  UE_TONE = 2,
  UE_TONERECORD = 4,
  UE_PAGE = 8,
  UE_TOOL = 16,
  UE_DOWNLOAD = 32,
  UE_TEXTSTYLE = 64,
  UE_COLORSET = 128,
  UE_GRAYSET = 256,
  UE_CUSTOMDATA = 512,
  UE_SHORTCUT = 1024,
  UE_FILTER = 2048,
  UE_BRUSHPATTERN = 8192,
  UE_ACTION = 0x4000,
  UE_AUTOSCAN = 0x8000,
  UE_TOOLSET = 0x10000,
  UE_3DDATA = 0x20000,
  UE_THUMB = 0x40000,
  UE_BALLOONMATERIAL = 0x80000,
  UE_FRAMELINEMATERIAL = 0x100000,
  UE_CHARACTERLIST = 0x200000,
  UE_COLORGRADATION = 0x400000,
};

// Joins two settings-key names with a backslash into one process-wide text that the next call
// overwrites: use the answer at once.
const char *MakeRegKeyPath(const char *first, const char *second);

// The label text id of a reset choice (0-3), -1 for any other number.
int ResetChoiceTextId(int choice);

// Deletes every entry of the folder permanently; whether the folder existed.
int DeleteFolderContents(const UCFilePath &folder);

class CUserEnvironment {
 public:
  static constexpr int kMaxRecentPaths = 10;
  enum : uint32_t { INIT_PREFERENCE = 1, INIT_USERDATA = 2, INIT_TEMP = 4 };

  CUserEnvironment();
  virtual ~CUserEnvironment();
  CUserEnvironment(const CUserEnvironment &) = delete;
  CUserEnvironment &operator=(const CUserEnvironment &) = delete;

  void Init(uint32_t options);
  int LoadPaths();
  int SavePaths();

  UCFilePath &GetUserDataPath(UCFilePath &out, uint32_t kind, int create) const;
  UCFilePath &GetSystemDataPath(UCFilePath &out, uint32_t kind) const;
  // The factory folder of the kind below a factory settings folder ("Settings").
  static UCFilePath &GetFactoryDataPath(UCFilePath &out, const UCFilePath &settings, uint32_t kind);
  int GetOldVersionDataPath(UCFilePath &out, uint32_t kind) const;
  int WriteSettingsIni();

  void AddRecentPath(const UCFilePath &path);
  // A file that moved keeps its place in the list under its new path.
  void RenameRecentPath(const UCFilePath &from, const UCFilePath &to);
  void RemoveRecentPath(int index);
  int GetRecentPathCount() const { return m_recentPaths.GetSize(); }
  const UCFilePath &GetRecentPath(int index) const { return *m_recentPaths.GetAt(index); }

  void ResetUserData();
  void DeleteSettingsFolders();
  void DeleteUserDataFolders(uint32_t kinds);
  static int FindOldVersionDataFolder(UCFilePath &out);

  const UCFilePath &GetSettingsRoot() const { return m_settingsRoot; }
  const UCFilePath &GetPreferenceFolder() const { return m_preferenceFolder; }
  const UCFilePath &GetCommonFolder() const { return m_commonFolder; }
  const UCFilePath &GetPlugInFolder() const { return m_plugInFolder; }
  const UCFilePath &GetUserDataFolder() const { return m_userDataFolder; }
  const UCFilePath &GetOldDataFolder() const { return m_oldDataFolder; }
  const UCFilePath &GetNextUserDataFolder() const { return m_nextUserDataFolder; }
  void SetNextUserDataFolder(const UCFilePath &folder) { m_nextUserDataFolder = folder; }
  const UCFilePath &GetProgramFile() const { return m_programFile; }
  const UCFilePath &GetProgramFolder() const { return m_programFolder; }
  const UCFilePath &GetTempFolder() const { return m_tempFolder; }
  const UCFilePath &GetCMYKProfileFolder() const { return m_cmykProfileFolder; }
  const UCFilePath &GetRGBProfileFolder() const { return m_rgbProfileFolder; }
  int GetResetChoice(int choice) const { return m_resetChoices[choice]; }
  void SetResetChoice(int choice, int on) { m_resetChoices[choice] = on ? 1 : 0; }
  int IsPreferenceCreated() const { return m_preferenceCreated; }

 protected:
  // The program's own file; tests stand a program of their own in its place.
  virtual UCFilePath ModuleFileName() const;

 private:
  void DefaultUserDataFolder();

  UCFilePath m_settingsRoot;
  UCFilePath m_preferenceFolder;
  UCFilePath m_commonFolder;
  UCFilePath m_plugInFolder;
  UCFilePath m_userDataFolder;
  UCFilePath m_oldDataFolder;
  UCFilePath m_nextUserDataFolder;
  UCFilePath m_programFile;
  UCFilePath m_programFolder;
  UCFilePath m_programFolderCopy;
  UCFilePath m_tempFolder;
  UCFilePath m_cmykProfileFolder;
  UCFilePath m_rgbProfileFolder;
  UCTArray<UCFilePath *, 0> m_recentPaths;
  int32_t m_resetChoices[4];
  int32_t m_preferenceCreated;
};

// The folder and file-type filter that a kind of file dialog last used, remembered in the settings.
class CInitialFolder {
 public:
  enum Kind : int32_t {
    OPEN_DOCUMENT = 0,
    OPEN_IMAGE = 1,
    SAVE_IMAGE = 2,
    SAVE_STORY = 3,
    SAVE_PAGE = 4,
    IMPORT_3DLT = 5,
    EXPORT_3DLT = 6,
    GENERAL = 7,
  };
  // The settings store root and the factory folders come from the environment.
  CInitialFolder(int32_t kind, const CUserEnvironment &environment);
  virtual ~CInitialFolder();
  CInitialFolder(const CInitialFolder &) = delete;
  CInitialFolder &operator=(const CInitialFolder &) = delete;

  static const char *KindName(int32_t kind);
  int SetDefault();
  void Load();
  void Save();
  void SetPath(const UCFilePath &path);
  UCFilePath GetPath() const { return m_path; }
  int32_t GetFilterIndex() const { return m_filterIndex; }
  void SetFilterIndex(int32_t index) { m_filterIndex = index; }
  int32_t IsFolderChanged() const { return m_folderChanged; }
  void SetFolderChanged(int32_t changed) { m_folderChanged = changed; }

 private:
  int32_t m_kind;
  UCFilePath m_path;
  int32_t m_filterIndex;
  int32_t m_folderChanged;
  const CUserEnvironment &m_environment;
};
