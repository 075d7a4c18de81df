// The records of select-paint and of pattern-tone registration, and the record with which placing a
// tone from the material library is recorded.
#pragma once

#include <cstdint>
#include <memory>

#include "app/commands/commanddata.h"
#include "app/tools/brushparam.h"
#include "common/path/ucfilepath.h"
#include "core/tones/qvtone.h"

class CCommandEditSelectPaintData : public CCommandDataBase {
 public:
  CCommandEditSelectPaintData();
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t colourMode = 0;  // 0 mono, 1 gray, 2 colour
  int32_t paintKind = 0;
  int32_t monoColour = 0;  // 0 black, 1 white, 2 transparent
  int32_t grayPercent = 100;
  uint32_t colour = 0xFF000000u;
  int32_t colourTransparent = 0;
  int32_t useDrawingColour = 0;
  int32_t useFillOptions = 0;
  CFloodParam fill;
};

class CCommandEditRegistToneData : public CCommandDataBase {
 public:
  CCommandEditRegistToneData();
  int32_t IsEmpty() const override;
  int32_t GetTextCount() const override { return 2; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  UCString name;
  UCFilePath folder;
};

class CCommandExtraRegistToneData : public CCommandDataBase {
 public:
  CCommandExtraRegistToneData() : tone(std::make_unique<QVTone>()) {}
  CCommandExtraRegistToneData(const CCommandExtraRegistToneData &other)
      : CCommandDataBase(other), tone(std::make_unique<QVTone>(*other.tone)) {}
  CCommandExtraRegistToneData &operator=(const CCommandExtraRegistToneData &other) {
    CCommandDataBase::operator=(other);
    *tone = *other.tone;
    return *this;
  }
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override { return 3; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  std::unique_ptr<QVTone> tone;
};

// The user's tone folder.
UCFilePath DefaultToneFolder();
