// A fresh scratch folder per test, removed with everything in it when the test ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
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
