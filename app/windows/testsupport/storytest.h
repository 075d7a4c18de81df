// A story in a temporary folder for the story window tests: entries of the given structures, each with
// its page folder and, when asked, a small thumbnail; the core library instance lives as long as it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/base/ucmessagebox.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/resource/ucstringresource.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "core/render/qvimageconvert.h"
#include "platform/res/qvres.h"

inline void qvTestVirtualMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
}

// The program's English texts, which the alerts show.
inline void qvTestProgramTexts() {
  static bool loaded = false;
  if (loaded) return;
  HMODULE m = qvResGetModule();
  if (HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033))
    loaded = ucGetStringResource()->AddResource(m, r) == 1;
}

// Every message box's text while in scope, each answered OK; the program's texts are loaded first.
struct QvAlertRecorder {
  static std::vector<std::string> &Shown() {
    static std::vector<std::string> shown;
    return shown;
  }
  static int Record(HWND, const char *text, const char *, UINT) {
    Shown().push_back(text ? text : "");
    return IDOK;
  }
  UCMessageBoxProc previous;
  QvAlertRecorder() : previous(ucSetMessageBoxProc(Record)) {
    qvTestProgramTexts();
    Shown().clear();
  }
  ~QvAlertRecorder() { ucSetMessageBoxProc(previous); }
  QvAlertRecorder(const QvAlertRecorder &) = delete;
  QvAlertRecorder &operator=(const QvAlertRecorder &) = delete;
  size_t Count() const { return Shown().size(); }
};

// An 8 x 12 thumbnail of one colour at the path.
inline void qvWriteTestThumbnail(const UCFilePath &path, uint32_t colour = 0x336699) {
  qvTestVirtualMemory();
  std::unique_ptr<UCVOffscreen> o(UCVOffscreen::CreateOffscreen(24));
  o->Create(ucGetVirtualMemory(), 8, 12, 37.5);
  {
    UCVOffscreenAutoLock lock(o.get(), 1);
    for (int y = 0; y < 12; ++y) {
      o->MoveCursor(0, y);
      for (int x = 0; x < 8; ++x) {
        o->Set24BitColor(colour);
        o->NextCursorX();
      }
    }
  }
  qvOffscreenToJPEG(path, 0, o.get(), 90);
}

struct QvTestStory {
  // The core library instance, unless the test runs inside an application that has one.
  std::unique_ptr<QVTestMain> main{QVMain::GetMain() ? nullptr : new QVTestMain};
  UCTestFolder dir;
  QVStoryDocument *doc;

  // structures: 1 a single page, 0 a spread, -1 a blank entry.
  explicit QvTestStory(const std::vector<int> &structures, int thumbnails = 1, QVStoryDocument *into = nullptr)
      : doc(into ? into : new QVStoryDocument) {
    qvTestVirtualMemory();
    doc->SetDocumentFilePath(dir.PathOf("story.qst"));
    doc->SetPageInfo(qvStoryGeometry());
    doc->SetPageCount(0);
    for (int s : structures) Add(s, thumbnails);
  }
  ~QvTestStory() { delete owned; }
  QvTestStory(const QvTestStory &) = delete;
  QvTestStory &operator=(const QvTestStory &) = delete;

  // The document is the test's to delete unless Release hands it on.
  QVStoryDocument *Release() {
    owned = nullptr;
    return doc;
  }
  QVStoryLayer *Add(int structure, int thumbnail = 1) {
    if (structure < 0) {
      doc->GetLayerArray().Add(new QVStoryLayer);
      return doc->GetLayer(doc->GetLayerCount(0) - 1);
    }
    auto *e = new QVStoryLayer(dir.PathOf(), 0);
    e->SetStructure(structure);
    e->SetPageInfo(*doc->GetPageInfo());
    e->CreatePageFolder();
    doc->AddStoryLayer(e);
    if (structure == 0) doc->SetPageCount(doc->GetPageCount() + 1);
    if (thumbnail) Thumbnail(e);
    return e;
  }
  // The story file written; the document stays the test's.
  UCFilePath Save() {
    doc->OnSaveDocument(nullptr);
    return dir.PathOf("story.qst");
  }
  // The entry's page file, made from its geometry.
  void Page(QVStoryLayer *e) {
    UCFilePath file;
    e->GetPageFilePath(file);
    QVPageDocument page;
    page.ShowProgress(0);
    page.CreateNewPage(*e->GetPageInfo(), 1);
    page.SetDocumentFilePath(file);
    page.OnSaveDocument(nullptr);
  }
  void Thumbnail(QVStoryLayer *e, uint32_t colour = 0x336699) {
    UCFilePath folder;
    e->GetPageFolderPath(folder);
    folder.CatSubPath("page.jpg");
    qvWriteTestThumbnail(folder, colour);
  }

 private:
  QVStoryDocument *owned = doc;
};
