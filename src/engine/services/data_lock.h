// One writer per data folder: an advisory lock on a file in the folder, held for the process's
// life, so two games started on one folder never save over each other's progress.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

// The lock is flock(LOCK_EX) on "<folder>/lock", taken without waiting. The holder writes its
// process number into the file, so a second process can name it. The system drops the lock when
// the holder ends, however it ends (a crash or a kill leaves no stale lock behind).
class DataLock {
 public:
  enum class State {
    Held,         // this process is the folder's one writer
    Busy,         // another process holds it: this one must not write to the folder
    Unavailable,  // no lock could be taken (no lock file, or the file system has no locks)
  };
  static constexpr const char* kFileName = "lock";

  DataLock() = default;  // Unavailable, nothing held
  // Creates the folder if needed and tries to take its lock.
  explicit DataLock(std::filesystem::path dir);
  ~DataLock();
  DataLock(DataLock&& o) noexcept;
  DataLock& operator=(DataLock&& o) noexcept;
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // Busy: who holds it ("process 1234", or "another process" when the file says nothing);
  // Unavailable: why no lock was taken. Empty when held.
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return path_; }

  // For a holder, before it writes: true while the lock file in the folder is still the one it
  // holds. When the file is gone (the folder was deleted and made again), the lock is taken
  // again on a new file; false when another process took that one first (the state is then
  // Busy). Always true for a lock that is not held.
  bool recheck();

 private:
  void acquire();
  void release();

  std::filesystem::path dir_;
  std::filesystem::path path_;
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string why_ = "no data folder";
};

}  // namespace eng
