// The data folder's advisory lock (POSIX flock).
#include "engine/services/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

DataLock::DataLock(fs::path dir) : dir_(std::move(dir)) {
  path_ = dir_ / kFileName;
  acquire();
}

DataLock::~DataLock() {
  release();
}

DataLock::DataLock(DataLock&& o) noexcept
    : dir_(std::move(o.dir_)),
      path_(std::move(o.path_)),
      fd_(std::exchange(o.fd_, -1)),
      state_(std::exchange(o.state_, State::Unavailable)),
      why_(std::move(o.why_)) {}

DataLock& DataLock::operator=(DataLock&& o) noexcept {
  if (this != &o) {
    release();
    dir_ = std::move(o.dir_);
    path_ = std::move(o.path_);
    fd_ = std::exchange(o.fd_, -1);
    state_ = std::exchange(o.state_, State::Unavailable);
    why_ = std::move(o.why_);
  }
  return *this;
}

void DataLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

void DataLock::acquire() {
  release();
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // Non-blocking, so that a FIFO put in the file's place cannot hang the start.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    state_ = State::Unavailable;
    why_ = "cannot open " + path_.string() + " (" + std::strerror(errno) + ")";
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    state_ = State::Unavailable;
    why_ = path_.string() + " is not a regular file";
    return;
  }
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0 && errno == EWOULDBLOCK) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
    ::close(fd);
    state_ = State::Busy;
    why_ = pid.empty() ? "another process" : "process " + pid;
    return;
  }
  if (r != 0) {
    why_ = "cannot lock " + path_.string() + " (" + std::strerror(errno) + ")";
    ::close(fd);
    state_ = State::Unavailable;
    return;
  }
  fd_ = fd;
  state_ = State::Held;
  why_.clear();
  // Who holds it, for the message of a second process; the lock does not depend on it.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
    // Only the message of a second process would lack the number.
  }
}

bool DataLock::recheck() {
  if (state_ != State::Held) return true;
  struct stat mine {
  }, there{};
  if (::fstat(fd_, &mine) == 0 && ::stat(path_.c_str(), &there) == 0 &&
      mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
    return true;
  acquire();
  // A folder that can no longer hold a lock file is written without one, as at the start.
  return state_ != State::Busy;
}

}  // namespace eng
