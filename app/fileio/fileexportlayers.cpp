// The layered export of one page: a plug-in that takes layers gets a white background, then every layer
// of the page as an image of its own, bottom first, with the folders as layer sets; text layers can carry
// their text in files the plug-in reads back.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/fileio/exportprogress.h"
#include "app/fileio/fileexportrender.h"
#include "app/fileio/fileexportrender_p.h"
#include "app/fileio/psdtextengine.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qveffectlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvunknownlayer.h"
#include "core/plugins/qvfpihost.h"
#include "core/render/qvrender.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvoffscreenforplugin.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "platform/win/winbase.h"

namespace {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The core texts that name the background and a frame's own image.
constexpr uint32_t kBackgroundText = 10109;
constexpr uint32_t kFrameImageText = 3300;
constexpr int kNameBytes = 64;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int kMaxSetDepth = 5;
// Type and creator of a textInfo file: 'AAAA'.
constexpr uint32_t kTextInfoType = 0x41414141;

Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(8);
  image->SetClearColor(kWhite);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// At most kNameBytes bytes, never half of a double-byte character.
std::string CutName(const char *name) {
  std::string out;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name ? name : ""); *p;) {
    const size_t n = ulIsCP932LeadByte(*p) && p[1] ? 2 : 1;
    if (out.size() + n > kNameBytes) break;
    out.append(reinterpret_cast<const char *>(p), n);
    p += n;
  }
  return out;
}

void Send(_EXPORT_RENDERINFO &info) {
  const int32_t result = info.pluginObject->WriteImage(info.pluginRecord);
  if (result != 0) ucThrowError(result);
}

UCRect Wanted(const _EXPORT_RENDERINFO &info) {
  UCRect wanted;
  if (info.leftValid) wanted |= info.leftFinish;
  if (info.rightValid) wanted |= info.rightFinish;
  return wanted;
}

void Step(IConvertProgress *progress, int count) {
  for (int i = 0; i < count; ++i) qvExportStep(progress);
}

// The job's own folder for its textInfo files, below the program's temporary folder, made when missing.
UCFilePath TextInfoFolder(int job) {
  UCFilePath folder;
  CBaseApp *app = GetApp();
  if (app && app->GetUserEnvironment() && !app->GetUserEnvironment()->GetTempFolder().IsEmpty()) {
    folder = app->GetUserEnvironment()->GetTempFolder();
  } else {
    char temp[MAX_PATH] = "";
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return UCFilePath();
    folder = temp;
  }
  char name[32];
  std::snprintf(name, sizeof name, "textInfo_job%d", job < 0 ? 0 : job);
  folder.CatSubPath(name);
  std::string native;
  if (!ulPathToNative(static_cast<const char *>(folder), native)) return UCFilePath();
  mkdir(native.c_str(), 0700);
  return folder;
}

// Swaps a deep image out when physical memory runs short, if there was plenty at the start.
void KeepMemory(UCVOffscreen *image, int plentiful) {
  constexpr uint32_t kShort = 0xA00000;
  if (!plentiful || image->GetBitCount() < 16 || ucGetVirtualMemory()->GetFreePhysicalMemorySize() >= kShort) return;
  image->Unlock();
  image->UnloadAllBlock();
  image->Lock(0, 0, 1);
}

// Drops every block row and column outside the blocks that meet keep, the partial last ones too;
// returns where the image's old pixel (0, 0) went, negated: the trimmed image's origin.
UCPoint TrimToBlocks(UCVOffscreen *image, const UCRect &keep) {
  constexpr int kBlock = UCVOffscreen::kBlockSize;
  int across = 0, down = 0;
  image->GetBlockCount(&across, &down);
  const int firstColumn = keep.left / kBlock, lastColumn = (keep.right - 1) / kBlock;
  const int firstRow = keep.top / kBlock, lastRow = (keep.bottom - 1) / kBlock;
  for (int n = across - 1 - lastColumn; n > 0; --n) image->DeallocateBlock(UCVOffscreen::DEALLOCATE_RIGHT);
  for (int n = down - 1 - lastRow; n > 0; --n) image->DeallocateBlock(UCVOffscreen::DEALLOCATE_BOTTOM);
  for (int n = firstColumn; n > 0; --n) image->DeallocateBlock(UCVOffscreen::DEALLOCATE_LEFT);
  for (int n = firstRow; n > 0; --n) image->DeallocateBlock(UCVOffscreen::DEALLOCATE_TOP);
  return UCPoint(firstColumn * kBlock, firstRow * kBlock);
}

}  // namespace

int CFileExportRender::WriteLayers(_EXPORT_RENDERINFO &info) {
  if (!ucGetVirtualMemory() || !ucGetVirtualMemory()->IsCreated())
    ucThrowError(ulGetLastError() ? static_cast<int>(ulGetLastError()) : 8);
  if (!info.pluginObject || !info.pluginRecord || !info.page || !info.writeSettings) ucThrowError(87);
  if (!m_page) m_page = info.page;
  struct Release {
    CFileExportRender *self;
    ~Release() { self->ReleaseOutputImages(); }
  } release{this};
  const QVOutputDetails &d = info.writeSettings->m_details;
  IConvertProgress *progress = info.progress;
  FILEPLUGINRECORD &record = *info.pluginRecord;
  const double r = info.page->GetPageInfo()->GetBaseResolution() * info.zoom / 100;
  const int maxDepth = d.m_useLayerSet && d.m_layerClass == 1 ? kMaxSetDepth : 1;

  QVLayerArray array(0);
  info.page->CreateRenderArray(array, *info.layerArray, info.baseLayer, 0, 1, 1, 1, 1, d.m_outputHiddenLayer ? 1 : 0);
  QVPageDocument::CreatePSDArray(array);
  m_memoryPlentiful = ucGetVirtualMemory()->GetFreePhysicalMemorySize() >= 0x3200000 ? 1 : 0;

  // The blocks of the work image that the output takes.
  const int bits = d.m_colorMode == 2 ? 32 : 16;
  const UCRect wanted = Wanted(info);
  int blocks = 0;
  {
    Image probe = NewImage(bits, info.workWidth, info.workHeight, r);
    UCTArray<tagRECT> list;
    blocks = wanted.IsRectEmpty() ? 0 : probe->GetBlockArea(wanted, list, 0);
  }
  if (blocks == 0) return 0;
  if (progress) progress->BeginSteps(blocks * (array.GetCount() + 1));

  // The background: the output's size, white and opaque.
  {
    Image background = NewImage(bits, info.outputWidth, info.outputHeight, r);
    UCTArray<tagRECT> list;
    const int own = background->GetBlockArea(background->GetRect(), list, 0);
    if (own < blocks) Step(progress, blocks - own);
    {
      UCVOffscreenAutoLock lock(background.get(), 1);
      for (int i = 0; i < own; ++i) {
        background->RectFill(UCRect(list[i]), 1, 0xFFFFFFFF);
        qvExportStep(progress);
        KeepMemory(background.get(), m_memoryPlentiful);
      }
    }
    UCString name;
    qvLoadCoreText(name, kBackgroundText);
    IUCVOffscreenImplT offscreen(background.get());
    QVFPIHostLayer layer(&offscreen, RECT{0, 0, info.outputWidth, info.outputHeight}, CutName(name.GetStr()).c_str(),
                         255);
    record.layer = &layer;
    record.visible = 1;
    Send(info);
    record.layer = nullptr;
  }
  const int announced = record.imageCount;
  record.imageCount = 1;
  int written = 1, depth = 0;
  auto setEnd = [&] {
    WriteLayerSetEnd(info);
    ++record.imageCount;
  };
  auto counted = [&](int wrote) {
    if (!wrote) return;
    ++record.imageCount;
    ++written;
  };

  for (int i = 0; i < array.GetCount(); ++i) {
    QVLayer *layer = array.GetLayer(i);
    const uint32_t kind = layer->GetLayerType();
    const int reverseStop = array.GetReverseStop(i), textFrame = array.GetTextFrame(i);
    const int inTextFrame = array.GetTextFrameInclude(i), clipping = array.IsClippingMaskRender(i);
    const int indent = layer->GetPaletteIndent();
    record.textDataNumber = 0;
    if (d.m_outputTextLayer && kind == QVKIND_TEXT && WriteTextInfo(layer, i, &record))
      record.textDataNumber = layer->GetLayerID();
    const bool folder = kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER || kind == QVKIND_FRAME_FOLDER;
    // A text folder's second entry, below its members, stands for its balloons and pictures.
    const bool folderImage = kind == QVKIND_TEXT_FOLDER && textFrame;
    // A frame folder that draws its own panels hands them over as a layer of their own.
    QVLayer *frameImage = nullptr;
    if (auto *frames = kind == QVKIND_FRAME_FOLDER ? dynamic_cast<QVFrameFolderLayer *>(layer) : nullptr;
        frames && !frames->IsInvisibleFrame() && !frames->IsSeparateFrame()) {
      frameImage = frames->GetFrameImageLayer();
      if (frameImage) {
        UCString frameName;
        frameName.LoadStringA(kFrameImageText);
        frameImage->SetName(frameName.GetStr());
      }
    }
    if (!d.m_useLayerSet) {
      if (folder) {
        Step(progress, blocks);
        if (!inTextFrame && !folderImage && !frameImage) continue;
      }
      if (frameImage)
        counted(WriteLayer(frameImage, 0, 0, 0, info, clipping));
      else
        counted(WriteLayer(layer, reverseStop, textFrame, inTextFrame, info, clipping));
      continue;
    }
    if (frameImage) {
      while (depth < indent && depth < maxDepth) {
        setEnd();
        ++depth;
      }
      counted(WriteLayer(frameImage, 0, 0, 0, info, clipping));
    }
    if (folder && !folderImage) {
      if (layer->IsClippingMask() || indent >= maxDepth) {
        if (!inTextFrame) continue;
      } else {
        // A folder with nothing written in it still opens its set first.
        while (depth <= indent) {
          setEnd();
          ++depth;
        }
        Step(progress, blocks);
        WriteLayerSetBegin(layer, info);
        counted(1);
        depth = indent;
        if (!inTextFrame) continue;
      }
    }
    int target = indent + (folderImage ? 1 : 0);
    // A ruler goes out beside the layer it sits in.
    if (layer->IsRulerInLayer() == 1) --target;
    if (array.IsIncludeClippingMaskFolder(i)) --target;
    while (depth < target && depth < maxDepth) {
      setEnd();
      ++depth;
    }
    counted(WriteLayer(layer, reverseStop, textFrame, inTextFrame, info, clipping));
  }
  if (d.m_useLayerSet && announced > written) Step(progress, blocks * (announced - written));
  return 0;
}

int CFileExportRender::WriteLayer(QVLayer *layer, int reverseStop, int textFrame, int inTextFrame,
                                  _EXPORT_RENDERINFO &info, int clipping) {
  const QVOutputDetails &d = info.writeSettings->m_details;
  IConvertProgress *progress = info.progress;
  FILEPLUGINRECORD &record = *info.pluginRecord;
  uint32_t kind = layer->GetLayerType();
  // Inside a text frame only the text itself is exported: a frame gives its text layer.
  if (inTextFrame) {
    if (kind == QVKIND_TEXT_FRAME_V4) {
      layer = layer->GetTextLayer();
    } else if (kind == QVKIND_UNKNOWN) {
      // A placeholder standing for a text group gives the group's text.
      auto *placeholder = dynamic_cast<QVUnknownLayer *>(layer);
      QVLayer *org = placeholder ? placeholder->GetOrgLayer() : nullptr;
      auto *group = org && org->GetLayerType() == QVKIND_TEXT_GROUP ? dynamic_cast<QVTextGroupLayer *>(org) : nullptr;
      layer = group ? group->GetHaveTextLayer() : nullptr;
    }
    if (!layer || layer->GetLayerType() != QVKIND_TEXT) return 0;
    kind = QVKIND_TEXT;
  }
  const double r = info.page->GetPageInfo()->GetBaseResolution() * info.zoom / 100;
  int bits = d.m_colorMode == 2 ? 32 : d.m_colorMode == 1 ? 16 : 2;
  if (d.m_colorMode == 0 && (kind == QVKIND_TOMBOW || kind == QVKIND_GRID)) bits = 16;
  // A frame drawn finer than the output keeps its grey edges until it is made monochrome below.
  if (d.m_colorMode == 0 && kind == QVKIND_TEXT_FRAME_V4) bits = layer->GetResolution() <= r ? 16 : 2;

  const bool folderImage = kind == QVKIND_TEXT_FOLDER && textFrame;
  // A ruler drawn in a layer looks as that layer does.
  const bool rulerIn = layer->IsRulerInLayer() == 1;
  QVLayer *holder = rulerIn && info.layerArray ? info.layerArray->GetUpperIndentLayer(layer) : nullptr;

  QVLockLayerSettings keep(layer, 0, 0, 1);
  int opacity = holder ? holder->GetTransparency() : layer->GetTransparency();
  if (kind == QVKIND_TONE && d.m_colorMode == 0 && d.m_revisionTrans) opacity = 255;
  opacity = std::min(opacity, 255);
  layer->SetTransparency(256);
  const int visible = layer->IsVisibility() ? 1 : 0;
  if (d.m_outputHiddenLayer && kind != QVKIND_TOMBOW && kind != QVKIND_GRID && !rulerIn) layer->SetVisibility(1);
  const int32_t blend = QVFPIManager::LayerToFPIBlendMode(static_cast<int32_t>(layer->GetBlendMode()));
  layer->SetBlendMode(0);

  Image image = NewImage(bits, info.workWidth, info.workHeight, r);
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    // A folder gathers its pictures while it still stands above its members.
    qvPrepareOutputImage(layer, image.get(), d, info.side, folderImage);
    // The masks over the layer erase from it as they do on the page, last collected first.
    UCTArray<QVLayer *> masks;
    if (info.layerArray) CollectMaskLayers(layer, *info.layerArray, masks);
    if (folderImage) layer->SetPaletteIndent(layer->GetPaletteIndent() + 1);
    if (holder) {
      layer->SetMainColor(holder->GetMainColor());
      layer->SetSubColor(holder->GetSubColor());
      layer->Colorize(holder->IsColorize());
      layer->SetPaletteIndent(layer->GetPaletteIndent() - 1);
    }
    QVLayerArray one(0);
    one.SimpleInsert(layer, -1);
    // Marked so, the folder renders its prepared pictures rather than its members; a level deeper it finds no
    // texts of its own to add, and they go out as layers of their own.
    if (folderImage) one.SetTextFrame(0, 1);
    QVLayerArray over(0);
    for (int k = masks.GetSize() - 1; k >= 0; --k)
      if (dynamic_cast<QVMaskLayer *>(masks[k])) {
        one.SimpleInsert(masks[k], -1);
        over.SimpleInsert(masks[k], -1);
      }
    // A reverse layer goes out as the white shape it inverts; the plug-in gets the inverting as its flag.
    auto *reverse = kind == QVKIND_REVERSE ? dynamic_cast<QVBitmapLayer *>(layer) : nullptr;
    UCTArray<tagRECT> list;
    const int count = image->GetBlockArea(Wanted(info), list, 0);
    for (int i = 0; i < count; ++i) {
      // Blocks start clear: a layer covers only where it draws.
      const UCRect block(list[i]);
      image->RectFill(block, 1, kWhite);
      if (reverse) {
        qvExportDrawBlock(image.get(), block, QVRENDER_OUTPUT | QVRENDER_NO_PAGE_VIEW, kWhite,
                          [&](UCVOffscreen *target, const _RENDERLAYERINFO &part) {
                            {
                              QVLockLayerSettings white(layer, 0, 0, 0);
                              layer->Colorize(1);
                              layer->SetMainColor(0xFFFFFFFF);
                              layer->SetSubColor(0xFFFFFFFF);
                              reverse->QVBitmapLayer::Render(target, nullptr, part);
                            }
                            if (over.GetCount()) QVRender::BlockRender(target, &over, part, nullptr);
                          });
      } else {
        qvExportRenderBlock(image.get(), one, block, QVRENDER_OUTPUT | QVRENDER_NO_PAGE_VIEW, kWhite);
      }
      qvExportStep(progress);
      KeepMemory(image.get(), m_memoryPlentiful);
    }
  }
  const bool joined = info.leftValid && info.rightValid;
  if (joined) {
    UCVOffscreen *whole =
        JoinSpreadHalves(image.release(), info.leftFinish, info.rightFinish, info.leftOutput, info.rightOutput);
    image.reset(whole);
  }
  // Blocks the layer left clear go, so that the extent is what it drew.
  image->SetLoadImage(1);
  image->Optimize();
  tagRECT extent{};
  UCPoint origin(0, 0);
  const int hasExtent = image->GetExtentBlock(extent);
  if (!hasExtent) {
    // An empty drawing layer is still a layer of the file; an empty text or tone is not.
    // With the hidden layers asked for, an empty plain raster layer still goes out.
    if (kind != QVKIND_RASTER_V3 && kind != QVKIND_VECTOR && kind != QVKIND_VECTOR_V4 &&
        !(kind == QVKIND_BITMAP && d.m_outputHiddenLayer))
      return 0;
    origin = TrimToBlocks(image.get(), UCRect(0, 0, 1, 1));
  } else {
    // Edges rendered half over the clear white get their own colour back.
    if (kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE || kind == QVKIND_TEXT ||
        kind == QVKIND_VECTOR_V4 || kind == QVKIND_TEXT_FRAME_V4) {
      UCTArray<tagRECT> list;
      const int count = image->GetBlockArea(UCRect(extent), list, 0);
      for (int k = 0; k < count; ++k) QVBitmapLayer::BlockRevisionImageColor(image.get(), UCRect(list[k]));
    }
    origin = TrimToBlocks(image.get(), UCRect(extent));
    if (d.m_colorMode == 0 && (image->GetBitCount() == 16 || image->GetBitCount() == 32)) {
      Image mono = NewImage(2, image->GetWidth(), image->GetHeight(), image->GetResolution());
      mono->Monochromic(0, 0, image->GetWidth(), image->GetHeight(), image.get(), 0, 0, 0, 0);
      image = std::move(mono);
    }
  }
  if (!joined) {
    const UCRect &finish = info.leftValid ? info.leftFinish : info.rightFinish;
    const UCRect &output = info.leftValid ? info.leftOutput : info.rightOutput;
    origin.x += output.left - finish.left;
    origin.y += output.top - finish.top;
  }
  IUCVOffscreenImplT offscreen(image.get());
  const std::string name = CutName(layer->GetName().GetStr());
  QVFPIHostLayer host(&offscreen,
                      RECT{origin.x, origin.y, origin.x + image->GetWidth(), origin.y + image->GetHeight()},
                      name.c_str(), opacity);
  record.layer = &host;
  record.exportOption = 0;
  record.groupBegins = 0;
  record.groupEnds = 0;
  record.layerFlag = kind == QVKIND_REVERSE && !reverseStop ? 1 : 0;
  record.layerProperty = 0;
  record.clipping = clipping ? 1 : 0;
  record.blendMode = blend;
  record.visible = visible;
  Send(info);
  record.layer = nullptr;
  return 1;
}

void CFileExportRender::CollectMaskLayers(QVLayer *layer, QVLayerArray &array, UCTArray<QVLayer *> &list) {
  const int index = array.GetIndex(layer);
  if (index < 0) return;
  // The mask of the frame folder whose separated panels an entry is.
  auto separatedMask = [&](QVLayer *entry) -> QVLayer * {
    if (!entry->GetAliasID().IsCreatedID()) return nullptr;
    for (int k = 0; k < array.GetCount(); ++k) {
      auto *frames = dynamic_cast<QVFrameFolderLayer *>(array.GetLayer(k));
      if (frames && frames->IsSeparateFrame() && frames->GetFrameLayerID() == entry->GetAliasID())
        return frames->GetMaskLayer();
    }
    return nullptr;
  };
  // A mask met from two of the layer's folders erases once.
  auto add = [&](QVLayer *entry) {
    for (int k = 0; k < list.GetSize(); ++k)
      if (list[k] == entry) return;
    list.Add(entry);
  };
  const int indent = layer->GetPaletteIndent();
  int reached = index, at = index;
  for (QVLayer *folder = array.GetFirstUpperIndentLayer(layer, at); folder;
       folder = array.GetNextUpperIndentLayer(folder, at)) {
    const int outer = folder->GetPaletteIndent();
    for (int j = index + 1; j < at; ++j) {
      QVLayer *entry = array.GetLayer(j);
      const int own = entry->GetPaletteIndent();
      if (entry->GetLayerType() == QVKIND_MASK && own > outer && own <= indent) add(entry);
      if (QVLayer *mask = separatedMask(entry)) add(mask);
    }
    auto *frames = folder->GetLayerType() == QVKIND_FRAME_FOLDER ? dynamic_cast<QVFrameFolderLayer *>(folder) : nullptr;
    if (frames && !frames->IsInvisibleFrame() && !frames->IsSeparateFrame())
      if (QVLayer *mask = frames->GetMaskLayer()) add(mask);
    reached = at;
  }
  if (array.GetLayer(reached)->GetPaletteIndent() != 0) return;
  for (int j = reached + 1; j < array.GetCount(); ++j)
    if (array.GetLayer(j)->GetPaletteIndent() == 0) add(array.GetLayer(j));
}

void CFileExportRender::WriteLayerSetBegin(QVLayer *folder, _EXPORT_RENDERINFO &info) {
  FILEPLUGINRECORD &record = *info.pluginRecord;
  const std::string name = CutName(folder->GetName().GetStr());
  QVFPIHostLayer host(nullptr, RECT{0, 0, 0, 0}, name.c_str(), std::min(folder->GetTransparency(), 255));
  record.layer = &host;
  record.exportOption = 0;
  record.groupBegins = 1;
  record.groupEnds = 0;
  record.layerFlag = 0;
  const uint32_t kind = folder->GetLayerType();
  record.layerProperty = (kind == QVKIND_FOLDER || kind == QVKIND_TEXT_FOLDER) && folder->IsOpen() ? 1 : 0;
  record.clipping = 0;
  record.blendMode = 0;
  record.visible = folder->IsVisibility() ? 1 : 0;
  Send(info);
  record.layer = nullptr;
}

void CFileExportRender::WriteLayerSetEnd(_EXPORT_RENDERINFO &info) {
  FILEPLUGINRECORD &record = *info.pluginRecord;
  record.layer = nullptr;
  record.exportOption = 0;
  record.groupBegins = 0;
  record.groupEnds = 1;
  record.layerFlag = 0;
  record.layerProperty = 0;
  record.clipping = 0;
  record.blendMode = 0;
  record.visible = 0;
  Send(info);
}

int CFileExportRender::WriteTextInfo(QVLayer *layer, int index, _FILEPLUGINRECORD *record) {
  (void)index;
  auto *text = dynamic_cast<QVTextLayer *>(layer);
  if (!text || !record || layer->GetLayerType() != QVKIND_TEXT) return 0;
  const UCFilePath folder = TextInfoFolder(m_job);
  if (folder.IsEmpty()) return 0;
  char name[32];
  std::snprintf(name, sizeof name, "textInfo_%04d.dat", layer->GetLayerID());
  UCFilePath file(folder);
  file.CatSubPath(name);
  std::unique_ptr<PsdTextEngineRecord, void (*)(PsdTextEngineRecord *)> engine(CreatePsdTextEngineRecord(),
                                                                               DeletePsdTextEngineRecord);
  const double base = m_page ? m_page->GetPageInfo()->GetBaseResolution() : 0;
  const double scale = base > 0 ? record->fileResolution / base : 1;
  try {
    engine->FromText(text->GetText());
    UCArchiveFile archive(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 512000);
    archive.FileCreate(file, kTextInfoType, kTextInfoType, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
    if (!engine->WriteLegacyTypeRecord(archive, scale)) ucThrowError(ERROR_WRITE_FAULT);
    archive.FileClose();
  } catch (const UCException &) {
    // The plug-in must not read half a record: no file, and the layer goes without its text.
    std::string native;
    if (ulPathToNative(static_cast<const char *>(file), native)) unlink(native.c_str());
    return 0;
  }
  std::memset(record->textInfoFolder, 0, sizeof record->textInfoFolder);
  std::snprintf(record->textInfoFolder, sizeof record->textInfoFolder, "%s",
                static_cast<const char *>(folder));
  return 1;
}

UCVOffscreen *CFileExportRender::JoinSpreadHalves(UCVOffscreen *image, const UCRect &leftFinish,
                                                  const UCRect &rightFinish, const UCRect &leftOutput,
                                                  const UCRect &rightOutput) {
  Image old(image, UCVOffscreen::DeleteOffscreen);
  Image joined = NewImage(image->GetBitCount(), leftOutput.Width() + rightOutput.Width(), leftOutput.Height(),
                          image->GetResolution());
  {
    UCVOffscreenAutoLock from(image, 0), to(joined.get(), 1);
    joined->Copy(leftOutput.left, leftOutput.top, leftFinish.Width(), leftFinish.Height(), image, leftFinish.left,
                 leftFinish.top, 0);
    joined->Copy(rightOutput.left, rightOutput.top, rightFinish.Width(), rightFinish.Height(), image,
                 rightFinish.left, rightFinish.top, 0);
  }
  return joined.release();
}
