// Pages and stories whose versions can be told apart after a save: raster layers with small marks
// drawn, a page's signature (layer names and which marks each shows), and a folder's files with their
// bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvunknownlayer.h"

inline constexpr int kQVMarks = 16;

inline UCRect qvMark(int m) { return UCRect(2 + 7 * (m % 8), 2 + 7 * (m / 8), 7 + 7 * (m % 8), 7 + 7 * (m / 8)); }

inline void qvDrawMark(QVLayer *layer, int m) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  {
    UCVOffscreenAutoLock lock(image, 1);
    image->RectFill(qvMark(m), 0, UCVOffscreen::ccrBlack32Bit);
  }
  layer->PushModify();
}

inline uint32_t qvPixelOf(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get32BitColor() : 0u;
}

// "name:marks|" per layer, marks a 0/1 digit per mark; a group's members follow in brackets.
inline std::string qvLayersSignature(QVLayerArray &layers) {
  std::string s;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *layer = layers.GetLayer(i);
    s += layer->GetName().GetStr();
    s += ':';
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (image) {
      const uint32_t blank = qvPixelOf(image, 63, 63);
      for (int m = 0; m < kQVMarks; ++m) {
        const UCRect r = qvMark(m);
        s += qvPixelOf(image, (r.left + r.right) / 2, (r.top + r.bottom) / 2) != blank ? '1' : '0';
      }
    }
    // A group read back is held by a placeholder.
    QVLayer *held = layer;
    if (auto *unknown = dynamic_cast<QVUnknownLayer *>(layer); unknown && unknown->GetOrgLayer())
      held = unknown->GetOrgLayer();
    if (held->IsGroupLayer())
      if (QVLayerArray *members = held->GetLayerArray()) s += "[" + qvLayersSignature(*members) + "]";
    s += '|';
  }
  return s;
}

inline std::string qvPageSignature(QVPageDocument &page) { return qvLayersSignature(*page.GetLayerArray()); }

// A page of 64 x 64 pixels with count raster layers named a, b, ..., layer i showing mark i.
inline void qvSaveDrawnPage(const UCFilePath &path, int count, int firstMark = 0) {
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  for (int i = 0; i < count; ++i) {
    const char name[2] = {static_cast<char>('a' + i), 0};
    qvDrawMark(qvAddLayer(page, QVKIND_RASTER_V3, 8, name), firstMark + i);
  }
  UCFilePath target(path);
  page.OnSaveDocument(&target);
}

// A group of count raster members added on top of the page, member i showing mark firstMark + i.
inline void qvAddGroup(QVPageDocument &page, int count, int firstMark) {
  QVLayer *group = qvAddLayer(page, QVKIND_GROUP, 8, "g");
  for (int i = 0; i < count; ++i) {
    const char name[3] = {'m', static_cast<char>('1' + i), 0};
    QVLayer *member = page.CreateNewLayer(0, 0, 8, page.GetBaseResolution(), name, QVKIND_RASTER_V3, 1);
    group->GetLayerArray()->SimpleInsert(member, -1);
    qvDrawMark(member, (firstMark + i) % kQVMarks);
  }
}

// The change every save test makes: marks drawn on three layers, the second renamed, one layer added.
inline void qvChangePage(QVPageDocument &page, int seed = 8) {
  for (int i = 0; i < page.GetLayerCount() && i < 6; i += 2) qvDrawMark(page.GetLayer(i), (seed + i) % kQVMarks);
  if (page.GetLayerCount() > 1) {
    UCString name(page.GetLayer(1)->GetName());
    name += "2";
    page.GetLayer(1)->SetName(name.GetStr());
    page.GetLayer(1)->PushModify();
  }
  qvDrawMark(qvAddLayer(page, QVKIND_RASTER_V3, 8, "added"), (seed + 7) % kQVMarks);
}

// A story file whose entries use the page folders named, in order, beside it; page i has three drawn
// layers showing marks 3i to 3i + 2.
inline void qvSaveDrawnStory(const UCFilePath &storyFile, const std::vector<std::string> &folders) {
  UCFilePath folder;
  storyFile.GetFolderPath(folder);
  QVStoryDocument story;
  story.SetDocumentFilePath(storyFile);
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(64, 0, 600), UCLength(64, 0, 600));
  story.SetPageInfo(info);
  for (size_t i = 0; i < folders.size(); ++i) {
    auto *e = new QVStoryLayer(folder, 0);
    e->SetPageFolderName(folders[i].c_str());
    e->SetPageInfo(info);
    e->CreatePageFolder();
    story.AddStoryLayer(e);
    UCFilePath page;
    e->GetPageFilePath(page);
    qvSaveDrawnPage(page, 3, 3 * static_cast<int>(i));
  }
  story.OnSaveDocument(nullptr);
}

inline std::string qvPageSignatureOf(const UCFilePath &path) {
  QVPageDocument page;
  UCFilePath p(path);
  page.OnOpenDocument(p);
  return qvPageSignature(page);
}

// Relative path to bytes, every file below dir.
inline std::map<std::string, std::string> qvFolderBytes(const std::string &dir) {
  std::map<std::string, std::string> out;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out[std::filesystem::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return out;
}

// The entries of a folder, sorted, hidden ones included.
inline std::vector<std::string> qvFolderNames(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
