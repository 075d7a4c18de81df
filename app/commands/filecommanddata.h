// The parameter records of the document file commands: a new page's description, the document to open
// and the close answer.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "app/commands/storycommanddata.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvpagedocument.h"

class CCommandFileNewPageData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 6; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;
  // The values the new-page dialog showed last.
  void LoadRemembered();

  NEWPAGEINFO info;
};

class CCommandFileOpenData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return path.IsEmpty() ? 1 : 0; }
  int32_t GetTextCount() const override { return path.IsEmpty() ? 0 : 1; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  UCFilePath path;
};

// The same answer record as closing a story page: -1 none, 6 saved on closing, 7 closed unsaved.
using CCommandFileCloseData = CCommandStoryClosePageData;
