// The persistent store: value rules, exact round trips, atomic saves with backup, and loading
// damaged files.
#include "engine/services/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "support/temp_dir.h"

namespace eng {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Exercises the persistent store from its value rules up to whole files on disk. Values are
// encoded as text with a version and checksum header; a save writes a temporary file, renames it
// into place and keeps the previous file as the backup. The damage tests put broken bytes in the
// file's place and expect the load to fall back to the backup, then to defaults, with the bad file
// kept aside and one warning line. Warnings are collected through a callback, and each file test
// works in its own temporary folder. The last part checks how the data folder is chosen from an
// option and the environment.
struct WarnLog {
  std::vector<std::string> lines;
  // The callback holds a pointer to this log, so the log must stay in place and outlive any store
  // that may still warn. The tests declare it before the store, which makes it the later of the
  // two to be destroyed.
  FileStore::Warn fn() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
};

// Gathers both maps into one StoreValues, so a test can compare the entire content at once and
// notice stray keys as well as wrong values.
StoreValues valuesOf(const IStore& s) {
  return {s.ints(), s.floats()};
}

TEST(StoreValues, AKeyHoldsOneTypeAndReportsChanges) {
  MemoryStore s;
  s.setInt("Sound", 1);
  s.setFloat("Sound", 0.5f);  // replaces the int
  EXPECT_TRUE(s.hasKey("Sound"));
  // The default of 7 differs from the values written, so getting it back proves that the int is
  // gone and not merely hidden by the float.
  EXPECT_EQ(s.getInt("Sound", 7), 7);
  EXPECT_EQ(s.getFloat("Sound", 0.0f), 0.5f);
  s.setInt("Sound", 0);
  EXPECT_EQ(s.getFloat("Sound", -1.0f), -1.0f);
  EXPECT_EQ(s.getInt("Sound", 7), 0);
  s.deleteKey("Sound");
  s.deleteKey("Never");
  EXPECT_FALSE(s.hasKey("Sound"));
  EXPECT_EQ(s.getInt("Sound", 7), 7);

  // Every write is recorded in order, including those that change nothing.
  ASSERT_EQ(s.writes.size(), 5u);
  // The five entries are int 1, float 0.5, int 0, the deletion of "Sound" and the deletion of
  // "Never", a key that was never set.
  EXPECT_EQ(s.writes[0].key, "Sound");
  EXPECT_FALSE(s.writes[0].isFloat);
  EXPECT_EQ(s.writes[0].i, 1);
  EXPECT_TRUE(s.writes[1].isFloat);
  EXPECT_EQ(s.writes[1].f, 0.5f);
  EXPECT_TRUE(s.writes[3].deleted);
  EXPECT_EQ(s.writes[4].key, "Never");
  EXPECT_TRUE(s.writes[4].deleted);

  StoreValues v;
  EXPECT_TRUE(v.setFloat("x", 0.0f));
  EXPECT_TRUE(v.setFloat("x", -0.0f));  // a different value, bit for bit
  EXPECT_FALSE(v.setFloat("x", -0.0f));
  EXPECT_FALSE(v.erase("y"));
}

TEST(StoreFormat, Crc32MatchesTheStandardCheckValue) {
  // Pins the algorithm itself. The round trip tests would still pass if writer and reader changed
  // to another checksum together, but files already saved would no longer load.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(""), 0u);
}

TEST(StoreFormat, IntsAndFloatsRoundTripBitForBit) {
  StoreValues v;
  // These values are easily lost in text form: the sign of zero, the smallest denormal, both
  // infinities and NaN. 16777217 is one above 2^24 and already rounds to 16777216 as a float, so
  // it is the rounded value that must come back.
  const float floats[] = {0.1f,
                          -0.0f,
                          3.0f,
                          1e-30f,
                          16777217.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  int n = 0;
  for (float f : floats) v.floats["f" + std::to_string(n++)] = f;
  // The keys need care as well: quotes, backslashes and line breaks must be escaped, and the UTF-8
  // bytes must pass through unchanged.
  v.ints = {{"min", std::numeric_limits<int>::min()},
            {"max", std::numeric_limits<int>::max()},
            {"zero", 0},
            {"with \"quote\" and \\ slash", -1},
            {"line\nbreak", 2},
            {"\xc3\xbc-umlaut", 3}};
  std::string text = encodeStore(v);
  // rfind from position 0 can only match at the very start, so this tests for a prefix.
  EXPECT_EQ(text.rfind("matchfire-store 1 ", 0), 0u) << text;

  StoreValues back;
  ASSERT_EQ(decodeStore(text, back), "");
  EXPECT_TRUE(back == v);  // compares floats bit for bit, NaN included
  EXPECT_EQ(back.floats.size(), std::size(floats));
}

TEST(FileStore, SavesAtOnceAndKeepsThePreviousFileAsBackup) {
  TempDir dir;
  const auto file = dir / "data" / "settings.store";  // the folder is created on first save
  WarnLog warn;
  auto s = FileStore::open(file, warn.fn());
  EXPECT_EQ(s->loadedFrom(), "defaults");
  EXPECT_FALSE(std::filesystem::exists(file));  // opening writes nothing

  // Each change is a save of its own. The first leaves a file and no backup, the second turns the
  // first file into the backup, and the third does the same with the second, which makes three
  // saves.
  s->setInt("LevelIndex", 3);
  const std::string first = readBytes(file);
  EXPECT_FALSE(std::filesystem::exists(s->backupPath()));  // nothing earlier to keep
  s->setFloat("Player_Money", 12.5f);
  EXPECT_EQ(readBytes(s->backupPath()), first);
  const std::string second = readBytes(file);
  s->deleteKey("LevelIndex");
  EXPECT_EQ(readBytes(s->backupPath()), second);
  EXPECT_EQ(s->saves(), 3);

  // Writes that change nothing, and flush() with nothing pending, do not touch the disk.
  s->setFloat("Player_Money", 12.5f);
  s->deleteKey("LevelIndex");
  s->flush();
  EXPECT_EQ(s->saves(), 3);
  EXPECT_FALSE(std::filesystem::exists(s->tempPath()));

  auto again = FileStore::open(file, warn.fn());
  EXPECT_EQ(again->loadedFrom(), "file");
  EXPECT_FALSE(again->hasKey("LevelIndex"));
  EXPECT_EQ(again->getFloat("Player_Money", 0.0f), 12.5f);
  EXPECT_TRUE(warn.lines.empty());
}

// Durability, at the level a test can see it: a save syncs the new file's bytes before the
// rename puts it in place, and syncs the folder after, so the rename itself survives a power
// cut. A failing sync is a failed save: the old file stays, the values stay in memory.
TEST(FileStore, ASaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "names synced files through /proc/self/fd, which WebAssembly under node lacks";
#endif
  TempDir dir;
  const auto file = dir / "settings.store";
  struct Synced {
    std::string what;    // the file or folder the descriptor names
    std::string atFile;  // what settings.store held at that moment
  };
  std::vector<Synced> synced;
  int failWith = 0;
  // Takes the place of fsync and notes, at the moment of each call, which path the descriptor
  // names and what the store file holds. That content is what shows whether the rename has
  // happened yet.
  FileStore::Sync sync = [&](int fd) {
    char target[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating null; the zeroed buffer and the byte held back supply it.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    synced.push_back(
        {n > 0 ? std::filesystem::path(target).filename().string() : "?", readBytes(file)});
    // Fails the way fsync does, with -1 and errno. errno is set last because the calls above could
    // change it.
    if (failWith) {
      errno = failWith;
      return -1;
    }
    return ::fsync(fd);
  };
  WarnLog warn;
  auto s = FileStore::open(file, warn.fn(), sync);
  s->setInt("LEVEL", 2);  // the first save: no file before it
  const std::string first = readBytes(file);
  // Forgets the syncs of the first save, so entries 0 and 1 below belong to the second.
  synced.clear();
  s->setInt("LEVEL", 3);
  ASSERT_EQ(synced.size(), 2u);
  // Entry 0 is the temporary file, synced while the store file still has its old bytes. With the
  // other order, a power cut could leave the new name pointing at data that never reached the
  // disk.
  EXPECT_EQ(synced[0].what, s->tempPath().filename().string());
  EXPECT_EQ(synced[0].atFile, first) << "synced before the rename";
  EXPECT_EQ(synced[1].what, dir.path().filename().string());
  EXPECT_EQ(synced[1].atFile, readBytes(file)) << "the folder after the rename";
  EXPECT_NE(readBytes(file), first);

  const std::string before = readBytes(file);
  // From here the first sync of a save fails, which is the one for the temporary file, so the save
  // must stop before the rename.
  failWith = EIO;
  s->setInt("LEVEL", 4);
  EXPECT_EQ(readBytes(file), before) << "a save whose sync failed never replaces the file";
  EXPECT_FALSE(std::filesystem::exists(s->tempPath()));
  EXPECT_EQ(s->getInt("LEVEL", 0), 4);
  EXPECT_TRUE(s->dirty());
  ASSERT_EQ(warn.lines.size(), 1u);
  EXPECT_NE(warn.lines[0].find("cannot sync"), std::string::npos) << warn.lines[0];
  failWith = 0;
  // The value stayed pending after the failure, so a flush is enough to save it without setting it
  // again.
  s->flush();
  EXPECT_FALSE(s->dirty());
  EXPECT_EQ(FileStore::open(file, nullptr)->getInt("LEVEL", 0), 4);
}

TEST(FileStore, WithoutWriteThroughAGroupIsSavedAsOneWrite) {
  TempDir dir;
  auto s = FileStore::open(dir / "settings.store", nullptr);
  s->setWriteThrough(false);
  s->setInt("LEVEL", 4);
  s->setInt("LevelNumber", 3);
  s->setFloat("Player_Money", 40.0f);
  EXPECT_TRUE(s->dirty());
  // The setters have only marked the store as dirty. Since the three values reach the disk in one
  // save, no file ever holds just part of the group.
  EXPECT_FALSE(std::filesystem::exists(s->path()));
  s->flush();
  EXPECT_EQ(s->saves(), 1);
  EXPECT_FALSE(s->dirty());
  auto again = FileStore::open(s->path(), nullptr);
  EXPECT_EQ(again->getInt("LevelNumber", 0), 3);
}

TEST(FileStore, AFailedSaveWarnsOnceKeepsTheValuesAndRetries) {
  TempDir dir;
  // A regular file where the folder should be makes the save fail for every user, root included,
  // which permission bits would not do.
  const auto blocker = dir / "blocker";
  writeBytes(blocker, "a file where the folder should be");
  WarnLog warn;
  auto s = FileStore::open(blocker / "settings.store", warn.fn());
  s->setInt("LevelIndex", 5);
  s->setInt("LEVEL", 9);
  s->setFloat("Player_Money", 1.0f);
  // Three changes in a row meet the same failure and give one line between them, so a lasting
  // fault does not flood the log.
  ASSERT_EQ(warn.lines.size(), 1u);
  EXPECT_NE(warn.lines[0].find("could not save"), std::string::npos) << warn.lines[0];
  EXPECT_EQ(s->getInt("LEVEL", 0), 9);
  EXPECT_TRUE(s->dirty());

  // Once the folder can be made, the pending values are saved by the next flush.
  std::filesystem::remove(blocker);
  s->flush();
  EXPECT_FALSE(s->dirty());
  auto again = FileStore::open(blocker / "settings.store", warn.fn());
  EXPECT_EQ(again->getInt("LevelIndex", 0), 5);
  EXPECT_EQ(again->getFloat("Player_Money", 0.0f), 1.0f);
  // Neither the successful retry nor the reopening adds a line.
  EXPECT_EQ(warn.lines.size(), 1u);
}

// --- damaged files

const StoreValues kMain{{{"LevelIndex", 7}, {"LEVEL", 12}}, {{"Player_Money", 12.5f}}};
// Differs from kMain in every value, so the loaded numbers tell which of the two files was read.
const StoreValues kBackup{{{"LevelIndex", 6}, {"LEVEL", 11}}, {{"Player_Money", 10.0f}}};

// Puts a correct checksum in front of any body. Without it a case would be refused at the checksum
// and never reach the check it is meant for, such as the version, the JSON or a type. The buffer
// holds eight hex digits and the terminating null.
std::string withHeader(std::string_view version, const std::string& body) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", crc32(body));
  return "matchfire-store " + std::string(version) + " " + crc + "\n" + body;
}

// Inverting one bit is certain to change the byte and keeps the length, so only the checksum can
// notice. The index must lie within the string, which is a copy, so the caller's text stays whole.
std::string flipByte(std::string s, std::size_t at) {
  s[at] = static_cast<char>(s[at] ^ 0x04);
  return s;
}

struct Damage {
  const char* name;
  std::optional<std::string> main;  // nullopt: no file
  const char* reason;               // a word the warning must hold
};

void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

std::vector<Damage> damages() {
  const std::string good = encodeStore(kMain);
  // One past the first line break, where the bytes covered by the checksum begin.
  const std::size_t headerEnd = good.find('\n') + 1;
  const std::string body = good.substr(headerEnd);
  // The offsets pick the spot to damage: headerEnd - 1 is the line break, so headerEnd - 2 is the
  // last checksum digit. Cutting at headerEnd leaves a valid header over an empty body. In
  // "intOutOfRange" 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits instead
  // of refused.
  return {
      {"empty", std::string(), "empty"},
      {"truncatedInHeader", good.substr(0, 10), "header"},
      {"truncatedAfterHeader", good.substr(0, headerEnd), "checksum"},
      {"truncatedMidBody", good.substr(0, headerEnd + body.size() / 2), "checksum"},
      {"truncatedLastByte", good.substr(0, good.size() - 1), "checksum"},
      {"flippedBodyByte", flipByte(good, headerEnd + body.size() / 3), "checksum"},
      {"flippedChecksumDigit", flipByte(good, headerEnd - 2), "checksum"},
      {"badChecksum", "matchfire-store 1 00000000\n" + body, "checksum"},
      {"notAStoreFile", std::string("LevelIndex=7\n"), "not a store file"},
      {"badJson", withHeader("1", "{\"int\": {\"LevelIndex\": 7,}\n"), "JSON"},
      {"futureVersion", withHeader("2", body), "newer version"},
      {"versionZero", withHeader("0", body), "version"},
      {"wrongTypeInt", withHeader("1", R"({"int":{"LevelIndex":"7"},"float":{}})"), "integer"},
      {"intOutOfRange", withHeader("1", R"({"int":{"LevelIndex":4294967296},"float":{}})"),
       "integer"},
      {"wrongTypeFloat", withHeader("1", R"({"int":{},"float":{"Player_Money":[1]}})"),
       "not a number"},
      {"bodyNotObject", withHeader("1", "[1, 2]"), "not a JSON object"},
      {"sectionMissing", withHeader("1", R"({"int":{}})"), "float"},
      {"tooDeep", withHeader("1", std::string(100, '[') + std::string(100, ']')), "deep"},
  };
}

class DamagedStore : public ::testing::TestWithParam<std::tuple<Damage, bool>> {};

TEST_P(DamagedStore, FallsBackToTheBackupThenDefaultsAndKeepsTheBadFile) {
  const auto& [damage, withBackup] = GetParam();
  TempDir dir;
  const auto file = dir / "settings.store";
  const auto bak = dir / "settings.store.bak";
  const std::string backupText = encodeStore(kBackup);
  // Dereferenced without a check, so each entry of damages() must supply text; a missing file is
  // tested separately further down.
  writeBytes(file, *damage.main);
  if (withBackup) writeBytes(bak, backupText);

  WarnLog warn;
  auto s = FileStore::open(file, warn.fn());

  EXPECT_TRUE(valuesOf(*s) == (withBackup ? kBackup : StoreValues{}));
  EXPECT_EQ(s->loadedFrom(), withBackup ? "backup" : "defaults");
  // One line has to tell the whole story: which file is bad, why, what was loaded instead and
  // where the bad file went.
  ASSERT_EQ(warn.lines.size(), 1u);
  const std::string& line = warn.lines[0];
  EXPECT_NE(line.find(file.string() + " is bad"), std::string::npos) << line;
  EXPECT_NE(line.find(damage.reason), std::string::npos) << line;
  EXPECT_NE(line.find(withBackup ? "loaded the backup" : "starting from defaults"),
            std::string::npos)
      << line;

  // The bad bytes are kept aside, exactly; the backup is untouched.
  const auto aside = dir / "settings.store.bad-1";
  // The folder is new, so the first number, 1, is free.
  EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
  EXPECT_EQ(readBytes(aside), *damage.main);
  ASSERT_EQ(s->setAside().size(), 1u);
  EXPECT_EQ(s->setAside()[0], aside);
  if (withBackup) {
    EXPECT_EQ(readBytes(bak), backupText);
    // The backup was written back as the file: the next start loads it quietly.
    WarnLog next;
    auto again = FileStore::open(file, next.fn());
    EXPECT_EQ(again->loadedFrom(), "file");
    EXPECT_TRUE(valuesOf(*again) == kBackup);
    EXPECT_TRUE(next.lines.empty());
  } else {
    // Without a backup the load writes nothing. The bad file has been moved away, so the next
    // start finds an empty place, as on a fresh install.
    EXPECT_FALSE(std::filesystem::exists(bak));
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// Combine runs each damage with and without a backup, and the suffix keeps the two test names
// apart.
INSTANTIATE_TEST_SUITE_P(Files, DamagedStore,
                         ::testing::Combine(::testing::ValuesIn(damages()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_withBackup" : "_noBackup");
                         });

TEST(FileStoreLoad, MissingFileIsAFreshInstallUnlessABackupRemains) {
  {
    TempDir dir;
    WarnLog warn;
    auto s = FileStore::open(dir / "settings.store", warn.fn());
    EXPECT_TRUE(valuesOf(*s) == StoreValues{});
    // With neither file present there is nothing to report. A backup on its own, as in the next
    // block, shows that a file once existed, so that case does warn.
    EXPECT_TRUE(warn.lines.empty());
  }
  {
    TempDir dir;
    writeBytes(dir / "settings.store.bak", encodeStore(kBackup));
    WarnLog warn;
    auto s = FileStore::open(dir / "settings.store", warn.fn());
    EXPECT_TRUE(valuesOf(*s) == kBackup);
    ASSERT_EQ(warn.lines.size(), 1u);
    EXPECT_NE(warn.lines[0].find("is missing; loaded the backup"), std::string::npos)
        << warn.lines[0];
  }
}

// A FIFO in the file's place would block open() for ever: it is treated as a damaged file.
TEST(FileStoreLoad, AFifoInPlaceOfTheFileIsDamageNotAHang) {
  MATCHFIRE_SKIP_WITHOUT_FIFOS();
  TempDir dir;
  writeBytes(dir / "settings.store.bak", encodeStore(kBackup));
  WarnLog warn;
  // Declared outside the lambda so that the store is still there for the checks that follow.
  std::unique_ptr<FileStore> s;
  ASSERT_TRUE(test::returnsDespiteFifo(
      dir / "settings.store", [&] { s = FileStore::open(dir / "settings.store", warn.fn()); }));
  EXPECT_TRUE(valuesOf(*s) == kBackup);
  ASSERT_EQ(warn.lines.size(), 1u);
  EXPECT_NE(warn.lines[0].find("is bad (it is not a regular file)"), std::string::npos)
      << warn.lines[0];
  EXPECT_NE(warn.lines[0].find("loaded the backup"), std::string::npos) << warn.lines[0];
  // The FIFO itself now has the new name, still a FIFO, and the backup's values were written to a
  // regular file in its old place.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "settings.store.bad-1"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "settings.store"));
}

// A stored float that is NaN or infinite reads as absent, with one warning line naming it.
TEST(FileStoreLoad, NonFiniteFloatsReadAsAbsent) {
  TempDir dir;
  // Encoding and decoding preserve such floats, as the round trip test shows, so it is the load by
  // FileStore that must filter them out.
  StoreValues stored{{{"LEVEL", 3}},
                     {{"Player_Money", std::numeric_limits<float>::quiet_NaN()},
                      {"Other", -std::numeric_limits<float>::infinity()},
                      {"Kept", 2.5f}}};
  writeBytes(dir / "settings.store", encodeStore(stored));
  WarnLog warn;
  auto s = FileStore::open(dir / "settings.store", warn.fn());
  EXPECT_FALSE(s->hasKey("Player_Money"));
  EXPECT_EQ(s->getFloat("Player_Money", 0), 0.0f);
  EXPECT_FALSE(s->hasKey("Other"));
  EXPECT_EQ(s->getFloat("Kept", 0), 2.5f);
  EXPECT_EQ(s->getInt("LEVEL", 1), 3);
  ASSERT_EQ(warn.lines.size(), 1u);
  // Both keys share one line, in sorted order and not in the order given above.
  EXPECT_NE(warn.lines[0].find("Other, Player_Money not a finite number"), std::string::npos)
      << warn.lines[0];
}

TEST(FileStoreLoad, BadFileAndBadBackupAreBothKeptAsideAndDefaultsUsed) {
  TempDir dir;
  writeBytes(dir / "settings.store", "garbage");
  writeBytes(dir / "settings.store.bak", "");
  // An earlier bad file must not be overwritten, so "garbage" has to take the next number, 2. The
  // bad backup is numbered on its own and gets 1.
  writeBytes(dir / "settings.store.bad-1", "an earlier bad file");
  WarnLog warn;
  auto s = FileStore::open(dir / "settings.store", warn.fn());
  EXPECT_TRUE(valuesOf(*s) == StoreValues{});
  ASSERT_EQ(warn.lines.size(), 1u);
  const std::string& line = warn.lines[0];
  EXPECT_NE(line.find("backup"), std::string::npos) << line;
  EXPECT_NE(line.find("bad too (the file is empty)"), std::string::npos) << line;
  EXPECT_NE(line.find("starting from defaults"), std::string::npos) << line;
  EXPECT_EQ(readBytes(dir / "settings.store.bad-1"), "an earlier bad file");
  EXPECT_EQ(readBytes(dir / "settings.store.bad-2"), "garbage");
  EXPECT_EQ(readBytes(dir / "settings.store.bak.bad-1"), "");

  // The next save starts a new file and, having no good file to keep, makes no backup.
  s->setInt("LevelIndex", 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.store.bak"));
  // This second save finds a good file holding 2 and keeps it as the backup while 3 goes into the
  // new file.
  s->setInt("LevelIndex", 3);
  StoreValues bak;
  EXPECT_EQ(decodeStore(readBytes(dir / "settings.store.bak"), bak), "");
  EXPECT_EQ(bak.ints.at("LevelIndex"), 2);
}

TEST(FileStoreLoad, AGoodFileIsUsedWhateverTheBackupHolds) {
  TempDir dir;
  writeBytes(dir / "settings.store", encodeStore(kMain));
  writeBytes(dir / "settings.store.bak", "damaged");
  WarnLog warn;
  auto s = FileStore::open(dir / "settings.store", warn.fn());
  EXPECT_TRUE(valuesOf(*s) == kMain);
  // The damaged backup is not even mentioned, since the good file is all the load needs.
  EXPECT_TRUE(warn.lines.empty());
}

TEST(FileStoreLoad, ALoadedBadFileNeverBecomesTheBackup) {
  TempDir dir;
  const std::string backupText = encodeStore(kBackup);
  writeBytes(dir / "settings.store", "truncated");
  writeBytes(dir / "settings.store.bak", backupText);
  auto s = FileStore::open(dir / "settings.store", nullptr);
  // Loading wrote the backup's values back as the file; the next save makes that the backup.
  s->setInt("LevelIndex", 8);
  StoreValues bak;
  EXPECT_EQ(decodeStore(readBytes(dir / "settings.store.bak"), bak), "");
  // The file now holds 8 and the backup 6. Had the damaged text been kept as the backup, the last
  // good values would have been lost.
  EXPECT_TRUE(bak == kBackup);
}

// --- the data folder

class EnvGuard {
 public:
  // Copies the value, because the pointer from getenv may stop being valid once the variable is
  // changed.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  // Restores the variable however the test ends, so later tests in the same process see the
  // environment they started with.
  ~EnvGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Null removes the variable and "" sets it to empty. The cases below need both, as they are
  // different states of the environment.
  void set(const char* v) {
    if (v) {
      ::setenv(name_, v, 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
  const char* name_;
  // Empty when the variable was not set, in which case the destructor removes it again.
  std::optional<std::string> old_;
};

TEST(DataDir, FirstOfOptionEnvironmentXdgAndHomeWins) {
  struct Case {
    const char* option;
    const char* env;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // Going down the rows, the stronger sources drop out one by one. An empty string counts as not
  // given: the second row passes over the option and the third over the environment variable. A
  // relative XDG path is ignored in favour of HOME. The option and the variable name the folder
  // itself, while the XDG path gets "matchfire" appended and HOME gets ".local/share/matchfire".
  const Case cases[] = {
      {"/opt/o", "/e", "/x", "/h", "/opt/o"},
      {"", "/e", "/x", "/h", "/e"},
      {nullptr, "", "/x", "/h", "/x/matchfire"},
      {nullptr, nullptr, "relative/x", "/h", "/h/.local/share/matchfire"},
      {nullptr, nullptr, nullptr, "/h", "/h/.local/share/matchfire"},
      {nullptr, nullptr, nullptr, nullptr, "matchfire-data"},
  };
  // All three are guarded before the loop, since each row overwrites every one of them.
  EnvGuard env("MATCHFIRE_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
  for (const auto& c : cases) {
    env.set(c.env);
    xdg.set(c.xdg);
    home.set(c.home);
    EXPECT_EQ(defaultDataDir(c.option), std::filesystem::path(c.expected))
        << "option=" << (c.option ? c.option : "null");
  }
}

}  // namespace
}  // namespace eng
