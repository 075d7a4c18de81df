// Records stored in more than one section inside one frame: the header, the sections in order, the size
// word over all of them. A record written before its later sections existed reads with those left as
// they are.
#pragma once

#include <functional>
#include <initializer_list>

#include "app/commands/commanddata.h"

using RecordSection = std::function<void(UCArchive &ar)>;

// Writing: the whole frame. Reading: the header, then each section while the frame holds one; damage
// (a size beyond the data, a section beyond the frame, fields beyond their section) raises 0x2001000B.
// The caller reads into a copy, so a damaged record changes nothing.
void SerializeSections(CCommandDataBase &record, UCArchive &ar, std::initializer_list<RecordSection> sections);
