/*
 * Drives export workers on their own threads with small test stories, then compares the files left
 * in a temporary folder, the writes a plug-in received and the end state that was posted. Most
 * tests go through RunJob, which hands the worker a heap-allocated RecordingProgress and waits for
 * the run to end. That progress object writes into a Heard owned by the test, because the worker
 * owns and deletes the object itself. Results may be read only after Join, since until then the
 * worker can still be changing them.
 */
#include "app/fileio/fileexportthread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/fileio/exportprogress.h"
#include "app/fileio/exportworkers.h"
#include "app/fileio/testsupport/exportjobs.h"
#include "common/thread/uccriticalsection.h"
#include "core/documents/qvpageinfo.h"
#include "core/plugins/qvfpibuiltin.h"

namespace {

// What a job told its progress object, kept after the worker deleted the object.
struct Heard {
  // Guards the fields that the worker thread changes through RecordingProgress. The tests read
  // them without the lock, which holds only because they do so after Join.
  std::mutex mutex;
  std::vector<std::string> calls;
  int pagesDone = 0;
  // Stays 0 until an end is posted; the cases below expect 1 for done, 2 for cancelled and 3 for
  // failed.
  int endState = 0;
  // Counts the posts rather than noting that one happened, so that a second end record on the same
  // path shows up as 2.
  int ends = 0;
};

// Answers 1 to the calls that only announce totals and steps, and keeps what the tests check:
// pages done, the posted end and the cancel. It must be created with new, as the worker takes
// ownership, and the Heard passed in must outlive the run.
class RecordingProgress : public IConvertProgress {
 public:
  // Cancelled at the first check after that many pages were done.
  RecordingProgress(Heard &heard, int cancelAfterPages = 0) : m_heard(heard), m_cancelAfter(cancelAfterPages) {}
  int SetTotals(int, int) override { return 1; }
  int BeginPages(int) override { return 1; }
  int BeginSteps(int) override { return 1; }
  int CompletePages() override { return 1; }
  int CompleteSteps() override { return 1; }
  int PageDone() override {
    std::lock_guard<std::mutex> lock(m_heard.mutex);
    ++m_heard.pagesDone;
    return 1;
  }
  int StepDone() override { return 1; }
  int PostEnd(int state) override {
    std::lock_guard<std::mutex> lock(m_heard.mutex);
    m_heard.endState = state;
    ++m_heard.ends;
    return 1;
  }
  // Cancels by throwing, and the lock guard frees the mutex as the exception leaves. A limit of 0
  // turns cancelling off. With a limit of 1 and three pages, the check passes while pagesDone is 0
  // and throws at the first check after page 1 is done, so page 1's file remains.
  void CheckPause() override {
    std::lock_guard<std::mutex> lock(m_heard.mutex);
    if (m_cancelAfter && m_heard.pagesDone >= m_cancelAfter) ucThrowError(QVEXPORT_CANCELLED);
  }
  int ReportMessage(int) override { return 1; }
  void SetEndState(int state) override { m_state = state; }
  int GetEndState() override { return m_state; }

 private:
  Heard &m_heard;
  int m_cancelAfter;
  // A run that sets no other state reads back EXPORTEND_DONE. This is separate from Heard's
  // endState, which changes only when an end is posted.
  int m_state = EXPORTEND_DONE;
};

std::string Folder(UCTestFolder &folder) { return static_cast<const char *>(folder.PathOf()); }

// Runs one job to its end and returns 0 only when the thread did not start. The view is null, so
// the pages come from the story alone.
int RunJob(CStoryDocHandler *story, const QVWriteSettings &settings, const EXPORTFILE_INFO &job, Heard &heard,
           int cancelAfterPages = 0) {
  // Declared before the worker so that it is destroyed after it; the worker keeps only a pointer
  // to the lock.
  UCCriticalSection lock;
  lock.Initialize();
  CFileExportThread worker(0);
  worker.SetSharedLock(&lock);
  // The progress object is not deleted here when the start fails, because the worker owns it in
  // that case too.
  if (!worker.StartExport(nullptr, story, nullptr, settings, job, new RecordingProgress(heard, cancelAfterPages)))
    return 0;
  worker.Join();
  return 1;
}

// Each row is one job, checked by file names, end state and number of pages done. Successes,
// skipped pages, cancels and failures share the same checks, so a new way out of a run needs only
// a new row.
TEST(ExportWorker, JobsNameTheirFilesWriteSpreadsWholeAndEndOnEveryPath) {
  struct Case {
    const char *what;
    // One number per story entry: 1 is a single page, 0 a spread of two pages and -1 a blank. The
    // entries {1, 0} thus cover pages 1 to 3 but give two images.
    std::vector<int> entries;
    // Zero-based indexes of entries without a page file. With three single pages, {1} leaves out
    // page 2, so Base0001 and Base0003 are written and the job ends as failed.
    std::vector<int> missing;
    // Page numbers from 1, both ends included. A spread takes two numbers, so a range can begin or
    // end inside one.
    int first, last;
    const char *format;
    // With 0 a single page gets the bare name, as page 7 does with Base.TIF; with 1 it becomes
    // Base0007.TIF. A range of several pages or an empty base name is numbered even with 0.
    int addPageNumber;
    uint32_t writerType;
    int failWith;
    int cancelAfterPages;
    // The whole content expected in the folder, so an extra file fails the case just as a missing
    // one does.
    std::vector<std::string> files;
    int endState;
    // Counts images finished, not page numbers covered: the spread case takes in pages 1 to 3 and
    // expects 2.
    int pagesDone;
    const char *baseName = "Base";
    // 1 when blank entries count as pages.
    int pageView = 0;
  } cases[] = {
      {"one page, no number", {1, 1, 1, 1, 1, 1, 1}, {}, 7, 7, "TIF", 0, QVFPI_TYPE_WRITE, 0, 0, {"Base.TIF"}, 1, 1},
      {"no base name is numbered", {1}, {}, 1, 1, "TIF", 0, QVFPI_TYPE_WRITE, 0, 0, {"0001.TIF"}, 1, 1, ""},
      {"one page, numbered", {1, 1, 1, 1, 1, 1, 1}, {}, 7, 7, "TIF", 1, QVFPI_TYPE_WRITE, 0, 0, {"Base0007.TIF"}, 1, 1},
      {"a range is numbered", {1, 1}, {}, 1, 2, "TIF", 0, QVFPI_TYPE_WRITE, 0, 0, {"Base0001.TIF", "Base0002.TIF"}, 1, 2},
      {"a spread is one image", {1, 0}, {}, 1, 3, "TIF", 1, QVFPI_TYPE_WRITE, 0, 0, {"Base0001.TIF", "Base0002.TIF"}, 1, 2},
      {"half a spread at the range's end", {1, 0}, {}, 2, 2, "TIF", 0, QVFPI_TYPE_WRITE, 0, 0, {"Base.TIF"}, 1, 1},
      {"a missing page file is skipped and fails the job", {1, 1, 1}, {1}, 1, 3, "TIF", 1, QVFPI_TYPE_WRITE, 0, 0,
       {"Base0001.TIF", "Base0003.TIF"}, 3, 2},
      {"a blank page is passed over", {1, -1, 1}, {1}, 1, 3, "TIF", 1, QVFPI_TYPE_WRITE, 0, 0,
       {"Base0001.TIF", "Base0003.TIF"}, 1, 2, "Base", 1},
      {"a page beyond the story fails the job", {1, -1, 1}, {1}, 1, 3, "TIF", 1, QVFPI_TYPE_WRITE, 0, 0,
       {"Base0001.TIF", "Base0002.TIF"}, 3, 2},
      {"lower-case eps is a plug-in's", {1}, {}, 1, 1, "eps", 0, QVFPI_TYPE_WRITE, 0, 0, {}, 3, 0},
      {"PDF writes nothing and fails", {1, 1}, {}, 1, 2, "PDF", 1, QVFPI_TYPE_WRITE, 0, 0, {}, 3, 0},
      {"no plug-in for the format fails", {1}, {}, 1, 1, "XYZ", 0, QVFPI_TYPE_WRITE, 0, 0, {}, 3, 0},
      {"a layered module that never loads fails", {1, 1}, {}, 1, 2, "TIF", 1,
       QVFPI_TYPE_WRITE | QVFPI_TYPE_LAYERED, 0, 0, {}, 3, 2},
      {"a plug-in cancel ends cancelled", {1, 1}, {}, 1, 2, "TIF", 1, QVFPI_TYPE_WRITE, QVFPI_USER_CANCEL, 0, {}, 2, 0},
      {"a write error fails", {1, 1}, {}, 1, 2, "TIF", 1, QVFPI_TYPE_WRITE, ERROR_WRITE_FAULT, 0, {}, 3, 0},
      {"a cancel before page 2 keeps page 1", {1, 1, 1}, {}, 1, 3, "TIF", 1, QVFPI_TYPE_WRITE, 0, 1,
       {"Base0001.TIF"}, 2, 1},
  };
  // Story, plug-in and folder are made anew for each case, so files or a failure setting from one
  // case cannot reach the next.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QvExportStory story(c.entries, c.missing);
    // Decides the numbering around a blank. For {1, -1, 1} and pages 1 to 3, a value of 1 keeps
    // the last entry as page 3; with 0 it becomes page 2, and page 3 lies beyond the story and
    // fails the job.
    story.handler->GetStoryDocument()->SetPageView(c.pageView);
    QvExportPlugIns plugins;
    QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter(c.writerType));
    writer->failWith = c.failWith;
    UCTestFolder out;
    EXPORTFILE_INFO job = QvExportJob(Folder(out), c.first, c.last, c.format);
    job.openFolderFlag = c.addPageNumber;
    job.baseName = c.baseName;
    Heard heard;
    ASSERT_TRUE(RunJob(story.handler, QvSmallExportSettings(), job, heard, c.cancelAfterPages));
    EXPECT_EQ(QvFilesIn(Folder(out)), c.files);
    EXPECT_EQ(heard.endState, c.endState);
    EXPECT_EQ(heard.ends, 1) << "one end record on every path";
    EXPECT_EQ(heard.pagesDone, c.pagesDone);
    EXPECT_EQ(GetExportWorkerCount(), 0);
  }
}

TEST(ExportWorker, ASpreadInOneImageIsTwiceAPageWideAtTheZoomsResolution) {
  QvExportStory story({1, 0});
  QvExportPlugIns plugins;
  QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter);
  UCTestFolder out;
  Heard heard;
  QVWriteSettings settings = QvSmallExportSettings();
  // Has more decimals than the export uses, so that the cut shows. On a page 10000 pixels wide,
  // 33.333 percent would give 3333 and 33.3 percent about 3330.
  settings.m_zoom = 33.333;
  ASSERT_TRUE(RunJob(story.handler, settings, QvExportJob(Folder(out), 1, 3), heard));
  const std::vector<QvWrite> writes = writer->Writes();
  ASSERT_EQ(writes.size(), 2u);
  // One pixel of tolerance covers the cut to whole pixels: a page of 101.5 becomes 101 while its
  // spread of 203 stays 203, one more than twice 101.
  EXPECT_NEAR(writes[1].width, 2 * writes[0].width, 1);
  EXPECT_EQ(writes[1].height, writes[0].height);
  EXPECT_EQ(writes[0].bits, 8);
  // 33.333 percent is used as 33.3, of the page's whole pixels.
  EXPECT_EQ(writes[0].width, static_cast<int>(story.handler->GetStoryDocument()->GetPageInfo()->GetWidthAsPixel() * 33.3 / 100));
}

TEST(ExportWorker, AFitIntoHalfThePageGivesZoomFiftyAndHalfTheResolution) {
  QvExportStory story({1});
  QvExportPlugIns plugins;
  QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter);
  UCTestFolder out;
  Heard heard;
  const QVPageInfo &info = *story.handler->GetStoryDocument()->GetPageInfo();
  const double base = info.GetBaseResolution();
  QVWriteSettings settings = QvSmallExportSettings();
  // Makes the size come from the destination fields set below instead of from a zoom given by the
  // caller.
  settings.m_sizeBase = 2;
  settings.m_dstResolution = base;
  settings.m_dstWidth = UCLength(info.GetWidth().GetAsPixelD(base) / 2, 0, base);
  settings.m_dstHeight = UCLength(info.GetHeight().GetAsPixelD(base) / 2, 0, base);
  ASSERT_TRUE(RunJob(story.handler, settings, QvExportJob(Folder(out), 1, 1), heard));
  const std::vector<QvWrite> writes = writer->Writes();
  ASSERT_EQ(writes.size(), 1u);
  // Half of both sides must come out as zoom 50, cut to whole pixels: a page 101 pixels wide gives
  // 50.
  EXPECT_EQ(writes[0].width, static_cast<int>(info.GetWidthAsPixel() * 50 / 100));
}

// Two workers share a story, a folder and a lock, and one wanted name is already taken. Each page
// must still get a name of its own, reserved by an empty file before the plug-in writes.
TEST(ExportWorker, DocumentNamedJobsSideBySideTakeFreshReservedNames) {
  QvExportStory story({1, 1, 1, 1});
  QvExportPlugIns plugins;
  QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter);
  UCTestFolder out;
  const std::string folder = Folder(out);
  UCString name;
  int opened = 0;
  std::unique_ptr<QVPageDocument> first(GetOutputPageDocument(story.handler, nullptr, 1, 0, opened));
  ASSERT_TRUE(first && first->GetDocumentFileName(name));
  std::string stem = name.GetStr();
  // Cuts at the last dot only. A name without a dot stays whole, because rfind then gives npos and
  // substr runs to the end.
  stem = stem.substr(0, stem.rfind('.'));
  // Occupies the name that page 1 would take first, so the job has to find another.
  std::fclose(std::fopen((folder + "/" + stem + ".TIF").c_str(), "wb"));

  UCCriticalSection lock;
  lock.Initialize();
  Heard heard[2];
  CFileExportThread a(0), b(1);
  a.SetSharedLock(&lock);
  b.SetSharedLock(&lock);
  EXPORTFILE_INFO ja = QvExportJob(folder, 1, 2), jb = QvExportJob(folder, 3, 4);
  // Takes the names from the page documents rather than from the base name.
  ja.optionFlag = jb.optionFlag = 1;
  ASSERT_TRUE(a.StartExport(nullptr, story.handler, nullptr, QvSmallExportSettings(), ja, new RecordingProgress(heard[0])));
  ASSERT_TRUE(b.StartExport(nullptr, story.handler, nullptr, QvSmallExportSettings(), jb, new RecordingProgress(heard[1])));
  // Joined only after both were started, so that the two runs can overlap and compete for names.
  a.Join();
  b.Join();
  EXPECT_EQ(heard[0].endState, 1);
  EXPECT_EQ(heard[1].endState, 1);
  const std::vector<QvWrite> writes = writer->Writes();
  ASSERT_EQ(writes.size(), 4u);
  std::vector<std::string> names;
  for (const QvWrite &w : writes) {
    EXPECT_TRUE(w.reservedEmpty) << w.name;
    EXPECT_NE(w.name, stem + ".TIF");
    names.push_back(w.name);
  }
  // Sorting comes first because std::unique finds equal names only when they are neighbours.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "two jobs took one name";
  // Four exported pages and the file put there beforehand.
  EXPECT_EQ(QvFilesIn(folder).size(), 5u);
}

TEST(ExportWorker, AReservedNameOfAPageThatFailedIsGivenBack) {
  QvExportStory story({1});
  QvExportPlugIns plugins;
  QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter);
  writer->failWith = ERROR_WRITE_FAULT;
  UCTestFolder out;
  EXPORTFILE_INFO job = QvExportJob(Folder(out), 1, 1);
  // Needed for this test, since document naming is what reserves a name with an empty file before
  // the write.
  job.optionFlag = 1;
  Heard heard;
  ASSERT_TRUE(RunJob(story.handler, QvSmallExportSettings(), job, heard));
  EXPECT_EQ(heard.endState, EXPORTEND_FAILED);
  EXPECT_TRUE(QvFilesIn(Folder(out)).empty()) << "an empty reserved file stayed";
}

// Failures here come from the prepare call or from writing a layer. In each of them the first page
// must stop the job, keep the old file's content and leave no temporary file behind.
TEST(ExportWorker, APlugInThatTakesLayersGetsEachPageThroughItsOwnWriteAndLeavesOldFilesOnFailure) {
  struct Case {
    const char *what;
    int32_t prepareResult;
    int32_t writeResult;
    int endState;
    // A failed run lists neither an "end" nor a second "begin": the page is not completed and the
    // next one is not started.
    std::vector<std::string> steps;
    // Base0001.PSD holds this afterwards; "old" was there before the job.
    const char *firstFile;
  } cases[] = {
      {"both pages written", 0, 0, EXPORTEND_DONE, {"begin", "prepare", "end", "begin", "prepare", "end"}, "layers"},
      {"a prepare error fails the job", ERROR_WRITE_FAULT, 0, EXPORTEND_FAILED, {"begin", "prepare"}, "old"},
      {"the plug-in's own cancel", 0, QVFPI_RESULT_CANCELLED, EXPORTEND_CANCELLED, {"begin", "prepare"}, "old"},
      {"a layer the plug-in refuses", 0, ERROR_WRITE_FAULT, EXPORTEND_FAILED, {"begin", "prepare"}, "old"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QvExportStory story({1, 1});
    QvExportPlugIns plugins;
    QVFPITestModule *module = plugins.Add(new QVFPITestModule(QVFPI_TYPE_WRITE | QVFPI_TYPE_LAYERED, {"PSD"}));
    module->prepareResult = c.prepareResult;
    module->writeResult = c.writeResult;
    UCTestFolder out;
    const std::string first = Folder(out) + "/Base0001.PSD";
    // Only the failing cases start with a file in place, which is why they expect one file in the
    // folder afterwards and the successful case two.
    if (c.endState != EXPORTEND_DONE) std::ofstream(first) << "old";
    QVWriteSettings settings = QvSmallExportSettings();
    // Only a plug-in named for the layered format merges its layers into one.
    settings.m_details.m_mergeLayer = 1;
    Heard heard;
    ASSERT_TRUE(RunJob(story.handler, settings, QvExportJob(Folder(out), 1, 2, "PSD"), heard));
    EXPECT_EQ(heard.endState, c.endState);
    EXPECT_EQ(heard.ends, 1);
    EXPECT_EQ(module->steps, c.steps);
    EXPECT_EQ(module->writes, c.endState == EXPORTEND_DONE ? 2 : 0) << "no flat write";
    std::ifstream in(first);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares just the beginning, so a written file may hold more after the expected word.
    EXPECT_EQ(text.substr(0, std::string(c.firstFile).size()), c.firstFile);
    EXPECT_EQ(QvFilesIn(Folder(out)).size(), c.endState == EXPORTEND_DONE ? 2u : 1u) << "a temporary file stayed";
    if (c.endState != EXPORTEND_DONE) continue;
    ASSERT_FALSE(module->records.empty());
    const FILEPLUGINRECORD &r = module->records.front().record;
    EXPECT_EQ(r.size, static_cast<int32_t>(sizeof(FILEPLUGINRECORD)));
    EXPECT_EQ(r.bitCount, 8);
    EXPECT_EQ(r.fileResolution, 60);
    EXPECT_EQ(r.exportOption, 1);
    EXPECT_NE(r.app, nullptr);
    EXPECT_NE(r.abort, nullptr);
    EXPECT_EQ(module->records.front().name.empty(), false);
  }
}


TEST(ExportWorker, PrintReadyCoversGoOutInColourUnlessThePageIsDrawnInMonochrome) {
  // Six single pages: the first two and the last two are the covers of the default rule.
  const struct {
    const char *what;
    uint32_t pageMode;
    std::vector<int> bits;
  } cases[] = {
      {"colour pages", QVPAGEMODE_BITS_32, {24, 24, 1, 1, 24, 24}},
      {"monochrome pages", QVPAGEMODE_BITS_2, {1, 1, 1, 1, 1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QvTestStory made({1, 1, 1, 1, 1, 1}, 0);
    for (int i = 0; i < made.doc->GetLayerCount(0); ++i) {
      QVStoryLayer *e = made.doc->GetLayer(i);
      QVPageInfo info = *e->GetPageInfo();
      // Replaces only the bits under the mask in a copy of the page information; the copy takes
      // effect through SetPageInfo.
      info.ModifyPageMode(QVPAGEMODE_BITS_MASK, c.pageMode);
      e->SetPageInfo(info);
      made.Page(e);
    }
    auto *handler = new CStoryDocHandler;
    handler->SetDocument(made.Release());
    // One element for each of the six pages, as in the colour mode array below.
    handler->noncomResolutions.SetSize(6);
    handler->noncomColorModes.SetSize(6);
    QvExportPlugIns plugins;
    QvRecordingWriter *writer = plugins.Add(new QvRecordingWriter);
    UCTestFolder out;
    EXPORTFILE_INFO job = QvExportJob(Folder(out), 1, 6);
    job.fromPage = 1;
    job.isNoncom = 1;
    job.ncpColorMode = 3;
    job.ncpMonoResolution = 600;
    job.ncpColorResolution = 350;
    Heard heard;
    ASSERT_TRUE(RunJob(handler, QvSmallExportSettings(), job, heard));
    EXPECT_EQ(heard.endState, EXPORTEND_DONE);
    std::vector<QvWrite> writes = writer->Writes();
    // Names carry zero-padded page numbers, so sorting by name puts the writes in page order to
    // match the expected bits.
    std::sort(writes.begin(), writes.end(), [](const QvWrite &a, const QvWrite &b) { return a.name < b.name; });
    ASSERT_EQ(writes.size(), c.bits.size());
    for (size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].bits, c.bits[i]) << "page " << i + 1;
      // The resolution follows the depth actually written: in the colour case page 1 has 24 bits
      // at 350 and page 3 has 1 bit at 600.
      EXPECT_EQ(writes[i].resolution, c.bits[i] == 1 ? 600 : 350) << "page " << i + 1;
    }
    // Only after RunJob has joined the worker, which uses the handler during the run.
    handler->Release();
  }
}

}  // namespace
