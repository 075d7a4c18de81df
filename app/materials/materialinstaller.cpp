/*
 * Copies what the material installer needs out of the live application into one plain struct,
 * turns it into KEY=VALUE arguments, spawns the installer and ends this process. The checks for
 * the installer's file and for the path length come before the question and the shutdown, so a
 * start that they rule out costs the person nothing. Nothing is read from the application once the
 * quit callback has run; whatever the arguments need must be in the struct by then.
 */
#include "app/materials/materialinstaller.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/introduction.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucalert.h"
#include "core/documents/qvmain.h"

extern char **environ;

namespace {

// "/opt/qv/bin/" becomes "/opt/qv/bin", while "/" and an empty string come back unchanged because
// the loop keeps at least one character.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string nativeOf(const UCFilePath &path) {
  char buffer[4 * MAX_PATH] = "";
  path.GetNativePath(buffer);
  return withoutTrailingSlash(buffer);
}

// Characters, not bytes: a UTF-8 sequence counts once.
size_t characters(const std::string &utf8) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 add 1.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

int alert(uint32_t id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  return a.doAlert(nullptr);
}

// A kind past the table gives an empty word: the argument stays in the list as "APP_GRADE=" and
// the later ones keep their positions.
const char *editionWord(uint32_t kind) {
  static const char *const kWords[] = {"VO", "ZEL", "SPRIG", "TWIG"};
  return kind < 4 ? kWords[kind] : "";
}

const char *languageWord(int32_t kind) {
  static const char *const kWords[] = {"JAPANESE", "ENGLISH", "KOREAN", "SIMPLIFIED_CHINESE", "TRADITIONAL_CHINESE"};
  return kind >= 0 && kind < 5 ? kWords[kind] : "";
}

}  // namespace

std::string MaterialManagerPath(const std::string &programFolder) {
  const std::string folder = withoutTrailingSlash(programFolder);
  return (folder == "/" ? "" : folder) + "/swatchloader";
}

std::vector<std::string> MaterialManagerArguments(const MATERIALMANAGERSTART &s) {
  const std::string folder = withoutTrailingSlash(s.programFolder);
  // The folder holding the program's folder; a program in the root passes the root itself.
  std::string install = folder;
  const size_t slash = folder.rfind('/');
  // "/opt/qv/bin" gives "/opt/qv", and "/bin" has its only slash at 0 and gives "/". A folder
  // without a slash is passed as it is.
  if (folder != "/" && slash != std::string::npos) install = slash == 0 ? "/" : folder.substr(0, slash);
  std::vector<std::string> a = {
      "RUN_MODE=RUN_MANAGER",
      "APP_NAME=Quillvessel",
      "APP_VERSION=" + s.version,
      std::string("APP_GRADE=") + editionWord(s.editionKind),
      std::string("APP_LANGUAGE=") + languageWord(s.languageKind),
      "APP_PATH=" + withoutTrailingSlash(s.programFile),
      "INSTALL_PATH=" + install,
  };
  if (s.hasPreferences) {
    a.push_back("USER_DATA_PATH=" + withoutTrailingSlash(s.userDataFolder));
    if (s.memoryFolderSetting == 1) a.push_back("VMEMORY_PATH=" + withoutTrailingSlash(s.memoryFolderPath));
    if (s.memoryAllocateProcess == 1) a.push_back("VMEMORY_PERCENT=" + std::to_string(s.memoryAllocatePercent));
  }
  return a;
}

void StartMaterialManagerWith(const MATERIALMANAGERSTART &start, int ask, const std::function<int()> &quit) {
  const std::string installer = MaterialManagerPath(start.programFolder);
  struct stat st{};
  // Only the kind of file is checked here; one that may not be executed passes and is reported by
  // the spawn.
  if (stat(installer.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    alert(kAlertInstallerMissing);
    return;
  }
  if (characters(withoutTrailingSlash(start.programFile)) > static_cast<size_t>(kMaterialManagerPathLimit)) {
    alert(kAlertProgramPathTooLong);
    return;
  }
  if (ask) {
    if (alert(kAlertStartInstaller) != IDYES) return;
    if (!quit || !quit()) return;
  }
  // One argument per KEY=VALUE and no shell between: a quote or a blank in a path stays in its value.
  std::vector<std::string> words = MaterialManagerArguments(start);
  // The pointers lead into installer and words, so neither may change or go away before
  // posix_spawn returns. The closing null marks the end of the list.
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(installer.c_str()));
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, installer.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    alert(kAlertInstallerMissing);
    // After a shutdown there is no program left to go on with.
    if (!ask) return;
    std::exit(0);
  }
  std::exit(0);
}

void StartMaterialManager(int ask) {
  MATERIALMANAGERSTART s;
  CBaseApp *app = GetApp();
  if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr) {
    s.programFolder = nativeOf(env->GetProgramFolder());
    s.programFile = nativeOf(env->GetProgramFile());
    s.userDataFolder = nativeOf(env->GetUserDataFolder());
  }
  if (QVMain *main = QVMain::GetMain()) {
    s.editionKind = main->GetEditionKind();
    s.languageKind = main->GetLanguageKind();
  }
  if (CAppPreference *pref = app ? app->GetPreferences() : nullptr) {
    s.hasPreferences = 1;
    s.memoryFolderSetting = pref->m_memoryFolderSetting;
    s.memoryFolderPath = nativeOf(pref->m_memoryFolderPath);
    s.memoryAllocateProcess = pref->m_memoryAllocateProcess;
    s.memoryAllocatePercent = pref->m_memoryAllocatePercent;
  }
  UCString version;
  GetProductVersion(version);
  if (!version.IsEmpty()) s.version = static_cast<const char *>(version);
  // Without an application the callback answers 0, so a start that asks stops there.
  StartMaterialManagerWith(s, ask, [app] { return app ? app->Quit() : 0; });
}
