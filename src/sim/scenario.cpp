// Reading a scenario: every key is checked for its type and range, and the first fault is
// returned with the scenario file and the key path; nothing here throws.
#include "sim/scenario.h"

#include <cmath>
#include <limits>
#include <set>

#include "board/json_read.h"
#include "engine/services/device.h"

namespace mf::sim {

using nlohmann::json;
using namespace jsonread;

// The button names a click step may use. Run::click keeps its own table of the same names, and a
// button has to be added to both: one listed only here is accepted and then clicks nothing.
const std::vector<std::string>& clickNames() {
  static const std::vector<std::string> names{"settingsBtn", "privacyBtn",      "vibrationBtn",
                                              "soundBtn",    "nextBtn",         "rtBtn",
                                              "resetBtn",    "settingsCloseBtn"};
  return names;
}

// The operations a call step may use. Each needs its branch in Run::call, which ignores a name it
// does not know.
const std::vector<std::string>& callNames() {
  static const std::vector<std::string> names{"Manager.HintActive",
                                              "UIManager._CallCompleteEvent",
                                              "TutorialManager.CloseHand",
                                              "AnimationEvent._OnUpdateValue",
                                              "GridController.SettingsButton",
                                              "GridController.PositionControl",
                                              "BannerUI.CloseBannerUI"};
  return names;
}

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// The readers here share one contract: nullopt means the value was read, and a Fault carries the
// key path and the reason. Callers pass the first Fault straight up.
Check readString(const json& v, const std::string& path, std::string& out) {
  if (!v.is_string()) return Fault{path, "expected a string"};
  out = v.get<std::string>();
  return std::nullopt;
}

// The number is already in `out` when a negative one is refused, so callers must not use it after
// a fault.
Check readCount(const json& v, const std::string& path, int& out) {
  if (auto f = readInt(v, path, out)) return f;
  if (out < 0) return Fault{path, "must not be negative"};
  return std::nullopt;
}

// Whole numbers are accepted too, so 60 and 60.0 read alike. Refusing non-finite values here
// matters to the callers' range checks, since a NaN compares false both ways and would slip
// through them.
Check readDouble(const json& v, const std::string& path, double& out) {
  if (!v.is_number()) return Fault{path, "expected a number"};
  out = v.get<double>();
  if (!std::isfinite(out)) return Fault{path, "number is out of range"};
  return std::nullopt;
}

Check readSeed(const json& v, const std::string& path, std::uint32_t& out) {
  if (!v.is_number_integer()) return Fault{path, "expected an integer"};
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // Read at 64 bits first, so a seed too large is refused rather than cut down: 4294967295
    // passes, while 4294967296 would turn into 0 in the cast.
    if (u > std::numeric_limits<std::uint32_t>::max())
      return Fault{path, "seed is out of the 32-bit range"};
    out = static_cast<std::uint32_t>(u);
    return std::nullopt;
  }
  // The JSON parser stores non-negative integers as unsigned, so a number from scenario text that
  // gets here is negative.
  const auto i = v.get<std::int64_t>();
  if (i < 0) return Fault{path, "seed must not be negative"};
  return Fault{path, "seed is out of the 32-bit range"};
}

// Reads an object of free names into a map, with `read` checking each value. The entry's own name
// goes into the path, so a fault points at that entry and not at the whole map.
template <class T, class Reader>
Check readMap(const json& v, const std::string& path, std::map<std::string, T>& out, Reader read) {
  if (auto f = expectObject(v, path)) return f;
  for (const auto& [key, value] : v.items()) {
    T t{};
    if (auto f = read(value, child(path, key), t)) return f;
    out[key] = t;
  }
  return std::nullopt;
}

// Values the game will find already stored when it starts. Integers and floats stay in separate
// maps because the runner writes them with different setters.
Check readStore(const json& v, Scenario& s) {
  if (auto f = expectKeys(v, "store", {"int", "float"})) return f;
  if (v.contains("int"))
    if (auto f = readMap<int>(v["int"], "store.int", s.storeInts, readInt)) return f;
  if (v.contains("float"))
    if (auto f = readMap<float>(v["float"], "store.float", s.storeFloats, readFloat)) return f;
  return std::nullopt;
}

// Works as readStore does, for the remote strings and floats; either part may be left out.
Check readRemote(const json& v, Scenario& s) {
  if (auto f = expectKeys(v, "remote", {"string", "float"})) return f;
  if (v.contains("string"))
    if (auto f = readMap<std::string>(v["string"], "remote.string", s.remoteStrings, readString))
      return f;
  if (v.contains("float"))
    if (auto f = readMap<float>(v["float"], "remote.float", s.remoteFloats, readFloat)) return f;
  return std::nullopt;
}

// The screen has to be read before the safe area, because the default safe area is derived from
// the screen size.
Check readDevice(const json& v, DeviceSetup& d) {
  if (auto f = expectKeys(v, "device", {"model", "screen", "safeArea", "orientation"})) return f;
  if (v.contains("model"))
    if (auto f = readString(v["model"], "device.model", d.model)) return f;
  if (v.contains("screen")) {
    const json& a = v["screen"];
    if (!a.is_array() || a.size() != 2)
      return Fault{"device.screen", "expected [width, height] in pixels"};
    if (auto f = readInt(a[0], "device.screen[0]", d.width)) return f;
    if (auto f = readInt(a[1], "device.screen[1]", d.height)) return f;
    // Both sides are checked together after reading, so a fault in the range names the pair and
    // not one item.
    if (d.width < 1 || d.height < 1 || d.width > 100000 || d.height > 100000)
      return Fault{"device.screen", "the screen size must be 1 to 100000 pixels each way"};
  }
  if (v.contains("safeArea")) {
    const json& a = v["safeArea"];
    if (!a.is_array() || a.size() != 4)
      return Fault{"device.safeArea", "expected [x, y, width, height] in pixels"};
    for (std::size_t i = 0; i < 4; ++i)
      if (auto f = readFloat(a[i], item("device.safeArea", i), d.safeArea[i])) return f;
    d.safeAreaGiven = true;
  }
  // Without a given area the whole screen is used: a 1080 by 1920 screen yields 0, 0, 1080, 1920.
  // This also replaces any default the struct had, so the area follows a changed screen.
  if (!d.safeAreaGiven) {
    d.safeArea[0] = d.safeArea[1] = 0;
    d.safeArea[2] = static_cast<float>(d.width);
    d.safeArea[3] = static_cast<float>(d.height);
  }
  if (v.contains("orientation")) {
    if (auto f = readString(v["orientation"], "device.orientation", d.orientation)) return f;
    // Parsed only to check the name. The setup keeps the text, and the runner parses it again for
    // the device.
    eng::Orientation o;
    if (!eng::parseOrientation(d.orientation, o))
      return Fault{"device.orientation",
                   "unknown orientation \"" + d.orientation +
                       "\" (portrait, portraitUpsideDown, landscapeLeft, landscapeRight)"};
  }
  return std::nullopt;
}

// Names are case-sensitive. A new key needs a branch here and a mention in the fault text.
Check readKeyName(const json& v, const std::string& path, eng::Key& out) {
  std::string name;
  if (auto f = readString(v, path, name)) return f;
  if (name == "K") {
    out = eng::Key::K;
  } else if (name == "Q") {
    out = eng::Key::Q;
  } else if (name == "Up") {
    out = eng::Key::Up;
  } else {
    return Fault{path, "unknown key \"" + name + "\" (K, Q, Up)"};
  }
  return std::nullopt;
}

// First finds the one key that names the action, then reads that action's value and refuses stray
// keys. `labels` is shared by all steps of the scenario, so dump names are checked across the
// whole list.
Check readStep(const json& v, const std::string& path, Step& st, std::set<std::string>& labels) {
  if (auto f = expectObject(v, path)) return f;
  static const char* const kKinds[] = {"frames",  "seconds",     "tap",   "press",
                                       "release", "pressScreen", "key",   "holdKey",
                                       "click",   "call",        "until", "dump"};
  std::string kind;
  for (const char* k : kKinds) {
    if (!v.contains(k)) continue;
    // holdKey carries "frames" as its length and until carries "maxFrames".
    if (std::string(k) == "frames" && v.contains("holdKey")) continue;
    // A step such as {"tap": 3, "press": 3} stops here, since the order of two actions in one
    // object would be unclear.
    if (!kind.empty())
      return Fault{path, "a step names one action; this one names both " + kind + " and " + k};
    kind = k;
  }
  // Without a known action the step's first key is blamed: {"maxFrames": 10} reports maxFrames as
  // an unknown step kind.
  if (kind.empty()) {
    if (v.empty()) return Fault{path, "empty step"};
    return Fault{child(path, v.begin().key()), "unknown step kind"};
  }
  // Kept for faults that show only while running, such as a cell past the end of the board, so
  // that they can still name the step.
  st.path = path;
  const std::string p = child(path, kind);
  const json& a = v[kind];
  // Refuses keys that do not belong to the chosen action: {"tap": 3, "maxFrames": 9} names a
  // single action but fails here.
  auto allow = [&](std::initializer_list<const char*> keys) { return expectKeys(v, path, keys); };
  if (kind == "frames") {
    st.kind = Step::Kind::Frames;
    if (auto f = allow({"frames"})) return f;
    return readCount(a, p, st.count);
  }
  if (kind == "seconds") {
    st.kind = Step::Kind::Seconds;
    if (auto f = allow({"seconds"})) return f;
    if (auto f = readDouble(a, p, st.seconds)) return f;
    // The limit also keeps the runner's frame count in range: 1000000 seconds at the highest rate
    // of 1000 is 1000000000 frames, which fits even a 32-bit long.
    if (st.seconds < 0 || st.seconds > 1e6) return Fault{p, "must be 0 to 1000000 seconds"};
    return std::nullopt;
  }
  if (kind == "tap" || kind == "press") {
    st.kind = kind == "tap" ? Step::Kind::Tap : Step::Kind::Press;
    if (auto f = allow({kind == "tap" ? "tap" : "press"})) return f;
    if (auto f = readInt(a, p, st.cell)) return f;
    // Only the lower end can be checked here; the board's size is known once its scene runs, and
    // Run::cellPoint checks the rest.
    if (st.cell < 0) return Fault{p, "cell " + std::to_string(st.cell) + " is outside the board"};
    return std::nullopt;
  }
  if (kind == "release") {
    st.kind = Step::Kind::Release;
    if (auto f = allow({"release"})) return f;
    // The value carries no information, so only true is accepted; false would read as a step that
    // does not release.
    if (!a.is_boolean() || !a.get<bool>()) return Fault{p, "expected true"};
    return std::nullopt;
  }
  if (kind == "pressScreen") {
    st.kind = Step::Kind::PressScreen;
    if (auto f = allow({"pressScreen"})) return f;
    if (!a.is_array() || a.size() != 2) return Fault{p, "expected [x, y] in pixels"};
    if (auto f = readFloat(a[0], item(p, 0), st.point.x)) return f;
    return readFloat(a[1], item(p, 1), st.point.y);
  }
  if (kind == "key") {
    st.kind = Step::Kind::Key;
    if (auto f = allow({"key"})) return f;
    return readKeyName(a, p, st.key);
  }
  if (kind == "holdKey") {
    st.kind = Step::Kind::HoldKey;
    if (auto f = allow({"holdKey", "frames"})) return f;
    if (auto f = readKeyName(a, p, st.key)) return f;
    // Without "frames" the key is held for a single frame, the same as a key step.
    st.count = 1;
    if (v.contains("frames"))
      if (auto f = readCount(v["frames"], child(path, "frames"), st.count)) return f;
    return std::nullopt;
  }
  if (kind == "click" || kind == "call") {
    st.kind = kind == "click" ? Step::Kind::Click : Step::Kind::Call;
    if (auto f = allow({kind == "click" ? "click" : "call"})) return f;
    if (auto f = readString(a, p, st.name)) return f;
    // Checked against the lists now, because the runner passes over unknown names in silence and a
    // misspelt step would seem to work.
    const auto& names = kind == "click" ? clickNames() : callNames();
    for (const auto& n : names)
      if (n == st.name) return std::nullopt;
    return Fault{p, "unknown " + std::string(kind == "click" ? "button" : "operation") + " \"" +
                        st.name + "\" (" + joined(names) + ")"};
  }
  if (kind == "until") {
    st.kind = Step::Kind::Until;
    if (auto f = allow({"until", "maxFrames"})) return f;
    std::string what;
    if (auto f = readString(a, p, what)) return f;
    if (what != "settled") return Fault{p, "unknown condition \"" + what + "\" (settled)"};
    // The default limit is 50 seconds of play at 60 frames a second.
    st.count = 3000;
    if (v.contains("maxFrames"))
      if (auto f = readCount(v["maxFrames"], child(path, "maxFrames"), st.count)) return f;
    return std::nullopt;
  }
  // Dump is the one kind left. A kind added to kKinds without its own branch above would end up
  // here and be read as a dump.
  st.kind = Step::Kind::Dump;
  if (auto f = allow({"dump"})) return f;
  if (auto f = readString(a, p, st.name)) return f;
  if (st.name == "final")
    return Fault{p, "the label \"final\" is kept for the state after the last step"};
  // Labels are keys of the output object, so a second dump of the same name would overwrite the
  // first.
  if (!labels.insert(st.name).second) return Fault{p, "duplicate label \"" + st.name + "\""};
  return std::nullopt;
}

// Reads the top-level keys, all of them optional: an absent key leaves the scenario's default as
// it is. On a fault `s` is left half filled, and parseScenario discards it.
Check readScenario(const json& j, Scenario& s) {
  if (auto f = expectKeys(j, "",
                          {"seed", "frameRate", "levels", "level", "table", "start", "store",
                           "remote", "device", "steps"}))
    return f;
  if (j.contains("seed"))
    if (auto f = readSeed(j["seed"], "seed", s.seed)) return f;
  if (j.contains("frameRate")) {
    if (auto f = readDouble(j["frameRate"], "frameRate", s.frameRate)) return f;
    if (s.frameRate < 1 || s.frameRate > 1000) return Fault{"frameRate", "must be 1 to 1000"};
  }
  // loadBuild would take the inline level and ignore the list, so giving both is refused rather
  // than settled silently.
  if (j.contains("levels") && j.contains("level"))
    return Fault{"level", "give either a build list (levels) or an inline level, not both"};
  if (j.contains("levels")) {
    std::string path;
    if (auto f = readString(j["levels"], "levels", path)) return f;
    s.levels = path;
  }
  if (j.contains("level")) {
    Expected<LevelFile> level = parseLevel(j["level"], s.file);
    if (!level) {
      const LoadError& e = level.error();
      // The level reader gives paths relative to the level, so they are put under "level" to point
      // into the scenario.
      return Fault{child("level", e.keyPath), e.message};
    }
    s.level = level.value();
    s.level->name = "level";
  }
  if (j.contains("table")) {
    if (auto f = expectObject(j["table"], "table")) return f;
    LevelDataSO table;
    // The table reader takes text, so the parsed part is written back to JSON for it. A returned
    // message means failure.
    if (auto msg = readLevelTableOver(table, j["table"].dump(), true)) {
      // The reader names the key path first ("levelDatas[0].moveCount: ...").
      const std::size_t colon = msg->find(": ");
      // Splits such a message in two: "levelDatas[0].moveCount: reason" becomes the path
      // "table.levelDatas[0].moveCount" and the message "reason". Any other message is reported
      // whole, against "table".
      if (msg->rfind("levelDatas", 0) == 0 && colon != std::string::npos)
        return Fault{"table." + msg->substr(0, colon), msg->substr(colon + 2)};
      return Fault{"table", *msg};
    }
    s.table = table;
  }
  if (j.contains("start")) {
    if (auto f = readInt(j["start"], "start", s.start)) return f;
    // Refuses 1 and negative numbers. Whether a higher number exists in the build is checked by
    // Run::play.
    if (s.start != 0 && s.start < 2)
      return Fault{"start", "expected 0 (the whole start-up) or a level scene number from 2"};
  }
  if (j.contains("store"))
    if (auto f = readStore(j["store"], s)) return f;
  if (j.contains("remote"))
    if (auto f = readRemote(j["remote"], s)) return f;
  if (j.contains("device"))
    if (auto f = readDevice(j["device"], s.device)) return f;
  if (j.contains("steps")) {
    const json& a = j["steps"];
    if (auto f = expectArray(a, "steps")) return f;
    std::set<std::string> labels;
    for (std::size_t i = 0; i < a.size(); ++i) {
      Step st;
      // The first bad step ends the reading, and its index is part of the reported path.
      if (auto f = readStep(a[i], item("steps", i), st, labels)) return f;
      s.steps.push_back(st);
    }
  }
  return std::nullopt;
}

}  // namespace

Expected<Scenario> parseScenario(const std::string& text, const std::string& file) {
  Fault fault;
  std::optional<json> j = jsonread::parse(text, fault);
  if (!j) return LoadError{file, fault.keyPath, fault.message};
  // The JSON library and the readers called here may throw; catching it turns that into an
  // ordinary fault, so callers have a single way of failing to handle.
  try {
    Scenario s;
    // Must be set before readScenario, which hands the name to the level reader for its own
    // faults.
    s.file = file;
    if (auto f = readScenario(*j, s)) return LoadError{file, f->keyPath, f->message};
    return s;
  } catch (const std::exception& e) {
    return LoadError{file, "", std::string("cannot read scenario: ") + e.what()};
  }
}

}  // namespace mf::sim
