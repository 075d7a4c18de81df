// The page renderer: the rendered page at display resolution in a block cache, rendered block by block
// from a page's layer array; folders and effect layers composed through caches; the background pattern;
// and the CMYK soft proof of a block. The layer-array BlockRender is also the general routine that
// renders a set of layers into any offscreen (previews, merges, export).
//
// Page-cache pixels hold their colour composed over white with a coverage byte: 32-bit pixels are blue,
// green, red, coverage; 16-bit pixels coverage, gray.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CIccCmm;
class QVLayerArray;
class QVPageView;
class QVRenderBatch;
class QVRenderPool;
class UCVOffscreen;
class UCVOffscreenCache;
struct _RENDERLAYERINFO;

class QVRender {
 public:
  // What a page view passes with each block request.
  struct RENDER_INFO {
    // 1: render only the requested part, even when the block is valid; 0: the whole block, unless valid.
    int32_t partial = 0;
    uint32_t backColor1 = 0;
    uint32_t backColor2 = 0;
    int32_t viewZoom = 4096;
    int32_t cacheScale = 4096;
    int32_t unitScale = 4096;
  };

  QVRender();
  virtual ~QVRender();
  QVRender(const QVRender &) = delete;
  QVRender &operator=(const QVRender &) = delete;

  // The caches at 16 or 32 bits, the background tile 256 x 256 at 600 dpi.
  void Initialize(int use16);
  // Every rendered block is dropped.
  void Create(int width, int height, double resolution);
  void Destroy();
  void OnChangeCurrentLayer();
  void LockArea(const UCRect &area);
  // An empty rectangle ends the protection.
  void LockBlockArea(const UCRect &area);
  void UnlockArea();
  // The background tile, drawn again only when the colours change or its pixels are gone.
  UCVOffscreen *RenderBkMask(uint32_t colour1, uint32_t colour2);
  // The background tile's cache as it stands, not drawn again.
  UCVOffscreenCache *GetOffscreenBkMask() const { return m_backgroundCache; }
  // Renders the page-cache block under the request's top-left corner; 1 when it rendered. Only a whole
  // block rendered without failure is marked valid.
  int BlockRender(const UCRect &request, UCPoint origin, QVLayerArray *array, const RENDER_INFO &request2,
                  QVPageView *view, uint32_t options);
  // Renders the array into the record's target rectangle (one block or part of one). A layer that fails
  // leaves its settings restored and the error passes on; nothing more is drawn.
  static void BlockRender(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &info, QVPageView *view);
  // The same over a rectangle of several blocks, with the tone screens shared out among the pool's
  // threads (all on this thread without a pool); gives what BlockRender on each block gives.
  static void BandRender(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &info, QVRenderPool *pool);
  // Told of a block rendered together with others once its pixels are final, on the thread that drew it
  // and beside others: the request's index and the address of the request's top-left pixel (null when the
  // block holds none). Blocks not told of are left to the caller.
  using BlockDone = std::function<void(int request, const unsigned char *pixels)>;
  // BlockRender for several requests (one per block): blocks that tile a rectangle are rendered
  // together, the raster layers' blocks on the renderer's threads. done[i] becomes 1 where request i was
  // rendered; the count rendered is returned.
  int BlocksRender(const UCRect *requests, int count, int *done, UCPoint origin, QVLayerArray *array,
                   const RENDER_INFO &request2, QVPageView *view, uint32_t options, const BlockDone &blockDone = {});
  // Whether BlocksRender keeps, block by block, the page as it stands below the current layer and as it
  // stands up to the last layer drawn wholly from its images above it, between renders: a render of an
  // unchanged page draws only what lies above the kept pixels, one after an edit of the current layer
  // the current layer and those above it (on at the start). Off, every render draws every layer and
  // leaves what is kept as it is.
  void SetBaseCache(int on) { m_baseOn = on ? 1 : 0; }
  int IsBaseCache() const { return m_baseOn; }
  // The kept pixels are forgotten.
  void DropBaseCache();
  // The blocks drawn from kept pixels so far.
  int GetKeptBlocksUsed() const { return m_baseUsed; }
  // Told of every page-cache rectangle (null: the whole cache) made stale, as the view learns of edits:
  // kept pixels of a layer that changed go only where the page went stale.
  void NoteStale(const UCRect *cacheRect);

  // The threads BlocksRender uses, the calling one counted; 0 (the start) one per core.
  void SetThreadCount(int threads);
  int GetThreadCount() const;
  // fn(0) .. fn(count - 1) on the same threads, in any order; returns when all have ended, throwing the
  // first exception thrown. For work a view does on rendered blocks.
  void RunOnThreads(int count, const std::function<void(int)> &fn);

  // Source-over of one rectangle (inside one 256 x 256 block of both images, same depth) of source onto
  // destination. keepCoverage leaves the destination's coverage as it is and paints nothing where the
  // destination has no block. Partly covered source pixels are rewritten in the source.
  static void EffectCacheResolve(UCVOffscreen *destination, UCVOffscreen *source, UCRect rect, int keepCoverage);

  // Adds RGB -> CMYK to toCmyk and CMYK -> RGB to toRgb from the library's profiles and intent, and
  // begins both; 0 at the first failure (an empty or missing profile, an intent outside 0..3).
  int InitCMM(CIccCmm *toCmyk, CIccCmm *toRgb);
  // In: c0 coverage, c1 red, c2 green, c3 blue (composed over white). Out: c0 C, c1 M, c2 Y, c3 K.
  void RGBtoCMYK(CIccCmm *cmm, unsigned char &c0, unsigned char &c1, unsigned char &c2, unsigned char &c3);
  // In: c0 C, c1 M, c2 Y, c3 K. Out: c0 255, c1 red, c2 green, c3 blue.
  void CMYKtoRGB(CIccCmm *cmm, unsigned char &c0, unsigned char &c1, unsigned char &c2, unsigned char &c3);

  // The page views reach the cache directly to invalidate blocks and to draw it.
  UCVOffscreenCache *m_pageCache = nullptr;
  UCVOffscreenCache *m_backgroundCache = nullptr;
  uint32_t m_backColor1 = 0;
  uint32_t m_backColor2 = 0;

  // A page-cache block about to be rendered: the request it serves, its index and rectangle.
  struct CacheBlock {
    int request;
    int index;
    UCRect rect;
    bool full;
    bool valid;
    UCPoint corner;  // the request's top-left
  };

 private:
  int RenderCacheBlocks(const std::vector<CacheBlock> &blocks, int *done, UCPoint origin, QVLayerArray *array,
                        const RENDER_INFO &request2, QVPageView *view, uint32_t options, const BlockDone &blockDone);
  // Where a render of the layer array starts, and the calls made (or queued, with a batch) when the
  // layers below each one's index are drawn: at the array's count, after the last layer.
  struct Split {
    int from = 0;
    std::vector<std::pair<int, std::function<void()>>> takes;
  };
  // A kept stage of the page: the layers below at, the prefix lengths of the render's key and stamps
  // it depends on.
  struct Stage {
    int at;
    size_t keyLength, stampLength;
  };
  // The array over the blocks (which info's target rectangle covers exactly), layer by layer. With a
  // batch, queueLast queues what follows each block's last layer.
  static void RenderArray(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &info, QVPageView *view,
                          const std::vector<UCRect> &blocks,
                          const std::function<void(QVRenderBatch &)> &queueLast = {}, const Split *split = nullptr);
  // The stages that may be kept for this render (none, the layers below the current one, and those up
  // to the last layer that may be kept above it), with the key and stamps they depend on.
  void BaseSplit(QVLayerArray *array, QVPageView *view, const _RENDERLAYERINFO &info, const RENDER_INFO &request2,
                 std::vector<uint64_t> &key, std::vector<uint64_t> &stamps, std::vector<Stage> &stages) const;
  // Proofs the block's pixels through the print profile when the output colour mode is 2.
  void SoftProof(UCVOffscreen *image, const UCRect &rect, uint32_t flags);

  std::unique_ptr<QVRenderPool> m_pool;
  int m_threads = 0;
  // The page below the current layer, and up to the last layer that may be kept, each the same size as
  // the page cache; a block's pixels count only while its flag is set and the key and the pixel stamps
  // of its layers' images are the ones they were drawn under (or the stamps moved only where the page
  // went stale since).
  struct Kept {
    int at = -1;
    UCVOffscreen *image = nullptr;
    std::vector<char> valid;
    std::vector<uint64_t> key, stamps;
  };
  static constexpr int kStages = 2;
  int m_baseOn = 1;
  int m_baseUsed = 0;
  Kept m_kept[kStages];
  int m_staleAll = 0;
  std::vector<UCRect> m_staleRects;
};

// A transform result as a proof byte: clamped to 0..1, rounded half up.
inline unsigned char qvProofByte(float v) {
  if (v > 1) return 255;
  if (v < 0) return 0;
  return static_cast<unsigned char>(static_cast<int>(v * 255.0 + 0.5));
}
