// The user's default text settings, kept as thirteen named values in the settings store, with the
// operations that push them into the words of a text; and the user's list of text styles, one numbered
// ".qxs" file per style in the user data folder of text styles.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class QVText;
class QVTextStyle;

class CTextSettingInfo {
 public:
  CTextSettingInfo();
  ~CTextSettingInfo();

  void SetDefault();
  // The settings folder of the text settings below the given preference root; the application's
  // preference folder when none is given. A missing folder or key leaves the default.
  void Load(const UCFilePath *root = nullptr);
  // 1 when the values were written, 0 when the stored ones were all present and equal (or writing
  // failed, which leaves the stored values as they were).
  int Save(const UCFilePath *root = nullptr);
  static int IsVerticalStyle(const UCFilePath *root = nullptr);

  // The size all unmarked words share; 0 when two differ or every word is marked.
  int GetCommonFontSize(const QVText &text, double &size) const;
  // Each answers whether a word changed; marked words (line breaks) are left alone.
  static int SetFontName(QVText &text, const char *name);
  static int SetFontSize(QVText &text, double size);
  static int SetWordGap(QVText &text, double gap);
  static int SetLineGap(QVText &text, double gap);
  static void ModifyWordStyle(QVText &text, uint32_t set, uint32_t clear);

  uint32_t m_style = 0;
  UCString m_fontName;
  double m_fontSize = 0;
  double m_wordGap = 0;
  double m_lineGap = 0;
  double m_linePercent = 0;
  double m_whiteEdgeWidth = 0;
  int32_t m_styleIndex = 0;
  int32_t m_useTextStyle = 0;
  int32_t m_autoAssignFont = 0;
  int32_t m_whiteEdgePreview = 0;
  int32_t m_ctrlSpace = 0;
  int32_t m_showInputField = 0;
};

class CTextStyleList {
 public:
  CTextStyleList() = default;
  ~CTextStyleList();
  CTextStyleList(const CTextStyleList &) = delete;
  CTextStyleList &operator=(const CTextStyleList &) = delete;

  // From the style files of the folder (the user's text style folder when none is given, created when
  // missing); one default style when none could be read. The preference root is the text settings'.
  void Load(const UCFilePath *folder = nullptr, const UCFilePath *settingsRoot = nullptr);
  // Writes every style but the UCS ones to fresh numbered files and only then deletes the files that
  // were there, so a failed save keeps the old files; on a failure the files written are deleted and
  // the error passed on.
  void SaveAll(int freeAfterwards, const UCFilePath *folder = nullptr);

  int GetCount() const { return m_styles.GetSize(); }
  QVTextStyle *GetAt(int index) const;
  // Takes ownership.
  void Add(QVTextStyle *style) { m_styles.Add(style); }
  int FindByName(const char *name) const;
  void Remove(QVTextStyle *style);
  void DeleteAll();

  // The user's text style folder, created when asked.
  static UCFilePath DefaultFolder(int create);

 private:
  UCTArray<QVTextStyle *> m_styles;
};
