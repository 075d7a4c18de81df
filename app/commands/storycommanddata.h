// The parameter records of the story commands that keep one: the close answer, the pages to insert,
// the ending and start words and the page setting of the crop-mark change.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvpageinfo.h"

// -1 no answer yet; 6 save the page before closing; 7 close without saving.
class CCommandStoryClosePageData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return answer == -1 ? 1 : 0; }
  int32_t GetTextCount() const override { return answer == -1 ? 0 : 1; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t answer = -1;
};

class CCommandStoryInsertSelectData : public CCommandDataBase {
 public:
  int32_t GetTextCount() const override { return 6; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  QVPageInfo pageInfo;
  int32_t count = 1;
  int32_t before = 1;  // 1 in front of the first selected entry, 0 after it
  UCFilePath templatePath;
};

class CCommandStoryEndingStartData : public CCommandDataBase {
 public:
  CCommandStoryEndingStartData();
  int32_t GetTextCount() const override { return 2; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t ending;
  int32_t start;
};

class CCommandStoryChangeTombowData : public CCommandDataBase {
 public:
  int32_t GetTextCount() const override { return 5; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  QVPageInfo pageInfo;
};
