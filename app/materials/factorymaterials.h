// The standard set of tones and materials the program ships in its factory folders: dot screens by
// line count, line, cross, gradation, sand and pattern tones, balloon materials and frame-line
// materials. The build makes them with the same writers the program reads them back with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/path/ucfilepath.h"

class QVTone;

// One factory tone: where it lies below the tone folder and the parameters it is made from.
struct FACTORYTONE {
  std::string folder;
  std::string file;
  int32_t toneType = 1;
  int32_t screeningType = 1;
  double line = 60.0;
  int32_t density = 30;
  int32_t angle = 45;
  int32_t noiseSize = 0;  // sand only
  double repeatSize = 0;  // gradations: centimetres of one run
  int32_t pattern = 0;    // pattern tones: which picture
};

// One factory balloon or frame-line material.
struct FACTORYMATERIAL {
  std::string folder;
  std::string name;
  std::string keywords;
  int32_t shape = 0;  // balloons: FACTORY_BALLOON_*; frame lines: the panel count
};

enum : int32_t {
  FACTORY_BALLOON_ROUND = 1,
  FACTORY_BALLOON_OVAL,
  FACTORY_BALLOON_RECTANGLE,
  FACTORY_BALLOON_CLOUD,
  FACTORY_BALLOON_FLASH,
  FACTORY_BALLOON_THOUGHT,
};

const std::vector<FACTORYTONE> &FactoryTones();
const std::vector<FACTORYMATERIAL> &FactoryBalloons();
const std::vector<FACTORYMATERIAL> &FactoryFrameLines();

// The tone the entry describes, named by its parameters.
void MakeFactoryTone(const FACTORYTONE &entry, QVTone &out);

// Each writes its part of the set below the folder, replacing what an earlier run wrote there. Errors
// of the writers are raised.
void WriteFactoryTones(const UCFilePath &toneFolder);
void WriteFactoryBalloons(const UCFilePath &balloonFolder);
void WriteFactoryFrameLines(const UCFilePath &frameLineFolder);
// The whole set below the factory settings folder ("Settings").
void WriteFactoryMaterials(const UCFilePath &settingsFolder);
