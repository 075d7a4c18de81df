// The encoder, decoder and lossless transcoder. Every codec operation answers 1 (done) or 0 (failed)
// and lets no exception out. libjpeg's errors jump back to the codec call (no C++ exception crosses
// libjpeg's frames), where they become the exception of code 0 that the call catches.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "jpegutility/codec/juinterface.h"
#include "jpegutility/codec/juproperty.h"

class IUCAbort;

namespace JPEGTOOL {

class JUJpegErrorManager : public jpeg_error_mgr {
 public:
  JUJpegErrorManager();
  JUJpegErrorManager(const JUJpegErrorManager &src);
  JUJpegErrorManager &operator=(const JUJpegErrorManager &src);
  virtual ~JUJpegErrorManager() = default;

  void Initialize();
  // The text of the last error, "" before any.
  const char *GetLastMessage() const { return m_message; }

  // Runs body with libjpeg's errors jumping back here: 1 when it returned normally (its result in
  // result), 0 after an error. body keeps no object with a destructor alive across libjpeg calls.
  template <class Body>
  int Guard(Body &&body, int &result);

 protected:
  virtual void InitializeImpl();

  static void ErrorExit(j_common_ptr info);
  static void EmitMessage(j_common_ptr info, int level);
  static void OutputMessage(j_common_ptr info);
  static void FormatMessageA(j_common_ptr info, char *buffer);
  static void ResetErrorMgr(j_common_ptr info);

 private:
  std::jmp_buf *m_jump = nullptr;
  char m_message[JMSG_LENGTH_MAX];
};

template <class Body>
int JUJpegErrorManager::Guard(Body &&body, int &result) {
  std::jmp_buf jump;
  std::jmp_buf *volatile outer = m_jump;
  m_jump = &jump;
  if (setjmp(jump) != 0) {
    m_jump = outer;
    return 0;
  }
  try {
    result = body();
  } catch (...) {
    m_jump = outer;
    throw;
  }
  m_jump = outer;
  return 1;
}

class JUJpegCompressManager : public jpeg_compress_struct {
 public:
  JUJpegCompressManager() { Initialize(); }
  JUJpegCompressManager(const JUJpegCompressManager &src);
  JUJpegCompressManager &operator=(const JUJpegCompressManager &src);
  virtual ~JUJpegCompressManager() = default;

  void Initialize();
  void Create(JUJpegErrorManager *error);
  void Destroy();
  void SetStream(JUStreamInterface *stream, const JUJpegCommonProperty &property);
  int SetDefaults(JUOffscreenInterface &image);
  int Compress(JUOffscreenInterface &image);

 protected:
  int CalcColorComponentsPerPixel(const JUOffscreenInterface &image) const;
};

class JUJpegDecompressManager : public jpeg_decompress_struct {
 public:
  JUJpegDecompressManager() { Initialize(); }
  JUJpegDecompressManager(const JUJpegDecompressManager &src);
  JUJpegDecompressManager &operator=(const JUJpegDecompressManager &src);
  virtual ~JUJpegDecompressManager() = default;

  void Initialize();
  void Create(JUJpegErrorManager *error);
  void Destroy();
  void SetStream(JUStreamInterface *stream, const JUJpegCommonProperty &property);
  int ReadHeader(int requireImage);
  // After the header: 0 when the image it declares may be decoded, else the error that refuses it:
  // 0x2001000B when the stream holds too few bytes to code that many blocks, 8 when the decoded image
  // would not fit budget bytes.
  int CheckDeclaredSize(uint64_t budget) const;
  // 1 when every row was read; 0 when refused, aborted or the file is not gray or colour, with the
  // reason in m_failure.
  int Decompress(JUOffscreenInterface &image, IUCAbort *abort);
  // 1 when the stream ended before the picture did, so that its last rows are made up.
  int IsCut() const;

  // Set while Decompress holds the image locked, for the error path that jumps out of it.
  int m_imageLocked = 0;
  int m_failure = 0;

 private:
  // libjpeg calls it between rows of every pass, also while a multi-scan file is taken in before the
  // first output row: an abort there leaves through the error exit.
  struct AbortPoll {
    jpeg_progress_mgr pub;
    IUCAbort *abort;
    JUJpegDecompressManager *owner;
  };
  static void PollAbort(j_common_ptr info);
  AbortPoll m_poll{};
};

class JUJpegEncoder {
 public:
  JUJpegEncoder();
  JUJpegEncoder(const JUJpegEncoder &) = default;
  JUJpegEncoder &operator=(const JUJpegEncoder &) = default;
  virtual ~JUJpegEncoder() = default;

  void Initialize();
  void SetProperty(const JUJpegEncoderProperty &property) { m_property = property; }
  JUJpegEncoderProperty GetProperty() const { return m_property; }
  int Encode(JUStreamInterface &stream, JUOffscreenInterface &image);

 protected:
  void Create();
  void SetDestination(JUStreamInterface &stream);
  int SetParam(JUOffscreenInterface &image);
  void SetSamplingMethod();
  int Compress(JUOffscreenInterface &image);
  void Destroy();

 private:
  JUJpegEncoderProperty m_property;
  JUJpegCompressManager m_compress;
  JUJpegErrorManager m_error;
};

class JUJpegDecoder {
 public:
  JUJpegDecoder();
  JUJpegDecoder(const JUJpegDecoder &) = default;
  JUJpegDecoder &operator=(const JUJpegDecoder &) = default;
  virtual ~JUJpegDecoder() = default;

  void Initialize();
  void SetProperty(const JUJpegDecoderProperty &property) { m_property = property; }
  JUJpegDecoderProperty GetProperty() const { return m_property; }
  int Decode(JUStreamInterface &stream, JUOffscreenInterface &image, IUCAbort *abort);
  // Why the last Decode answered 0: 0x2001000B a damaged stream or a size its data cannot hold, 8 an
  // image beyond the memory budget, 0x20010004 aborted; 0 after success.
  int GetLastError() const { return m_lastError; }
  // 1 when the last Decode gave a picture whose stream ended before it did: libjpeg made up the rows
  // past the end, so the picture is incomplete.
  int IsCut() const { return m_cut; }
  // The most bytes a decoded image may take: the memory the program would take by default.
  static uint64_t GetImageBudget();

 protected:
  void Create();
  void SetSource(JUStreamInterface &stream);
  void SetParam();
  int Decompress(JUOffscreenInterface &image, IUCAbort *abort);
  void Destroy();

 private:
  JUJpegDecoderProperty m_property;
  JUJpegDecompressManager m_decompress;
  JUJpegErrorManager m_error;
  int m_lastError = 0;
  int m_cut = 0;
};

// Lossless transforms run on turbojpeg's transformer; the libjpeg records keep the source's header.
class JUJpegTranscoder {
 public:
  JUJpegTranscoder();
  JUJpegTranscoder(const JUJpegTranscoder &) = default;
  JUJpegTranscoder &operator=(const JUJpegTranscoder &) = default;
  virtual ~JUJpegTranscoder() = default;

  void Initialize();
  void SetProperty(const JUJpegTranscoderProperty &property) { m_property = property; }
  JUJpegTranscoderProperty GetProperty() const { return m_property; }
  int Transcode(JUStreamInterface &source, JUStreamInterface &destination);

 protected:
  void Create();
  void SetStream(JUStreamInterface &source, JUStreamInterface &destination);
  void SetParam();
  int Transform(JUStreamInterface &source, JUStreamInterface &destination);
  void Destroy();

 private:
  JUJpegTranscoderProperty m_property;
  JUJpegDecompressManager m_decompress;
  JUJpegCompressManager m_compress;
  JUJpegErrorManager m_error;
  // The transform and its options as turbojpeg takes them.
  int m_op = 0;
  int m_options = 0;
  std::vector<unsigned char> m_source;
  std::vector<unsigned char> m_comments;
};

}  // namespace JPEGTOOL
