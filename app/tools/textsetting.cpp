/*
 * Holds the text defaults, writes single values into the words of a text, and loads and saves the
 * text styles as files in a folder. A settings object fills itself with defaults, then overlays
 * what the store has; saving first compares and then writes the whole set. The style list owns the
 * styles it points to. Its load ends by checking the stored style index against the number of
 * styles now in the list, so the list depends on the settings but not the other way round.
 */
#include "app/tools/textsetting.h"

#include <vector>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/file/ucfindfile.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextstyle.h"
#include "core/text/qvtextword.h"

namespace {

// The default contains the vertical bit: 0x200010 & 0x10 is 0x10, so fresh settings are vertical.
constexpr uint32_t kDefaultStyle = 0x200010;
constexpr uint32_t kVerticalBit = 0x10;
constexpr uint32_t kMarkedWord = QVTEXTWORD_RETURN;
constexpr int kDefaultStyleName = 4007;
constexpr const char *kStyleExtension = "qxs";

// A given root is used without touching the application. With no root, a missing application or
// user environment gives 0, which leaves Load with its defaults and makes Save answer 0.
int openSettings(UCRegKey &key, const UCFilePath *root, uint16_t mode) {
  if (root) return key.Open(*root, MakeRegKeyPath("Data", "TextSettingInfo"), mode);
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  return env && key.Open(env->GetPreferenceFolder(), MakeRegKeyPath("Data", "TextSettingInfo"), mode);
}

// The application's list comes first and the one held by QVMain is the fallback. The result may be
// null, so callers must check it.
UCWFontList *fontList() {
  if (CBaseApp *app = GetApp())
    if (UCWFontList *fonts = app->GetFontList()) return fonts;
  QVMain *main = QVMain::GetMain();
  return main ? main->m_fontList : nullptr;
}

// Falls through three sources: the product face, the default text face, then string 10000. The
// name stays empty if there is no QVMain or it has no string resource.
UCString defaultFontName() {
  const UCWFontList *fonts = fontList();
  if (fonts && fonts->HasProductFonts()) return "Quillvessel-PGA";
  if (fonts && fonts->HasDefaultTextFont()) return UCWFontList::DefaultTextFace();
  UCString face;
  QVMain *main = QVMain::GetMain();
  if (main && main->GetStringResource()) main->GetStringResource()->LoadStringA(face, 10000);
  return face;
}

// A missing key counts as different even when the value equals T{}: a gap of 0 with no stored gap
// gives false, so Save still writes it. Doubles are compared exactly.
template <class T>
bool storedEquals(UCRegKey &key, const char *label, const T &value) {
  T stored{};
  return key.GetValue(stored, label) && stored == value;
}

bool isStyleFile(UCFindFile &find) {
  if (find.IsParentFolder() || find.IsFolder() || find.IsHidden()) return false;
  return find.GetFilePath().IsExtensionFile(kStyleExtension) != 0;
}

// Gathers the paths before anything is done with them, so callers can create or delete files
// without disturbing the folder walk. An empty or unreadable folder gives an empty vector.
std::vector<UCFilePath> styleFiles(const UCFilePath &folder) {
  std::vector<UCFilePath> out;
  UCFindFile find;
  if (!find.First(folder)) return out;
  do {
    if (isStyleFile(find)) out.push_back(find.GetFilePath());
  } while (find.Next());
  return out;
}

}  // namespace

// ---- the text settings

CTextSettingInfo::CTextSettingInfo() { SetDefault(); }

CTextSettingInfo::~CTextSettingInfo() = default;

void CTextSettingInfo::SetDefault() {
  m_style = kDefaultStyle;
  // Face and size are looked up on each call, so the defaults depend on the fonts and the QVMain
  // present at that moment.
  m_fontName = defaultFontName();
  m_fontSize = QVMain::GetDefaultFontSize();
  m_wordGap = 0;
  m_lineGap = 0;
  m_linePercent = 100;
  m_whiteEdgeWidth = 0.1;
  m_styleIndex = 0;
  m_useTextStyle = 0;
  m_autoAssignFont = 1;
  m_whiteEdgePreview = 0;
  m_ctrlSpace = 1;
  m_showInputField = 0;
}

void CTextSettingInfo::Load(const UCFilePath *root) {
  // Clearing to defaults first keeps values of an earlier load from surviving where this store has
  // no key.
  SetDefault();
  UCRegKey key;
  if (!openSettings(key, root, UCRegKey::kRead)) return;
  key.GetValue(m_style, "TextSettingStyle");
  key.GetValue(m_fontName, "TextSettingFontName");
  key.GetValue(m_fontSize, "TextSettingFontSize");
  key.GetValue(m_wordGap, "TextSettingWordGap");
  key.GetValue(m_lineGap, "TextSettingLineGap");
  key.GetValue(m_linePercent, "TextSettingLinePercent");
  key.GetValue(m_whiteEdgeWidth, "TextSettingWhiteEdgeWidth");
  key.GetValue(m_styleIndex, "TextSettingStyleIndex");
  key.GetValue(m_useTextStyle, "TextSettingUseTextStyle");
  key.GetValue(m_autoAssignFont, "TextSettingAutoAssignQVFont");
  key.GetValue(m_whiteEdgePreview, "TextSettingWhiteEdgePreview");
  key.GetValue(m_ctrlSpace, "TextSettingCtrlSpace");
  key.GetValue(m_showInputField, "TextSettingShowInputField");
}

int CTextSettingInfo::Save(const UCFilePath *root) {
  {
    // The block ends the life of the reading key before the same place is opened for writing. The
    // chain stops at the first missing or differing value, and one such value is enough to have
    // the full set written.
    UCRegKey key;
    if (openSettings(key, root, UCRegKey::kRead) && storedEquals(key, "TextSettingStyle", m_style) &&
        storedEquals(key, "TextSettingFontName", m_fontName) && storedEquals(key, "TextSettingFontSize", m_fontSize) &&
        storedEquals(key, "TextSettingWordGap", m_wordGap) && storedEquals(key, "TextSettingLineGap", m_lineGap) &&
        storedEquals(key, "TextSettingLinePercent", m_linePercent) &&
        storedEquals(key, "TextSettingWhiteEdgeWidth", m_whiteEdgeWidth) &&
        storedEquals(key, "TextSettingStyleIndex", m_styleIndex) &&
        storedEquals(key, "TextSettingUseTextStyle", m_useTextStyle) &&
        storedEquals(key, "TextSettingAutoAssignQVFont", m_autoAssignFont) &&
        storedEquals(key, "TextSettingWhiteEdgePreview", m_whiteEdgePreview) &&
        storedEquals(key, "TextSettingCtrlSpace", m_ctrlSpace) &&
        storedEquals(key, "TextSettingShowInputField", m_showInputField))
      return 0;
  }
  try {
    UCRegKey key;
    if (!openSettings(key, root, UCRegKey::kWrite)) return 0;
    key.SetValue(m_style, "TextSettingStyle");
    key.SetValue(m_fontName.GetStr(), "TextSettingFontName");
    key.SetValue(m_fontSize, "TextSettingFontSize");
    key.SetValue(m_wordGap, "TextSettingWordGap");
    key.SetValue(m_lineGap, "TextSettingLineGap");
    key.SetValue(m_linePercent, "TextSettingLinePercent");
    key.SetValue(m_whiteEdgeWidth, "TextSettingWhiteEdgeWidth");
    key.SetValue(m_styleIndex, "TextSettingStyleIndex");
    key.SetValue(m_useTextStyle, "TextSettingUseTextStyle");
    key.SetValue(m_autoAssignFont, "TextSettingAutoAssignQVFont");
    key.SetValue(m_whiteEdgePreview, "TextSettingWhiteEdgePreview");
    key.SetValue(m_ctrlSpace, "TextSettingCtrlSpace");
    key.SetValue(m_showInputField, "TextSettingShowInputField");
    // Closing inside the try turns an exception from Close into the 0 result as well.
    key.Close();
  } catch (...) {
    // The stored values stay as they were.
    return 0;
  }
  return 1;
}

// Reads the one stored key and never consults the defaults. With nothing stored the answer is 0,
// although a default settings object has the vertical bit; after that object is saved the answer
// becomes 1.
int CTextSettingInfo::IsVerticalStyle(const UCFilePath *root) {
  UCRegKey key;
  uint32_t style = 0;
  if (!openSettings(key, root, UCRegKey::kRead) || !key.GetValue(style, "TextSettingStyle")) return 0;
  return (style & kVerticalBit) ? 1 : 0;
}

int CTextSettingInfo::GetCommonFontSize(const QVText &text, double &size) const {
  // A text without words has no size of its own, so the size of these settings answers for it.
  if (text.GetWordCount() == 0) {
    size = m_fontSize;
    return 1;
  }
  bool any = false;
  for (int i = 0; i < text.GetWordCount(); ++i) {
    const QVTextWord *w = text.GetWord(i);
    if (w->GetStyle() & kMarkedWord) continue;
    // The output parameter doubles as the size to compare with, and the flag keeps the caller's
    // initial value from being read. Sizes 12, 12, 9 pass the first two words and end at the third
    // with 0.
    if (any && w->GetFontSize() != size) {
      size = 0;
      return 0;
    }
    size = w->GetFontSize();
    any = true;
  }
  if (!any) size = 0;
  return any ? 1 : 0;
}

int CTextSettingInfo::SetFontName(QVText &text, const char *name) {
  const UCString wanted = name ? name : "";
  int changed = 0;
  for (int i = 0; i < text.GetWordCount(); ++i) {
    QVTextWord *w = text.GetWord(i);
    // A word that already has the face is passed over whole, so its unknown-font flag is not
    // worked out again.
    if ((w->GetStyle() & kMarkedWord) || w->GetFontName() == wanted) continue;
    w->SetFontName(wanted);
    // Asked after the new name is set, so that the answer concerns the new face and not the old
    // one.
    w->SetUseUnknownFont(w->IsInstalledFont() ? 0 : 1);
    changed = 1;
  }
  return changed;
}

int CTextSettingInfo::SetFontSize(QVText &text, double size) {
  int changed = 0;
  for (int i = 0; i < text.GetWordCount(); ++i) {
    QVTextWord *w = text.GetWord(i);
    if ((w->GetStyle() & kMarkedWord) || w->GetFontSize() == size) continue;
    w->SetFontSize(size);
    changed = 1;
  }
  return changed;
}

int CTextSettingInfo::SetWordGap(QVText &text, double gap) {
  int changed = 0;
  for (int i = 0; i < text.GetWordCount(); ++i) {
    QVTextWord *w = text.GetWord(i);
    if ((w->GetStyle() & kMarkedWord) || w->GetWordGap() == gap) continue;
    w->SetWordGap(gap);
    changed = 1;
  }
  return changed;
}

int CTextSettingInfo::SetLineGap(QVText &text, double gap) {
  // The word count is tested first, so a text without words ends here with nothing changed.
  const int lines = text.GetWordCount() ? text.GetLineCount() : 0;
  if (lines <= 0) return 0;
  int changed = 0;
  // The last line has no gap after it; a single line keeps none at all.
  if (lines == 1) {
    // The answer tells whether a gap was really taken away: with 4 stored and 7 asked, the gap
    // becomes 0 and the result is 1.
    changed = text.GetLineGap(0) != 0;
    text.SetLineGap(0, 0);
    return changed;
  }
  for (int i = 0; i < lines - 1; ++i) {
    if (text.GetLineGap(i) == gap) continue;
    text.SetLineGap(i, gap);
    changed = 1;
  }
  return changed;
}

void CTextSettingInfo::ModifyWordStyle(QVText &text, uint32_t set, uint32_t clear) {
  for (int i = 0; i < text.GetWordCount(); ++i) {
    QVTextWord *w = text.GetWord(i);
    if (w->GetStyle() & kMarkedWord) continue;
    // Clearing happens before setting, so a bit named in both masks ends up set. Style 0x60 with
    // set 0x10 and clear 0x30 becomes 0x40, then 0x50.
    w->SetStyle(set | (w->GetStyle() & ~clear));
  }
}

// ---- the text styles

CTextStyleList::~CTextStyleList() { DeleteAll(); }

// Gives an empty path when there is no application or user environment; Load tests for that before
// creating the folder.
UCFilePath CTextStyleList::DefaultFolder(int create) {
  UCFilePath folder;
  CBaseApp *app = GetApp();
  if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr) env->GetUserDataPath(folder, UE_TEXTSTYLE, create);
  return folder;
}

// An index outside the list gives null. The list keeps ownership of what is returned.
QVTextStyle *CTextStyleList::GetAt(int index) const {
  return index >= 0 && index < m_styles.GetSize() ? m_styles[index] : nullptr;
}

// Searches from the end, so among equal names the last one wins: "a", "b", "a" gives 2 for "a". A
// null name looks for a style with an empty name.
int CTextStyleList::FindByName(const char *name) const {
  const UCString wanted = name ? name : "";
  for (int i = m_styles.GetSize() - 1; i >= 0; --i)
    if (m_styles[i]->GetName() == wanted) return i;
  return -1;
}

// Compares pointers, not names, and also frees the style, so the caller's pointer must not be used
// afterwards. A pointer that is not in the list is left alone.
void CTextStyleList::Remove(QVTextStyle *style) {
  for (int i = m_styles.GetSize() - 1; i >= 0; --i) {
    if (m_styles[i] != style) continue;
    delete style;
    m_styles.RemoveAt(i);
    return;
  }
}

void CTextStyleList::DeleteAll() {
  for (int i = m_styles.GetSize() - 1; i >= 0; --i) delete m_styles[i];
  // The array must be emptied too, or the destructor would delete the same pointers a second time.
  m_styles.SetSize(0);
}

void CTextStyleList::Load(const UCFilePath *folderGiven, const UCFilePath *settingsRoot) {
  DeleteAll();
  UCString defaultName;
  defaultName.LoadStringA(kDefaultStyleName);
  try {
    UCFilePath folder = folderGiven ? *folderGiven : DefaultFolder(1);
    if (!folder.IsEmpty() && !folder.IsExistence()) folder.CreateFolder2();
    for (UCFilePath path : styleFiles(folder)) {
      // Until Add succeeds in reading order, the list does not know this object, so the inner
      // handler has to free it itself.
      auto *style = new QVTextStyle;
      try {
        style->OnOpenDocument(path);
      } catch (...) {
        // A damaged style file is skipped; the others still load.
        delete style;
        continue;
      }
      m_styles.Add(style);
    }
    // After a normal return the list therefore holds at least one style.
    if (m_styles.GetSize() == 0) {
      auto *style = new QVTextStyle;
      style->SetName(defaultName);
      m_styles.Add(style);
    } else if (m_styles.GetSize() > 1) {
      m_styles.Sort([](QVTextStyle *a, QVTextStyle *b) { return QVTextStyle::SortOrder(a, b); });
    }
  } catch (...) {
    // A failure beyond a single file leaves an empty list instead of a partial one.
    DeleteAll();
    throw;
  }
  CTextSettingInfo settings;
  settings.Load(settingsRoot);
  // An index equal to the count is already past the end. The full load beforehand matters because
  // Save writes the other values along with the corrected index.
  if (settings.m_styleIndex >= m_styles.GetSize()) {
    settings.m_styleIndex = 0;
    settings.Save(settingsRoot);
  }
}

void CTextStyleList::SaveAll(int freeAfterwards, const UCFilePath *folderGiven) {
  UCFilePath folder = folderGiven ? *folderGiven : DefaultFolder(1);
  if (!folder.IsExistence()) folder.CreateFolder2();
  // The new files take the next free numbers beside the old ones, which go only once all are written.
  const std::vector<UCFilePath> old = styleFiles(folder);
  std::vector<UCFilePath> written;
  try {
    int order = 0;
    for (int i = 0; i < m_styles.GetSize(); ++i) {
      QVTextStyle *style = m_styles[i];
      if (style->IsUCS() == 1) continue;
      // The order is the position among the styles written, so skipped ones leave no hole: orders
      // 1, 3, 5 become 0, 1, 2. This also changes the styles in memory.
      style->SetOrder(order);
      UCFilePath path;
      path.GetSequencialFilePath(folder, 4, kStyleExtension, nullptr);
      // Noted before the save, so that a file left half written by a failure is deleted as well.
      written.push_back(path);
      style->OnSaveDocument(&path);
      ++order;
    }
  } catch (...) {
    for (const UCFilePath &path : written) {
      try {
        // The save may have failed before the file came into being. Errors here are swallowed so
        // that the remaining files are still tried and the first error is the one passed on.
        if (path.IsExistence()) path.Delete();
      } catch (...) {
      }
    }
    throw;
  }
  for (const UCFilePath &path : old) {
    try {
      path.Delete();
    } catch (...) {
      // A stale file that cannot go is read again next time; the styles themselves are saved.
    }
  }
  // Reached only after a successful save; a failed one leaves the styles in memory.
  if (freeAfterwards) DeleteAll();
}
