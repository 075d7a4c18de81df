// A material pack's description: the enciphered "material.inf" beside the pack's "Material" folder, or
// what the installer knows of an older disc without one.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "swatchloader/shared/mtarrays.h"

struct MATERIALINFO {
  UCFilePath root;
  UCString volumeLabel;
  UCString uniqueId;
  UCString title;
  UCString minimumVersion;
  MTStringArray languages;
  UCFilePath sourceFolder;
  int32_t olderDisc = 0;
  int32_t updater = 0;
  int32_t installed = 0;
};

// Bytes of the deciphered file before its text.
inline constexpr int MTDESCRIPTION_HEADER_SIZE = 113;
// A description file longer than this is no pack's.
inline constexpr int64_t MTDESCRIPTION_MAX_FILE = 64 * 1024;

class MTMaterialInfo {
 public:
  MTMaterialInfo();
  MTMaterialInfo(const MTMaterialInfo &) = delete;
  MTMaterialInfo &operator=(const MTMaterialInfo &) = delete;
  virtual ~MTMaterialInfo();

  // Deciphers and reads the file; 0 on any failure, which is never raised.
  int ReadDescriptionFile(const UCFilePath &path);
  // 1 when the text's first line is "MATERIAL_START".
  int ParseDescription(int length, const char *text);

  MATERIALINFO *Get() const { return m_info; }
  // Hands the description over to the caller, who deletes it.
  MATERIALINFO *Detach();

  // The key that description files are enciphered with: the installer's setting "PackKey", else the
  // key every pack is made with.
  static void GetPackKey(UCString &out);

 private:
  MATERIALINFO *m_info;
};
