// The material pack installer's engine: the application's words from the command line, the program's
// texts and install records, the packs on the discs in the drives; it checks a pack against the
// application and copies it into the install folder with a free-space check, progress, cancel,
// roll-back and a two-phase replacement of files that exist. The installer dialog supplies the user
// interface through the virtual operations, whose own versions do nothing or answer 0.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulwtypes.h"
#include "swatchloader/shared/mtarrays.h"
#include "swatchloader/shared/mtinstallinfo.h"
#include "swatchloader/shared/mtmaterialinfo.h"

// Free space is counted in blocks of this size, and files are copied in pieces of it.
inline constexpr int MTINSTALL_BLOCK = 2048;
// Below this many blocks left the installation is refused (20 MiB), below the next one asked (2 GiB).
inline constexpr int64_t MTINSTALL_REFUSE_BLOCKS = 10240;
inline constexpr int64_t MTINSTALL_ASK_BLOCKS = 1048576;
inline constexpr int64_t MTINSTALL_REFUSE_BYTES = MTINSTALL_REFUSE_BLOCKS * MTINSTALL_BLOCK;
inline constexpr int64_t MTINSTALL_ASK_BYTES = MTINSTALL_ASK_BLOCKS * MTINSTALL_BLOCK;

// A symbolic link, to a file or a folder: nothing of a pack is reached through one, so that a pack
// cannot hand over files from outside itself.
bool MTIsLink(const UCFilePath &path);

class MTInstaller {
 public:
  MTInstaller();
  MTInstaller(const MTInstaller &) = delete;
  MTInstaller &operator=(const MTInstaller &) = delete;
  virtual ~MTInstaller();

  virtual void EnumerateSourceDrives(MTFilePathArray &roots);
  virtual void GetVolumeLabel(UCString &label, const UCFilePath &root);
  virtual void RefreshPackList();
  virtual int ReadPackInfo(MATERIALINFO &pack, const UCFilePath &root, int discMode);
  virtual int ChooseFolder(UCFilePath &folder, const char *prompt);
  virtual void EnableCancel(int enable);
  virtual int IsCancelled();
  virtual void ShowProgress(int show);
  virtual void SetProgressText(const char *text);
  virtual void SetProgressItemText(const char *text);
  virtual void StartProgress(int items, int64_t units);
  virtual void StepProgress(int items, int64_t units);
  // Free bytes on the volume of the path.
  virtual uint64_t GetFreeSpace(const UCFilePath &path);

  // One KEY=VALUE argument of the command line: the key up to the first "=", matched byte for byte; other
  // keys and arguments without "=" are ignored.
  void ParseArgument(const char *argument);
  // The install instance's parameters: each pair as a space and "KEY=VALUE" in double quotes.
  void MakeInstallCommandLine(UCString &out) const;
  // The application's four words given and the install folder there.
  int IsValidArguments() const;

  // The user's answer (6 for Yes); text is the alert's one "%s".
  int ShowAlert(const char *text, unsigned alertId);
  void InstallListedPack(int index);
  void InstallFromFolder();
  // 1 when the pack went in.
  int Install(MATERIALINFO &pack);
  int IsCompatiblePack(const MATERIALINFO &pack) const;
  // Every entry below the folder, each folder before its contents, counting files and their blocks; 0
  // when cancelled or failed.
  int CollectFiles(MTFilePathArray &items, int &count, int64_t &blocks, const UCFilePath &folder);
  static uint32_t ParseVersion(const char *version);

  // Converts the tone-data files below a folder the user chooses into tone files under the user's
  // data folder, with the installation's progress, cancel and roll-back.
  void ImportTones();
  int CanImportTones() const;
  int CollectToneFiles(MTFilePathArray &items, int &count, int &units, int64_t &bytes, const UCFilePath &folder);

  int GetPackCount() const { return m_packs.GetSize(); }
  const MATERIALINFO *GetPack(int index) const { return m_packs.GetAt(index); }
  UCStringResource &GetMessageTable() { return m_messages; }
  MTInstallInfo &GetInstallInfo() { return m_installInfo; }

  // The application's words (the command line's).
  UCString m_runMode;
  UCString m_appName;
  UCString m_appVersion;
  UCString m_appGrade;
  UCString m_appLanguage;
  UCFilePath m_appPath;
  UCFilePath m_installPath;
  UCFilePath m_userDataPath;
  UCFilePath m_vmemoryPath;
  int32_t m_vmemoryPercent = -1;

 protected:
  // The window that owns the alerts; none until the dialog exists.
  HWND m_alertOwner = nullptr;

 private:
  void MarkInstalled(MATERIALINFO &pack);
  void ClearPacks();

 protected:
  UCStringResource m_messages;

 private:
  MTInstallInfo m_installInfo;
  UCTArray<MATERIALINFO *> m_packs;
  int32_t m_imageMemoryMade = 0;
};
