/*
 * Encodes, decodes and transforms JPEG data through libjpeg and TurboJPEG, between a byte stream
 * and an image that is handed over row by row. Two kinds of failure meet here. Exceptions from
 * streams and images are caught before they can cross libjpeg's C frames, and libjpeg's own errors
 * jump back to the surrounding Guard call. Encode, Decode and Transcode turn both into a result of
 * 0 after cleaning up. Each run creates the libjpeg object, attaches the stream, sets the
 * parameters, does the work and destroys the object, in that order, because records and buffers
 * live in libjpeg's pools.
 */
#include "jpegutility/codec/jucodec.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>
#include <turbojpeg.h>

#include "common/base/ucexception.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"

namespace JPEGTOOL {

namespace {

// The library's own formatter, saved by the first Initialize before the table entry is replaced.
// FormatMessageA forwards to it.
void (*g_standardFormat)(j_common_ptr, char *) = nullptr;

// pub must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that
// pointer back to the whole record.
struct Destination {
  jpeg_destination_mgr pub;
  JOCTET *buffer;
  uint32_t size;
  JUStreamInterface *stream;
};

// Laid out like Destination, with pub first for the same cast.
struct Source {
  jpeg_source_mgr pub;
  JOCTET *buffer;
  // True until the first bytes arrive. It separates an empty stream, which is an error, from one
  // that ends early, which only gives a warning.
  boolean startOfFile;
  uint32_t size;
  JUStreamInterface *stream;
  // The stream ended before the picture did, and an end marker was made up for it.
  boolean cut;
};

// Stream failures inside libjpeg's frames become libjpeg errors: the exception is gone before the jump.
bool WriteAll(JUStreamInterface *stream, const JOCTET *data, uint32_t n) {
  try {
    // Nothing to write counts as success without calling the stream. A short write counts as a
    // failure.
    return n == 0 || stream->Write(data, n) == n;
  } catch (...) {
    return false;
  }
}

// libjpeg calls this when compression starts. The buffer comes from the image pool, so it goes
// away when the image is finished or aborted and has to be allocated anew for each one.
void InitializeDestination(j_compress_ptr info) {
  auto *d = reinterpret_cast<Destination *>(info->dest);
  d->buffer = static_cast<JOCTET *>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, d->size));
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->size;
  // ERREXIT leaves by longjmp, which must not happen inside a catch handler. The flag carries the
  // failure out of it first.
  bool ok = true;
  try {
    d->stream->Seek(0, 0);
  } catch (...) {
    ok = false;
  }
  if (!ok) ERREXIT(info, JERR_FILE_WRITE);
}

// libjpeg calls this when the buffer is full, and free_in_buffer is not reliable at that moment.
// The whole buffer is therefore written, whatever the counter says.
boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto *d = reinterpret_cast<Destination *>(info->dest);
  // A destination that cannot take the data would make the scanline loop spin: it ends the pass.
  if (!WriteAll(d->stream, d->buffer, d->size)) ERREXIT(info, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->size;
  return TRUE;
}

// Writes the part of the last buffer that is in use: with 4096 bytes and 4000 of them free, 96 are
// left to write.
void TerminateDestination(j_compress_ptr info) {
  auto *d = reinterpret_cast<Destination *>(info->dest);
  const uint32_t used = d->size - static_cast<uint32_t>(d->pub.free_in_buffer);
  if (!WriteAll(d->stream, d->buffer, used)) ERREXIT(info, JERR_FILE_WRITE);
}

void InitializeSource(j_decompress_ptr info) {
  auto *s = reinterpret_cast<Source *>(info->src);
  s->startOfFile = TRUE;
  bool ok = true;
  try {
    s->stream->Seek(0, 0);
  } catch (...) {
    ok = false;
  }
  if (!ok) ERREXIT(info, JERR_FILE_READ);
}

// Hands libjpeg the next piece of the stream. A read of 0 bytes means the end, and a short read is
// passed on with its own length.
boolean FillInputBuffer(j_decompress_ptr info) {
  auto *s = reinterpret_cast<Source *>(info->src);
  uint32_t n = 0;
  bool ok = true;
  try {
    n = s->stream->Read(s->buffer, s->size);
  } catch (...) {
    ok = false;
  }
  if (!ok) ERREXIT(info, JERR_FILE_READ);
  // After some data has arrived, an early end is answered with a made-up end marker, so libjpeg
  // finishes with the rows it has instead of failing. The two bytes are the reason why SetStream
  // does not allow a smaller buffer.
  if (n == 0) {
    if (s->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    s->cut = TRUE;
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
  }
  s->pub.next_input_byte = s->buffer;
  s->pub.bytes_in_buffer = n;
  s->startOfFile = FALSE;
  return TRUE;
}

// Skips by reading and dropping buffers. With 5000 to skip and 1000 buffered, 4000 remain after
// the first round; a refill of 4096 then covers them and leaves 96. The loop also ends on a stream
// that runs out, because each refill supplies at least the two marker bytes.
void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  auto *s = reinterpret_cast<Source *>(info->src);
  while (count > static_cast<long>(s->pub.bytes_in_buffer)) {
    count -= static_cast<long>(s->pub.bytes_in_buffer);
    FillInputBuffer(info);
  }
  s->pub.next_input_byte += count;
  s->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

// libjpeg calls this entry without testing it, so it has to exist. There is nothing to release, as
// the buffer belongs to the permanent pool.
void TerminateSource(j_decompress_ptr) {}

}  // namespace

// ---- error manager

JUJpegErrorManager::JUJpegErrorManager() : jpeg_error_mgr() { Initialize(); }

JUJpegErrorManager::JUJpegErrorManager(const JUJpegErrorManager &src) : jpeg_error_mgr(src) {
  std::memcpy(m_message, src.m_message, sizeof m_message);
}

JUJpegErrorManager &JUJpegErrorManager::operator=(const JUJpegErrorManager &src) {
  static_cast<jpeg_error_mgr &>(*this) = src;
  std::memcpy(m_message, src.m_message, sizeof m_message);
  // The jump target lies in the stack frame of a running Guard call. It belongs to that call and
  // must not be taken over by another object.
  m_jump = nullptr;
  return *this;
}

// The order matters: jpeg_std_error fills in the library's functions, the formatter is saved, and
// only then does InitializeImpl replace the entries. Saved later, it would be FormatMessageA
// itself, which would call itself without end.
void JUJpegErrorManager::Initialize() {
  jpeg_std_error(this);
  if (!g_standardFormat) g_standardFormat = format_message;
  m_message[0] = 0;
  InitializeImpl();
}

void JUJpegErrorManager::InitializeImpl() {
  error_exit = ErrorExit;
  emit_message = EmitMessage;
  output_message = OutputMessage;
  format_message = FormatMessageA;
  reset_error_mgr = ResetErrorMgr;
}

// Stands in for the library's version, which ends the process. The message is kept for
// GetLastMessage, and jpeg_destroy then frees the pools and clears mem, so a later Destroy finds
// nothing to free. The longjmp runs no destructors, so code under Guard must not hold local
// objects that need cleanup across a libjpeg call.
void JUJpegErrorManager::ErrorExit(j_common_ptr info) {
  auto *self = static_cast<JUJpegErrorManager *>(info->err);
  (*info->err->output_message)(info);
  (*info->err->format_message)(info, self->m_message);
  jpeg_destroy(info);
  if (!self->m_jump) std::abort();  // every libjpeg call runs under Guard
  std::longjmp(*self->m_jump, 1);
}

// A negative level is a warning: each one is counted, but only the first is printed unless
// trace_level is at least 3. Other levels are trace messages, printed up to trace_level.
void JUJpegErrorManager::EmitMessage(j_common_ptr info, int level) {
  jpeg_error_mgr *e = info->err;
  if (level < 0) {
    if (e->num_warnings == 0 || e->trace_level >= 3) (*e->output_message)(info);
    e->num_warnings++;
  } else if (e->trace_level >= level) {
    (*e->output_message)(info);
  }
}

void JUJpegErrorManager::OutputMessage(j_common_ptr info) {
  char buffer[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, buffer);
  std::fprintf(stderr, "%s\n", buffer);
}

void JUJpegErrorManager::FormatMessageA(j_common_ptr info, char *buffer) { g_standardFormat(info, buffer); }

// libjpeg calls this as it starts an image, so warnings are counted per image and the first one of
// each is printed.
void JUJpegErrorManager::ResetErrorMgr(j_common_ptr info) {
  info->err->num_warnings = 0;
  info->err->msg_code = 0;
}

// ---- compress manager

JUJpegCompressManager::JUJpegCompressManager(const JUJpegCompressManager &src) : jpeg_compress_struct(src) {}

JUJpegCompressManager &JUJpegCompressManager::operator=(const JUJpegCompressManager &src) {
  static_cast<jpeg_compress_struct &>(*this) = src;
  return *this;
}

// The cast limits the clearing to libjpeg's part, so the manager's own table pointer survives. The
// null mem that results tells Destroy that nothing is held.
void JUJpegCompressManager::Initialize() { std::memset(static_cast<jpeg_compress_struct *>(this), 0, sizeof(jpeg_compress_struct)); }

// err has to be set before jpeg_CreateCompress, which already reports through it and keeps it
// while clearing the rest.
void JUJpegCompressManager::Create(JUJpegErrorManager *error) {
  Destroy();
  err = error;
  jpeg_CreateCompress(this, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
}

// mem is null before Create and after an error exit, so repeated calls do nothing. dest lived in
// the freed pool; left set, it would make SetStream reuse dead memory.
void JUJpegCompressManager::Destroy() {
  if (mem) jpeg_destroy_compress(this);
  dest = nullptr;
}

void JUJpegCompressManager::SetStream(JUStreamInterface *stream, const JUJpegCommonProperty &property) {
  // The libjpeg record, not the manager: a plain cast of this would point at the manager's table.
  if (!dest) {
    dest = static_cast<jpeg_destination_mgr *>(
        (*mem->alloc_small)(reinterpret_cast<j_common_ptr>(static_cast<j_compress_ptr>(this)), JPOOL_PERMANENT,
                            sizeof(Destination)));
  }
  auto *d = reinterpret_cast<Destination *>(dest);
  d->pub.init_destination = InitializeDestination;
  d->pub.empty_output_buffer = EmptyOutputBuffer;
  d->pub.term_destination = TerminateDestination;
  // InitializeDestination allocates the buffer when the pass starts, with the size taken from the
  // property at this point.
  d->buffer = nullptr;
  d->size = property.GetBufferSize();
  d->stream = stream;
}

int JUJpegCompressManager::CalcColorComponentsPerPixel(const JUOffscreenInterface &image) const {
  switch (image.GetBitCount()) {
    case 24: return 3;
    case 8: return 1;
    default: return -1;
  }
}

// jpeg_set_defaults derives its choices from the input colour space, so the components and colour
// space are set first. An image of 16 bits, for example, gives -1 components and is refused with
// 0.
int JUJpegCompressManager::SetDefaults(JUOffscreenInterface &image) {
  image_width = image.GetWidth();
  image_height = image.GetHeight();
  input_components = CalcColorComponentsPerPixel(image);
  if (input_components != 1 && input_components != 3) return 0;
  in_color_space = input_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(this);
  return 1;
}

// Passes the image to libjpeg one row at a time. A row that cannot be locked or unlocked ends the
// loop with 0.
int JUJpegCompressManager::Compress(JUOffscreenInterface &image) {
  jpeg_start_compress(this, TRUE);
  int result = 1;
  while (next_scanline < image_height) {
    // jpeg_write_scanlines advances next_scanline, so the row number is kept for the matching
    // unlock.
    const JDIMENSION row = next_scanline;
    JSAMPROW line = nullptr;
    try {
      line = image.LockScanline(row);
    } catch (...) {
      line = nullptr;
    }
    if (!line) {
      result = 0;
      break;
    }
    jpeg_write_scanlines(this, &line, 1);
    try {
      image.UnlockScanline(row);
    } catch (...) {
      result = 0;
      break;
    }
  }
  // An unfinished image would only raise "too little data" on top.
  if (result) {
    jpeg_finish_compress(this);
  } else {
    jpeg_abort_compress(this);
  }
  return result;
}

// ---- decompress manager

JUJpegDecompressManager::JUJpegDecompressManager(const JUJpegDecompressManager &src) : jpeg_decompress_struct(src) {}

JUJpegDecompressManager &JUJpegDecompressManager::operator=(const JUJpegDecompressManager &src) {
  static_cast<jpeg_decompress_struct &>(*this) = src;
  m_imageLocked = 0;
  return *this;
}

void JUJpegDecompressManager::Initialize() {
  std::memset(static_cast<jpeg_decompress_struct *>(this), 0, sizeof(jpeg_decompress_struct));
  m_imageLocked = 0;
}

void JUJpegDecompressManager::Create(JUJpegErrorManager *error) {
  Destroy();
  err = error;
  jpeg_CreateDecompress(this, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
}

// The source record and its buffer are in the pool that is freed here, so the pointer must not
// outlive it.
void JUJpegDecompressManager::Destroy() {
  if (mem) jpeg_destroy_decompress(this);
  src = nullptr;
}

void JUJpegDecompressManager::SetStream(JUStreamInterface *stream, const JUJpegCommonProperty &property) {
  // libjpeg's end marker needs two bytes, whatever the buffer size asks.
  const uint32_t size = std::max<uint32_t>(property.GetBufferSize(), 2);
  // The libjpeg record, not the manager: a plain cast of this would point at the manager's table.
  const auto common = reinterpret_cast<j_common_ptr>(static_cast<j_decompress_ptr>(this));
  // The record and buffer are allocated once for each created object. The size is stored only
  // together with the buffer, so a later call with a larger property cannot make reads overrun the
  // first allocation.
  if (!src) {
    auto *s = static_cast<Source *>(
        (*mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(Source)));
    s->buffer = static_cast<JOCTET *>((*mem->alloc_large)(common, JPOOL_PERMANENT, size));
    s->size = size;
    src = &s->pub;
  }
  auto *s = reinterpret_cast<Source *>(src);
  s->pub.init_source = InitializeSource;
  s->pub.fill_input_buffer = FillInputBuffer;
  s->pub.skip_input_data = SkipInputData;
  s->pub.resync_to_restart = jpeg_resync_to_restart;
  s->pub.term_source = TerminateSource;
  s->stream = stream;
  s->cut = FALSE;
  // With no bytes on hand, libjpeg asks FillInputBuffer for data at its first access.
  s->pub.bytes_in_buffer = 0;
  s->pub.next_input_byte = nullptr;
}

// The flag lives in the source record, so it has to be asked before Destroy. Afterwards the answer
// is 0.
int JUJpegDecompressManager::IsCut() const { return src && reinterpret_cast<const Source *>(src)->cut ? 1 : 0; }

int JUJpegDecompressManager::ReadHeader(int requireImage) { return jpeg_read_header(this, requireImage ? TRUE : FALSE); }

// Compares the size in the header with what the stream can hold and with the memory budget, so it
// needs a header already read. It returns 0 when both fit, otherwise the error code.
int JUJpegDecompressManager::CheckDeclaredSize(uint64_t budget) const {
  // Huffman codes are at least a bit long: a sequential scan spends a DC code and an end of block (or
  // more) on each block, a progressive file at least its DC code. Arithmetic coding may spend less.
  if (!arith_code && src) {
    const uint64_t have = reinterpret_cast<const Source *>(src)->stream->GetLength();
    uint64_t blocks = 0;
    for (int c = 0; c < num_components; ++c)
      blocks += uint64_t(comp_info[c].width_in_blocks) * comp_info[c].height_in_blocks;
    // A sequential gray image of 800 by 600 has 100 by 75 blocks, 7500 in all. At 2 bits each that
    // takes at least 1875 bytes; a shorter stream is refused. A stream of unknown length skips
    // this test.
    const uint64_t need = blocks * (progressive_mode ? 1 : 2) / 8;
    if (have != JUStreamInterface::UNKNOWN_LENGTH && have < need) return UC_ERR_FILE_FORMAT;
  }
  // Widened before multiplying, because the product can pass 32 bits: 65500 by 65500 with 3
  // components is 12870750000 bytes.
  const uint64_t bytes = uint64_t(image_width) * image_height * (num_components == 1 ? 1 : 3);
  return bytes > budget ? int(ERROR_NOT_ENOUGH_MEMORY) : 0;
}

// libjpeg calls this during long steps. An abort object that throws counts as a request to stop.
// The failure code is set before leaving, since the exit is the same as for damaged data and
// Decode could not tell them apart otherwise. msg_code gets a library code because ErrorExit
// formats a message from it. The call to error_exit does not return.
void JUJpegDecompressManager::PollAbort(j_common_ptr info) {
  auto *poll = reinterpret_cast<AbortPoll *>(info->progress);
  bool stop = false;
  try {
    stop = poll->abort->IsAbort() != 0;
  } catch (...) {
    stop = true;
  }
  if (!stop) return;
  poll->owner->m_failure = UC_ERR_CANCEL;
  info->progress = nullptr;
  info->err->msg_code = JERR_NOTIMPL;
  (*info->err->error_exit)(info);
}

int JUJpegDecompressManager::Decompress(JUOffscreenInterface &image, IUCAbort *abort) {
  // Refused before libjpeg allocates or decodes anything for the size.
  m_failure = CheckDeclaredSize(JUJpegDecoder::GetImageBudget());
  if (m_failure) return 0;
  // Arithmetic coding has no least length per block: a few hundred bytes of a progressive file can
  // keep libjpeg busy for many seconds inside jpeg_start_decompress, where only this poll reaches.
  progress = nullptr;
  if (abort) {
    m_poll = AbortPoll{};
    m_poll.pub.progress_monitor = PollAbort;
    m_poll.abort = abort;
    m_poll.owner = this;
    progress = &m_poll.pub;
  }
  jpeg_start_decompress(this);
  // One component gives 8 bits and three give 24. Anything else, such as the four of a CMYK
  // picture, is given up before the image is created.
  const int bits = output_components == 1 ? 8 : (output_components == 3 ? 24 : 0);
  if (!bits) {
    jpeg_abort_decompress(this);
    m_failure = UC_ERR_FORMAT_NOT_SUPPORTED;
    return 0;
  }
  bool failed = false;
  bool aborted = false;
  try {
    image.Create(output_width, output_height, bits);
    image.Lock();
    // A member rather than a local: an error in jpeg_read_scanlines jumps over the rest of this
    // function, and Decode then has to know that the image is still locked.
    m_imageLocked = 1;
  } catch (...) {
    failed = true;
  }
  while (!failed && output_scanline < output_height) {
    try {
      // Asked again for each row, in addition to the poll inside libjpeg.
      if (abort && abort->IsAbort()) aborted = true;
    } catch (...) {
      aborted = true;
    }
    if (aborted) break;
    // Kept for the unlock, because jpeg_read_scanlines moves output_scanline on.
    const JDIMENSION row = output_scanline;
    JSAMPROW line = nullptr;
    try {
      line = image.LockScanline(row);
    } catch (...) {
      line = nullptr;
    }
    if (!line) {
      failed = true;
      break;
    }
    jpeg_read_scanlines(this, &line, 1);
    try {
      image.UnlockScanline(row);
    } catch (...) {
      failed = true;
    }
  }
  if (m_imageLocked) {
    // Cleared before the call, so an Unlock that throws is not followed by a second one in Decode.
    m_imageLocked = 0;
    try {
      image.Unlock();
    } catch (...) {
      failed = true;
    }
  }
  // jpeg_finish_decompress is for a picture whose rows were all read; after a failure or an abort
  // it would raise an error of its own.
  if (!failed && !aborted) {
    jpeg_finish_decompress(this);
    progress = nullptr;
    return 1;
  }
  progress = nullptr;
  // Other failures at this point came from the image's own calls, and they are reported as lack of
  // memory.
  m_failure = aborted ? int(UC_ERR_CANCEL) : int(ERROR_NOT_ENOUGH_MEMORY);
  jpeg_abort_decompress(this);
  try {
    image.Destroy();
  } catch (...) {
  }
  return 0;
}

// ---- encoder

JUJpegEncoder::JUJpegEncoder() = default;

// Destroy has to come first: Initialize clears mem, and the pools could not be freed after that.
void JUJpegEncoder::Initialize() {
  m_compress.Destroy();
  m_compress.Initialize();
  m_error.Initialize();
  m_property.Initialize();
}

void JUJpegEncoder::Create() { m_compress.Create(&m_error); }

void JUJpegEncoder::SetDestination(JUStreamInterface &stream) { m_compress.SetStream(&stream, m_property); }

// SetDefaults must run before the rest, because jpeg_set_defaults resets quality, progression,
// coding and sampling. It returns 0 when the image's depth has no JPEG form here.
int JUJpegEncoder::SetParam(JUOffscreenInterface &image) {
  if (!m_compress.SetDefaults(image)) return 0;
  jpeg_set_quality(&m_compress, m_property.GetQuality(), m_property.IsForceBaseline() ? TRUE : FALSE);
  if (m_property.IsProgressive()) jpeg_simple_progression(&m_compress);
  m_compress.dct_method = m_property.GetDCTMethod();
  m_compress.smoothing_factor = m_property.GetSmoothFactor();
  m_compress.optimize_coding = m_property.IsOptimizeHuffmanTable() ? TRUE : FALSE;
  m_compress.mem->max_memory_to_use = m_property.GetMaxMemorySize();
  m_error.trace_level = m_property.GetMessageLevel();
  SetSamplingMethod();
  return 1;
}

// Only the ratio between the components counts. All factors start at 1, and the first component is
// then raised: method 1 gives 2 by 1, method 2 leaves full resolution everywhere, and any other
// value gives 2 by 2, where the other components have half the width and height.
void JUJpegEncoder::SetSamplingMethod() {
  for (int i = 0; i < MAX_COMPONENTS; ++i) {
    m_compress.comp_info[i].h_samp_factor = 1;
    m_compress.comp_info[i].v_samp_factor = 1;
  }
  switch (m_property.GetSamplingMethod()) {
    case 1: m_compress.comp_info[0].h_samp_factor = 2; break;
    case 2: break;
    default:
      m_compress.comp_info[0].h_samp_factor = 2;
      m_compress.comp_info[0].v_samp_factor = 2;
      break;
  }
}

int JUJpegEncoder::Compress(JUOffscreenInterface &image) { return m_compress.Compress(image); }

void JUJpegEncoder::Destroy() { m_compress.Destroy(); }

// The image is locked before Guard and unlocked after it, so a libjpeg error cannot jump past the
// unlock. Failures of the stream or image come back as 0, not as exceptions.
int JUJpegEncoder::Encode(JUStreamInterface &stream, JUOffscreenInterface &image) {
  if (!m_property.IsValid()) return 0;
  try {
    image.Lock();
  } catch (...) {
    return 0;
  }
  int result = 0;
  try {
    const int done = m_error.Guard(
        [&] {
          Create();
          SetDestination(stream);
          int r = 0;
          if (SetParam(image)) r = Compress(image);
          Destroy();
          return r;
        },
        result);
    // Thrown only to reach the handler below, which gives libjpeg errors and exceptions one common
    // cleanup.
    if (!done) ucThrowError(0, 0, m_error.GetLastMessage());
  } catch (...) {
    Destroy();
    result = 0;
  }
  try {
    image.Unlock();
  } catch (...) {
  }
  return result;
}

// ---- decoder

JUJpegDecoder::JUJpegDecoder() = default;

void JUJpegDecoder::Initialize() {
  m_decompress.Destroy();
  m_decompress.Initialize();
  m_error.Initialize();
  m_property.Initialize();
}

void JUJpegDecoder::Create() { m_decompress.Create(&m_error); }

void JUJpegDecoder::SetSource(JUStreamInterface &stream) { m_decompress.SetStream(&stream, m_property); }

// The header is read first because jpeg_read_header puts the decompression parameters back to
// their defaults; values set earlier would be lost.
void JUJpegDecoder::SetParam() {
  m_decompress.ReadHeader(1);
  m_decompress.dct_method = m_property.GetDCTMethod();
  m_decompress.do_fancy_upsampling = m_property.IsNoSmooth() ? FALSE : TRUE;
  m_decompress.mem->max_memory_to_use = m_property.GetMaxMemorySize();
  m_error.trace_level = m_property.GetMessageLevel();
}

int JUJpegDecoder::Decompress(JUOffscreenInterface &image, IUCAbort *abort) { return m_decompress.Decompress(image, abort); }

void JUJpegDecoder::Destroy() { m_decompress.Destroy(); }

uint64_t JUJpegDecoder::GetImageBudget() { return ucGetAllocateMemorySize(0, 0); }

// Returns 1 for a decoded picture, otherwise 0 with the reason in m_lastError. An invalid property
// is reported as a parameter error before the stream is touched. A picture whose stream ended
// early can still succeed, with m_cut set.
int JUJpegDecoder::Decode(JUStreamInterface &stream, JUOffscreenInterface &image, IUCAbort *abort) {
  m_lastError = UC_ERR_PARAMETER;
  if (!m_property.IsValid()) return 0;
  m_lastError = 0;
  m_cut = 0;
  m_decompress.m_failure = 0;
  int result = 0;
  try {
    const int done = m_error.Guard(
        [&] {
          Create();
          SetSource(stream);
          SetParam();
          const int r = Decompress(image, abort);
          m_cut = m_decompress.IsCut();
          Destroy();
          return r;
        },
        result);
    if (!done) {
      // A cancel from the poll arrives through the same error exit as bad data; only m_failure
      // tells them apart.
      m_lastError = m_decompress.m_failure == UC_ERR_CANCEL ? int(UC_ERR_CANCEL) : int(UC_ERR_FILE_FORMAT);
      ucThrowError(0, 0, m_error.GetLastMessage());
    }
    if (!result) m_lastError = m_decompress.m_failure ? m_decompress.m_failure : UC_ERR_FILE_FORMAT;
  } catch (...) {
    // No code yet means that an exception came from somewhere other than a libjpeg error.
    if (!m_lastError) m_lastError = ERROR_NOT_ENOUGH_MEMORY;
    // Still set only when libjpeg jumped out between Lock and Unlock in Decompress. The image has
    // to be unlocked before it is destroyed.
    if (m_decompress.m_imageLocked) {
      m_decompress.m_imageLocked = 0;
      try {
        image.Unlock();
      } catch (...) {
      }
    }
    Destroy();
    try {
      image.Destroy();
    } catch (...) {
    }
    result = 0;
  }
  return result;
}

// ---- transcoder

JUJpegTranscoder::JUJpegTranscoder() = default;

void JUJpegTranscoder::Initialize() {
  Destroy();
  m_compress.Initialize();
  m_decompress.Initialize();
  m_error.Initialize();
  m_property.Initialize();
  m_op = 0;
  m_options = 0;
}

// Both objects report to one error manager, so a single Guard and a single last message serve
// them.
void JUJpegTranscoder::Create() {
  m_compress.Create(&m_error);
  m_decompress.Create(&m_error);
}

void JUJpegTranscoder::SetStream(JUStreamInterface &, JUStreamInterface &destination) {
  // The source is read whole before the header, for the transformer: libjpeg reads it from memory.
  m_compress.SetStream(&destination, m_property);
}

void JUJpegTranscoder::SetParam() {
  m_decompress.dct_method = m_property.GetDCTMethod();
  m_compress.dct_method = m_property.GetDCTMethod();
  m_decompress.mem->max_memory_to_use = m_property.GetMaxMemorySize();
  m_compress.mem->max_memory_to_use = m_property.GetMaxMemorySize();
  m_error.trace_level = m_property.GetMessageLevel();
  // The cast relies on the JXFORM and TJXOP constants numbering the transforms alike.
  m_op = static_cast<int>(m_property.GetTransformOption());
  m_options = 0;
  if (m_property.IsTransformPerfect()) m_options |= TJXOPT_PERFECT;
  if (m_property.IsTrimBlock()) m_options |= TJXOPT_TRIM;
  if (m_property.IsForceGrayscale()) m_options |= TJXOPT_GRAY;
  if (m_property.IsProgressive()) m_options |= TJXOPT_PROGRESSIVE;
  // Comments are copied by hand: the transformer copies either every marker or none.
  if (m_property.GetCopyMarkerOption() != JCOPYOPT_ALL) m_options |= TJXOPT_COPYNONE;
}

void JUJpegTranscoder::Destroy() {
  m_compress.Destroy();
  m_decompress.Destroy();
}

// Works on m_source, which Transcode has filled. libjpeg reads only the header, for the comments;
// TurboJPEG then transforms the whole data, and the pieces are joined on writing.
int JUJpegTranscoder::Transform(JUStreamInterface &source, JUStreamInterface &destination) {
  // The source's header, read by libjpeg over the whole source, with its comment segments.
  int header = 0;
  const int done = m_error.Guard(
      [&] {
        jpeg_mem_src(&m_decompress, m_source.data(), static_cast<unsigned long>(m_source.size()));
        // Must be requested before the header is read, since libjpeg drops markers it was not told
        // to keep. 0xFFFF keeps comments of the greatest possible length whole.
        if (m_property.GetCopyMarkerOption() == JCOPYOPT_COMMENTS) jpeg_save_markers(&m_decompress, JPEG_COM, 0xFFFF);
        return m_decompress.ReadHeader(1);
      },
      header);
  if (!done) ucThrowError(0, 0, m_error.GetLastMessage());
  m_comments.clear();
  for (jpeg_saved_marker_ptr m = m_decompress.marker_list; m; m = m->next) {
    if (m->marker != JPEG_COM) continue;
    // The length field counts its own two bytes but not the marker: a comment of 5 bytes is stored
    // as FF FE 00 07 and then the text.
    const unsigned length = m->data_length + 2;
    m_comments.insert(m_comments.end(), {0xFF, JPEG_COM, static_cast<unsigned char>(length >> 8),
                                         static_cast<unsigned char>(length & 0xFF)});
    m_comments.insert(m_comments.end(), m->data, m->data + m->data_length);
  }
  (void)source;

  // Frees the handle and the output on each way out, including the exceptions thrown by a failed
  // write. The output is allocated by TurboJPEG, so tjFree has to release it.
  struct Turbo {
    tjhandle handle = tjInitTransform();
    unsigned char *out = nullptr;
    ~Turbo() {
      if (out) tjFree(out);
      if (handle) tjDestroy(handle);
    }
  } turbo;
  if (!turbo.handle) ucThrowError(0, 0, tjGetErrorStr2(nullptr));
  tjtransform transform{};
  transform.op = m_op;
  transform.options = m_options;
  unsigned long outSize = 0;
  // A warning still counts as success if there is output. At least two bytes are required because
  // the writing below splits them off, and outSize - 2 would wrap otherwise.
  if (tjTransform(turbo.handle, m_source.data(), static_cast<unsigned long>(m_source.size()), 1, &turbo.out, &outSize,
                  &transform, 0) != 0 &&
      (tjGetErrorCode(turbo.handle) != TJERR_WARNING || !turbo.out || outSize < 2)) {
    if ((m_options & TJXOPT_PERFECT) && std::strstr(tjGetErrorStr2(turbo.handle), "not perfect")) {
      std::fputs("transformation is not perfect\n", stderr);
    } else {
      std::fprintf(stderr, "%s\n", tjGetErrorStr2(turbo.handle));
    }
    return 0;
  }

  // Output goes out in pieces of the buffer size: 10000 bytes at 4096 are written as 4096, 4096
  // and 1808. The minimum of 1 keeps the loop moving.
  const uint32_t piece = std::max<uint32_t>(m_property.GetBufferSize(), 1);
  auto write = [&](const unsigned char *data, size_t n) {
    while (n) {
      const uint32_t part = static_cast<uint32_t>(std::min<size_t>(n, piece));
      if (destination.Write(data, part) != part) ucThrowError(0, 0, "write failed");
      data += part;
      n -= part;
    }
  };
  destination.Seek(0, 0);
  // The first two bytes are the start marker, which has to open the file. The saved comments go
  // right behind it, then the rest. Without saved comments the middle write does nothing.
  write(turbo.out, 2);
  write(m_comments.data(), m_comments.size());
  write(turbo.out + 2, outSize - 2);
  return 1;
}

// Reads the source to its end, prepares both libjpeg objects under Guard and leaves the rest to
// Transform. Exceptions on the way give 0, and the cleanup after the handler runs in either case.
int JUJpegTranscoder::Transcode(JUStreamInterface &source, JUStreamInterface &destination) {
  if (!m_property.IsValid()) return 0;
  int result = 0;
  try {
    m_source.clear();
    std::vector<unsigned char> piece(std::max<uint32_t>(m_property.GetBufferSize(), 2));
    source.Seek(0, 0);
    for (;;) {
      const uint32_t n = source.Read(piece.data(), static_cast<uint32_t>(piece.size()));
      if (n == 0) break;
      m_source.insert(m_source.end(), piece.data(), piece.data() + n);
    }
    int created = 0;
    if (!m_error.Guard(
            [&] {
              Create();
              SetStream(source, destination);
              SetParam();
              return 1;
            },
            created)) {
      ucThrowError(0, 0, m_error.GetLastMessage());
    }
    result = Transform(source, destination);
  } catch (...) {
    result = 0;
  }
  // Destroyed before m_source is cleared, because libjpeg's memory source points into that buffer.
  Destroy();
  m_source.clear();
  m_comments.clear();
  return result;
}

}  // namespace JPEGTOOL
