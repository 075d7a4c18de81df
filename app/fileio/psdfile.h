// The reader of Photoshop documents (version 1, big-endian): header, resolution, layer records with
// their type layers, and the pixels of one layer or of the merged image into a tiled image. Every
// count and length is checked against the bytes that remain before it is used: a damaged file
// raises 0x2001000B and writes nothing outside the caller's image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UCArchive;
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

  CPSDFile();
  ~CPSDFile();
  CPSDFile(const CPSDFile &) = delete;
  CPSDFile &operator=(const CPSDFile &) = delete;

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
  std::vector<PsdTextEngineRecord *> texts;  // owned

 private:
  void ReadLayerRecord(UCArchive &archive, LAYERRECORD *record, uint32_t sectionEnd);
};
