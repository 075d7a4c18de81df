/*
 * Checks the binary layout and the behaviour of the callback tables that QVFilterRecord hands to
 * filter plug-ins. The tests build a block, take a suite from it or from its record, and call
 * through the function pointers as a plug-in would, passing handles as void pointers made by
 * CreateObject and given back to DeleteObject. Memory DCs, in-memory archives and scripted message
 * boxes stand in for the screen, the document file and the user. The filter error is shared state
 * outside the block, so the error test resets it around its cases. The last test also needs a
 * temporary folder and a running QVTestMain.
 */
#include "core/plugins/qvfilterrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstddef>
#include <memory>
#include <string>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/memory/uchandle.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/plugins/testsupport/qvmemorydc.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"

namespace {

// Walks a suite as an array of pointers behind one leading size slot, so a forgotten assignment
// shows up as a null entry. Adding an entry to a suite means raising the count passed here, or the
// size check fails.
template <class Suite>
void ExpectComplete(const Suite &suite, size_t entries) {
  EXPECT_EQ(suite.size, sizeof(Suite));
  EXPECT_EQ(sizeof(Suite), sizeof(void *) * (entries + 1));  // the size word is padded to an entry
  const auto *first = reinterpret_cast<const unsigned char *>(&suite) + sizeof(void *);
  for (size_t i = 0; i < entries; ++i) {
    void *entry = nullptr;
    // Copies the raw bytes, because the entries are function pointers of differing types and must
    // not be read through a void pointer lvalue.
    std::memcpy(&entry, first + i * sizeof(void *), sizeof entry);
    // Numbered from 1 so that the position equals the entry's offset in pointers: position 29 sits
    // at 29 * sizeof(void *).
    EXPECT_NE(entry, nullptr) << "position " << i + 1;
  }
}

TEST(QVFilterRecord, SuitesAreCompleteWithTheirSizes) {
  QVFilterRecord block;
  ExpectComplete(block.GetOffscreenCallbacks(), 40);
  ExpectComplete(block.GetArchiveCallbacks(), 29);
  const _FILTERRECORD &r = *block.GetRecord();
  ExpectComplete(*r.instance, 2);
  ExpectComplete(*r.progress, 3);
  ExpectComplete(*r.abort, 1);
  ExpectComplete(*r.window, 7);
  ExpectComplete(*r.errorInfo, 6);
  ExpectComplete(*r.handle, 7);
  // The block leaves the page and layer pointers null, so there is no table to walk and the size
  // of the type is all that can be checked.
  EXPECT_EQ(sizeof(QVPageCallbacks), sizeof(void *) * 16);
  EXPECT_EQ(sizeof(QVLayerCallbacks), sizeof(void *) * 10);
  // The main program adds these later.
  EXPECT_EQ(r.pageSuite, nullptr);
  EXPECT_EQ(r.layerSuite, nullptr);
  EXPECT_EQ(r.page, nullptr);
  EXPECT_EQ(r.layer, nullptr);
  EXPECT_EQ(r.archive, nullptr);
  EXPECT_EQ(r.settingParam, nullptr);
  EXPECT_EQ(r.dialogResult, 0);
}

// Plug-ins are built apart from the host: the record's fields and the suites' entries sit where they
// expect them, one pointer apiece after the size word.
TEST(QVFilterRecord, LayoutOfRecordAndInfo) {
  // Offsets are given in pointers so that the same expectations hold for 4-byte and 8-byte builds.
  constexpr size_t P = sizeof(void *);
  EXPECT_EQ(offsetof(_FILTERRECORD, info), P);
  EXPECT_EQ(offsetof(_FILTERRECORD, layer), 2 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, page), 3 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, archive), 4 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, settingParam), 5 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, window), 6 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, progress), 7 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, abort), 8 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, instance), 9 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, offscreen), 10 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, pageSuite), 11 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, layerSuite), 12 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, errorInfo), 13 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, archiveSuite), 14 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, handle), 15 * P);
  EXPECT_EQ(offsetof(_FILTERRECORD, dialogResult), 16 * P);
  // The info block mixes 4-byte fields and text, so these offsets are plain bytes: category has 64
  // bytes (12 to 75), and name starts at 76. The icon offset, 144, is a multiple of both 4 and 8,
  // so it needs no extra padding in either pointer width and the total differs by the pointer
  // alone.
  EXPECT_EQ(offsetof(_FILTERPLUGININFO, id), 4u);
  EXPECT_EQ(offsetof(_FILTERPLUGININFO, flags), 8u);
  EXPECT_EQ(offsetof(_FILTERPLUGININFO, category), 12u);
  EXPECT_EQ(offsetof(_FILTERPLUGININFO, name), 76u);
  EXPECT_EQ(offsetof(_FILTERPLUGININFO, icon), 144u);
  EXPECT_EQ(sizeof(_FILTERPLUGININFO), 144u + P);

  QVFilterRecord block;
  _FILTERRECORD &r = *block.GetRecord();
  EXPECT_EQ(r.size, sizeof(_FILTERRECORD));
  EXPECT_EQ(r.info, block.GetInfo());
  EXPECT_EQ(r.info->size, sizeof(_FILTERPLUGININFO));
  EXPECT_EQ(r.info->id, 0u);
  EXPECT_EQ(r.info->category[0], '\0');
  // The block starts with the instance suite; the record comes last.
  EXPECT_EQ(static_cast<void *>(r.instance), static_cast<void *>(&block));
  // Compared as addresses within the one block, since plug-ins receive pointers into it and not
  // separate allocations.
  EXPECT_GT(reinterpret_cast<const char *>(&r), reinterpret_cast<const char *>(r.info));
  EXPECT_EQ(static_cast<void *>(r.offscreen), static_cast<void *>(&block.GetOffscreenCallbacks()));
  // Offsets of a few entries inside their suites, the odd ones of the order included.
  EXPECT_EQ(offsetof(QVOffscreenCallbacks, DrawGDI), 29 * P);
  EXPECT_EQ(offsetof(QVOffscreenCallbacks, GetBlockRowBytes), 36 * P);
  EXPECT_EQ(offsetof(QVOffscreenCallbacks, GetBlockCount), 37 * P);
  // The last entry's offset equals the entry count used in the completeness test, here 40, because
  // slot 0 is taken by the size word.
  EXPECT_EQ(offsetof(QVOffscreenCallbacks, GetCurrentAddress), 40 * P);
  EXPECT_EQ(offsetof(QVArchiveCallbacks, ReadString), 9 * P);
  EXPECT_EQ(offsetof(QVArchiveCallbacks, GetRemainingSectionSize), 29 * P);
  EXPECT_EQ(offsetof(QVWindowCallbacks, GetPrefFolderPath), 7 * P);
  EXPECT_EQ(offsetof(QVErrorInfoCallbacks, ShowError), 6 * P);
  EXPECT_EQ(offsetof(QVHandleCallbacks, Free), 7 * P);

  // Written through the record, as a plug-in would do it, and read back through the block.
  r.dialogResult = 1;
  EXPECT_EQ(block.GetDlgResult(), 1);
  // A copy still calls back into the source's suites.
  QVFilterRecord copy;
  copy = block;
  // The instance pointer is copied as it is and not redirected to the copy's own table, so the
  // source has to outlive any call made through the copy.
  EXPECT_EQ(copy.GetRecord()->instance, r.instance);
  EXPECT_EQ(copy.GetDlgResult(), 1);
}

TEST(QVFilterRecord, InstanceKinds) {
  QVFilterRecord block;
  const QVInstanceCallbacks &in = *block.GetRecord()->instance;
  // Kind 1 is the offscreen object; the neighbouring values 0 and 2 must give null and not some
  // default object.
  EXPECT_EQ(in.New(0), nullptr);
  EXPECT_EQ(in.New(2), nullptr);
  void *object = in.New(1);
  ASSERT_NE(object, nullptr);
  // A new object has no image attached until Create is called on it.
  EXPECT_EQ(static_cast<QVOffscreenForPlugIn *>(object)->IsAttached(), 0);
  // The return codes differ by cause: 0 for a null object or a completed delete, 2 for kind 3, -1
  // for kind 0. The refused calls come first because they leave the object alive, and the one with
  // the matching kind has to be last.
  EXPECT_EQ(in.Delete(nullptr, 1), 0);
  EXPECT_EQ(in.Delete(object, 3), 2);  // not deleted
  EXPECT_EQ(in.Delete(object, 0), -1);
  EXPECT_EQ(in.Delete(object, 1), 0);
}

// One row of the ShowError table: the error set beforehand, then the value returned, whether a box
// appears and whether the error is gone afterwards. The type counts for state 2 alone, as a code
// is set without one.
struct ShowErrorCase {
  int state;  // 0 none, 1 code, 2 message
  int32_t type;
  int32_t result;
  bool shown;
  bool cleared;
};

TEST(QVFilterRecord, ShowErrorByState) {
  // Message types 0 to 2 open a box, return 0 and clear the error. Type 3 opens none, returns 1
  // and leaves the error standing, so the caller can still read it.
  const ShowErrorCase cases[] = {
      {0, 0, 0, false, true}, {1, 0, 0, true, true},  {2, 0, 0, true, true},
      {2, 1, 0, true, true},  {2, 2, 0, true, true},  {2, 3, 1, false, false},
  };
  QVFilterRecord block;
  const QVErrorInfoCallbacks &er = *block.GetErrorInfo();
  for (const ShowErrorCase &c : cases) {
    // Both the error and the list of recorded boxes outlive an iteration, so without these resets
    // one case's box would be counted in the next.
    qvResetFilterError();
    winDriverClearMessageBoxes();
    if (c.state == 1) er.SetErrorCode(5);
    if (c.state == 2) er.SetErrorMessage("The strength is out of range.", c.type);
    EXPECT_EQ(er.IsError(), c.state != 0 ? 1 : 0);
    // Queued before the call, because a message box asks for its answer while ShowError is still
    // running.
    winDriverAnswerMessageBox("", IDOK);
    EXPECT_EQ(er.ShowError(nullptr), c.result) << c.state << " " << c.type;
    EXPECT_EQ(winDriverMessageBoxes().size(), c.shown ? 1u : 0u) << c.state << " " << c.type;
    EXPECT_EQ(er.IsError(), c.cleared ? 0 : 1) << c.state << " " << c.type;
    if (c.state == 2 && c.shown) {
      const WinDriverMessageBox &box = winDriverMessageBoxes().front();
      EXPECT_EQ(box.text, "The strength is out of range.");
      // A caption without a dot rules out a file name shown with its extension.
      EXPECT_EQ(box.caption.find('.'), std::string::npos);
      EXPECT_FALSE(box.caption.empty());
      const UINT icons[] = {MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION};
      // The mask 0xF0 keeps the icon bits of the style and drops the button bits. Type 3 never
      // indexes the array, since its row has shown set to false.
      EXPECT_EQ(box.style & 0xF0, icons[c.type]);
    }
  }
  // The last case opened no box and kept its error, so both the queued answer and the error are
  // dropped here before the next checks.
  winDriverClearDialogScripts();
  qvResetFilterError();

  char text[8];
  er.SetErrorMessage("a long message", 0);
  // Eight bytes hold seven characters and the terminator, so the text is cut after "a long " with
  // its trailing space. Setting a message leaves the code at 0.
  er.GetErrorMessage(text, sizeof text);
  EXPECT_STREQ(text, "a long ");
  EXPECT_EQ(er.GetErrorCode(), 0);
  qvResetFilterError();
}

TEST(QVFilterRecord, HandleSuite) {
  QVFilterRecord block;
  const QVHandleCallbacks &hd = *block.GetRecord()->handle;
  UCHandle settings;
  // A handle that was never allocated is reported as invalid rather than being an error to ask
  // about.
  EXPECT_EQ(hd.IsValid(&settings), 0);
  ASSERT_EQ(hd.Alloc(&settings, 16), 1);
  EXPECT_EQ(hd.IsValid(&settings), 1);
  EXPECT_EQ(hd.GetSize(&settings), 16u);
  auto *bytes = static_cast<unsigned char *>(hd.Lock(&settings));
  ASSERT_NE(bytes, nullptr);
  // Index 15 is the last byte of the 16, so finding it again after the resize shows that the old
  // contents were carried over to their end.
  bytes[15] = 0x5A;
  hd.Unlock(&settings);
  ASSERT_EQ(hd.Realloc(&settings, 32), 1);
  EXPECT_EQ(hd.GetSize(&settings), 32u);
  // Fetched anew through the handle, since a resize may move the memory and leave the earlier
  // pointer stale.
  EXPECT_EQ(static_cast<unsigned char *>(settings.GetHandle())[15], 0x5A);  // kept through the resize
  hd.Free(&settings);
  EXPECT_EQ(hd.IsValid(&settings), 0);
  EXPECT_EQ(hd.GetSize(&settings), 0u);
}

TEST(QVFilterRecord, DrawGDIPaintsMissingBlocksWhite) {
  QVFilterRecord block;
  const QVOffscreenCallbacks &os = block.GetOffscreenCallbacks();
  void *h = QVFilterRecord::CreateObject(1);
  // With blocks 256 pixels wide, 300 columns need two: 0-255 and 256-299.
  ASSERT_EQ(os.Create(h, 300, 8, 24, 600.0), 1);
  os.Lock(h, 1);
  for (int y = 0; y < 8; ++y)  // only the first block gets memory
    for (int x = 8; x < 16; ++x) {
      os.MoveCursor(h, x, y);
      os.Set24BitColor(h, 0x000000);
    }
  os.Unlock(h);
  // Drawn at half size: source x 256-299 is the missing block, x 128-149 in the picture.
  qvfptest::MemoryDC dc(160, 8);
  // The destination rectangle comes before the source handle and the source rectangle after it, so
  // 300 x 8 pixels shrink to 150 x 4.
  os.DrawGDI(dc.dc(), 0, 0, 150, 4, h, 0, 0, 300, 8);
  // Halving maps picture point (5, 1) to source (10, 2), inside the black columns 8-15; (60, 2)
  // comes from (120, 4), which was not written.
  EXPECT_EQ(dc.At(5, 1), 0x000000u);
  EXPECT_EQ(dc.At(60, 2), 0xFFFFFFu);   // an allocated block's white
  EXPECT_EQ(dc.At(140, 2), 0xFFFFFFu);  // the missing block, painted white
  EXPECT_EQ(dc.At(155, 2), 0xFF0000u);  // outside the destination untouched
  // Row 6 lies below the four rows drawn, so the DC keeps its background there.
  EXPECT_EQ(dc.At(60, 6), 0xFF0000u);
  QVFilterRecord::DeleteObject(h, 1);
}

TEST(QVFilterRecord, DrawGDIShowsALayerRenderedOverClearWhiteAsThePageDoes) {
  // A layer rendered for a plug-in lies over clear white: untouched pixels are 0x00FFFFFF, ink keeps the
  // colour it has over the paper and its coverage on top. Shown, they must not turn black or darker.
  QVFilterRecord block;
  const QVOffscreenCallbacks &os = block.GetOffscreenCallbacks();
  void *h = QVFilterRecord::CreateObject(1);
  ASSERT_EQ(os.Create(h, 4, 1, 32, 150.0), 1);
  // The top byte is coverage and the colour is already mixed with white: black at 0x7F gives 255 -
  // 127 = 0x80, and at 0x20 gives 255 - 32 = 0xDF. Drawing must therefore show the low 24 bits
  // unchanged, since applying the coverage again would alter them.
  const uint32_t pixels[4] = {0x00FFFFFFu, 0xFF000000u, 0x7F808080u, 0x20DFDFDFu};
  os.Lock(h, 1);
  for (int x = 0; x < 4; ++x) {
    os.MoveCursor(h, x, 0);
    os.Set32BitColor(h, pixels[x]);
  }
  os.Unlock(h);
  qvfptest::MemoryDC dc(4, 1);
  os.DrawGDI(dc.dc(), 0, 0, 4, 1, h, 0, 0, 4, 1);
  EXPECT_EQ(dc.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dc.At(1, 0), 0x000000u);
  EXPECT_EQ(dc.At(2, 0), 0x808080u);
  EXPECT_EQ(dc.At(3, 0), 0xDFDFDFu);
  QVFilterRecord::DeleteObject(h, 1);
}

TEST(QVFilterRecord, OffscreenHandleThroughTheSuite) {
  QVFilterRecord record;
  const QVOffscreenCallbacks &os = record.GetOffscreenCallbacks();
  void *h = QVFilterRecord::CreateObject(1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(QVFilterRecord::CreateObject(2), nullptr);

  // Without an image everything answers 0 and changes nothing.
  int x = 7, y = 7;
  os.GetCursorPos(h, &x, &y);
  // The output variables keep their starting value 7, so a plug-in must not expect them to be
  // zeroed.
  EXPECT_EQ(x, 7);
  EXPECT_EQ(os.GetWidth(h), 0);
  EXPECT_EQ(os.GetBlockWidth(h), 0);
  os.Set8BitColor(h, 3);
  os.Lock(h, 1);
  EXPECT_EQ(os.GetCurrentAddress(h), nullptr);

  // A refused Create leaves the handle usable, as the next call with a valid depth shows.
  EXPECT_EQ(os.Create(h, 300, 20, 5, 600.0), 0);  // no such depth
  ASSERT_EQ(os.Create(h, 300, 20, 8, 600.0), 1);
  EXPECT_EQ(os.GetWidth(h), 300);
  EXPECT_EQ(os.GetBitCount(h), 8);
  EXPECT_EQ(os.GetResolution(h), 600.0);
  EXPECT_EQ(os.GetBlockWidth(h), 256);
  EXPECT_EQ(os.GetBlockHeight(h), 256);
  // Partial blocks count as whole ones: 300 columns take two blocks and 20 rows take one.
  EXPECT_EQ(os.GetBlockCount(h), 2);

  os.Lock(h, 1);
  os.Lock(h, 0);  // the first lock and its mode stay
  os.MoveCursor(h, 260, 3);
  os.Set8BitColor(h, 200);
  EXPECT_EQ(os.Get8BitColor(h), 200);
  os.NextCursorX(h);
  EXPECT_EQ(os.GetCursorPosX(h), 261);
  EXPECT_EQ(os.GetCursroPosY(h), 3);
  RECT extent{};
  EXPECT_EQ(os.GetExtentRect(h, &extent), 1);
  // Right and bottom are exclusive, so this is the one written pixel. Moving the cursor on to 261
  // did not widen it.
  EXPECT_EQ(UCRect(extent), UCRect(260, 3, 261, 4));
  os.Unlock(h);

  RECT block{};
  EXPECT_EQ(os.GetBlockRect(h, &block, 1), 1);
  // The second block is clipped to the image, giving 44 x 20 pixels and not the full 256 x 256.
  EXPECT_EQ(UCRect(block), UCRect(256, 0, 300, 20));
  EXPECT_EQ(os.GetBlockRect(h, &block, 2), 0);
  // An index past the end also empties the rectangle, so the values of the previous call do not
  // linger.
  EXPECT_TRUE(UCRect(block).IsRectEmpty());
  EXPECT_EQ(os.GetBlockRect(h, &block, -1), 0);

  // A handle over an image it does not own leaves the image alive.
  auto *plain = static_cast<QVOffscreenForPlugIn *>(h);
  std::unique_ptr<QVOffscreenForPlugIn> borrowed(new QVOffscreenForPlugIn(plain->GetImage()));
  os.Copy(borrowed.get(), 0, 0, 1, 1, h, 260, 3);
  // Destroy detaches the borrowed handle from the image; the width read through h afterwards shows
  // that the image survived.
  os.Destroy(borrowed.get());
  EXPECT_EQ(borrowed->GetImage(), nullptr);
  EXPECT_EQ(os.GetWidth(h), 300);
  QVFilterRecord::DeleteObject(h, 1);
}

TEST(QVFilterRecord, ArchiveSuiteTexts) {
  QVFilterRecord record;
  const QVArchiveCallbacks &as = record.GetArchiveCallbacks();
  auto out = qvStoringArchive(4);
  as.WriteString(out.get(), "Speed lines");
  as.WriteString(out.get(), "abcdef");
  as.WriteString(out.get(), "ab\x82\xa0");  // a double-byte character at the end
  as.WriteInt(out.get(), -5);
  // Texts and number have to be read in the order they were written.
  auto in = qvLoadingArchive(qvStoredBytes(*out), 4);
  EXPECT_EQ(as.IsLoading(in.get()), 1);

  char buffer[16];
  // Filled with 'x' so that the zeros found after the text must come from ReadString, which clears
  // the rest of the buffer.
  std::memset(buffer, 'x', sizeof buffer);
  as.ReadString(in.get(), buffer, 16);
  EXPECT_STREQ(buffer, "Speed lines");
  for (int i = 11; i < 16; ++i) EXPECT_EQ(buffer[i], '\0');

  char shortBuffer[4];
  as.ReadString(in.get(), shortBuffer, 4);
  EXPECT_STREQ(shortBuffer, "abc");  // ends inside the buffer
  // Gets the third text, so the unread "def" of the second was skipped. Its four bytes and a
  // terminator need five, and cutting at three would leave half a character.
  as.ReadString(in.get(), shortBuffer, 4);
  EXPECT_STREQ(shortBuffer, "ab");  // the double-byte character does not fit whole
  int value = 0;
  as.ReadInt(in.get(), &value);
  // The number comes back intact, so the shortened reads left the archive in step.
  EXPECT_EQ(value, -5);
}

}  // namespace

#include <unistd.h>

#include <filesystem>

#include "core/documents/testsupport/qvmaintest.h"

namespace {

TEST(QVFilterRecord, WindowSuiteNamesTheFilterSettingsFolder) {
  QVFilterRecord block;
  const QVWindowCallbacks &wn = *block.GetRecord()->window;
  char path[MAX_PATH];
  // Filled beforehand so that an empty result proves the call wrote a terminator.
  std::memset(path, 'x', sizeof path);
  wn.GetPrefFolderPath(path);  // no core library: no folder
  EXPECT_STREQ(path, "");

  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path settings = fs::temp_directory_path() / ("qvfilterpref_" + std::to_string(getpid()));
  fs::create_directories(settings);
  {
    UCFilePath folder(settings.c_str());
    QVTestMain main(&folder);
    EXPECT_EQ(wn.GetProductCode(), 0x51565444u);  // 'QVTD'
    const fs::path filter = settings / "QVCore" / "Filter";
    // Deleted so that the call itself has to create both levels, QVCore and Filter.
    fs::remove_all(settings / "QVCore");
    wn.GetPrefFolderPath(path);
    EXPECT_EQ(std::string(path), filter.string());
    EXPECT_TRUE(fs::is_directory(filter)) << "made again when missing";
  }
  // The inner scope has ended, so the test main object is gone before its folder is removed.
  fs::remove_all(settings);
}

}  // namespace
