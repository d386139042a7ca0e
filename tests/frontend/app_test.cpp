// Options, the device and haptics services, and a scripted fixed-step run of the frame loop.
#include "frontend/app.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/mesh_builder.h"
#include "frontend/particles.h"
#include "support/demo_world.h"
#include "support/temp_dir.h"

namespace {

fe::ParsedOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "matchfire");
  return fe::parseAppOptions(static_cast<int>(args.size()), args.data());
}

TEST(AppOptions, ReadsTheWindowsOptionsAndPassesTheRestOn) {
  auto p = parse({"--width", "800", "--height=600", "--fullscreen", "--level", "3",
                  "--device-model", "iPad Pro", "--device-size", "1536x2048", "--safe-area",
                  "0,80,1536,1900", "--screenshot", "out.png", "--frames=30"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.window.width, 800);
  EXPECT_EQ(p.options.window.height, 600);
  EXPECT_TRUE(p.options.window.fullscreen);
  EXPECT_EQ(p.options.deviceModel, "iPad Pro");
  EXPECT_EQ(p.options.deviceWidth, 1536);
  EXPECT_EQ(p.options.deviceHeight, 2048);
  ASSERT_TRUE(p.options.safeArea);
  EXPECT_EQ(*p.options.safeArea, (eng::Rect{0, 80, 1536, 1900}));
  EXPECT_EQ(p.options.screenshot, "out.png");
  EXPECT_EQ(p.options.frames, 30);
  EXPECT_TRUE(p.options.window.hidden);
  EXPECT_EQ(p.game.level, 3);
  EXPECT_FALSE(p.exitCode);

  auto plain = parse({});
  EXPECT_EQ(plain.options.window.width, 540);
  EXPECT_EQ(plain.options.window.height, 960);
  EXPECT_FALSE(plain.options.fixedStep());
  EXPECT_TRUE(plain.options.window.requireDisplay);
  EXPECT_EQ(parse({"--screenshot", "a.png"}).options.frames, 1);
}

// The tool error table of the game: every refused command line is one line that starts with
// the program's name once, names the option, and ends the program with exit code 2.
TEST(AppOptions, RefusedCommandLinesAreOneLineNamingTheOption) {
  const std::vector<std::vector<const char*>> bad = {
      {"--width", "wide"},
      {"--height", "-5"},
      {"--frames", "1.5"},
      {"--frames", "0x10"},
      {"--device-size", "1080"},
      {"--device-size", "ax1920"},
      {"--safe-area", "0,0,10"},
      {"--safe-area", "0,0,0,10"},
      {"--safe-area", "nan,nan,nan,nan"},
      {"--safe-area", "inf,0,100,100"},
      {"--safe-area", "0,0,1e30,100"},
      {"--safe-area", "0,0,1081,1920"},
      {"--safe-area", "-1,0,100,100"},
      {"--width"},
      {"--frobnicate"},
      {"--level", "0"},
      {"--level", "2147483648"},
      {"--level", "9223372036854775808"},
      {"--scene", "1"},
      {"--seed", "4294967296"},
      {"--seed", "-1"},
      {"--taps", "3@x"},
      {"--taps", "512@4"},
      {"--taps", "4294967299@4"},
      {"--taps", "3@0"},
      {"--click", "@4"},
      {"--keys", "Z@3"},
      {"--remote-config", "/no/such/remote.json"},
      {"--font", "/no/such/font.ttf"},
      {"--levels", "/no/such/build.json"},
      {"--levels", "/tmp"},
  };
  for (const auto& args : bad) {
    auto p = parse(args);
    EXPECT_EQ(p.exitCode, 2) << args[0];
    EXPECT_EQ(p.error.rfind("matchfire: ", 0), 0u) << p.error;
    EXPECT_EQ(p.error.find("matchfire: matchfire"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find(args[0]), std::string::npos) << args[0] << ": " << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
  auto both = parse({"--level", "2", "--scene", "3"});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_NE(both.error.find("give one"), std::string::npos) << both.error;
}

// Whole numbers are 64-bit decimals: the largest values are taken as they are, never cut.
TEST(AppOptions, NumbersAreTakenWholeOrRefused) {
  auto p = parse({"--level", "2147483647", "--seed", "4294967295", "--taps",
                  "511@9223372036854775806,3@007", "--keys", "K@2,Up@3", "--click", "a@b@5",
                  "--debug", "--device-size", "1080x1920", "--safe-area", "0,80,1080,1840"});
  ASSERT_FALSE(p.exitCode) << p.error;
  EXPECT_EQ(p.game.level, 2147483647);
  EXPECT_EQ(p.game.seed, 4294967295u);
  EXPECT_EQ(p.game.taps.at(9223372036854775806), 511);
  EXPECT_EQ(p.game.taps.at(7), 3);
  EXPECT_EQ(p.game.keys.size(), 2u);
  EXPECT_EQ(p.game.clicks.at(5), "a@b");
  EXPECT_TRUE(p.game.debug);
  EXPECT_FALSE(parse({}).game.debug);
  auto help = parse({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.help.find("--debug"), std::string::npos);
  EXPECT_NE(help.help.find("--scene"), std::string::npos);
}

// The game binary: --level names the player's level, and a window error carries the program's
// name once.
TEST(GameBinary, LevelNumberAndErrorsNameTheProgramOnce) {
  const auto dir = std::filesystem::path(testing::TempDir()) /
                   ("matchfire_game_binary_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto run = [&](const std::string& args, std::string& out, std::string& err,
                 const std::string& drivers = "SDL_VIDEODRIVER=offscreen") {
    // The GL driver's own allocations are not ours to report (see sanitizer_options.cpp).
    const std::string cmd = drivers + " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " +
                            MATCHFIRE_GAME_BINARY + " " + args + " > " + (dir / "out").string() +
                            " 2> " + (dir / "err").string();
    const int status = std::system(cmd.c_str());
    std::ifstream o(dir / "out"), e(dir / "err");
    out.assign(std::istreambuf_iterator<char>(o), {});
    err.assign(std::istreambuf_iterator<char>(e), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out, err;
  EXPECT_EQ(run("--level 3 --frames 2", out, err), 0) << err;
  EXPECT_NE(out.find("level scene 4, LEVEL 3"), std::string::npos) << out;
  EXPECT_EQ(run("--level 1 --frames 2", out, err), 0) << err;
  EXPECT_NE(out.find("level scene 2, LEVEL 1"), std::string::npos) << out;
  // A refused option is found before any audio or video driver opens: with drivers that
  // cannot open (no such display, a sound library without a card) the message stands alone.
  EXPECT_EQ(run("--scene 400 --frames 2", out, err, "SDL_VIDEODRIVER=none SDL_AUDIODRIVER=alsa"),
            2);
  EXPECT_EQ(err.rfind("matchfire: --scene: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(run("--frames 2 --screenshot " + (dir / "no" / "x.png").string(), out, err), 1);
  EXPECT_EQ(err.rfind("matchfire: screenshot: ", 0), 0u) << err;
  EXPECT_EQ(err.find("matchfire: matchfire"), std::string::npos) << err;
  EXPECT_EQ(run("--frobnicate", out, err), 2);
  EXPECT_EQ(err, "matchfire: --frobnicate: unknown option (see --help)\n");
}

TEST(WindowDevice, DefaultsToAPhoneScreenAndTakesOverrides) {
  fe::WindowDevice d;
  EXPECT_EQ(d.screenWidth(), 1080);
  EXPECT_EQ(d.screenHeight(), 1920);
  EXPECT_EQ(d.safeArea(), (eng::Rect{0, 0, 1080, 1920}));
  EXPECT_EQ(d.orientation(), eng::Orientation::Portrait);
  d.setScreenSize(2048, 1536);
  d.setScreenSize(0, 100);  // ignored
  EXPECT_EQ(d.screenWidth(), 2048);
  EXPECT_EQ(d.orientation(), eng::Orientation::LandscapeLeft);
  d.setSafeArea({10, 20, 30, 40});
  EXPECT_EQ(d.safeArea(), (eng::Rect{10, 20, 30, 40}));
  d.setKeepAwake(true);
  d.setTargetFrameRate(60);
  EXPECT_TRUE(d.keepAwake());
  EXPECT_EQ(d.targetFrameRate(), 60);
}

// Without --device-size the screen is the window's: the safe area is read in window units and
// kept as insets, so a resized window keeps its notch and home bar.
TEST(WindowDevice, FollowingTheWindowKeepsTheSafeAreaAsInsets) {
  auto p = parse({"--width", "390", "--height", "844", "--safe-area", "0,34,390,763"});
  ASSERT_FALSE(p.exitCode) << p.error;
  EXPECT_TRUE(p.options.deviceFollowsWindow);
  EXPECT_FALSE(parse({"--device-size", "1080x1920"}).options.deviceFollowsWindow);
  // Checked against the window, not the default device screen.
  auto out = parse({"--width", "390", "--height", "844", "--safe-area", "0,0,1080,1920"});
  EXPECT_EQ(out.exitCode, 2);
  EXPECT_NE(out.error.find("390x844 window"), std::string::npos) << out.error;

  fe::WindowDevice d(390, 844, "iPhone");
  d.setSafeInsets(47, 0, 34, 0);
  EXPECT_EQ(d.safeArea(), (eng::Rect{0, 34, 390, 763}));
  d.setScreenSize(844, 390);  // turned: the same insets from the new edges
  EXPECT_EQ(d.safeArea(), (eng::Rect{0, 34, 844, 309}));
  d.setScreenSize(60, 70);  // insets that leave nothing: the whole screen
  EXPECT_EQ(d.safeArea(), (eng::Rect{0, 0, 60, 70}));
  d.setSafeArea({});  // a rectangle again, and none: the whole screen
  EXPECT_EQ(d.safeArea(), (eng::Rect{0, 0, 60, 70}));
}

TEST(SdlHaptics, WithoutADeviceNothingIsFeltAndNothingFails) {
  fe::SdlHaptics h;
  EXPECT_TRUE(h.enabled());
  h.play(eng::HapticPreset::Success);
  h.setEnabled(false);
  h.play(eng::HapticPreset::HeavyImpact);
  EXPECT_FALSE(h.enabled());
  EXPECT_EQ(h.playCount(), 1);  // only the play while enabled reached the rumble
}

TEST(Particles, AreAPureFunctionOfAgeAndPlayCount) {
  for (const char* kind : {"fire", "star", "confetti"}) {
    SCOPED_TRACE(kind);
    fe::ParticleFrame f;
    f.kind = kind;
    f.duration = 1.0f;
    f.age = 0.3f;
    f.origin = {500, 900};
    f.unit = 50;
    f.screen = {1080, 1920};
    f.seed = 3;
    auto a = fe::particleQuads(f), b = fe::particleQuads(f);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].center, b[i].center);
    f.seed = 4;
    auto c = fe::particleQuads(f);
    bool differs = c.size() != a.size();
    for (size_t i = 0; !differs && i < a.size(); ++i) differs = !(a[i].center == c[i].center);
    EXPECT_TRUE(differs) << "a replay should not repeat the last one exactly";
    for (float age : {-0.01f, 1.0f, 2.0f}) {
      f.age = age;
      EXPECT_TRUE(fe::particleQuads(f).empty()) << age;
    }
  }
}

TEST(Meshes, AreUnitShapesWithTheStickInTwoSlots) {
  for (const eng::Mesh mesh : fe::allMeshes()) {
    SCOPED_TRACE(eng::meshName(mesh));
    fe::MeshData m = fe::buildMesh(mesh);
    ASSERT_FALSE(m.vertices.empty());
    EXPECT_EQ(m.vertices.size() % 3, 0u);
    EXPECT_NEAR(m.boundsMax.x - m.boundsMin.x, 1.0f, 0.02f);
    EXPECT_NEAR(m.boundsMax.z - m.boundsMin.z,
                mesh == eng::Mesh::Stick ? fe::kStickHeadWidth : 1.0f, 0.03f);
  }
  fe::MeshData floor = fe::buildMesh(eng::Mesh::Floor);
  EXPECT_NEAR(floor.boundsMax.y, 0.0f, 1e-6f);  // the tile's top is its object's position
  // The stick's upward faces are slot 0 (front), its flanks slot 1 (side), the head its own.
  fe::MeshData stick = fe::buildMesh(eng::Mesh::Stick);
  int up0 = 0, flank1 = 0, head = 0, wrong = 0;
  for (auto& v : stick.vertices) {
    if (v.slot == static_cast<float>(fe::Slot::Head)) {
      ++head;
      continue;
    }
    if (v.normal.y > 0.95f) (v.slot == 0 ? up0 : wrong)++;
    if (std::fabs(v.normal.z) > 0.95f) (v.slot == 1 ? flank1 : wrong)++;
  }
  EXPECT_GT(up0, 0);
  EXPECT_GT(flank1, 0);
  EXPECT_GT(head, 0);
  EXPECT_EQ(wrong, 0);
  // Indexed, each mesh keeps its triangles exactly and shares the vertices they have in common.
  for (const eng::Mesh mesh : fe::allMeshes()) {
    SCOPED_TRACE(eng::meshName(mesh));
    fe::MeshData m = fe::buildMesh(mesh);
    fe::IndexedMesh ix = fe::indexMesh(m);
    ASSERT_EQ(ix.indices.size(), m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      const fe::MeshVertex& a = m.vertices[i];
      const fe::MeshVertex& b = ix.vertices.at(ix.indices[i]);
      ASSERT_TRUE(a.position == b.position && a.normal == b.normal && a.slot == b.slot) << i;
    }
    EXPECT_LT(ix.vertices.size(), m.vertices.size());
  }
}

TEST(Meshes, ASmallStickTakesACoarserCutOfTheSameShape) {
  const int cuts = fe::meshDetails(eng::Mesh::Stick);
  ASSERT_GT(cuts, 1);
  EXPECT_EQ(fe::meshDetails(eng::Mesh::Floor), 1);
  const fe::MeshData finest = fe::buildMesh(eng::Mesh::Stick, 0);
  auto triangles = [](const fe::MeshData& m, bool head) {
    std::vector<fe::MeshVertex> v;
    for (const auto& x : m.vertices)
      if ((x.slot == static_cast<float>(fe::Slot::Head)) == head) v.push_back(x);
    return v;
  };
  const auto body = triangles(finest, false);
  for (int d = 1; d < cuts; ++d) {
    SCOPED_TRACE(d);
    fe::MeshData m = fe::buildMesh(eng::Mesh::Stick, d);
    // The same box (a shadow is sized from it), the body exactly as it was, a coarser head.
    for (float a : {m.boundsMin.x - finest.boundsMin.x, m.boundsMax.x - finest.boundsMax.x,
                    m.boundsMin.y - finest.boundsMin.y, m.boundsMax.y - finest.boundsMax.y,
                    m.boundsMin.z - finest.boundsMin.z, m.boundsMax.z - finest.boundsMax.z})
      EXPECT_NEAR(a, 0.0f, 1e-5f);
    const auto b = triangles(m, false);
    ASSERT_EQ(b.size(), body.size());
    for (std::size_t i = 0; i < b.size(); ++i)
      ASSERT_TRUE(b[i].position == body[i].position && b[i].normal == body[i].normal) << i;
    EXPECT_LT(triangles(m, true).size(),
              triangles(fe::buildMesh(eng::Mesh::Stick, d - 1), true).size());
  }
  // Pixels per stick unit along x and z (a stick is 2 units long, 0.4 wide) -> the cut.
  struct Case {
    float x, z;
    int cut;
  };
  const std::vector<Case> cases = {
      {400, 80, 0},          // a close camera or a large window: the finest
      {100, 20, 0},          // a 1080 x 1920 screen: heads of forty pixels
      {50, 10, 0},           // 540 x 960: heads of twenty
      {26, 5.2f, 1},         // 270 x 480: heads of ten
      {12, 2.4f, cuts - 1},  // a tiny window: the coarsest
      {0, 0, cuts - 1},      // nothing to see
      {-26, -5.2f, 1},       // a mirrored stick is as large
      {10, 60, 0},           // the head's width counts as much as its length
  };
  for (const Case& c : cases)
    EXPECT_EQ(fe::meshDetailFor(eng::Mesh::Stick, c.x, c.z), c.cut) << c.x << " x " << c.z;
  EXPECT_EQ(fe::meshDetailFor(eng::Mesh::Floor, 1, 1), 0);
  // Growing never takes a coarser cut.
  int last = cuts - 1;
  for (float px = 0; px < 500; px += 0.5f) {
    int d = fe::meshDetailFor(eng::Mesh::Stick, px, px * 0.15f);
    EXPECT_LE(d, last) << px;
    last = d;
  }
}

TEST(Meshes, ASmallIndicatorTakesACoarserSphere) {
  const int cuts = fe::meshDetails(eng::Mesh::Indicator);
  ASSERT_GT(cuts, 1);
  const fe::MeshData finest = fe::buildMesh(eng::Mesh::Indicator, 0);
  for (int d = 1; d < cuts; ++d) {
    SCOPED_TRACE(d);
    fe::MeshData m = fe::buildMesh(eng::Mesh::Indicator, d);
    // The same round dot seen from above: its poles and its point on x stay, its width across
    // z strays no more than a coarser polygon does.
    EXPECT_NEAR(m.boundsMin.x, finest.boundsMin.x, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, finest.boundsMax.y, 1e-5f);
    EXPECT_NEAR(m.boundsMax.z, finest.boundsMax.z, 0.03f);
    EXPECT_LT(m.vertices.size(), fe::buildMesh(eng::Mesh::Indicator, d - 1).vertices.size());
  }
  // Pixels per indicator unit (the sphere's diameter) -> the cut.
  struct Case {
    float px;
    int cut;
  };
  const std::vector<Case> cases = {
      {18.5f, 0},         // a 1080 x 1920 window: dots of 18 pixels keep the finest
      {9.2f, cuts - 1},   // 540 x 960: dots of 9 pixels
      {12, 1},            // in between
      {-9.2f, cuts - 1},  // a mirrored dot is as large
  };
  for (const Case& c : cases)
    EXPECT_EQ(fe::meshDetailFor(eng::Mesh::Indicator, c.px, c.px), c.cut) << c.px;
}

TEST(FrameClock, PaysRealTimeInWholeStepsAndDropsWhatAStallOwes) {
  using C = fe::FrameClock;
  struct Case {
    const char* what;
    std::vector<double> intervals;  // real seconds between drawn frames
    std::vector<int> steps;         // steps due after each
  };
  const std::vector<Case> cases = {
      {"60 Hz", {C::kStep, C::kStep, C::kStep}, {1, 1, 1}},
      {"60 Hz with jitter", {0.0162, 0.0171, 0.0165, 0.0169, 0.0161}, {1, 1, 1, 1, 1}},
      {"120 Hz", {C::kStep / 2, C::kStep / 2, C::kStep / 2, C::kStep / 2}, {0, 1, 0, 1}},
      {"30 Hz", {2 * C::kStep, 2 * C::kStep}, {2, 2}},
      {"a stall, then 60 Hz", {1.0, C::kStep, C::kStep}, {4, 1, 1}},
      {"time running backwards", {-1.0, C::kStep}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C clock;
    std::vector<int> got;
    for (double s : c.intervals) got.push_back(clock.advance(s));
    EXPECT_EQ(got, c.steps);
  }
  // Over a long run at a rate that is no multiple of 60 the steps keep up with real time.
  C clock;
  int total = 0;
  for (int i = 0; i < 1440; ++i) total += clock.advance(1.0 / 144);
  EXPECT_NEAR(total, 600, 1);
  clock.reset();
  EXPECT_EQ(clock.owed(), 0);
}

TEST(App, AFixedRunStepsExactlyNFramesAndWritesThePng) {
  const eng::test::TempDir scratch;
  const auto png = scratch / "app_test.png";
  auto p = parse({"--frames", "5", "--screenshot", png.c_str()});
  ASSERT_EQ(p.error, "");
  fe::App app(p.options);
  eng::Services s;
  s.device = &app.device();
  s.haptics = &app.haptics();
  eng::World world(s);
  fe::buildDemoScene(world);
  std::vector<std::int64_t> seen;
  int quits = 0;
  app.beforeStep = [&](eng::World& w, std::int64_t frame) {
    seen.push_back(frame);
    if (frame == 2) w.input().pressed = true;  // a scripted tap reaches the frame
  };
  app.onQuit = [&] { ++quits; };
  ASSERT_EQ(app.run(world), 0) << app.lastError();
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(world.frame(), 5);
  EXPECT_NEAR(world.time(), 5.0 / 60, 1e-9);
  EXPECT_FALSE(world.input().pressed);  // each frame's press is cleared after it ran
  EXPECT_EQ(quits, 1);
  // The loop is over: a host calling on steps nothing more and hears of the end once.
  EXPECT_FALSE(app.frame(world));
  EXPECT_EQ(app.finish(), 0);
  EXPECT_EQ(world.frame(), 5);
  EXPECT_EQ(quits, 1);
  SDL_Surface* img = IMG_Load(png.c_str());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, 540);
  SDL_FreeSurface(img);
  std::filesystem::remove(png);
}

}  // namespace
