// The persistent store: the shared value rules, the recording double and the checksummed file.
#include "engine/services/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/float_chars.h"
#include "engine/services/remote_config.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

// --- values

bool StoreValues::setInt(const std::string& key, int v) {
  bool dropped = floats.erase(key) > 0;
  auto [it, inserted] = ints.try_emplace(key, v);
  if (inserted) return true;
  if (it->second == v) return dropped;
  it->second = v;
  return true;
}

bool StoreValues::setFloat(const std::string& key, float v) {
  bool dropped = ints.erase(key) > 0;
  auto [it, inserted] = floats.try_emplace(key, v);
  if (inserted) return true;
  // Compared bit for bit: -0 differs from 0, and a NaN set again is no change.
  if (std::memcmp(&it->second, &v, sizeof v) == 0) return dropped;
  it->second = v;
  return true;
}

bool StoreValues::erase(const std::string& key) {
  bool a = ints.erase(key) > 0;
  bool b = floats.erase(key) > 0;
  return a || b;
}

bool StoreValues::operator==(const StoreValues& o) const {
  if (ints != o.ints || floats.size() != o.floats.size()) return false;
  for (auto a = floats.begin(), b = o.floats.begin(); a != floats.end(); ++a, ++b) {
    if (a->first != b->first || std::memcmp(&a->second, &b->second, sizeof(float)) != 0) {
      return false;
    }
  }
  return true;
}

// --- the recording double

int MemoryStore::getInt(const std::string& key, int def) const {
  auto it = values_.ints.find(key);
  return it == values_.ints.end() ? def : it->second;
}

float MemoryStore::getFloat(const std::string& key, float def) const {
  auto it = values_.floats.find(key);
  return it == values_.floats.end() ? def : it->second;
}

void MemoryStore::setInt(const std::string& key, int v) {
  writes.push_back({key, false, v, 0.0f, false});
  values_.setInt(key, v);
}

void MemoryStore::setFloat(const std::string& key, float v) {
  writes.push_back({key, true, 0, v, false});
  values_.setFloat(key, v);
}

void MemoryStore::deleteKey(const std::string& key) {
  writes.push_back({key, false, 0, 0.0f, true});
  values_.erase(key);
}

// --- the file form

std::uint32_t crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

namespace {

constexpr std::string_view kMagic = "matchfire-store";

std::string hex8(std::uint32_t v) {
  static const char* digits = "0123456789abcdef";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 0xF];
  return s;
}

// A short, printable quote of untrusted text for a message.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s.substr(0, 40)) out += (c >= 32 && c < 127) ? c : '?';
  if (s.size() > 40) out += "...";
  return out + "\"";
}

bool parseUnsigned(std::string_view s, int base, std::uint64_t& out) {
  if (s.empty() || s.size() > 9) return false;
  out = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : 99;
    if (d >= base) return false;
    out = out * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  return true;
}

// The double with the fewest digits that still reads back as exactly `f` (0.1f is written as
// 0.1, not 0.10000000149011612). Should the double rounding of the reader ever disagree, the
// exact widening of f is used instead, so the round trip is always bit for bit.
double shortDouble(float f) {
  char buf[32];
  auto [end, ec] = floatToChars(buf, buf + sizeof buf, f);
  double d = 0.0;
  if (ec == std::errc() && charsToDouble(buf, end, d).ec == std::errc()) {
    float back = static_cast<float>(d);
    if (std::memcmp(&back, &f, sizeof f) == 0) return d;
  }
  return static_cast<double>(f);
}

}  // namespace

std::string encodeStore(const StoreValues& values) {
  json body = {{"int", json::object()}, {"float", json::object()}};
  for (const auto& [k, v] : values.ints) body["int"][k] = v;
  for (const auto& [k, v] : values.floats) {
    if (std::isnan(v)) {
      body["float"][k] = "nan";
    } else if (std::isinf(v)) {
      body["float"][k] = v > 0 ? "inf" : "-inf";
    } else {
      body["float"][k] = shortDouble(v);
    }
  }
  // Keys are ASCII-escaped and bad UTF-8 replaced, so no key can make the writer throw.
  std::string text = body.dump(2, ' ', true, json::error_handler_t::replace) + "\n";
  return std::string(kMagic) + " " + std::to_string(kStoreVersion) + " " + hex8(crc32(text)) +
         "\n" + text;
}

std::string decodeStore(std::string_view text, StoreValues& out) {
  if (text.empty()) return "the file is empty";
  if (text.size() > kMaxStoreBytes) return "the file is too large";
  std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return "the header line is incomplete (truncated file)";
  std::string_view header = text.substr(0, nl);
  std::string_view body = text.substr(nl + 1);

  std::array<std::string_view, 3> parts;
  std::size_t n = 0, pos = 0;
  while (pos <= header.size() && n < 4) {
    std::size_t sp = header.find(' ', pos);
    std::string_view part = header.substr(pos, sp == std::string_view::npos ? sp : sp - pos);
    if (n < 3) parts[n] = part;
    ++n;
    if (sp == std::string_view::npos) break;
    pos = sp + 1;
  }
  if (n != 3 || parts[0] != kMagic) return "not a store file (header " + quote(header) + ")";
  std::uint64_t version = 0, crc = 0;
  if (!parseUnsigned(parts[1], 10, version)) return "bad version " + quote(parts[1]);
  if (version > static_cast<std::uint64_t>(kStoreVersion)) {
    return "written by a newer version of the game (store version " + std::to_string(version) +
           ", this build reads up to " + std::to_string(kStoreVersion) + ")";
  }
  if (version < 1) return "unknown store version " + std::to_string(version);
  if (parts[2].size() != 8 || !parseUnsigned(parts[2], 16, crc)) {
    return "bad checksum field " + quote(parts[2]);
  }
  if (crc != crc32(body)) return "checksum mismatch (damaged or truncated file)";

  // The checksum only proves the bytes are as written; the body is still checked as untrusted.
  if (jsonNestingDepth(body, kMaxRemoteDepth) > kMaxRemoteDepth) return "the body nests too deep";
  json j = json::parse(body.begin(), body.end(), nullptr, false);
  if (j.is_discarded()) return "the body is not valid JSON";
  if (!j.is_object()) return "the body is not a JSON object";
  for (const auto& [k, v] : j.items()) {
    if (k != "int" && k != "float") return "unexpected key " + quote(k);
  }
  if (!j.contains("int") || !j["int"].is_object()) return "\"int\" is missing or not an object";
  if (!j.contains("float") || !j["float"].is_object()) {
    return "\"float\" is missing or not an object";
  }
  StoreValues v;
  for (const auto& [k, e] : j["int"].items()) {
    bool fits = (e.is_number_integer() && !e.is_number_unsigned())
                    ? e.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          e.get<std::int64_t>() <= std::numeric_limits<int>::max()
                    : e.is_number_unsigned() &&
                          e.get<std::uint64_t>() <=
                              static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (!fits) return "int." + quote(k) + " is not a 32-bit integer";
    v.ints[k] = static_cast<int>(e.get<std::int64_t>());
  }
  for (const auto& [k, e] : j["float"].items()) {
    float f = 0.0f;
    if (e.is_number()) {
      if (!narrowToFloat(e.get<double>(), f)) return "float." + quote(k) + " is out of range";
    } else if (e == "nan") {
      f = std::numeric_limits<float>::quiet_NaN();
    } else if (e == "inf") {
      f = std::numeric_limits<float>::infinity();
    } else if (e == "-inf") {
      f = -std::numeric_limits<float>::infinity();
    } else {
      return "float." + quote(k) + " is not a number";
    }
    if (v.ints.count(k)) return "key " + quote(k) + " is both an int and a float";
    v.floats[k] = f;
  }
  out = std::move(v);
  return {};
}

// --- file helpers (POSIX: the store needs fsync and atomic rename)

namespace {

// Missing: no file (a fresh install). Unreadable: a file is there but this process cannot read
// it (permission, an I/O error): not damage, so nothing may be moved or written over it. Bad:
// not a store's bytes, or not a regular file.
enum class ReadResult { Ok, Missing, Unreadable, Bad };

ReadResult readWhole(const fs::path& p, std::string& out, std::string& err) {
  // Non-blocking, so that a FIFO or a device in the file's place cannot hang the start in
  // open(); anything but a regular file is then refused like a damaged one.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    err = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return ReadResult::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = std::string("cannot be examined (") + std::strerror(errno) + ")";
    ::close(fd);
    return ReadResult::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    err = "it is not a regular file";
    return ReadResult::Bad;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxStoreBytes) {
    ::close(fd);
    err = "the file is too large (" + std::to_string(st.st_size) + " bytes)";
    return ReadResult::Bad;
  }
  out.clear();
  char buf[8192];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      err = std::string("cannot be read (") + std::strerror(errno) + ")";
      ::close(fd);
      return ReadResult::Unreadable;
    }
    if (r == 0) break;
    out.append(buf, static_cast<std::size_t>(r));
    if (out.size() > kMaxStoreBytes) {
      ::close(fd);
      err = "the file is too large";
      return ReadResult::Bad;
    }
  }
  ::close(fd);
  return ReadResult::Ok;
}

void syncFolder(const fs::path& dir, const FileStore::Sync& sync) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  sync(fd);
  ::close(fd);
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
  fs::path r = p;
  r += suffix;
  return r;
}

// Renames a bad file to "<name>.bad-<n>" with the first free n; empty path when it failed.
fs::path setAsideFile(const fs::path& p, std::string& err) {
  for (int n = 1; n <= 9999; ++n) {
    fs::path target = withSuffix(p, ".bad-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(target, ec) || ec) continue;
    if (::rename(p.c_str(), target.c_str()) == 0) return target;
    err = std::strerror(errno);
    return {};
  }
  err = "no free name";
  return {};
}

std::string tempSuffix() {
  return ".tmp-" + std::to_string(::getpid());
}

}  // namespace

// --- the file store

FileStore::FileStore(fs::path file, Warn warn) : file_(std::move(file)), warn_(std::move(warn)) {
  if (!warn_) warn_ = [](const std::string&) {};
}

std::unique_ptr<FileStore> FileStore::open(fs::path file, Warn warn) {
  return open(std::move(file), std::move(warn), Options{});
}

std::unique_ptr<FileStore> FileStore::open(fs::path file, Warn warn, Sync sync) {
  Options o;
  o.sync = std::move(sync);
  return open(std::move(file), std::move(warn), std::move(o));
}

std::unique_ptr<FileStore> FileStore::open(fs::path file, Warn warn, Options options) {
  std::unique_ptr<FileStore> s(new FileStore(std::move(file), std::move(warn)));
  s->sync_ = options.sync ? std::move(options.sync) : Sync([](int fd) { return ::fsync(fd); });
  s->write_ = options.write ? std::move(options.write)
                            : Write([](int fd, const char* bytes, std::size_t size) {
                                return static_cast<long>(::write(fd, bytes, size));
                              });
  s->readOnly_ = std::move(options.readOnly);
  s->load();
  if (options.soleWriter && s->readOnly_.empty()) s->removeStaleTemporaries();
  return s;
}

fs::path FileStore::backupPath() const {
  return withSuffix(file_, ".bak");
}

fs::path FileStore::tempPath() const {
  return withSuffix(file_, tempSuffix());
}

void FileStore::load() {
  loadValues();
  dropNonFinite();
}

// Saves killed half-way leave their temporaries ("<file>.tmp-<n>", "<file>.bak.tmp-<n>", and
// the older "<file>.tmp"); with no other writer in the folder, none of them is in use.
void FileStore::removeStaleTemporaries() {
  const std::string name = file_.filename().string();
  const fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string n = it->path().filename().string();
    for (const std::string& stem : {name + ".tmp", name + ".bak.tmp"}) {
      if (n == stem || (n.rfind(stem + "-", 0) == 0 && n.size() > stem.size() + 1)) {
        ::unlink(it->path().c_str());
        break;
      }
    }
  }
}

// No value the game stores is ever NaN or infinite; one read from the file (edited, or
// written by a faulty build) would show as "nan" or "inf" and poison every sum it enters, so
// it is treated as absent and reads as its default.
void FileStore::dropNonFinite() {
  std::string keys;
  for (auto it = values_.floats.begin(); it != values_.floats.end();) {
    if (std::isfinite(it->second)) {
      ++it;
      continue;
    }
    keys += std::string(keys.empty() ? "" : ", ") + it->first;
    it = values_.floats.erase(it);
  }
  if (!keys.empty())
    warn_("settings: " + file_.string() + ": " + keys +
          " not a finite number; read as absent (the default)");
}

void FileStore::loadValues() {
  const fs::path bak = backupPath();
  std::string text, err;
  ReadResult main = readWhole(file_, text, err);
  StoreValues v;
  if (main == ReadResult::Ok) {
    err = decodeStore(text, v);
    if (err.empty()) {
      values_ = std::move(v);
      goodText_ = std::move(text);
      fileGood_ = true;
      loadedFrom_ = "file";
      return;
    }
    main = ReadResult::Bad;
  }

  std::string line = "settings: ";
  bool badLeftInPlace = false;  // a bad file that could not be moved must not be overwritten
  const bool othersFolder = !readOnly_.empty();
  if (main == ReadResult::Missing) {
    line += file_.string() + " is missing";
  } else if (main == ReadResult::Unreadable) {
    line += file_.string() + " " + err + "; it is left as it is and nothing is saved in this run";
    readOnly_ = file_.string() + " " + err;
  } else if (othersFolder) {
    line += file_.string() + " is bad (" + err + "); left in place (" + readOnly_ + ")";
  } else {
    line += file_.string() + " is bad (" + err + ")";
    std::string moveErr;
    fs::path aside = setAsideFile(file_, moveErr);
    if (aside.empty()) {
      line += ", could not move it aside (" + moveErr + ")";
      badLeftInPlace = true;
    } else {
      setAside_.push_back(aside);
      line += ", kept it as " + aside.string();
    }
  }

  std::string btext, berr;
  ReadResult back = readWhole(bak, btext, berr);
  if (back == ReadResult::Missing) {
    if (main == ReadResult::Missing) return;  // a fresh install: nothing to say
    warn_(line + "; no backup, starting from defaults");
    return;
  }
  if (back == ReadResult::Ok) {
    berr = decodeStore(btext, v);
    if (!berr.empty()) back = ReadResult::Bad;
  }
  if (back == ReadResult::Ok) {
    values_ = std::move(v);
    loadedFrom_ = "backup";
    warn_(line + "; loaded the backup " + bak.string());
    // Write the backup's values back as the file, so the next start finds a good file.
    dirty_ = true;
    if (!badLeftInPlace && readOnly_.empty()) save();
    return;
  }
  if (back == ReadResult::Unreadable) {
    // The backup may hold what the file lacks: neither is written over while it cannot be read.
    line += "; the backup " + bak.string() + " " + berr;
    if (readOnly_.empty()) {
      line += ", so nothing is saved in this run";
      readOnly_ = bak.string() + " " + berr;
    }
    warn_(line + "; starting from defaults");
    return;
  }
  line += "; the backup " + bak.string() + " is bad too (" + berr + ")";
  if (readOnly_.empty()) {
    std::string moveErr;
    fs::path aside = setAsideFile(bak, moveErr);
    if (aside.empty()) {
      line += ", could not move it aside (" + moveErr + ")";
    } else {
      setAside_.push_back(aside);
      line += ", kept it as " + aside.string();
    }
  }
  warn_(line + "; starting from defaults");
}

int FileStore::getInt(const std::string& key, int def) const {
  auto it = values_.ints.find(key);
  return it == values_.ints.end() ? def : it->second;
}

float FileStore::getFloat(const std::string& key, float def) const {
  auto it = values_.floats.find(key);
  return it == values_.floats.end() ? def : it->second;
}

void FileStore::setInt(const std::string& key, int v) {
  if (values_.setInt(key, v)) changed();
}

void FileStore::setFloat(const std::string& key, float v) {
  if (values_.setFloat(key, v)) changed();
}

void FileStore::deleteKey(const std::string& key) {
  if (values_.erase(key)) changed();
}

void FileStore::flush() {
  if (dirty_) save();
}

void FileStore::setWriteThrough(bool on) {
  writeThrough_ = on;
  if (on) flush();
}

void FileStore::setReadOnly(std::string why) {
  readOnly_ = std::move(why);
}

void FileStore::changed() {
  dirty_ = true;
  if (failing_) changedSinceFailure_ = true;
  if (writeThrough_) save();
}

bool FileStore::fail(const std::string& why, int err) {
  saveError_ = "could not save " + file_.string() + ": " + why;
  saveErrno_ = err;
  changedSinceFailure_ = false;
  if (!failing_) {
    failing_ = true;
    warn_("settings: " + saveError_ +
          "; the values are kept in memory and saved at the next change");
  }
  return false;
}

// Writes the file completely and fsyncs it; empty on success, else the failure (errno set).
std::string FileStore::writeDurable(const fs::path& p, std::string_view text) const {
  // The temporary is ours: whatever stands under its name (a stale file, a FIFO that would
  // block the open) is replaced by a fresh regular file.
  ::unlink(p.c_str());
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + p.string() + " (" + std::strerror(errno) + ")";
  std::size_t done = 0;
  while (done < text.size()) {
    long w = write_(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      const int why = errno;
      std::string e = "cannot write " + p.string() + " (" + std::strerror(why) + ")";
      ::close(fd);
      errno = why;
      return e;
    }
    done += static_cast<std::size_t>(w);
  }
  if (sync_(fd) != 0) {
    const int why = errno;
    std::string e = "cannot sync " + p.string() + " (" + std::strerror(why) + ")";
    ::close(fd);
    errno = why;
    return e;
  }
  if (::close(fd) != 0) return "cannot close " + p.string() + " (" + std::strerror(errno) + ")";
  return {};
}

bool FileStore::save() {
  if (!readOnly_.empty()) return false;  // said once, where the reason arose
  const fs::path dir = file_.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
  }
  const std::string text = encodeStore(values_);
  const fs::path tmp = tempPath();
  std::string err = writeDurable(tmp, text);
  if (!err.empty()) {
    const int why = errno;
    ::unlink(tmp.c_str());
    return fail(err, why);
  }

  // Keep the current file as the backup: a second name for it (or a copy where links are not
  // supported), swapped in by rename so the backup too is always complete.
  if (fileGood_) {
    const fs::path bak = backupPath();
    const fs::path bakTmp = withSuffix(bak, tempSuffix());
    ::unlink(bakTmp.c_str());
    int why = 0;
    bool ok = ::link(file_.c_str(), bakTmp.c_str()) == 0 || writeDurable(bakTmp, goodText_).empty();
    ok = ok && ::rename(bakTmp.c_str(), bak.c_str()) == 0;
    if (!ok) why = errno;
    if (!ok) {
      ::unlink(bakTmp.c_str());
      // The new file still replaces the old one atomically, so a good copy exists anyway.
      if (!backupFailing_) {
        warn_("settings: could not refresh the backup " + bak.string() + " (" + std::strerror(why) +
              "); saving without it");
      }
      backupFailing_ = true;
    } else {
      backupFailing_ = false;
    }
  }

  if (::rename(tmp.c_str(), file_.c_str()) != 0) {
    const int why = errno;
    ::unlink(tmp.c_str());
    return fail(std::string("cannot replace it (") + std::strerror(why) + ")", why);
  }
  syncFolder(dir, sync_);
  goodText_ = text;
  fileGood_ = true;
  dirty_ = false;
  failing_ = false;
  changedSinceFailure_ = false;
  saveError_.clear();
  saveErrno_ = 0;
  ++saves_;
  return true;
}

fs::path defaultDataDir(const char* overrideDir) {
  if (overrideDir && *overrideDir) return fs::path(overrideDir);
  const char* env = std::getenv("MATCHFIRE_DATA_DIR");
  if (env && *env) return fs::path(env);
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return fs::path(xdg) / "matchfire";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "matchfire";
  return fs::path("matchfire-data");
}

}  // namespace eng
