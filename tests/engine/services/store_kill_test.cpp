// Saving processes killed at random points: the store always reads back the old or the new
// values, never a mix, never the defaults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/services/store.h"
#include "support/temp_dir.h"

namespace eng {
namespace {

// Generation n of the saved set: every value follows from "gen", and one of two keys is
// present by parity, so a half-applied set is detectable.
void writeGeneration(FileStore& s, int n) {
  s.setInt("gen", n);
  s.setInt("LevelIndex", n * 7);
  s.setFloat("Player_Money", static_cast<float>(n) + 0.25f);
  if (n % 2 == 0) {
    s.setInt("even", 1);
    s.deleteKey("odd");
  } else {
    s.setInt("odd", 1);
    s.deleteKey("even");
  }
  s.flush();
}

// Empty when the store holds one whole generation; else what is wrong.
std::string checkGeneration(const IStore& s, int& gen) {
  if (!s.hasKey("gen")) return "no generation (defaults loaded)";
  gen = s.getInt("gen", -1);
  if (s.getInt("LevelIndex", -1) != gen * 7) return "LevelIndex from another generation";
  if (s.getFloat("Player_Money", -1.0f) != static_cast<float>(gen) + 0.25f) {
    return "Player_Money from another generation";
  }
  if (s.hasKey("even") != (gen % 2 == 0) || s.hasKey("odd") != (gen % 2 == 1)) {
    return "parity keys from another generation";
  }
  if (s.ints().size() != 3 || s.floats().size() != 1) return "stray keys";
  return {};
}

TEST(FileStoreKill, AKilledSaveLeavesTheOldOrTheNewValues) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs fork() and kill(), which WebAssembly under node does not have";
#endif
  test::TempDir dir;
  const auto file = dir / "settings.store";
  {
    auto s = FileStore::open(file, nullptr);
    s->setWriteThrough(false);
    writeGeneration(*s, 0);
  }

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int lastGen = 0;
  constexpr int kKills = 60;
  for (int k = 0; k < kKills; ++k) {
    // The child reports every generation whose save has completed over a pipe; a write of one
    // int is atomic, so the parent reads whole reports only.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      // The child saves generation after generation until it is killed.
      auto s = FileStore::open(file, [](const std::string&) { ::_exit(3); });
      s->setWriteThrough(false);
      int gen = s->getInt("gen", -1000000);
      for (;;) {
        writeGeneration(*s, ++gen);
        if (::write(report[1], &gen, sizeof gen) != sizeof gen) ::_exit(4);
      }
    }
    ::close(report[1]);
    ::usleep(static_cast<useconds_t>(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
    int saved = lastGen, got = 0;
    while (::read(report[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) saved = got;
    ::close(report[0]);

    std::vector<std::string> warned;
    auto s = FileStore::open(file, [&](const std::string& l) { warned.push_back(l); });
    int gen = -1;
    std::string fault = checkGeneration(*s, gen);
    ASSERT_EQ(fault, "") << "after kill " << k;
    ASSERT_TRUE(warned.empty()) << warned[0];
    ASSERT_GE(gen, lastGen) << "went back to an older generation after kill " << k;
    ASSERT_GE(gen, saved) << "lost generation " << saved << ", reported as saved, after kill " << k;
    lastGen = gen;
  }
  // The kills landed while saves were going on, not only before the first one.
  EXPECT_GT(lastGen, 0);
  RecordProperty("generations", lastGen);

  // The backup is a whole, earlier generation too.
  auto b = FileStore::open(dir / "settings.store.bak", nullptr);
  int backupGen = -1;
  EXPECT_EQ(checkGeneration(*b, backupGen), "");
  EXPECT_LE(backupGen, lastGen);
}

}  // namespace
}  // namespace eng
