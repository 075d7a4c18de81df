// The settings of a new folder around a run of layers: plain, with a compressed preview, or a frame
// folder fitted to the contents or to the page.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class CCommandLayerFolderringData : public CCommandDataBase {
 public:
  CCommandLayerFolderringData();

  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  double resolution = 600;
  int32_t bitCount = 2;
  int32_t compress = 1;
  int32_t frameArea = 1;
  int32_t frame = 0;
  UCLength space;
  UCString name;
};
