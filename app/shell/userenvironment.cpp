/*
 * Works out where the program keeps its settings, user data, temporary files and factory data, and
 * remembers recent files and dialog folders between runs. Init has to come first: it derives the
 * folders that the path getters, LoadPaths and SavePaths build on. One table turns a kind of data
 * into a subfolder for the user, factory and older-edition lookups alike. ResetUserData acts on
 * choices that Init may have set. CInitialFolder reads its folder on construction and writes a
 * changed one back on destruction, through the same preference folder.
 */
#include "app/shell/userenvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winshell.h"

namespace {

constexpr const char *kMaker = "VORMAK";
constexpr const char *kProduct = "Quillvessel";
constexpr const char *kEdition = "Sprig";
constexpr const char *kVersion = "4.0";
constexpr const char *kApplicationName = "Quillvessel Sprig";
// "Quillvessel Ver4 " and the word for settings, in CP932.
constexpr const char *kUserDataFolderName = "Quillvessel Ver4 \x90\xDD\x92\xE8";
constexpr const char *kSettingsIni = "Settings.ini";

// One row gives a kind's subfolder in three places. A null name makes joined answer the base
// folder itself, so code that deletes by kind must keep away from rows whose user name is null.
struct DataKind {
  uint32_t kind;
  const char *user;     // null: the user data folder itself
  const char *factory;  // below "Settings"; null: "Settings" itself
  const char *older;    // null: the older edition's folder itself
};

// 3D data, balloon materials and frame-line materials, in CP932.
constexpr DataKind kKinds[] = {
    {UE_MATERIAL, "Material", "Material", "Material"},
    {UE_TONE, "Tone", "Tone", "Tone"},
    {UE_TONERECORD, "ToneRecord", nullptr, "ToneRecord"},
    {UE_PAGE, "Page", "Page", "Page"},
    {UE_TOOL, "Tool", "Tool", "Tool"},
    {UE_DOWNLOAD, "Download", nullptr, "Download"},
    {UE_TEXTSTYLE, "TextStyle", nullptr, "TextStyle"},
    {UE_COLORSET, "ColorSet", "ColorSet", "ColorSet"},
    {UE_GRAYSET, "GraySet", "GraySet", "GraySet"},
    {UE_CUSTOMDATA, "CustomData", "CustomData", "CustomData"},
    {UE_SHORTCUT, "Shortcut", "Shortcut", "Shortcut"},
    {UE_FILTER, "Filter", "Filter", "Filter"},
    {UE_BRUSHPATTERN, "BrushPattern", "BrushPattern", "BrushPattern"},
    {UE_ACTION, "Action", "Action", "Action"},
    {UE_AUTOSCAN, "AutoScan", nullptr, "AutoScan"},
    {UE_TOOLSET, "Toolset", nullptr, "Toolset"},
    {UE_3DDATA, nullptr, "3d\x83\x66\x81\x5B\x83\x5E", nullptr},
    {UE_THUMB, "Thumb", nullptr, nullptr},
    {UE_BALLOONMATERIAL, nullptr, "Material/\x83\x74\x83\x4C\x83\x5F\x83\x56\x91\x66\x8D\xDE", nullptr},
    {UE_FRAMELINEMATERIAL, nullptr, "Material/\x98\x67\x90\xFC\x91\x66\x8D\xDE", nullptr},
    {UE_CHARACTERLIST, "CharacterList", nullptr, nullptr},
    {UE_COLORGRADATION, "ColorGradation", nullptr, nullptr},
};

// Matches the whole value: two kinds or'ed together find no row, and the path getters then answer
// their base folder.
const DataKind *findKind(uint32_t kind) {
  for (const DataKind &k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

UCFilePath folderFromNative(const std::string &native) {
  std::string path;
  if (native.empty() || !ulPathFromNative(native.c_str(), path)) return UCFilePath();
  return UCFilePath(path.c_str());
}

UCFilePath knownFolder(int csidl) {
  char buffer[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, csidl, nullptr, 0, buffer) != S_OK) return UCFilePath();
  return UCFilePath(buffer);
}

UCFilePath temporaryFolder() {
  const char *tmp = std::getenv("TMPDIR");
  // A relative TMPDIR would depend on the working directory, so only an absolute one is taken.
  return folderFromNative(tmp && *tmp == '/' ? tmp : "/tmp");
}

void createIfMissing(const UCFilePath &folder) {
  // A folder that cannot be made shows itself in the later file operations that need it.
  try {
    if (!folder.IsExistence()) folder.CreateFolder();
  } catch (const UCException &) {
  }
}

UCFilePath joined(const UCFilePath &base, const char *sub) {
  UCFilePath p(base);
  if (sub) p += sub;
  return p;
}

// A folder an older edition stored in its Windows form: a drive letter and backslashes.
UCFilePath folderFromStoredText(const UCString &text) {
  const char *s = text;
  if (!s || !*s) return UCFilePath();
  if (*s == '/') return UCFilePath(s);
  // The drive letter is dropped: from "D:\Art\Data" the part "\Art\Data" is left and put below
  // "/".
  if (((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':') s += 2;
  UCFilePath p("/");
  p.CatSubPathForWin(s);
  return p;
}

void deleteQuietly(const UCFilePath &path, int toRecycleBin) {
  try {
    if (path.IsExistence()) path.Delete(toRecycleBin);
  } catch (const UCException &) {
  }
}

}  // namespace

// Each call overwrites the one shared string, so the answer holds only until the next call; copy
// it to keep it. The string is never freed and stays usable while static objects are destroyed.
// "Data" and "AppPath" give Data\AppPath.
const char *MakeRegKeyPath(const char *first, const char *second) {
  static UCString *shared = new UCString;
  shared->Format("%s\\%s", first ? first : "", second ? second : "");
  return *shared;
}

int ResetChoiceTextId(int choice) {
  switch (choice) {
    case 0: return 1551;
    case 1: return 1554;
    case 2: return 1560;
    case 3: return 1550;
    default: return -1;
  }
}

// Empties the folder but keeps it. Entries that cannot be deleted are passed over, so 1 means that
// the folder was walked, not that it is now empty.
int DeleteFolderContents(const UCFilePath &folder) {
  if (!folder.IsFolder()) return 0;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder()) continue;
    deleteQuietly(find.GetFilePath(), 0);
  }
  find.Close();
  return 1;
}

// Choice 3, the settings, starts out set; Init may set 0 to 2 for the Tool, Page and Thumb
// folders.
CUserEnvironment::CUserEnvironment() : m_resetChoices{0, 0, 0, 1}, m_preferenceCreated(0) {}

CUserEnvironment::~CUserEnvironment() {
  for (int i = 0; i < m_recentPaths.GetSize(); ++i) delete m_recentPaths.GetAt(i);
  m_recentPaths.SetSize(0);
}

UCFilePath CUserEnvironment::ModuleFileName() const {
  char buffer[4096];
  // readlink writes no terminating zero; one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return UCFilePath();
  buffer[n] = 0;
  return folderFromNative(buffer);
}

void CUserEnvironment::DefaultUserDataFolder() {
  // In the program's own data folder, where the stored settings and materials have always been; the
  // person's documents folder is for documents.
  UCFilePath data = knownFolder(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE);
  if (data.IsEmpty()) data = temporaryFolder();
  data += kProduct;
  m_userDataFolder = joined(data, kUserDataFolderName);
  createIfMissing(data);
  createIfMissing(m_userDataFolder);
}

// The listed paths are emptied and derived anew, and the blocks below depend on their order: the
// user data block reads m_preferenceFolder, which is filled only when the same call carries
// INIT_PREFERENCE. Without that option a stored UserDataPath is not looked up and the default
// folder is used.
void CUserEnvironment::Init(uint32_t options) {
  for (UCFilePath *p : {&m_settingsRoot, &m_preferenceFolder, &m_commonFolder, &m_plugInFolder, &m_userDataFolder,
                        &m_programFile, &m_programFolder, &m_programFolderCopy, &m_tempFolder, &m_cmykProfileFolder,
                        &m_rgbProfileFolder})
    p->Empty();

  m_programFile = ModuleFileName();
  m_programFile.GetFolderPath(m_programFolder);
  UCFilePath beside;
  // PlugIn, Settings and ICCProfiles lie next to the program's folder, not in it: /opt/q/bin/app
  // looks for /opt/q/PlugIn.
  m_programFolder.GetFolderPath(beside);
  m_plugInFolder = joined(beside, "PlugIn");

  UCFilePath base = knownFolder(CSIDL_APPDATA);
  createIfMissing(base);
  base += kMaker;
  createIfMissing(base);
  base += kProduct;
  createIfMissing(base);
  m_commonFolder = joined(base, "Common");
  createIfMissing(m_commonFolder);
  m_settingsRoot = joined(base, kEdition);
  createIfMissing(m_settingsRoot);
  m_settingsRoot += kVersion;
  createIfMissing(m_settingsRoot);

  if (options & INIT_PREFERENCE) {
    m_preferenceFolder = joined(m_settingsRoot, "Preference");
    if (!m_preferenceFolder.IsExistence()) {
      createIfMissing(m_preferenceFolder);
      m_preferenceCreated = 1;
    }
  }

  if (options & INIT_USERDATA) {
    bool found = false;
    if (!m_preferenceFolder.IsEmpty() && m_preferenceFolder.IsFolder()) {
      UCRegKey key;
      if (key.Open(m_preferenceFolder, MakeRegKeyPath("Data", "AppPath"), UCRegKey::kRead)) {
        UCFilePath stored;
        if (key.GetValue(stored, "UserDataPath") && !stored.IsEmpty() && stored.IsFolder()) {
          m_userDataFolder = stored;
          found = true;
        }
      }
    }
    if (!found) DefaultUserDataFolder();
    // Settings.ini marks a user data folder that has been set up. Without it, each of the three
    // folders that is absent gets its reset choice set; create is 0 so that asking does not make
    // the folder.
    if (!joined(m_userDataFolder, kSettingsIni).IsExistence()) {
      UCFilePath p;
      if (!GetUserDataPath(p, UE_TOOL, 0).IsExistence()) m_resetChoices[0] = 1;
      if (!GetUserDataPath(p, UE_PAGE, 0).IsExistence()) m_resetChoices[1] = 1;
      if (!GetUserDataPath(p, UE_THUMB, 0).IsExistence()) m_resetChoices[2] = 1;
    }
  }

  if (options & INIT_TEMP) {
    m_tempFolder = temporaryFolder();
    for (const char *part : {kMaker, kProduct, kEdition, kVersion}) {
      m_tempFolder += part;
      createIfMissing(m_tempFolder);
    }
    // Emptied only below all four parts, such as /tmp/VORMAK/Quillvessel/Sprig/4.0, so other
    // programs' files stay.
    DeleteFolderContents(m_tempFolder);
  }

  m_programFolderCopy = m_programFolder;
  m_cmykProfileFolder = joined(joined(beside, "ICCProfiles"), "CMYKProfiles");
  m_rgbProfileFolder = joined(joined(beside, "ICCProfiles"), "RGBProfiles");
  FindOldVersionDataFolder(m_oldDataFolder);
}

// out is written only on success, when 1 is answered; otherwise the caller's earlier value stays.
int CUserEnvironment::FindOldVersionDataFolder(UCFilePath &out) {
  UCFilePath base = knownFolder(CSIDL_APPDATA);
  base += kMaker;
  base += kProduct;
  if (base.IsEmpty() || !base.IsFolder()) return 0;
  for (const char *edition : {"VO", "Zel", "Sprig"}) {
    UCFilePath folder = joined(joined(joined(base, edition), "3.0"), "Preference");
    if (!folder.IsFolder()) continue;
    // The first edition that has its settings decides, found or not.
    UCPreferenceFile file;
    if (!file.OpenPreferenceFile(0, joined(folder, "Quillvessel.pff"))) return 0;
    UCString stored;
    const int has = file.GetPreferenceFile("PrefOtherDataFolderPath", stored);
    file.ClosePreferenceFile();
    if (!has) return 0;
    const UCFilePath data = folderFromStoredText(stored);
    if (data.IsEmpty() || !data.IsFolder()) return 0;
    out = data;
    return 1;
  }
  return 0;
}

// Expects m_preferenceFolder from Init and an empty recent list, because entries are appended
// without a check for duplicates. Answers 1 even when nothing was stored.
int CUserEnvironment::LoadPaths() {
  UCRegKey key;
  UCFilePath candidate;
  if (key.Open(m_preferenceFolder, MakeRegKeyPath("Data", "AppPath"), UCRegKey::kRead)) {
    key.GetValue(candidate, "UserDataPath");
    int32_t count = 0;
    if (key.GetValue(count, "RecentPathCount")) {
      UCString name;
      for (int32_t i = 0; i < count; ++i) {
        // Entry i is stored under twice its index: a count of 3 reads RecentPath0, RecentPath2 and
        // RecentPath4. SavePaths must use the same numbering.
        name.Format("RecentPath%d", 2 * i);
        UCFilePath path;
        if (!key.GetValue(path, name)) break;
        if (m_recentPaths.GetSize() >= kMaxRecentPaths) break;
        if (path.IsEmpty() || !path.IsExistence()) continue;
        m_recentPaths.Add(new UCFilePath(path));
      }
    }
  }
  if (!candidate.IsEmpty() && candidate.IsFolder()) m_userDataFolder = candidate;
  else if (m_userDataFolder.IsEmpty()) DefaultUserDataFolder();
  return 1;
}

int CUserEnvironment::SavePaths() {
  UCRegKey key;
  if (!key.Open(m_preferenceFolder, MakeRegKeyPath("Data", "AppPath"), UCRegKey::kWrite)) return 0;
  // A newly chosen folder is only written here for the next start to read; m_userDataFolder goes
  // on serving this run.
  const bool next = !m_nextUserDataFolder.IsEmpty() && m_nextUserDataFolder.IsFolder();
  key.SetValue(next ? m_nextUserDataFolder : m_userDataFolder, "UserDataPath");
  key.SetValue(static_cast<int32_t>(m_recentPaths.GetSize()), "RecentPathCount");
  UCString name;
  for (int i = 0; i < m_recentPaths.GetSize(); ++i) {
    name.Format("RecentPath%d", 2 * i);
    key.SetValue(*m_recentPaths.GetAt(i), name);
  }
  key.Close();
  return 1;
}

// Unknown kinds, and those without a user name such as UE_3DDATA, answer the user data folder
// itself. A folder that could not be created is still answered as a path.
UCFilePath &CUserEnvironment::GetUserDataPath(UCFilePath &out, uint32_t kind, int create) const {
  const DataKind *k = findKind(kind);
  out = joined(m_userDataFolder, k ? k->user : nullptr);
  if (create) {
    createIfMissing(m_userDataFolder);
    createIfMissing(out);
  }
  return out;
}

UCFilePath &CUserEnvironment::GetSystemDataPath(UCFilePath &out, uint32_t kind) const {
  UCFilePath beside;
  m_programFolder.GetFolderPath(beside);
  return GetFactoryDataPath(out, joined(beside, "Settings"), kind);
}

UCFilePath &CUserEnvironment::GetFactoryDataPath(UCFilePath &out, const UCFilePath &settings, uint32_t kind) {
  const DataKind *k = findKind(kind);
  out = joined(settings, k ? k->factory : nullptr);
  return out;
}

int CUserEnvironment::GetOldVersionDataPath(UCFilePath &out, uint32_t kind) const {
  if (m_oldDataFolder.IsEmpty() || !m_oldDataFolder.IsFolder()) return 0;
  const DataKind *k = findKind(kind);
  const UCFilePath p = joined(m_oldDataFolder, k ? k->older : nullptr);
  // UE_THUMB and others with a null older name arrive here as the old folder itself, which exists,
  // so they answer 1.
  if (!p.IsExistence()) return 0;
  out = p;
  return 1;
}

// Writes the file Init looks for. One that exists keeps its contents, from product to date, and is
// only hidden again.
int CUserEnvironment::WriteSettingsIni() {
  if (m_userDataFolder.IsEmpty() || !m_userDataFolder.IsFolder()) return 0;
  const UCFilePath ini = joined(m_userDataFolder, kSettingsIni);
  if (!ini.IsExistence()) {
    UCTime now;
    now.GetTime();
    char date[64] = {};
    now.FormatTime(date, sizeof date, 4);
    std::string text = "[Initialize]\r\nproduct=";
    text += kApplicationName;
    text += "\r\nversion=";
    text += kVersion;
    text += "\r\npath=";
    text += static_cast<const char *>(m_programFile);
    text += "\r\ndate=";
    text += date;
    std::string native;
    if (!ulPathToNative(ini, native)) return 0;
    // Written aside and moved into place, so a failure never leaves half a file.
    const std::string aside = native + ".new";
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    // A short write counts as failure, and fsync comes before the rename so that the new name does
    // not point at data still unwritten after a crash.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(aside.c_str(), native.c_str()) != 0) {
      unlink(aside.c_str());
      return 0;
    }
  }
  try {
    ini.SetHidden(1);
  } catch (const UCException &) {
  }
  return 1;
}

void CUserEnvironment::AddRecentPath(const UCFilePath &path) {
  // Linux paths tell letter case apart, so the texts are compared byte for byte.
  for (int i = 0; i < m_recentPaths.GetSize(); ++i) {
    if (std::strcmp(*m_recentPaths.GetAt(i), path) == 0) {
      // The pointer itself moves to the front, with nothing freed: adding C to A, B, C gives C, A,
      // B.
      UCFilePath *found = m_recentPaths.GetAt(i);
      m_recentPaths.RemoveAt(i);
      m_recentPaths.InsertAt(0, found);
      return;
    }
  }
  // Copied before the oldest entry is dropped, so a failed allocation leaves the list as it was.
  auto *copy = new UCFilePath(path);
  if (m_recentPaths.GetSize() >= kMaxRecentPaths) {
    delete m_recentPaths.GetAt(m_recentPaths.GetSize() - 1);
    m_recentPaths.RemoveAt(m_recentPaths.GetSize() - 1);
  }
  m_recentPaths.InsertAt(0, copy);
}

void CUserEnvironment::RenameRecentPath(const UCFilePath &from, const UCFilePath &to) {
  // With equal names the loop below would remove the very entry to be renamed.
  if (std::strcmp(from, to) == 0) return;
  for (int i = 0; i < m_recentPaths.GetSize(); ++i) {
    if (std::strcmp(*m_recentPaths.GetAt(i), from) != 0) continue;
    // Drops entries that already hold the new path, so it is listed once. Renaming A to B in B, X,
    // A removes index 0, moves i from 2 to 1 and ends with X, B. Going downwards keeps the indexes
    // still to be visited valid.
    for (int k = m_recentPaths.GetSize() - 1; k >= 0; --k)
      if (std::strcmp(*m_recentPaths.GetAt(k), to) == 0) {
        RemoveRecentPath(k);
        if (k < i) --i;
      }
    *m_recentPaths.GetAt(i) = to;
    return;
  }
}

void CUserEnvironment::RemoveRecentPath(int index) {
  if (index < 0 || index >= m_recentPaths.GetSize()) return;
  delete m_recentPaths.GetAt(index);
  m_recentPaths.RemoveAt(index);
}

void CUserEnvironment::DeleteSettingsFolders() {
  for (const char *name : {"Data", "InitialFolder", "PrefInfo", "Tool", "WindowPlacement"})
    deleteQuietly(joined(m_preferenceFolder, name), 1);
}

void CUserEnvironment::DeleteUserDataFolders(uint32_t kinds) {
  // UE_3DDATA, UE_BALLOONMATERIAL and UE_FRAMELINEMATERIAL must stay out of this list: they have
  // no user name, so GetUserDataPath would answer the whole user data folder for deletion.
  static constexpr uint32_t kOrder[] = {UE_TONE,     UE_TONERECORD,  UE_MATERIAL,    UE_GRAYSET,     UE_COLORSET,
                                        UE_TOOL,     UE_FILTER,      UE_DOWNLOAD,    UE_PAGE,        UE_TEXTSTYLE,
                                        UE_CUSTOMDATA, UE_SHORTCUT,  UE_BRUSHPATTERN, UE_ACTION,     UE_AUTOSCAN,
                                        UE_CHARACTERLIST, UE_TOOLSET, UE_THUMB,      UE_COLORGRADATION};
  for (uint32_t kind : kOrder) {
    if (!(kinds & kind)) continue;
    UCFilePath p;
    GetUserDataPath(p, kind, 1);
    deleteQuietly(p, 1);
  }
}

// Choice 3 clears the settings and the recent list; 0 to 2 become a mask of kinds. The choices are
// not reset afterwards, so a second call repeats the work.
void CUserEnvironment::ResetUserData() {
  if (m_resetChoices[3]) {
    DeleteSettingsFolders();
    for (int i = 0; i < m_recentPaths.GetSize(); ++i) delete m_recentPaths.GetAt(i);
    m_recentPaths.SetSize(0);
    deleteQuietly(joined(m_userDataFolder, "link.pff"), 0);
  }
  uint32_t bits = 0;
  if (m_resetChoices[0]) bits |= UE_TOOL;
  if (m_resetChoices[1]) bits |= UE_PAGE;
  if (m_resetChoices[2]) bits |= UE_THUMB;
  if (bits) {
    DeleteUserDataFolders(bits);
    // With the file gone, the next Init with INIT_USERDATA checks the three folders again.
    deleteQuietly(joined(m_userDataFolder, kSettingsIni), 0);
  }
}

// --- remembered dialog folders ---------------------------------------------------------------------

const char *CInitialFolder::KindName(int32_t kind) {
  static const char *const kNames[] = {"OpenDocument", "OpenImage", "SaveImage", "SaveStory",
                                       "SavePage",     "Import3DLT", "Export3DLT", "General"};
  // The names are parts of stored keys, in the order of the kind values; changing one loses the
  // folder remembered under it. A kind out of range gives an empty name.
  return kind >= 0 && kind < 8 ? kNames[kind] : "";
}

CInitialFolder::CInitialFolder(int32_t kind, const CUserEnvironment &environment)
    : m_kind(kind), m_filterIndex(1), m_folderChanged(0), m_environment(environment) {
  SetDefault();
  Load();
}

CInitialFolder::~CInitialFolder() {
  // An exception leaving a destructor would end the program.
  try {
    Save();
  } catch (const UCException &e) {
    std::fprintf(stderr, "the folder of a file dialog was not remembered (%d)\n", e.GetErrorCode());
  }
}

// Answers 1 only when the factory 3D folder exists for IMPORT_3DLT; other kinds take the default
// path and answer 0.
int CInitialFolder::SetDefault() {
  int found = 0;
  m_path.Empty();
  if (m_kind == IMPORT_3DLT) {
    m_environment.GetSystemDataPath(m_path, UE_3DDATA);
    found = m_path.IsFolder() ? 1 : 0;
  }
  if (!found) m_path.SetDefaultPath();
  m_filterIndex = 1;
  m_folderChanged = 0;
  return found;
}

void CInitialFolder::Load() {
  UCRegKey key;
  if (key.Open(m_environment.GetPreferenceFolder(), MakeRegKeyPath("InitialFolder", KindName(m_kind)),
               UCRegKey::kRead)) {
    UCFilePath path;
    if (key.GetValue(path, "InitialFolderPath")) m_path = path;
    int32_t index = 0;
    if (key.GetValue(index, "InitialFolderIndex")) m_filterIndex = index;
  }
  m_folderChanged = 0;
}

void CInitialFolder::SetPath(const UCFilePath &path) {
  m_path = path;
  m_folderChanged = 1;
}

void CInitialFolder::Save() {
  // The filter index is saved along with the folder, not by itself. If the key cannot be opened,
  // the flag stays set and a later Save tries again.
  if (!m_folderChanged) return;
  UCRegKey key;
  if (!key.Open(m_environment.GetPreferenceFolder(), MakeRegKeyPath("InitialFolder", KindName(m_kind)),
                UCRegKey::kWrite))
    return;
  key.SetValue(m_path, "InitialFolderPath");
  key.SetValue(m_filterIndex, "InitialFolderIndex");
  key.Close();
  m_folderChanged = 0;
}
