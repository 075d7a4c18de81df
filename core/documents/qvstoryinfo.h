// The story information a page shows as text layers (QVPageDocument::SetStoryInfo and its kin, in
// qvstoryinfo.cpp): the category of those texts and the page number of a half.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVPageDocument;
class QVStoryDocument;

inline constexpr uint32_t QVTEXT_STORY_CATEGORY = 0x801;

// The page number of a half of the page, counted from 1.
int qvStoryHalfPageNumber(QVPageDocument &page, QVStoryDocument &story, int half);
