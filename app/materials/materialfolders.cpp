/*
 * Gathers the material library's folder paths from the application's user environment, or from a
 * replacement set held in one static slot. The set is built afresh on each request, so callers
 * hold copies that do not follow later changes. The other functions work on single folders: they
 * create and mark stores, test whether one path lies in another, and recognise a folder already
 * visited.
 */
#include "app/materials/materialfolders.h"

#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/materials/tonefolder.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/windows.h"

namespace {

std::unique_ptr<MaterialFolders> &Override() {
  static std::unique_ptr<MaterialFolders> folders;
  return folders;
}

// Trailing separators go so that "/a/Tone/" and "/a/Tone" compare equal; the size test keeps a
// lone "/" from becoming empty.
std::string Normalised(const UCFilePath &path) {
  UCString text;
  path.GetFullPath(text);
  std::string s = text.GetStr();
  while (s.size() > 1 && s.back() == UCFilePath::kSeparator) s.pop_back();
  return s;
}

}  // namespace

MaterialFolders GetMaterialFolders() {
  if (Override()) return *Override();
  MaterialFolders f;
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  // Without an application or environment every path stays as default-constructed.
  if (!env) return f;
  env->GetSystemDataPath(f.systemData, 0);
  env->GetSystemDataPath(f.factoryTone, UE_TONE);
  env->GetSystemDataPath(f.factoryMaterial, UE_MATERIAL);
  env->GetSystemDataPath(f.factoryBalloon, UE_BALLOONMATERIAL);
  env->GetSystemDataPath(f.factoryFrameLine, UE_FRAMELINEMATERIAL);
  env->GetUserDataPath(f.userTone, UE_TONE, 0);
  // Emptied on failure, so IsEmpty alone tells that there is no former store.
  if (!env->GetOldVersionDataPath(f.oldTone, UE_TONE)) f.oldTone.Empty();
  env->GetUserDataPath(f.userMaterial, UE_MATERIAL, 0);
  env->GetUserDataPath(f.toneRecord, UE_TONERECORD, 0);
  f.userDataRoot = env->GetUserDataFolder();
  f.preferenceRoot = env->GetPreferenceFolder();
  f.programFolder = env->GetProgramFolder();
  return f;
}

void SetMaterialFolders(const MaterialFolders *folders) {
  // The set is copied, so the caller's own may go away afterwards.
  Override() = folders ? std::make_unique<MaterialFolders>(*folders) : nullptr;
}

void EnsureMaterialFolder(const UCFilePath &folder) {
  if (folder.IsEmpty() || folder.IsExistence()) return;
  try {
    folder.CreateFolder();
  } catch (...) {
    // A store that cannot be made is simply missing; the callers ask whether it exists.
  }
}

void EnsureToneFolder(const UCFilePath &folder) {
  EnsureMaterialFolder(folder);
  // EnsureMaterialFolder swallows its failures, so existence is asked again before a marker is
  // written.
  if (folder.IsEmpty() || !folder.IsExistence()) return;
  CToneFolder marker(folder);
  // An existing descriptor is left untouched, which makes repeated calls harmless to it.
  if (marker.FindDescriptor()) return;
  UCFilePath descriptor(folder);
  descriptor.CatSubPath("tzw.fif");
  marker.SetDescriptorPath(descriptor);
  try {
    marker.Write();
  } catch (const UCException &) {
    // A folder that takes no marker stays a plain folder; the palette shows it as it is.
  }
}

int IsPathInFolder(const UCFilePath &path, const UCFilePath &folder) {
  if (path.IsEmpty() || folder.IsEmpty()) return 0;
  const std::string p = Normalised(path), f = Normalised(folder);
  if (p.size() < f.size()) return 0;
  if (p.compare(0, f.size(), f) != 0) return 0;
  // A whole component: ".../Tone2" is not inside ".../Tone".
  return p.size() == f.size() || p[f.size()] == UCFilePath::kSeparator || f == "/" ? 1 : 0;
}

int IsShowV3Folder() {
  UCRegKey key;
  int32_t on = 0;
  // If the key cannot be opened, the setting counts as off.
  if (key.Open(GetMaterialFolders().preferenceRoot, MakeRegKeyPath("Data", "MaterialPalette"), UCRegKey::kRead))
    key.GetValue(on, "ShowV3Folder");
  return on != 0;
}

int CEnteredFolders::Enter(const UCFilePath &folder) {
  // The file system names the folder in UTF-8; the path holds the program's own encoding.
  std::string native;
  struct stat st{};
  // stat follows symbolic links, so a link yields its target's device and inode and counts as that
  // same folder.
  if (!ulPathToNative(static_cast<const char *>(folder), native) || stat(native.c_str(), &st) != 0) return 0;
  return m_entered.insert({st.st_dev, st.st_ino}).second ? 1 : 0;
}

std::u16string WideText(const char *text) {
  if (!text || !*text) return std::u16string();
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<LPWSTR>(out.data()), n);
  // With length -1 the count includes the terminator: "abc" gives n = 4, and the string is cut
  // back to 3.
  out.resize(static_cast<size_t>(n - 1));
  return out;
}
