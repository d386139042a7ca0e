// Analytics: the recording double and the JSON-lines file sink.
#include "engine/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

namespace eng {

void RecordingAnalytics::levelStarted(int level, const AnalyticsParams& params) {
  events.push_back({"started", "", level, params});
}
void RecordingAnalytics::levelCompleted(int level, const AnalyticsParams& params) {
  events.push_back({"completed", "", level, params});
}
void RecordingAnalytics::levelFailed(int level, const AnalyticsParams& params) {
  events.push_back({"failed", "", level, params});
}
void RecordingAnalytics::custom(const std::string& name, int level, const AnalyticsParams& params) {
  events.push_back({"custom", name, level, params});
}
void RecordingAnalytics::openPrivacyView() {
  events.push_back({"privacy", "", 0, {}});
}

std::string analyticsLine(const AnalyticsEvent& e) {
  nlohmann::ordered_json j;
  j["event"] = e.event;
  if (e.event == "custom") j["name"] = e.name;
  j["level"] = e.level;
  j["params"] = nlohmann::ordered_json::object();
  for (const auto& [k, v] : e.params) j["params"][k] = v;
  // Compact, ASCII-escaped and with bad UTF-8 replaced: always exactly one line, never a throw.
  return j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, Warn warn)
    : file_(std::move(file)), warn_(std::move(warn)) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
  if (out_) std::fclose(out_);
}

std::unique_ptr<JsonLinesAnalytics> JsonLinesAnalytics::open(const std::filesystem::path& file,
                                                             Warn warn) {
  std::unique_ptr<JsonLinesAnalytics> a(new JsonLinesAnalytics(file, std::move(warn)));
  a->openFile();
  return a;
}

bool JsonLinesAnalytics::openFile() {
  if (out_) std::fclose(out_);
  out_ = nullptr;
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // Non-blocking, so that a FIFO in the log's place cannot hang the start in open(); anything
  // but a regular file turns the analytics off with the one warning line.
  struct stat st {};
  if (::stat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fail("it is not a regular file");
    return false;
  }
  const int fd =
      ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    fail(std::string("cannot open it (") + std::strerror(errno) + ")");
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail("it is not a regular file");
    return false;
  }
  out_ = ::fdopen(fd, "a");
  if (!out_) {
    fail(std::string("cannot open it (") + std::strerror(errno) + ")");
    ::close(fd);
    return false;
  }
  return true;
}

bool JsonLinesAnalytics::stillInPlace() const {
  struct stat open {
  }, there{};
  return ::fstat(::fileno(out_), &open) == 0 && ::stat(file_.c_str(), &there) == 0 &&
         open.st_dev == there.st_dev && open.st_ino == there.st_ino;
}

void JsonLinesAnalytics::fail(const std::string& why) {
  if (failing_) return;
  failing_ = true;
  if (warn_) {
    warn_("analytics: " + file_.string() + ": " + why + "; events are dropped until it works");
  }
}

void JsonLinesAnalytics::append(const AnalyticsEvent& e) {
  // A log deleted or replaced since it was opened (its folder removed and made again) is
  // opened again by name, so the lines land where the log is; one that cannot be opened is
  // tried again at the next event.
  if ((!out_ || !stillInPlace()) && !openFile()) {
    ++dropped_;
    return;
  }
  std::string line = analyticsLine(e) + "\n";
  errno = 0;
  bool ok = std::fwrite(line.data(), 1, line.size(), out_) == line.size();
  ok = std::fflush(out_) == 0 && ok;
  if (!ok) {
    ++dropped_;
    fail(std::string("cannot write (") + std::strerror(errno ? errno : EIO) + ")");
    std::clearerr(out_);
    return;
  }
  failing_ = false;
  ++written_;
}

void JsonLinesAnalytics::levelStarted(int level, const AnalyticsParams& params) {
  append({"started", "", level, params});
}
void JsonLinesAnalytics::levelCompleted(int level, const AnalyticsParams& params) {
  append({"completed", "", level, params});
}
void JsonLinesAnalytics::levelFailed(int level, const AnalyticsParams& params) {
  append({"failed", "", level, params});
}
void JsonLinesAnalytics::custom(const std::string& name, int level, const AnalyticsParams& params) {
  append({"custom", name, level, params});
}
void JsonLinesAnalytics::openPrivacyView() {
  append({"privacy", "", 0, {}});
}

}  // namespace eng
