// The persistent key-value store: ints and floats by key, in memory or in one checksummed file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A key holds one value, either an int or a float: setting it as one type drops the other, and
// reading it as the type it does not hold gives the default.
class IStore {
 public:
  virtual ~IStore() = default;
  virtual bool hasKey(const std::string& key) const = 0;
  virtual int getInt(const std::string& key, int def) const = 0;
  virtual float getFloat(const std::string& key, float def) const = 0;
  virtual void setInt(const std::string& key, int v) = 0;  // FileStore persists it at once
  virtual void setFloat(const std::string& key, float v) = 0;
  virtual void deleteKey(const std::string& key) = 0;
  virtual void flush() = 0;  // writes pending changes now; does nothing when nothing changed
  virtual const std::map<std::string, int>& ints() const = 0;  // sorted by key, for dumps
  virtual const std::map<std::string, float>& floats() const = 0;
};

// The values of a store and the one-type-per-key rule, shared by the implementations.
struct StoreValues {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;

  bool has(const std::string& key) const { return ints.count(key) || floats.count(key); }
  // Each returns true when the values changed.
  bool setInt(const std::string& key, int v);
  bool setFloat(const std::string& key, float v);
  bool erase(const std::string& key);
  bool operator==(const StoreValues&) const;
};

// One write as the store received it.
struct StoreWrite {
  std::string key;
  bool isFloat = false;
  int i = 0;
  float f = 0.0f;
  bool deleted = false;
};

// The test double: values in memory, every write recorded in order (also writes that change
// nothing, so a test sees what the game asked for).
class MemoryStore : public IStore {
 public:
  bool hasKey(const std::string& key) const override { return values_.has(key); }
  int getInt(const std::string& key, int def) const override;
  float getFloat(const std::string& key, float def) const override;
  void setInt(const std::string& key, int v) override;
  void setFloat(const std::string& key, float v) override;
  void deleteKey(const std::string& key) override;
  void flush() override { ++flushes; }
  const std::map<std::string, int>& ints() const override { return values_.ints; }
  const std::map<std::string, float>& floats() const override { return values_.floats; }

  std::vector<StoreWrite> writes;
  int flushes = 0;

 private:
  StoreValues values_;
};

// The on-disk form: a header line "matchfire-store <version> <crc32 of the body, 8 hex>" and a
// JSON body {"float": {...}, "int": {...}}. Floats are written so they read back bit for bit;
// NaN and the infinities, which JSON has no numbers for, are written as "nan", "inf", "-inf".
inline constexpr int kStoreVersion = 1;
inline constexpr std::size_t kMaxStoreBytes = 4u << 20;
std::uint32_t crc32(std::string_view bytes);
std::string encodeStore(const StoreValues& values);
// Empty on success, else why the text is not a store this build can read.
std::string decodeStore(std::string_view text, StoreValues& out);

// The real store: one file, loaded at open and written through on every change.
//
// A save writes a temporary "<file>.tmp-<process>", fsyncs it, keeps the current (known good)
// file as "<file>.bak", renames the temporary over the file and fsyncs the folder, so at every
// instant the file is either the old or the new complete version, and a good copy exists.
// Temporaries carry the process number, so two processes never write into one; still, only
// one process should save into a folder (see DataLock): of two writers the last save wins.
//
// Loading never crashes and never silently drops progress. A missing file with no backup is a
// fresh install: defaults, nothing said. A damaged, truncated or future-version file is moved
// aside as "<file>.bad-<n>" and the backup is used (and written back as the file), or the
// defaults when the backup is missing or bad too; warn() gets one line naming the bad file,
// why it was bad and what was used instead. A bad file never becomes the backup.
//
// A file that exists but cannot be read (no permission, an I/O error) is not damage: nothing
// is moved or written, the store plays on with what it could read (the backup, else the
// defaults) and saves nothing in this run (readOnly() says why), so the intact file is there
// for the next run that can read it.
//
// A write that fails (full disk, read-only folder) keeps the values in memory, warns once per
// run of failures (saveError() holds the reason until a save works) and is retried on the next
// change or flush().
class FileStore : public IStore {
 public:
  using Warn = std::function<void(const std::string&)>;
  // The call that makes a written file or a renamed entry durable (fsync); a test replaces it
  // to see which files a save syncs and when, or to make it fail. Null: the system's fsync.
  using Sync = std::function<int(int fd)>;
  // The call that writes bytes to a file (write(2)); a test replaces it to fill the disk.
  using Write = std::function<long(int fd, const char* bytes, std::size_t size)>;
  struct Options {
    Sync sync;
    Write write;
    // Non-empty: never write the folder (another process owns it); the reason, for the
    // player. Bad files are then left where they are.
    std::string readOnly;
    // This process is the folder's one writer: temporaries left by killed saves of earlier
    // processes are removed at open.
    bool soleWriter = false;
  };
  // Never null; the folder is created at the first save.
  static std::unique_ptr<FileStore> open(std::filesystem::path file, Warn warn);
  static std::unique_ptr<FileStore> open(std::filesystem::path file, Warn warn, Sync sync);
  static std::unique_ptr<FileStore> open(std::filesystem::path file, Warn warn, Options options);

  bool hasKey(const std::string& key) const override { return values_.has(key); }
  int getInt(const std::string& key, int def) const override;
  float getFloat(const std::string& key, float def) const override;
  void setInt(const std::string& key, int v) override;
  void setFloat(const std::string& key, float v) override;
  void deleteKey(const std::string& key) override;
  void flush() override;
  const std::map<std::string, int>& ints() const override { return values_.ints; }
  const std::map<std::string, float>& floats() const override { return values_.floats; }

  // With write-through off, changes collect in memory until flush(), which saves them as one
  // atomic write (a group of values that must never be seen half-saved).
  void setWriteThrough(bool on);
  bool dirty() const { return dirty_; }
  // Why this store saves nothing (empty while it saves): given at open, set by a file that
  // could not be read, or by setReadOnly().
  const std::string& readOnly() const { return readOnly_; }
  void setReadOnly(std::string why);
  // Why the last save failed ("could not save <file>: cannot write ... (No space left on
  // device)"), and its errno; empty (0) once a save has worked.
  const std::string& saveError() const { return saveError_; }
  int saveErrno() const { return saveErrno_; }
  // Changes made since the last save failed (a retry then has something new to write).
  bool changedSinceFailure() const { return changedSinceFailure_; }
  const std::filesystem::path& path() const { return file_; }
  std::filesystem::path backupPath() const;
  std::filesystem::path tempPath() const;  // this process's temporary
  // Where open() put a bad file and the name of the source it loaded ("file", "backup" or
  // "defaults"), for the start-up log and tests.
  const std::vector<std::filesystem::path>& setAside() const { return setAside_; }
  const std::string& loadedFrom() const { return loadedFrom_; }
  int saves() const { return saves_; }  // completed writes of the file

 private:
  FileStore(std::filesystem::path file, Warn warn);
  void load();
  void loadValues();
  void dropNonFinite();
  void removeStaleTemporaries();
  void changed();
  bool save();
  bool fail(const std::string& why, int err);  // a save failed: says so once, returns false
  std::string writeDurable(const std::filesystem::path& p, std::string_view text) const;

  std::filesystem::path file_;
  Warn warn_;
  Sync sync_;
  Write write_;
  StoreValues values_;
  std::string goodText_;   // the exact bytes of the file on disk, when known to be good
  bool fileGood_ = false;  // the file on disk is one this store loaded or wrote
  bool dirty_ = false;
  bool writeThrough_ = true;
  bool failing_ = false;  // the last save failed and said so
  bool backupFailing_ = false;
  bool changedSinceFailure_ = false;
  std::string readOnly_;
  std::string saveError_;
  int saveErrno_ = 0;
  int saves_ = 0;
  std::string loadedFrom_ = "defaults";
  std::vector<std::filesystem::path> setAside_;
};

// The folder for the store and the local service files, first match wins: overrideDir (a
// command-line option; null or empty for none), $MATCHFIRE_DATA_DIR, $XDG_DATA_HOME/matchfire
// (absolute paths only, as XDG asks), $HOME/.local/share/matchfire, else ./matchfire-data.
std::filesystem::path defaultDataDir(const char* overrideDir);

}  // namespace eng
