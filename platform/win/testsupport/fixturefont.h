// The font every text test draws with, so that golden images do not depend on the machine's fonts.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

// Registers the fixture font once under the face name "QvFixture" and answers a new font of that face
// (the caller deletes it), or null when the font file cannot be read.
inline HFONT qvTestFixtureFont(LONG height, LONG weight = FW_NORMAL) {
  static const char *family = [] {
    const char *root = std::getenv("QV_SOURCE_DIR");
    std::string path = std::string(root ? root : ".") + "/platform/win/testdata/DejaVuSansMono.ttf";
    const char *name = winDriverAddFont(path.c_str());
    if (name) winDriverSubstituteFace("QvFixture", name);
    return name;
  }();
  if (!family) return nullptr;
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, "QvFixture", LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}
