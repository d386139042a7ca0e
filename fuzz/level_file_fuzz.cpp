// Fuzz target: a level file's text through the level loader's parse and checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/json_read.h"
#include "board/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  mf::jsonread::Fault fault;
  if (std::optional<nlohmann::json> j = mf::jsonread::parse(text, fault)) {
    mf::Expected<mf::LevelFile> level = mf::parseLevel(*j, "fuzz.json");
    if (!level) (void)level.error().toString();
  } else {
    (void)mf::LoadError{"fuzz.json", fault.keyPath, fault.message}.toString();
  }
  return 0;
}
