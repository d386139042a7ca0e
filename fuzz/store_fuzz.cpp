// Fuzz target: a store file through the real FileStore::open on a file, with a backup beside
// it, then a save of what was loaded. An input that starts with the store's header is the whole
// file; any other input is a body, given a valid header with its checksum, so that mutations
// reach the body's checks instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path dir = fuzz::folder();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::remove_all(e.path(), ec);
  std::string file(reinterpret_cast<const char*>(data), size);
  if (file.rfind("matchfire-store ", 0) != 0) file = fuzz::storeFile(file);
  // The same bytes as the file and, cut in half, as its backup: both load paths are exercised.
  std::ofstream(dir / "settings.store", std::ios::binary) << file;
  std::ofstream(dir / "settings.store.bak", std::ios::binary) << file.substr(0, file.size() / 2);
  auto store = eng::FileStore::open(dir / "settings.store", [](const std::string&) {});
  (void)store->getInt("LevelIndex", 2);
  (void)store->getFloat("Player_Money", 0);
  store->setInt("LEVEL", store->getInt("LEVEL", 1) == 1 ? 2 : 1);
  store->flush();
  return 0;
}
