/*
 * Finds material packs on discs or in a chosen folder, checks them against the application's
 * version and language, and copies one into the install folder. Data flows from ParseArgument into
 * the application's fields, from ReadPackInfo into a MATERIALINFO, and from CollectFiles as an
 * ordered list into Install, which needs folders ahead of their contents. Install writes beside
 * existing files first and swaps names only after the whole copy succeeded, so a cancel up to then
 * can be undone. It ends by rebuilding m_packs, after which earlier pointers into that list must
 * not be used.
 */
#include "swatchloader/engine/mtinstaller.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "platform/ulw/ulfile.h"
#include "swatchloader/engine/mtdestination.h"
#include "swatchloader/shared/mtinstallcopy.h"
#include "swatchloader/shared/mtprivilege.h"
#include "swatchloader/shared/mttexts.h"

namespace {

// Older discs of the maker carry no description; their volume labels name them.
struct OlderDisc {
  const char *label;
  const char *uniqueId;
  unsigned title;
};
constexpr OlderDisc kOlderDiscs[] = {
    {"QVMAT_01", "ED40E6F8-CD41-446F-AE33-1FE5F6F07E29", 2001},
    {"QVMAT_02", "2B7060C3-0AAC-48BA-B543-DDB0D5D89ECD", 2002},
    {"QVMAT_03", "EC84DC5D-2217-4B9F-88F9-B5F3E517CC10", 2003},
    {"QVMAT_04", "BDF308B1-F671-4F45-8BD2-0474D6D53733", 2004},
    {"QVBACK_01", "3D89B057-0563-4747-9005-9696CFC18C84", 2005},
    {"QVBACK_02", "BA7782D2-BA89-4085-9270-A7073F29B90D", 2006},
    {"QVEFFECT_01", "226978E7-436E-4E7D-823A-00CE4924A7B0", 2007},
    {"QVEFFECT_02", "27093DC2-EFDA-45E0-B93F-E2203712F60C", 2008},
};
constexpr const char *kToneLibraryLabel = "QVTL_V1";
constexpr const char *kToneLibraryId = "DB2D5CC3-8FDB-4659-8D62-B4223AF2E956";

constexpr int kYes = 6;

void NameOf(const UCFilePath &path, UCString &out) {
  const char *text = path;
  const char *slash = std::strrchr(text, '/');
  out = slash ? slash + 1 : text;
}

}  // namespace

// lstat describes the link itself, where stat would describe its target and never report a link. A
// path that cannot be examined counts as no link, so ReadPackInfo tests for existence and folders
// separately.
bool MTIsLink(const UCFilePath &path) {
  char native[4 * MAX_PATH];
  path.GetNativePath(native);
  struct stat st;
  return lstat(native, &st) == 0 && S_ISLNK(st.st_mode);
}

MTInstaller::MTInstaller() {
  try {
    m_installInfo.Load();
  } catch (const UCException &) {
    // No record folder: nothing counts as installed; writing a record will raise and say so.
  }
}

MTInstaller::~MTInstaller() { ClearPacks(); }

void MTInstaller::ClearPacks() { m_packs.AllDelete(); }

void MTInstaller::EnumerateSourceDrives(MTFilePathArray &) {}
void MTInstaller::GetVolumeLabel(UCString &, const UCFilePath &) {}
int MTInstaller::ChooseFolder(UCFilePath &, const char *) { return 0; }
void MTInstaller::EnableCancel(int) {}
int MTInstaller::IsCancelled() { return 0; }
void MTInstaller::ShowProgress(int) {}
void MTInstaller::SetProgressText(const char *) {}
void MTInstaller::SetProgressItemText(const char *) {}
void MTInstaller::StartProgress(int, int64_t) {}
void MTInstaller::StepProgress(int, int64_t) {}
uint64_t MTInstaller::GetFreeSpace(const UCFilePath &path) { return UCFilePath::GetDiskFreeSpaceA(path); }

void MTInstaller::ParseArgument(const char *argument) {
  if (!argument) return;
  const char *eq = std::strchr(argument, '=');
  if (!eq) return;
  const std::string key(argument, static_cast<size_t>(eq - argument));
  const char *value = eq + 1;
  UCString *texts[] = {&m_runMode, &m_appName, &m_appVersion, &m_appGrade, &m_appLanguage};
  const char *textKeys[] = {"RUN_MODE", "APP_NAME", "APP_VERSION", "APP_GRADE", "APP_LANGUAGE"};
  for (int i = 0; i < 5; ++i)
    if (key == textKeys[i]) *texts[i] = value;
  UCFilePath *paths[] = {&m_appPath, &m_installPath, &m_userDataPath, &m_vmemoryPath};
  const char *pathKeys[] = {"APP_PATH", "INSTALL_PATH", "USER_DATA_PATH", "VMEMORY_PATH"};
  for (int i = 0; i < 4; ++i)
    if (key == pathKeys[i]) *paths[i] = value;
  if (key == "VMEMORY_PERCENT") m_vmemoryPercent = UCString(value).GetINT32();
}

void MTInstaller::MakeInstallCommandLine(UCString &out) const {
  std::string text;
  auto pair = [&](const char *key, const char *value) {
    text += " \"";
    text += key;
    text += "=";
    text += value ? value : "";
    text += "\"";
  };
  pair("RUN_MODE", "RUN_INSTALL");
  pair("APP_NAME", m_appName.GetStr());
  pair("APP_VERSION", m_appVersion.GetStr());
  pair("APP_GRADE", m_appGrade.GetStr());
  pair("APP_LANGUAGE", m_appLanguage.GetStr());
  auto path = [&](const char *key, const UCFilePath &value) {
    UCString full;
    if (!value.IsEmpty()) value.GetFullPath(full);
    pair(key, full.GetStr());
  };
  path("APP_PATH", m_appPath);
  path("INSTALL_PATH", m_installPath);
  path("USER_DATA_PATH", m_userDataPath);
  path("VMEMORY_PATH", m_vmemoryPath);
  // The default of -1 marks a percentage never given; it and any other value outside 0 to 100
  // produce no argument.
  if (m_vmemoryPercent >= 0 && m_vmemoryPercent <= 100) pair("VMEMORY_PERCENT", std::to_string(m_vmemoryPercent).c_str());
  out = text.c_str();
}

int MTInstaller::IsValidArguments() const {
  return !m_appName.IsEmpty() && !m_appVersion.IsEmpty() && !m_appGrade.IsEmpty() && !m_appLanguage.IsEmpty() &&
         !m_installPath.IsEmpty() && m_installPath.IsFolder();
}

int MTInstaller::ShowAlert(const char *text, unsigned alertId) {
  UCAlert alert;
  alert.SetAlertID(alertId, 1, text ? text : "");
  return alert.doAlert(m_alertOwner, &m_messages);
}

void MTInstaller::MarkInstalled(MATERIALINFO &pack) {
  pack.installed = m_installInfo.Find(m_installPath, pack.uniqueId.GetStr()) >= 0 ? 1 : 0;
}

// Roots that ReadPackInfo refuses add no entry, so an index into the list is not an index into the
// roots: refused, accepted, refused gives one pack at index 0.
void MTInstaller::RefreshPackList() {
  ClearPacks();
  MTFilePathArray roots;
  EnumerateSourceDrives(roots);
  for (int i = 0; i < roots.GetSize(); ++i) {
    auto pack = std::make_unique<MATERIALINFO>();
    if (!ReadPackInfo(*pack, *roots.GetAt(i), 1)) continue;
    MarkInstalled(*pack);
    // Release comes after Add: should Add raise, the unique_ptr still frees the pack; afterwards
    // the list owns it.
    m_packs.Add(pack.get());
    pack.release();
  }
}

// Tries the pack's own description first and falls back to the volume label only in disc mode.
// Callers may use pack only after a 1, since a refused root can leave its fields half filled.
int MTInstaller::ReadPackInfo(MATERIALINFO &pack, const UCFilePath &root, int discMode) {
  if (discMode) {
    pack.root = root;
    GetVolumeLabel(pack.volumeLabel, root);
  }
  pack.olderDisc = 0;
  pack.sourceFolder = MTChild(root, "Material");
  const UCFilePath description = MTChild(root, "material.inf");
  if (pack.sourceFolder.IsFolder() && !MTIsLink(pack.sourceFolder) && description.IsExistence() &&
      !description.IsFolder() && !MTIsLink(description)) {
    MTMaterialInfo reader;
    if (reader.ReadDescriptionFile(description)) {
      const MATERIALINFO *read = reader.Get();
      pack.uniqueId = read->uniqueId;
      pack.title = read->title;
      pack.minimumVersion = read->minimumVersion;
      pack.languages.AllDelete();
      for (int i = 0; i < read->languages.GetSize(); ++i) pack.languages.Append(read->languages.GetAt(i)->GetStr());
      pack.updater = read->updater;
      return 1;
    }
  }
  if (!discMode) return 0;
  for (const OlderDisc &disc : kOlderDiscs) {
    if (std::strcmp(pack.volumeLabel.GetStr(), disc.label) != 0) continue;
    pack.uniqueId = disc.uniqueId;
    pack.olderDisc = 1;
    pack.sourceFolder = MTChild(root, "Settings");
    if (!pack.sourceFolder.IsFolder() || MTIsLink(pack.sourceFolder)) return 0;
    m_messages.LoadStringA(pack.title, static_cast<int>(disc.title));
    return 1;
  }
  if (std::strcmp(pack.volumeLabel.GetStr(), kToneLibraryLabel) != 0) return 0;
  pack.olderDisc = 1;
  const UCFilePath library = MTChild(root, "ToneLibrary_QV_01");
  const UCFilePath settings = MTChild(library, "Settings");
  // Both levels are tested for links, because a real Settings folder can still be reached through
  // a linked parent.
  if (!library.IsExistence() || !settings.IsFolder() || MTIsLink(library) || MTIsLink(settings)) return 0;
  pack.sourceFolder = settings;
  m_messages.LoadStringA(pack.title, MTTEXT_TONE_LIBRARY_DISC);
  pack.uniqueId = kToneLibraryId;
  return 1;
}

// The disc is read again, since it may have changed after the list was built. Install gets a local
// pack because its last step clears m_packs, and listed with it.
void MTInstaller::InstallListedPack(int index) {
  const MATERIALINFO *listed = m_packs.GetAt(index);
  MATERIALINFO pack;
  if (listed && ReadPackInfo(pack, listed->root, 1)) {
    MarkInstalled(pack);
    Install(pack);
    return;
  }
  ShowAlert("", MTALERT_NOT_A_PACK);
}

// Asks until the folder holds a pack or ChooseFolder answers 0. Disc mode is off, so a volume
// label cannot make a folder a pack here.
void MTInstaller::InstallFromFolder() {
  UCString prompt;
  m_messages.LoadStringA(prompt, MTTEXT_CHOOSE_PACK_FOLDER);
  for (;;) {
    UCFilePath folder;
    if (!ChooseFolder(folder, prompt.GetStr())) return;
    MATERIALINFO pack;
    if (ReadPackInfo(pack, folder, 0)) {
      MarkInstalled(pack);
      Install(pack);
      return;
    }
    ShowAlert("", MTALERT_NOT_A_PACK);
  }
}

// Puts up to three dotted parts into one word that compares as a number: 4.5 becomes 4 << 16 | 5
// << 8, or 0x040500, the same as 4.5.0, and 4.4.9 becomes 0x040409, which is lower. Absent or
// empty parts count as 0 and a fourth is ignored.
uint32_t MTInstaller::ParseVersion(const char *version) {
  uint32_t parts[3] = {0, 0, 0};
  const std::string text = version ? version : "";
  size_t start = 0;
  for (int i = 0; i < 3 && start <= text.size(); ++i) {
    const size_t dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    parts[i] = static_cast<uint32_t>(UCString(part.c_str()).GetINT32());
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts[0] << 16 | parts[1] << 8 | parts[2];
}

int MTInstaller::IsCompatiblePack(const MATERIALINFO &pack) const {
  if (!pack.minimumVersion.IsEmpty() &&
      ParseVersion(m_appVersion.GetStr()) < ParseVersion(pack.minimumVersion.GetStr()))
    return 0;
  if (pack.languages.GetSize() == 0) return 1;
  for (int i = 0; i < pack.languages.GetSize(); ++i)
    if (std::strcmp(pack.languages.GetAt(i)->GetStr(), m_appLanguage.GetStr()) == 0) return 1;
  return 0;
}

int MTInstaller::CollectFiles(MTFilePathArray &items, int &count, int64_t &blocks, const UCFilePath &folder) {
  return MTWalkFolder(*this, folder, [&](const UCFilePath &entry, int isFolder) {
    items.Append(entry);
    if (isFolder) return CollectFiles(items, count, blocks, entry);
    SetProgressItemText(entry);
    UCFile file;
    file.Open(entry, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    ++count;
    // Rounds up to whole blocks: 4097 bytes give (4097 + 2047) / 2048 = 3, 2048 bytes give 1 and
    // an empty file gives 0.
    blocks += (file.GetLength() + MTINSTALL_BLOCK - 1) / MTINSTALL_BLOCK;
    return 1;
  });
}

// Works in phases: questions and refusals, collecting, the space check, copying, then the swap of
// names and the record. No pack file is written before the copying starts, so the early returns
// have nothing to undo.
int MTInstaller::Install(MATERIALINFO &pack) {
  const char *title = pack.title.GetStr();
  if (!pack.updater && pack.installed && ShowAlert(title, MTALERT_INSTALLED_CONTINUE) != kYes) return 0;
  if (pack.updater && !pack.installed) {
    ShowAlert(title, MTALERT_NOTHING_TO_UPDATE);
    return 0;
  }
  if (!IsCompatiblePack(pack)) {
    ShowAlert(title, MTALERT_NOT_FOR_THIS_PROGRAM);
    return 0;
  }
  if (ShowAlert(title, pack.updater ? MTALERT_UPDATE_CONFIRM : MTALERT_INSTALL_CONFIRM) != kYes) return 0;

  UCString text;
  ShowProgress(1);
  EnableCancel(1);
  m_messages.LoadStringA(text, MTTEXT_PHASE_COLLECTING);
  SetProgressText(text.GetStr());
  StartProgress(0, 0);
  MTFilePathArray sources;
  int fileCount = 0;
  int64_t blocks = 0;
  if (!CollectFiles(sources, fileCount, blocks, pack.sourceFolder)) {
    ShowProgress(0);
    ShowAlert("", MTALERT_INSTALL_CANCELLED);
    return 0;
  }

  // Free bytes are rounded down to blocks. The cast to a signed type comes before the subtraction,
  // so a pack larger than the free space gives a negative number and is refused, instead of
  // wrapping round to a huge one.
  const int64_t remaining = static_cast<int64_t>(GetFreeSpace(m_installPath) / MTINSTALL_BLOCK) - blocks;
  if (remaining < MTINSTALL_REFUSE_BLOCKS) {
    ShowProgress(0);
    ShowAlert("", MTALERT_NO_SPACE);
    return 0;
  }
  if (remaining < MTINSTALL_ASK_BLOCKS) {
    ShowProgress(0);
    if (ShowAlert("", MTALERT_LOWSPACE_CONTINUE) != kYes) return 0;
    ShowProgress(1);
  }

  m_messages.LoadStringA(text, MTTEXT_PHASE_INSTALLING);
  SetProgressText(text.GetStr());
  StartProgress(fileCount, blocks);
  int copied = 0;
  int64_t blocksDone = 0;

  UCFilePath root(m_installPath);
  // An older disc goes into a folder named after its source. The source folder itself is put first
  // in the list; its relative path is empty, so it maps to root and creates it.
  // Settings/Pens/a.pen on the disc ends up as Settings/Pens/a.pen below the install path.
  if (pack.olderDisc) {
    auto first = std::make_unique<UCFilePath>(pack.sourceFolder);
    sources.InsertAt(0, first.get());
    first.release();
    UCString name;
    NameOf(pack.sourceFolder, name);
    root += name.GetStr();
  }

  std::vector<MTDestination> destinations;
  destinations.reserve(static_cast<size_t>(sources.GetSize()));
  bool failed = false;
  try {
    std::vector<char> buffer(MTINSTALL_BLOCK);
    for (int i = 0; i < sources.GetSize() && !failed; ++i) {
      const UCFilePath &source = *sources.GetAt(i);
      SetProgressItemText(source);
      MTDestination d(source, pack.sourceFolder, root);
      if (source.IsFolder()) {
        if (!d.EnterFolder()) {
          failed = true;
          break;
        }
        // An existing folder is entered as well, with created at 0: roll-back leaves it, yet the
        // record lists it.
        destinations.push_back(d);
      } else {
        if (d.path.IsExistence()) {
          // The final name is taken before path changes to the numbered one. The copy lies in the
          // same folder, so the later swap stays within it.
          NameOf(d.path, d.finalName);
          UCFilePath folder;
          d.path.GetFolderPath(folder);
          d.path.GetSequencialFilePath(folder, 8, "", "");
          d.temporary = 1;
        }
        d.created = 1;
        // Entered before the file is created, so a failure in Create or in a later write still
        // lets roll-back remove a partial file.
        destinations.push_back(d);
        UCFile in, out;
        in.Open(source, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
        out.Create(d.path, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
        int64_t left = in.GetLength();
        // Sets the full length first; the second Seek returns to the start, without which the data
        // would land behind that length.
        out.Seek(left, 0);
        out.SetEOF();
        out.Seek(0, 0);
        while (left > 0) {
          // The last piece may be short: 4097 bytes go as 2048, 2048 and 1, three steps, just as
          // CollectFiles counted them.
          const DWORD piece = static_cast<DWORD>(std::min<int64_t>(left, MTINSTALL_BLOCK));
          in.Read(buffer.data(), piece);
          out.Write(buffer.data(), piece);
          left -= piece;
          StepProgress(copied, ++blocksDone);
          if (IsCancelled()) {
            failed = true;
            break;
          }
        }
        if (failed) break;
        // Comes after the last write, which would otherwise set a new modification time.
        out.CopyTime(in);
        StepProgress(++copied, blocksDone);
      }
      if (IsCancelled()) failed = true;
    }
  } catch (const UCException &e) {
    failed = true;
    if (e.GetAlertID() != 0) {
      UCAlert alert(e.GetAlert());
      alert.doAlert(m_alertOwner, &m_messages);
    }
  }

  // From here on a cancel has no effect: the later answers of IsCancelled are ignored, as a
  // replaced file cannot be brought back.
  EnableCancel(0);
  m_messages.LoadStringA(text, MTTEXT_PHASE_FINISHING);
  SetProgressText(text.GetStr());
  try {
    if (failed) {
      MTTakeBack(destinations, *this);
      ShowProgress(0);
      ShowAlert("", MTALERT_INSTALL_CANCELLED);
      return 0;
    }
    MTFilePathArray written;
    for (MTDestination &d : destinations) {
      if (d.temporary) {
        UCFilePath folder;
        d.path.GetFolderPath(folder);
        const UCFilePath final = MTChild(folder, d.finalName.GetStr());
        // One step: the user's file is the old one or the new one, never gone.
        UCFileOperation::ReplaceFile(final, d.path);
        d.path = final;
        // The entry now names the user's real file. Were temporary left at 1, a failure on a later
        // file would make MTDropTemporaries delete it.
        d.temporary = 0;
        IsCancelled();
      }
      written.Append(d.path);
    }
    // An updater adds no record, so the pack's own record and title stay as they were.
    if (!pack.updater) {
      char application[3 * 256 + 3];
      std::snprintf(application, sizeof(application), "%s %s %s", m_appName.GetStr(), m_appGrade.GetStr(),
                    m_appVersion.GetStr());
      // The uninstaller removes only what this copy names: it is written with the installation's rights.
      MTWriteInstallCopy(pack, application, m_installPath, written);
      // The record goes to the person's own data folder with their own rights.
      MTUserScope user;
      m_installInfo.Add(pack, application, m_installPath, written, "");
    }
  } catch (const UCException &) {
    // Files whose swap succeeded have temporary at 0 and stay; only copies still under a number
    // go.
    MTDropTemporaries(destinations);
    ShowProgress(0);
    ShowAlert("", MTALERT_INSTALL_CANCELLED);
    return 0;
  }
  ShowProgress(0);
  ShowAlert("", MTALERT_INSTALL_DONE);
  RefreshPackList();
  return 1;
}
