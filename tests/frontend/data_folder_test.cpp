// The game binary and the player's data folder: scripted and preview runs never touch it, a
// second game on a folder says so and saves nothing, and progress that could not be saved is
// said at quit and in the exit code.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/services/data_lock.h"
#include "engine/services/store.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::test::readBytes;
using eng::test::TempDir;
using eng::test::writeBytes;

struct GameRun {
  int code = -1;
  std::string out, err;
};

// The game with `env` and `args`, its output and exit code.
GameRun play(const TempDir& dir, const std::string& env, const std::string& args) {
  // The GL driver's own allocations are not ours to report (see sanitizer_options.cpp).
  const std::string cmd =
      "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " +
      env + " " + MATCHFIRE_GAME_BINARY + " " + args + " > " + (dir / "out").string() + " 2> " +
      (dir / "err").string();
  const int status = std::system(cmd.c_str());
  GameRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readBytes(dir / "out");
  r.err = readBytes(dir / "err");
  return r;
}

TEST(GameDataFolder, ScriptedAndPreviewRunsNeverTouchThePlayersFolder) {
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  // A damaged store with a good backup: a run that opened the folder would move the store
  // aside and write the backup back.
  const eng::StoreValues stored{{{"LEVEL", 7}, {"LevelIndex", 8}}, {}};
  writeBytes(data / "settings.store", "damaged");
  writeBytes(data / "settings.store.bak", eng::encodeStore(stored));
  writeBytes(data / "analytics.jsonl", "{\"event\":\"started\",\"level\":7,\"params\":{}}\n");
  const auto before = eng::test::folderSnapshot(data);
  const std::string env = "MATCHFIRE_DATA_DIR=" + data.string() +
                          " XDG_DATA_HOME=" + (dir / "xdg").string() +
                          " HOME=" + (dir / "home").string();
  const std::string shot = (dir / "shot.png").string();
  for (const std::string& args :
       {"--screenshot " + shot + " --frames 5", std::string("--frames 3"),
        std::string("--level 2 --frames 2"), std::string("--frames 200 --debug --keys K@130")}) {
    SCOPED_TRACE(args);
    const GameRun r = play(dir, env, args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(eng::test::folderSnapshot(data), before);
  }
  EXPECT_FALSE(fs::exists(dir / "xdg"));
  EXPECT_FALSE(fs::exists(dir / "home"));

  // Told where to keep it, a scripted run uses the folder (and so would have shown above).
  const GameRun r = play(dir, "", "--data-dir " + data.string() + " --frames 2");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("loaded the backup"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(data / "settings.store.bad-1"));
}

// The notice's colour in a screenshot: a dark red strip at the top of the window.
bool noticeShown(const std::string& png) {
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return false;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgb) return false;
  // Inside the strip (about 3 to 31 of 960 rows, 30 to 510 of 540 columns), clear of its text.
  const auto* px = static_cast<const unsigned char*>(rgb->pixels) + 16 * rgb->pitch + 40 * 4;
  const bool red = px[0] > 100 && px[0] > px[1] + 60 && px[0] > px[2] + 60;
  SDL_FreeSurface(rgb);
  return red;
}

TEST(GameDataFolder, ASecondGameSaysSoAndSavesNothingAndUnsavedProgressIsSaidAtQuit) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::string shot = (dir / "busy.png").string();
  const std::string win = " --frames 150 --debug --keys K@100";
  {
    eng::DataLock first(data);  // this test plays the first game
    ASSERT_TRUE(first.held()) << first.why();
    const GameRun r = play(dir, "", "--data-dir " + data.string() + win + " --screenshot " + shot);
    EXPECT_EQ(r.code, 1) << "progress was not saved";
    EXPECT_NE(
        r.err.find("matchfire: data folder " + data.string() + " is in use by process " +
                   std::to_string(::getpid()) + "; this game plays without saving its progress\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("matchfire: the progress of this run was not saved: another game"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(eng::test::folderSnapshot(data).size(), 1u)
        << "only the lock: no settings, no analytics log";
    EXPECT_TRUE(noticeShown(shot)) << shot;
  }
  // The first game gone, the folder is this one's: the win is saved, no notice.
  GameRun r = play(dir, "", "--data-dir " + data.string() + win + " --screenshot " + shot);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(eng::FileStore::open(data / "settings.store", nullptr)->getInt("LEVEL", 0), 2);
  EXPECT_FALSE(noticeShown(shot)) << shot;

  // A folder that cannot be made: the win is said lost at quit, exit code 1.
  writeBytes(dir / "blocker", "a file where the folder should be");
  r = play(dir, "", "--data-dir " + (dir / "blocker").string() + win);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("matchfire: the progress of this run was not saved: could not save " +
                       (dir / "blocker" / "settings.store").string() + ": "),
            std::string::npos)
      << r.err;
}

}  // namespace
