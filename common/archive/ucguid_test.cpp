#include "common/archive/ucguid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "common/archive/ucarchivemem.h"
#include "common/window/ucwenv.h"
#include "platform/win/winbase.h"

namespace {

static_assert(std::is_same_v<GUID, _GUID>);
static_assert(sizeof(_GUID) == 16);

// An identifier made by the window environment goes through the archive and back in either byte order.
TEST(UCGuid, NewIdentifierRoundTripsThroughTheArchive) {
  GUID id{};
  ucCreateULUID(id);
  for (uint32_t order : {UCARCHIVE_LITTLEENDIAN, UCARCHIVE_BIGENDIAN}) {
    UCArchiveMem out(UCARCHIVE_STORE | order, 0);
    out << id;
    ASSERT_EQ(out.GetDataSize(), 16u);
    // Data4 is stored as its bytes lie, whatever the order.
    EXPECT_EQ(std::memcmp(out.GetData() + 8, id.Data4, 8), 0);

    DWORD error = 0;
    ULHANDLE copy = ulAlloc(16, 0, &error);
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, out.GetData(), 16);
    UCArchiveMem in(UCARCHIVE_LOAD, 0);
    in.Attach(copy, 16);
    in.SetEndianMode(order == UCARCHIVE_LITTLEENDIAN ? 4 : 8);
    _GUID back{};
    in >> back;
    EXPECT_EQ(std::memcmp(&back, &id, sizeof id), 0);
  }
}

}  // namespace
