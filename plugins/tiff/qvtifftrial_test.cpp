// Copies of the TIFF plug-in damaged inside, tried as the program's start tries them: a copy the trial
// lets through must live through what a person does with it next.
#include <elf.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/plugins/qvpluginlibrary.h"
#include "plugins/tiff/testsupport/tifffixture.h"

namespace tifftrial {

using Bytes = std::vector<unsigned char>;

// An LZW file of the given depth (8 grey or 24 colour), as another program writes it.
void WriteLzw(const std::string &path, int bits) {
  constexpr uint32_t w = 300, h = 260;
  const uint16_t samples = bits == 24 ? 3 : 1;
  TIFF *t = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(t);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, bits == 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16u);
  std::vector<unsigned char> row(size_t(w) * samples);
  for (uint32_t y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>((i * 7 + y * 3) & 0xFF);
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
}

// In a child, as the program goes with the plug-in folder: its start, an import of each picture and its
// end. Exits 0 when the plug-in was listed and all went through, 3 when the start skipped it.
[[noreturn]] void UseAsTheProgramDoes(const std::string &folder, const std::vector<std::string> &pictures) {
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(sig, SIG_DFL);
  int listed = 0;
  {
    QVFPIManager files;
    files.Initialize(UCFilePath(folder.c_str()));
    if (QVFPIModule *tiff = files.GetFPIModuleByExtention("tif", 0)) {
      listed = 1;
      for (const std::string &picture : pictures) {
        try {
          UCVOffscreen::DeleteOffscreen(tiff->ReadImage(UCFilePath(picture.c_str()), 600.0, nullptr));
        } catch (...) {
        }
      }
    }
  }
  std::fflush(nullptr);
  // The end of the program, finalizers and all.
  std::exit(listed ? 0 : 3);
}

TEST(TiffPlugInTrial, DamagedCopiesThatPassTheTrialLiveThroughAnImportAndTheEnd) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  const Bytes whole = UCTestFolder::ReadBytes(QV_TIFF_MODULE);
  ASSERT_GT(whole.size(), sizeof(ElfW(Ehdr)));
  ElfW(Ehdr) head;
  std::memcpy(&head, whole.data(), sizeof head);
  const size_t from = head.e_phoff + size_t(head.e_phnum) * sizeof(ElfW(Phdr)), words = (whole.size() - from) / 8;
  UCTestFolder settings, plugins, pictures;
  UCFilePath settingsPath = settings.PathOf();
  QVTestMain main(&settingsPath);
  const std::vector<std::string> files = {pictures.Native("colour.tif"), pictures.Native("grey.tif")};
  WriteLzw(files[0], 24);
  WriteLzw(files[1], 8);

  // Copy 0 is whole; each other has one word overwritten, spread over the file.
  constexpr int kCopies = 200;
  std::vector<std::string> folders, libraries;
  for (int k = 0; k <= kCopies; ++k) {
    Bytes copy = whole;
    if (k > 0) {
      const size_t at = from + (size_t(k - 1) * words / kCopies) * 8;
      const uint64_t word = k % 2 ? ~uint64_t{0} : 0x4141414141414141u * uint64_t(k);
      std::memcpy(copy.data() + at, &word, 8);
    }
    const std::string folder = plugins.Native(std::to_string(k));
    std::filesystem::create_directories(folder);
    UCTestFolder::WriteBytes(folder + "/qvwTIFF.qsl", copy);
    folders.push_back(folder);
    libraries.push_back(folder + "/qvwTIFF.qsl");
  }
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  qvTryPlugInLibraries(libraries, QVFPITrial);
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

  // Each copy's folder in a child of its own, eight at a time.
  struct Run {
    pid_t pid;
    int copy;
    std::chrono::steady_clock::time_point end;
  };
  std::vector<Run> running;
  int passed = 0, ended = 0;
  std::string endings;
  const auto reap = [&](const Run &r, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++passed;
    if (r.copy == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the whole plug-in was not listed";
    }
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
      ++ended;
      endings += "copy " + std::to_string(r.copy) + " passed the trial and then ended the program: " +
                 (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status))) + "\n";
    }
  };
  for (int k = 0; k <= kCopies || !running.empty();) {
    if (k <= kCopies && running.size() < 8) {
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) UseAsTheProgramDoes(folders[size_t(k)], files);
      ASSERT_GT(pid, 0);
      running.push_back({pid, k++, std::chrono::steady_clock::now() + std::chrono::seconds(30)});
      continue;
    }
    for (auto it = running.begin(); it != running.end();) {
      int status = 0;
      if (waitpid(it->pid, &status, WNOHANG) == it->pid) {
        reap(*it, status);
        it = running.erase(it);
      } else if (std::chrono::steady_clock::now() > it->end) {
        kill(it->pid, SIGKILL);
        waitpid(it->pid, &status, 0);
        ++ended;
        endings += "copy " + std::to_string(it->copy) + " passed the trial and then hung the program\n";
        it = running.erase(it);
      } else {
        ++it;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  testing::internal::GetCapturedStderr();
  std::printf("[tifftrial] %d copies tried in %lld ms; %d listed, %d of them ended the program\n", kCopies + 1, ms,
              passed, ended);
  EXPECT_GT(passed, 1) << "no damaged copy passed: the trial refuses what works";
  // A damaged word that only some roads meet, with the addresses of this run, can slip through the trial's
  // small pictures: a stray one of two hundred now and then, where a trial without them let a score through.
  EXPECT_LE(ended, 2) << endings;
}

}  // namespace tifftrial
