// Fuzz target: a store file's bytes through the real FileStore::open on a file, with a backup
// beside it, then a save of what was loaded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/store.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mf-store-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path dir = folder();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::remove_all(e.path(), ec);
  // The same bytes as the file and, cut in half, as its backup: both load paths are exercised.
  std::ofstream(dir / "settings.store", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::ofstream(dir / "settings.store.bak", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size / 2));
  auto store = eng::FileStore::open(dir / "settings.store", [](const std::string&) {});
  (void)store->getInt("LevelIndex", 2);
  (void)store->getFloat("Player_Money", 0);
  store->setInt("LEVEL", store->getInt("LEVEL", 1) + 1 > 0 ? 1 : 2);
  store->flush();
  return 0;
}
