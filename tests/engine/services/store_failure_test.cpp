// The store when the disk or the folder says no: a file it cannot read is left alone, a full
// disk is reported until a save works, one process's temporaries never meet another's, and the
// folder's lock lets one process write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>

#include "engine/services/data_lock.h"
#include "engine/services/store.h"
#include "support/temp_dir.h"

namespace eng {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

const StoreValues kMain{{{"LevelIndex", 7}, {"LEVEL", 12}}, {{"Player_Money", 12.5f}}};
const StoreValues kBackup{{{"LevelIndex", 6}, {"LEVEL", 11}}, {{"Player_Money", 10.0f}}};

StoreValues valuesOf(const IStore& s) {
  return {s.ints(), s.floats()};
}

TEST(FileStoreFullDisk, AFailedSaveIsReportedUntilASaveWorks) {
  TempDir dir;
  const auto file = dir / "settings.store";
  writeBytes(file, encodeStore(kMain));
  test::FullDisk disk;
  std::vector<std::string> warned;
  FileStore::Options o;
  o.write = [&](int fd, const char* b, std::size_t n) { return disk.write(fd, b, n); };
  auto s = FileStore::open(
      file, [&](const std::string& l) { warned.push_back(l); }, o);
  s->setWriteThrough(false);
  EXPECT_EQ(s->saveError(), "");

  disk.budget = 0;
  s->setInt("LEVEL", 13);
  s->flush();
  EXPECT_NE(s->saveError().find("No space left on device"), std::string::npos) << s->saveError();
  EXPECT_EQ(s->saveErrno(), ENOSPC);
  EXPECT_TRUE(s->dirty());
  EXPECT_FALSE(s->changedSinceFailure());
  EXPECT_EQ(readBytes(file), encodeStore(kMain)) << "the saved file is untouched";
  EXPECT_FALSE(std::filesystem::exists(s->tempPath())) << "no partial temporary left";
  s->setInt("LEVEL", 14);
  EXPECT_TRUE(s->changedSinceFailure());
  s->flush();
  EXPECT_EQ(warned.size(), 1u) << "one line per run of failures";

  disk.budget = 1 << 20;
  s->flush();
  EXPECT_EQ(s->saveError(), "");
  EXPECT_EQ(s->saveErrno(), 0);
  EXPECT_FALSE(s->dirty());
  EXPECT_EQ(FileStore::open(file, nullptr)->getInt("LEVEL", 0), 14);
}

// As root (CI) a 0600 file of root's is unreadable to a child that became "nobody", as after
// one run of the game under sudo; otherwise a file of mode 0 is unreadable to its owner.
// Runs `body` in such a child and returns what it reported (empty: all held), or nullopt
// when no such child can be made here.
std::optional<std::string> inChildThatCannotRead(const std::vector<std::filesystem::path>& files,
                                                 const std::filesystem::path& dir,
                                                 const std::function<std::string()>& body) {
  const bool root = ::geteuid() == 0;
  ::chmod(dir.c_str(), 0777);  // the child could move and write anything in the folder
  for (const auto& f : files) ::chmod(f.c_str(), root ? 0600 : 0);
  int report[2];
  if (::pipe(report) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(report[0]);
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    const std::string r = body();
    if (::write(report[1], r.data(), r.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(report[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const auto& f : files) ::chmod(f.c_str(), 0644);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return std::nullopt;
  if (WEXITSTATUS(status) != 0) return "the child failed";
  return got;
}

// A store the game cannot open is not damage: nothing is moved, nothing written over it, the
// game plays on with what it could read and saves nothing in this run.
TEST(FileStoreUnreadable, NothingIsMovedOrWrittenAndTheRunSavesNothing) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs fork() and users, which WebAssembly under node does not have";
#endif
  struct Case {
    const char* name;
    std::optional<std::string> main, backup;
    bool mainUnreadable, backupUnreadable;
    StoreValues loaded;
    std::vector<std::string> movedAside;
  };
  const std::string good = encodeStore(kMain), bak = encodeStore(kBackup);
  const Case cases[] = {
      {"file unreadable, backup good", good, bak, true, false, kBackup, {}},
      {"file unreadable, no backup", good, std::nullopt, true, false, {}, {}},
      {"no file, backup unreadable", std::nullopt, bak, false, true, {}, {}},
      {"bad file, backup unreadable", "garbage", bak, false, true, {}, {"settings.store"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "settings.store";
    std::vector<std::filesystem::path> unreadable;
    if (c.main) writeBytes(file, *c.main);
    if (c.backup) writeBytes(dir / "settings.store.bak", *c.backup);
    if (c.mainUnreadable) unreadable.push_back(file);
    if (c.backupUnreadable) unreadable.push_back(dir / "settings.store.bak");
    auto before = test::folderSnapshot(dir.path());
    std::optional<std::string> fault = inChildThatCannotRead(unreadable, dir.path(), [&] {
      std::vector<std::string> warned;
      auto s = FileStore::open(file, [&](const std::string& l) { warned.push_back(l); });
      std::string r;
      if (s->readOnly().empty()) r += "readOnly() is empty; ";
      if (!(valuesOf(*s) == c.loaded)) r += "loaded other values; ";
      if (warned.size() != 1 ||
          warned[0].find("cannot be opened (Permission denied)") == std::string::npos)
        r += "no single line saying it cannot be opened; ";
      s->setInt("LEVEL", 99);
      s->flush();
      if (s->saves() != 0 || !s->dirty()) r += "it saved; ";
      return r;
    });
    if (!fault) GTEST_SKIP() << "cannot make a child that is unable to read a file here";
    EXPECT_EQ(*fault, "");
    for (const std::string& moved : c.movedAside) {
      ASSERT_TRUE(before.count(moved));
      before[moved + ".bad-1"] = before[moved];
      before.erase(moved);
    }
    EXPECT_EQ(test::folderSnapshot(dir.path()), before);
  }
}

// With the folder owned by another process, a bad file is left where it is for the owner.
TEST(FileStoreReadOnly, ReadsTheBackupButMovesAndWritesNothing) {
  TempDir dir;
  writeBytes(dir / "settings.store", "truncated");
  writeBytes(dir / "settings.store.bak", encodeStore(kBackup));
  const auto before = test::folderSnapshot(dir.path());
  FileStore::Options o;
  o.readOnly = "another game is using the folder";
  std::vector<std::string> warned;
  auto s = FileStore::open(
      dir / "settings.store", [&](const std::string& l) { warned.push_back(l); }, o);
  EXPECT_TRUE(valuesOf(*s) == kBackup);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("left in place (another game is using the folder)"), std::string::npos)
      << warned[0];
  s->setInt("LEVEL", 1);
  s->flush();
  EXPECT_EQ(s->saves(), 0);
  EXPECT_EQ(test::folderSnapshot(dir.path()), before);
}

TEST(FileStoreTemporaries, EachProcessWritesItsOwnAndTheSoleWriterClearsOldOnes) {
  TempDir dir;
  const auto file = dir / "settings.store";
  auto s = FileStore::open(file, nullptr);
  EXPECT_EQ(s->tempPath().filename().string(), "settings.store.tmp-" + std::to_string(::getpid()));
  // What killed saves of earlier processes left behind, and files that only look alike.
  for (const char* n : {"settings.store.tmp", "settings.store.tmp-12", "settings.store.bak.tmp-9"})
    writeBytes(dir / n, "stale");
  for (const char* n : {"settings.store.tmp-", "other.store.tmp-3", "settings.store.tmpx"})
    writeBytes(dir / n, "kept");
  FileStore::open(file, nullptr);  // not the sole writer: another process may be saving
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.store.tmp-12"));
  FileStore::Options o;
  o.soleWriter = true;
  FileStore::open(file, nullptr, o);
  std::map<std::string, std::string> left;
  for (const auto& [name, bytes] : test::folderSnapshot(dir.path())) left[name] = bytes;
  EXPECT_EQ(left, (std::map<std::string, std::string>{{"settings.store.tmp-", "kept"},
                                                      {"other.store.tmp-3", "kept"},
                                                      {"settings.store.tmpx", "kept"}}));
}

// --- the folder's lock

TEST(DataLock, OneHolderAtATimeNamedToTheOthers) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "WebAssembly's file system has no locks; the page keeps one tab the writer";
#endif
  TempDir dir;
  const auto folder = dir / "made" / "here";
  {
    DataLock first(folder);
    ASSERT_TRUE(first.held()) << first.why();
    EXPECT_EQ(readBytes(folder / "lock"), std::to_string(::getpid()) + "\n");
    // flock belongs to one open file: a second open, even in this process, is refused.
    DataLock second(folder);
    EXPECT_EQ(second.state(), DataLock::State::Busy);
    EXPECT_EQ(second.why(), "process " + std::to_string(::getpid()));
    EXPECT_TRUE(second.recheck());

    // The folder deleted and made again: the holder takes the lock anew, on a new file.
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(first.recheck());
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(std::filesystem::exists(folder / "lock"));
    EXPECT_EQ(DataLock(folder).state(), DataLock::State::Busy);

    // ...unless another process took the new one first.
    std::filesystem::remove_all(folder);
    DataLock thief(folder);
    ASSERT_TRUE(thief.held());
    EXPECT_FALSE(first.recheck());
    EXPECT_EQ(first.state(), DataLock::State::Busy);
  }
  EXPECT_TRUE(DataLock(folder).held()) << "released when its holders are gone";

  writeBytes(dir / "blocker", "a file where the folder should be");
  DataLock none(dir / "blocker");
  EXPECT_EQ(none.state(), DataLock::State::Unavailable);
  EXPECT_NE(none.why().find("cannot open"), std::string::npos) << none.why();
}

}  // namespace
}  // namespace eng
