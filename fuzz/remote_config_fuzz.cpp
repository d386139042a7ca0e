// Fuzz target: a remote-configuration file's text, and its "LevelDataSettings" value read over
// the shipped level table as the game does at level start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/level_data.h"
#include "board/level_file.h"
#include "engine/services/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto remote = eng::JsonFileRemoteConfig::fromText(text, "fuzz.json", [](const std::string&) {});
  (void)remote->getFloat("BurnedSpeed", 0.001f);
  (void)remote->getFloat("HintTime", 10);
  // The table value as the file holds it, and the raw bytes as a table of their own.
  for (const std::string& value : {remote->getString("LevelDataSettings", ""), std::string(text)}) {
    mf::LevelDataSO table;
    table.levelDatas.resize(3);
    table.levelDatas[0].matchTargets.push_back({0, 10});
    if (mf::readLevelTableOver(table, value)) continue;
    for (std::size_t i = 0; i < table.levelDatas.size(); ++i)
      (void)mf::checkMissionRow(table.levelDatas[i], table.levelDatas[i].matchTargets.size(), 4,
                                "levelDatas[" + std::to_string(i) + "]");
    (void)mf::levelTableToJson(table);
  }
  return 0;
}
