// The services of a real run on a data folder: one writer per folder across processes, a full
// disk shown to the player and retried, and in-memory runs that never touch the folder.
#include "scenes/real_services.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include "flow/game_manager.h"
#include "scenes/game.h"
#include "scenes/save_notice.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace mf {
namespace {

using eng::test::TempDir;

// A child process running `body`, which reports through the descriptor it is handed.
struct Child {
  pid_t pid = -1;
  int out = -1;  // the read end of the child's reports
};

Child spawn(const std::function<void(int report)>& body) {
  int p[2];
  if (::pipe(p) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    body(p[1]);
    ::_exit(0);
  }
  ::close(p[1]);
  return {pid, p[0]};
}

void say(int fd, const std::string& line) {
  const std::string l = line + "\n";
  if (::write(fd, l.data(), l.size()) < 0) ::_exit(3);
}

std::string readLine(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::string readAll(int fd) {
  std::string all;
  char buf[1024];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, n);
  ::close(fd);
  return all;
}

bool running(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Saves generation after generation for a quarter of a second.
template <class Save>
int saveForAWhile(eng::IStore& store, int gen, Save save) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (std::chrono::steady_clock::now() < end) {
    ++gen;
    store.setInt("gen", gen);
    store.setInt("LEVEL", gen);
    save();
  }
  return gen;
}

// What the parent saw of the file while the children saved.
struct Watch {
  int reads = 0, unreadable = 0, rollbacks = 0, highest = 0;
};

Watch watchWhile(const std::filesystem::path& file, std::initializer_list<pid_t> children) {
  Watch w;
  auto anyRunning = [&] {
    bool any = false;
    for (pid_t p : children) any = running(p) || any;
    return any;
  };
  while (anyRunning()) {
    eng::StoreValues v;
    ++w.reads;
    if (!eng::decodeStore(eng::test::readBytes(file), v).empty()) {
      ++w.unreadable;  // empty, torn or missing
      continue;
    }
    const int gen = v.ints.count("gen") ? v.ints.at("gen") : 0;
    if (gen < w.highest) ++w.rollbacks;
    w.highest = std::max(w.highest, gen);
  }
  return w;
}

// Window A plays on from the stored level while window B, opened on the same folder at an
// older level, saves its own wins: B must never put its level over A's progress.
TEST(RealServicesTwoProcesses, TheSecondOnAFolderPlaysWithoutSavingAndLosesNothingOfTheFirst) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs fork(), which WebAssembly under node does not have";
#endif
  TempDir dir;
  ServiceOptions o;
  o.dataDir = dir.path().string();
  const auto file = dir / "settings.store";
  Child a = spawn([&](int report) {
    auto r = openRealServices(o, [&](const std::string& l) { say(report, "warn " + l); });
    r->store->setInt("gen", 1);
    r->commit();
    say(report, r->lock.held() ? "held" : "not held");
    say(report, "last " + std::to_string(saveForAWhile(*r->store, 1, [&] { r->commit(); })));
  });
  ASSERT_GT(a.pid, 0);
  ASSERT_EQ(readLine(a.out), "held");
  Child b = spawn([&](int report) {
    auto r = openRealServices(o, [&](const std::string& l) { say(report, "warn " + l); });
    say(report, "problem " + r->problem());
    saveForAWhile(*r->store, 0, [&] { r->commit(); });
    say(report, "saves " + std::to_string(r->store->saves()));
    say(report, "unsaved " + r->unsavedAtQuit());
  });
  ASSERT_GT(b.pid, 0);
  const Watch w = watchWhile(file, {a.pid, b.pid});
  const std::string fromA = readAll(a.out), fromB = readAll(b.out);

  EXPECT_GT(w.reads, 10);
  EXPECT_EQ(w.unreadable, 0) << "the file was seen empty or torn";
  EXPECT_EQ(w.rollbacks, 0) << "the file went back to an older generation";
  const auto last = fromA.find("last ");
  ASSERT_NE(last, std::string::npos) << fromA;
  const int lastGen = std::stoi(fromA.substr(last + 5));
  RecordProperty("generations", lastGen);
  RecordProperty("reads", w.reads);
  auto after = eng::FileStore::open(file, nullptr);
  EXPECT_EQ(after->getInt("gen", -1), lastGen) << "the first process's last save is the file";
  EXPECT_EQ(fromA.find("warn"), std::string::npos) << fromA;
  const std::string line = "warn data folder " + dir.path().string() + " is in use by process " +
                           std::to_string(a.pid) + "; this game plays without saving its progress";
  EXPECT_NE(fromB.find(line), std::string::npos) << fromB;
  EXPECT_NE(fromB.find("problem another game window is using it"), std::string::npos) << fromB;
  EXPECT_NE(fromB.find("saves 0"), std::string::npos) << fromB;
  EXPECT_NE(fromB.find("unsaved the progress of this run was not saved"), std::string::npos)
      << fromB;

  // Without the lock (a file system that has none), two writers each use a temporary of their
  // own: the last save wins, but the file is never seen empty or torn.
  auto unlocked = [&](int report) {
    auto s = eng::FileStore::open(file, nullptr);
    s->setWriteThrough(false);
    saveForAWhile(*s, 0, [&] { s->flush(); });
    say(report, s->saveError());
  };
  Child c = spawn(unlocked), d = spawn(unlocked);
  const Watch both = watchWhile(file, {c.pid, d.pid});
  EXPECT_EQ(readAll(c.out) + readAll(d.out), "\n\n") << "a save failed";
  EXPECT_GT(both.reads, 10);
  EXPECT_EQ(both.unreadable, 0) << "the file was seen empty or torn";
}

// A win on a full disk: the player sees that it is not saved, the save is tried again, and
// once space is free the win lands on disk and the notice goes.
TEST(RealServicesFullDisk, AFailedSaveIsShownRetriedAndSavedOnceThereIsSpace) {
  TempDir dir;
  eng::test::FullDisk disk;
  ServiceOptions o;
  o.dataDir = dir.path().string();
  o.storeOptions.write = [&](int fd, const char* b, std::size_t n) { return disk.write(fd, b, n); };
  std::vector<std::string> warned;
  auto real = openRealServices(o, [&](const std::string& l) { warned.push_back(l); });
  Game game(real->services(nullptr, nullptr), test::shippedLevels(), test::shippedTable());
  SaveNotice* notice = SaveNotice::install(game.world(), [&] { return real->problem(); });
  game.start(2);
  // As the window does: what a frame changed is committed before the next one runs.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      real->commit();
      game.step(1.0 / 60);
    }
  };
  frames(3);
  ASSERT_TRUE(GameManager::instance);
  EXPECT_FALSE(notice->box->activeSelf());

  disk.budget = 0;
  GameManager::instance->CheckEndGame();
  frames(2);
  EXPECT_EQ(real->problem(), "the disk is full");
  EXPECT_TRUE(notice->box->activeSelf());
  EXPECT_EQ(notice->text->text, "Progress not saved: the disk is full");
  EXPECT_TRUE(real->retryable());
  EXPECT_NE(real->unsavedAtQuit().find("No space left on device"), std::string::npos)
      << real->unsavedAtQuit();
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("could not save"), std::string::npos) << warned[0];

  // Without a change, a retry comes every kRetryEvery commits, not every frame; a change is
  // tried at the next commit.
  EXPECT_FALSE(real->retry());
  const int attempts = disk.attempts;
  for (int i = 1; i < RealServices::kRetryEvery; ++i) real->commit();
  EXPECT_EQ(disk.attempts, attempts);
  real->commit();
  EXPECT_EQ(disk.attempts, attempts + 1);
  real->store->setInt("Sound", 0);
  real->commit();
  EXPECT_EQ(disk.attempts, attempts + 2);

  disk.budget = 1 << 20;
  frames(RealServices::kRetryEvery + 1);
  EXPECT_EQ(real->problem(), "");
  EXPECT_FALSE(notice->box->activeSelf());
  EXPECT_EQ(real->unsavedAtQuit(), "");
  auto saved = eng::FileStore::open(dir / "settings.store", nullptr);
  EXPECT_EQ(saved->getInt("LEVEL", 0), 2);
  EXPECT_GE(saved->getFloat("Player_Money", 0), 12.0f);
  EXPECT_EQ(saved->getInt("Sound", 1), 0);
  EXPECT_EQ(warned.size(), 1u);
}

// Scripted and preview runs keep everything in memory: the folder is not even made.
TEST(RealServicesInMemory, NeverTouchesTheDataFolder) {
  TempDir dir;
  ServiceOptions o;
  o.dataDir = (dir / "data").string();
  o.inMemory = true;
  auto real = openRealServices(o, nullptr);
  eng::Services s = real->services(nullptr, nullptr);
  s.store->setInt("LEVEL", 5);
  s.analytics->levelStarted(5, {});
  real->commit();
  EXPECT_TRUE(real->retry());
  EXPECT_EQ(s.store->getInt("LEVEL", 0), 5);
  EXPECT_EQ(real->problem(), "");
  EXPECT_EQ(real->unsavedAtQuit(), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

}  // namespace
}  // namespace mf
