// A fresh scratch folder per test, removed with everything in it when the test ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace eng::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "matchfire-test-XXXXXX").string();
    if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder with its bytes, to show that something left a folder as it was.
inline std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = readBytes(e.path());
  return files;
}

// A write(2) that fails with ENOSPC once `budget` bytes have been written, as a small disk
// fills up; handed to the store as its write call.
struct FullDisk {
  long budget = 1 << 20;
  int attempts = 0;  // writes asked for
  long write(int fd, const char* bytes, std::size_t size) {
    ++attempts;
    if (static_cast<long>(size) > budget) {
      errno = ENOSPC;
      return -1;
    }
    budget -= static_cast<long>(size);
    return static_cast<long>(::write(fd, bytes, size));
  }
};

// The FIFO tests need a second thread to watch for the hang, and FIFOs: WebAssembly under node
// has neither.
#ifdef __EMSCRIPTEN__
#define MATCHFIRE_SKIP_WITHOUT_FIFOS() \
  GTEST_SKIP() << "needs threads and FIFOs, which WebAssembly under node does not have"
#else
#define MATCHFIRE_SKIP_WITHOUT_FIFOS() static_cast<void>(0)
#endif

// Makes a FIFO at `p` and runs `fn`; true when it returned within a few seconds. A call that
// blocked on the FIFO is released (the FIFO opened at both ends) so the test fails, not hangs.
template <class F>
bool returnsDespiteFifo(const std::filesystem::path& p, F fn) {
  if (::mkfifo(p.c_str(), 0644) != 0) return false;
  auto done = std::async(std::launch::async, fn);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  const int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
  done.wait();
  if (fd >= 0) ::close(fd);
  return false;
}

}  // namespace eng::test
