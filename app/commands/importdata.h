// The records of an imported image: its placement and layer filters, the settings of the image file
// import and of a Photoshop file, and the line and tone conversion of a photo.
#pragma once

#include <cstdint>

#include "app/commands/layerrecords.h"
#include "app/windows/importsettings.h"
#include "core/layers/qvlayerfilterdata.h"
#include "core/layers/qvlayoutinfo.h"

class CCommandFileImportData : public CCommandTransformData {
 public:
  CCommandFileImportData();
  int32_t IsEmpty() const override { return 0; }
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t filterEnabled[8];
  QVLayerFilterData filters[8];

 protected:
  // The sections after the transform's and the filters: each class adds its own.
  virtual void WriteTail(UCArchive &) {}
  virtual void ReadTail(UCArchive &) {}
  // Reads the whole form into the record; a damaged form raises and leaves it half read, so callers
  // read into a copy.
  void ReadForm(UCArchive &ar);
  // Reads a section that must lie in the bytes left; the body may test GetRemainingSectionSize.
  template <class Body>
  static void ReadSection(UCArchive &ar, Body &&body);
};

class CCommandFileImportImageFileData : public CCommandFileImportData {
 public:
  CCommandFileImportImageFileData();
  int32_t GetTextCount() const override { return 4; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  IMPORTIMAGE_SETTINGS settings;
  double pageResolution = 600.0;

 protected:
  void WriteTail(UCArchive &ar) override;
  void ReadTail(UCArchive &ar) override;
};

class CCommandFileImportPSDData : public CCommandFileImportImageFileData {
 public:
  int32_t GetTextCount() const override { return isReadImage ? 4 : 0; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t isReadImage = 0;

 protected:
  void WriteTail(UCArchive &ar) override;
  void ReadTail(UCArchive &ar) override;
};

class CCommandFile2DLTData : public CCommandFileImportData {
 public:
  CCommandFile2DLTData();
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  _IMPORT2DLTINFO info;

 protected:
  void WriteTail(UCArchive &ar) override;
  void ReadTail(UCArchive &ar) override;
};
