// Helpers of the fuzz targets: a scratch folder of the process's own for readers that take a
// file name, and a store body made into a whole store file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/store.h"

namespace fuzz {

inline const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mf-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

// Writes the input as `name` inside the folder and returns the file's path.
inline std::string writeInput(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = folder() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file.string();
}

// The store file holding `body`: the header line with the version and the body's checksum.
inline std::string storeFile(const std::string& body) {
  char header[64];
  std::snprintf(header, sizeof header, "matchfire-store %d %08x\n", eng::kStoreVersion,
                static_cast<unsigned>(eng::crc32(body)));
  return header + body;
}

}  // namespace fuzz
