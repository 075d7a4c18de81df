#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/shell/baseapp.h"
#include "app/shell/testsupport/shellhome.h"

namespace {

// A home with this program installed in new/ (its entry in the system's applications), a copy once
// installed in old/ whose program is gone but whose entry the user still has, and another program.
class AssociationHome {
 public:
  AssociationHome() {
    const char *dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs) m_dirs = dirs;
    m_hadDirs = dirs != nullptr;
    setenv("XDG_DATA_DIRS", (home.Root() + "/system").c_str(), 1);
    program = home.Root() + "/new/bin/QV_Sprig";
    Executable(program);
    Executable(home.Root() + "/other/bin/viewer");
    Executable(home.Root() + "/kept/bin/QV_Sprig");
    Entry(home.Root() + "/system/applications/quillvessel.desktop", program);
    Entry(home.Data() + "/applications/userapp-QV_Sprig-old.desktop", home.Root() + "/old/bin/QV_Sprig");
    Entry(home.Data() + "/applications/viewer.desktop", home.Root() + "/other/bin/viewer");
    Entry(home.Data() + "/applications/kept.desktop", home.Root() + "/kept/bin/QV_Sprig");
  }
  ~AssociationHome() {
    if (m_hadDirs) {
      setenv("XDG_DATA_DIRS", m_dirs.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_DIRS");
    }
  }
  static void Executable(const std::string &path) {
    ShellHome::WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), 0755);
  }
  static void Entry(const std::string &path, const std::string &program) {
    ShellHome::WriteFile(path, "[Desktop Entry]\nType=Application\nName=X\nExec=\"" + program + "\" %F\n");
  }
  std::string List() const { return home.Config() + "/mimeapps.list"; }

  ShellHome home;
  std::string program;

 private:
  std::string m_dirs;
  bool m_hadDirs = false;
};

std::string Defaults(const std::string &story, const std::string &page) {
  return "[Added Associations]\napplication/x-quillvessel-page=viewer.desktop;\n\n[Default Applications]\n"
         "text/plain=viewer.desktop;\napplication/x-quillvessel-story=" + story +
         "\napplication/x-quillvessel-page=" + page + "\n";
}

TEST(FileAssociations, OnlyDefaultsLeftByALostCopyPointAtThisOne) {
  struct Row {
    const char *what;
    std::string before;  // empty: no list
    int repaired;
    std::string after;
  };
  const std::string lost = "userapp-QV_Sprig-old.desktop;", own = "quillvessel.desktop;";
  const Row rows[] = {
      {"no defaults", "", 0, ""},
      {"the types have no default", "[Default Applications]\ntext/plain=viewer.desktop;\n", 0,
       "[Default Applications]\ntext/plain=viewer.desktop;\n"},
      {"a removed copy", Defaults(lost, lost + "viewer.desktop;"), 1, Defaults(own, own + "viewer.desktop;")},
      {"another program, and a removed copy", Defaults("viewer.desktop;", lost), 1, Defaults("viewer.desktop;", own)},
      {"another program", Defaults("viewer.desktop;", "viewer.desktop;"), 0,
       Defaults("viewer.desktop;", "viewer.desktop;")},
      {"another copy that is still there", Defaults("kept.desktop;", "kept.desktop;"), 0,
       Defaults("kept.desktop;", "kept.desktop;")},
      {"an entry nobody has", Defaults("gone.desktop;", "gone.desktop;"), 0, Defaults("gone.desktop;", "gone.desktop;")},
      {"this program", Defaults(own, own), 0, Defaults(own, own)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    AssociationHome h;
    if (!row.before.empty()) ShellHome::WriteFile(h.List(), row.before);
    EXPECT_EQ(RepairFileAssociations(h.program.c_str()), row.repaired);
    EXPECT_EQ(ShellHome::ReadFile(h.List()), row.after);
  }
}

TEST(FileAssociations, ACopyThatIsNotInstalledWritesNothing) {
  AssociationHome h;
  const std::string before = Defaults("userapp-QV_Sprig-old.desktop;", "userapp-QV_Sprig-old.desktop;");
  ShellHome::WriteFile(h.List(), before);
  // Started from its build folder: no desktop entry starts it.
  const std::string unlisted = h.home.Root() + "/build/app/QV_Sprig";
  AssociationHome::Executable(unlisted);
  EXPECT_EQ(RepairFileAssociations(unlisted.c_str()), 0);
  EXPECT_EQ(ShellHome::ReadFile(h.List()), before);
}

}  // namespace
