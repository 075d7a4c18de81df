// What the flat render and the print render share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class IConvertProgress;
class QVLayer;
class QVPageDocument;
class QVStoryDocument;
class QVOutputDetails;
class QVLayerArray;
class QVRenderPool;
class UCRect;
class UCVOffscreen;
struct _RENDERLAYERINFO;

// Renders the array into one block of the image, which was filled with its clear colour. A 2-bit image
// takes the render over the given colour: opaque white for a page, clear for one layer of many.
void qvExportRenderBlock(UCVOffscreen *image, QVLayerArray &array, const UCRect &block, uint32_t flags,
                         uint32_t clear = 0xFFFFFFFF);
// The same over a rectangle of whole blocks filled so, the tone screens on the pool's threads; the pixels
// are those qvExportRenderBlock gives on each block.
void qvExportRenderBand(UCVOffscreen *image, QVLayerArray &array, const UCRect &band, uint32_t flags,
                        QVRenderPool *pool, uint32_t clear = 0xFFFFFFFF);
// The same with a drawing of the caller's own into the block (or blocks); a 2-bit image's colour is
// turned into its pixels on the pool's threads when there is one.
void qvExportDrawBlock(UCVOffscreen *image, const UCRect &block, uint32_t flags, uint32_t clear,
                       const std::function<void(UCVOffscreen *, const _RENDERLAYERINFO &)> &draw,
                       QVRenderPool *pool = nullptr);
// The low bit of count 2-bit codes from pixel sx of a work block's row s into the 1-bit row d from pixel
// ox, set bits added; s and d point at the bytes holding sx and ox, inside one block each.
void qvExportTwoBitsToOne(const unsigned char *s, int sx, unsigned char *d, int ox, int count);
// One progress step and the pause and cancel check.
void qvExportStep(IConvertProgress *progress);
// Builds the image a crop-mark or grid layer (and a text folder, when asked) renders from, as the output
// details switch them on. Crop marks fill outside the page, or outside the finish, when asked.
void qvPrepareOutputImage(QVLayer *layer, UCVOffscreen *work, const QVOutputDetails &details, int side,
                          int textFolder, int fillOutside = 0, int finishOnly = 0);

// The story's marks (its name and author, folio, page number) for a page of the story that holds none:
// a page open in a window has only what its file held. They are made on a page of the same geometry and
// file, so that they take the page's own number and place, and are drawn on top of the page's render
// array; the page itself is left as it is.
class CStoryMarks {
 public:
  CStoryMarks();
  ~CStoryMarks();
  CStoryMarks(const CStoryMarks &) = delete;
  CStoryMarks &operator=(const CStoryMarks &) = delete;
  void AddTo(QVLayerArray &array, QVPageDocument &page, QVStoryDocument *story);

 private:
  std::unique_ptr<QVPageDocument> m_marks;
};
