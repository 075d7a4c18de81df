// The rules of the page size pane without its controls: which standard size a page size is, and whether
// the numbers entered describe a page that can be made.
#pragma once

#include <cstdint>

#include "core/documents/qvpageinfo.h"

enum : int { PAGEPRESET_OTHER = 8, PAGEPRESET_COUNT = 9 };

struct PAGEPRESET {
  const char *text;  // null: a string of the program's table
  uint32_t textId;
  double widthMm, heightMm;
  int32_t paperType;
};
const PAGEPRESET &PagePreset(int index);

// The resolution the presets are matched at: 72 for an entry outside 72..1200, odd ones raised by 1.
int PresetResolution(int entered, int valid);
// The first preset both of whose sides lie within 1 mm of the size, else PAGEPRESET_OTHER.
int MatchPagePreset(const UCLength &width, const UCLength &height, int resolution);

enum : uint32_t {
  QVALERT_PAGE_FINISH_SMALLER_THAN_FRAME = 0x80800131,
  QVALERT_PAGE_FINISH_LARGER_THAN_PAGE = 0x80800132,
  QVALERT_PAGE_FRAME_OUTSIDE = 0x80800133,
  QVALERT_PAGE_TOO_FEW_PIXELS = 0x80800134,
  QVALERT_PAGE_NO_FRAME_LEFT = 0x80800135,
};

// What the fields hold when OK is pressed.
struct PAGEINPUTVALUES {
  int32_t resolution = 600;  // as the resolution field gives it, already within 72..1200
  int32_t colour = 1;        // 0 monochrome, 1 colour
  UCLength width, height;
  int32_t widthValid = 1, heightValid = 1;  // 0: the field put its nearer bound or its default in
  int32_t cropMarks = 0;
  int32_t byMargins = 0;
  UCLength finishWidth, finishHeight, bleed;
  UCLength frameWidth, frameHeight, offsetX, offsetY;
  UCLength head, tail, inner, outer;
  int32_t unit = 2;
};

enum PageInputField { PAGEINPUT_NONE, PAGEINPUT_RESOLUTION, PAGEINPUT_WIDTH, PAGEINPUT_HEIGHT };

// Why a check failed: the alert to show (0 for a beep), and a field to set to a corrected value.
struct PAGEINPUTREFUSAL {
  uint32_t alertId = 0;
  PageInputField field = PAGEINPUT_NONE;
  int32_t resolution = 0;  // the corrected resolution
  UCLength length;         // the corrected width or height
};

// 1 and the page properties updated when every check passes; 0 and the reason, properties untouched.
int CheckPageInput(const PAGEINPUTVALUES &values, QVPageInfo &page, PAGEINPUTREFUSAL &why);

// Whether a new single page is large enough to ask first: from 1200 dpi up, when two bytes per pixel
// reach the physical memory.
int NewPageNeedsMemoryQuestion(const QVPageInfo &page, uint64_t physicalMemory);
