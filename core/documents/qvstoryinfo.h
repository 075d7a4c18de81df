// The story information a page shows as text layers: the title line, the nombre, the page number and
// the author, one set per half of a spread (text attributes 1-4 on the first half, 5-8 on the second),
// and the placing of newly inserted texts. These work on a page document for its story.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVLayer;
class QVPageDocument;
class QVPageView;
class QVStoryDocument;

inline constexpr uint32_t QVTEXT_STORY_CATEGORY = 0x801;

class QVPageStoryInfo {
 public:
  // Creates, fills and places the texts; only the texts created here are placed.
  static void SetStoryInfo(QVPageDocument &page, QVStoryDocument *story, int refreshTitle, int refreshNumber,
                           int refreshNombre, int refreshAuthor, int save);
  static void ResetStoryInfoPos(QVPageDocument &page, QVStoryDocument *story, int half, int placeTitle,
                                int placeNumber, int placeNombre, int placeAuthor, int save);
  // Direction 0 moves the first half's texts to the second, 1 back; nameOnly renames them from their text.
  static void SetTextAttribute(QVPageDocument &page, int direction, int nameOnly);
  // side 8 a right-hand page; an empty area places automatically.
  static void GetInsertTextPos(QVPageDocument &page, QVPageView *view, const UCRect &area, int side, QVLayer *layer,
                               const UCRect &previous);
  // The page number of a half, counted from 1.
  static int HalfPageNumber(QVPageDocument &page, QVStoryDocument &story, int half);
};
