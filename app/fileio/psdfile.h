// The reader of Photoshop documents (version 1, big-endian): header, resolution, layer records with
// their type layers, and the pixels of one layer or of the merged image into a tiled image. Every
// count and length is checked against the bytes that remain before it is used: a damaged file
// raises 0x2001000B and writes nothing outside the caller's image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"

class CDoItemMulti;
class CPageDocHandler;
class CPageView;
class QVLayer;
class QVPageDocument;
class UCArchive;
class UCFilePath;
class UCVOffscreen;
class PsdTextEngineRecord;

class CPSDFile {
 public:
  static constexpr int kMaxLayers = 300;
  static constexpr int kMaxChannels = 24;

  struct CHANNELINFO {
    int16_t id;
    int32_t length;  // compression word included
  };

  struct LAYERRECORD {
    int32_t top, left, bottom, right;
    int16_t channelCount;  // as in the file; at most kMaxChannels entries are kept
    CHANNELINFO channels[kMaxChannels];
    char blendSignature[4], blendKey[4];
    uint8_t opacity, clipping;
    uint8_t flags;  // bit 1: hidden
    uint8_t filler;
    uint32_t extraLength;
    uint32_t maskLength;
    int32_t maskTop, maskLeft, maskBottom, maskRight;  // only when maskLength is 20
    char name[256];  // CP932, terminated
    uint8_t adjustment;
    uint8_t groupEnd;   // section divider of type 3
    uint8_t group;      // any other section divider
    uint8_t openGroup;  // section divider of type 1
    int32_t textIndex;  // into the text list; -1 when none
    uint64_t channelDataLength;  // every channel's length, kept entries or not
  };

  // One per layer record, in file order, as the import makes it.
  struct IMPORT_LAYERINFO {
    char name[256];
    char secondName[256];
    int32_t layerKind;  // 269 raster, 267 folder, 1283 template
    uint32_t kindWord;
    int32_t categoryOption;
    double resolution;
    int32_t bitCount;
    int32_t visible;
    int32_t conversionThreshold;  // of 1- and 2-bit conversion
    int32_t layerThreshold;       // given to 8-bit layers
    int32_t monoTraceType;        // 101 dithers 1- and 2-bit conversion
    int32_t adjustment, groupEnd, group, openGroup;
    int32_t depth;
    int32_t textIndex;
    int32_t spare[2];
  };

  CPSDFile();
  ~CPSDFile();

  // The file's layers into the page of the view: folder, raster and hidden text layers as one undo
  // step, or with the merge setting one image placed as an imported picture. 1 made, 2 cancelled, 3
  // failed; a damaged file raises 0x2001000B before anything is asked.
  int32_t ImportPsdFile(CPageView *view, const UCFilePath &path);
  void BuildImportList();
  int GetMaxChannelCount() const;
  int GetImageBitCount(int channels) const;
  // The file's resolution, 72 per inch when it names none or one its layers cannot be made at.
  double FileResolution() const;
  double FileVerticalResolution() const;
  // The import list built at the file's resolution, or at 72 per inch when its layers fit the page
  // there and not at the file's own (a file that says one pixel an inch).
  void SettleResolution();
  void LoadSettings();
  void SaveSettings() const;
  CPSDFile(const CPSDFile &) = delete;
  CPSDFile &operator=(const CPSDFile &) = delete;

  // Every kept layer's channels, and the merged image of a file without layers, checked against the
  // bytes the file gives them before any image is made for them.
  void CheckChannelData(UCArchive &archive);
  // The import's sizes against the memory one image may take, before anything is made.
  void CheckImportSizes(int bitCount) const;
  // The utility library's abort checks, and while an import runs in the program, Escape.
  static int Abort(bool extended);
  static void SetEscapeCheck(int (*check)());

  void ReadHeader(UCArchive &archive);
  uint32_t ReadLayerInfo(UCArchive &archive);
  // The layer's channels, or the merged image in merged-only mode; image (0, 0) is the document's
  // top-left corner, or further up and left when the layer reaches beyond it.
  int ReadLayerChannels(UCArchive &archive, int index, UCVOffscreen *image);
  int ReadChannel(UCArchive &archive, const int32_t area[4], int16_t target, int32_t length,
                  UCVOffscreen *image);
  void ReadMergedImage(UCArchive &archive, UCVOffscreen *image);
  int32_t ReadTypeTool(UCArchive &archive, uint32_t &consumed, uint32_t left);

  // PackBits, one row: produces width bytes at most and reads no further than count source bytes.
  // Returns the source bytes consumed; produced tells how many row bytes were written.
  static size_t UnpackRow(const uint8_t *source, size_t count, uint8_t *row, int width,
                          int *produced = nullptr);

  double GetResolution() const { return horizontalResolution / 65536.0; }

  int32_t mergeSetting = 0;
  int32_t storedMerge = 0;  // the merge setting as read, kept for a CMYK file
  int32_t whiteSetting = 0;
  int32_t shareSetting = 1;
  std::vector<LAYERRECORD> layers;
  int32_t layerCount = 0;
  int32_t layerSectionPresent = 0;
  uint32_t channelDataPosition = 0;
  int32_t mergedOnly = 0;

  char signature[4] = {};
  int16_t version = 0;
  uint8_t reserved[6] = {};
  int16_t channelCount = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  int16_t depth = 0;
  int16_t colorMode = 0;  // 0 bitmap, 1 grey, 3 RGB, 4 CMYK
  int32_t horizontalResolution = 0;  // 16.16 pixels per inch; 0 without a resolution block
  int16_t horizontalResolutionUnit = 0;
  int16_t widthUnit = 0;
  int32_t verticalResolution = 0;
  int16_t verticalResolutionUnit = 0;
  int16_t heightUnit = 0;
  int32_t resolutionUnusable = 0;
  std::vector<PsdTextEngineRecord *> texts;  // owned

  std::vector<IMPORT_LAYERINFO> importList;

 private:
  void ReadLayerRecord(UCArchive &archive, LAYERRECORD *record, uint32_t sectionEnd);
  void WorkSize(int index, int64_t &width, int64_t &height) const;
  // The layer a record becomes, in its pixels: the page and the record's own area at its resolution.
  UCRect PixelLayerRect(int index, int64_t workWidth, int64_t workHeight) const;
  UCVOffscreen *NewWorkImage(int index, int bitCount, int fillWhite) const;
  void CreateFolderLayer(int index, int depth);
  void CreatePixelLayer(UCVOffscreen *image, int index, int depth);
  QVLayer *CreateTextLayer(QVLayer *raster, int index);
  int32_t ImportMerged(UCArchive &archive, const UCFilePath &path, int bitCount);
  // A CMYK layer's channels as colour and transparency into a 32-bit working image.
  void ReadCmykLayer(UCArchive &archive, int index, UCVOffscreen *image);
  void CopyToLayer(UCVOffscreen *source, QVLayer *layer, int index);
  void SetLayerPixel(UCVOffscreen *target, int x, int y, int index, int a, int r, int g, int b) const;
  void CompositeLayer(UCVOffscreen *merged, int x, int y, UCVOffscreen *image) const;
  void AddUndo(QVLayer *layer);

  CPageView *m_view = nullptr;
  CPageDocHandler *m_handler = nullptr;
  QVPageDocument *m_page = nullptr;
  CDoItemMulti *m_undo = nullptr;
  int m_undoItems = 0;
};
