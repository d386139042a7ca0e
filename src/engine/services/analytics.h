// Analytics: level started / completed / failed, custom events and the privacy view.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

using AnalyticsParams = std::vector<std::pair<std::string, int>>;

struct AnalyticsEvent {
  std::string event;  // "started", "completed", "failed", "custom", "privacy"
  std::string name;   // custom events only
  int level = 0;
  AnalyticsParams params;
  bool operator==(const AnalyticsEvent&) const = default;
};

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void levelStarted(int level, const std::vector<std::pair<std::string, int>>& params) = 0;
  virtual void levelCompleted(int level,
                              const std::vector<std::pair<std::string, int>>& params) = 0;
  virtual void levelFailed(int level, const std::vector<std::pair<std::string, int>>& params) = 0;
  virtual void custom(const std::string& name, int level,
                      const std::vector<std::pair<std::string, int>>& params) = 0;
  virtual void openPrivacyView() = 0;
};

// The test double: every event kept in order.
class RecordingAnalytics : public IAnalytics {
 public:
  void levelStarted(int level, const AnalyticsParams& params) override;
  void levelCompleted(int level, const AnalyticsParams& params) override;
  void levelFailed(int level, const AnalyticsParams& params) override;
  void custom(const std::string& name, int level, const AnalyticsParams& params) override;
  void openPrivacyView() override;

  std::vector<AnalyticsEvent> events;
};

// One event as a single-line JSON object:
// {"event":"started","level":3,"params":{"original_level_id":3}}; custom events add "name".
// A parameter name given twice keeps its last value.
std::string analyticsLine(const AnalyticsEvent& e);

// The real default: appends one line per event to a local file, flushing each, so a crash
// loses nothing already reported. Events are fire-and-forget: a file that cannot be opened
// or written warns once per run of failures and the game goes on. A log that was deleted or
// replaced since it was opened (its folder removed and made again) is opened again by name.
class JsonLinesAnalytics : public IAnalytics {
 public:
  using Warn = std::function<void(const std::string&)>;
  static std::unique_ptr<JsonLinesAnalytics> open(const std::filesystem::path& file, Warn warn);
  ~JsonLinesAnalytics() override;
  JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
  JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

  void levelStarted(int level, const AnalyticsParams& params) override;
  void levelCompleted(int level, const AnalyticsParams& params) override;
  void levelFailed(int level, const AnalyticsParams& params) override;
  void custom(const std::string& name, int level, const AnalyticsParams& params) override;
  void openPrivacyView() override;

  int written() const { return written_; }  // lines that reached the file
  int dropped() const { return dropped_; }  // lines lost to a write failure

 private:
  JsonLinesAnalytics(std::filesystem::path file, Warn warn);
  void append(const AnalyticsEvent& e);
  bool openFile();
  bool stillInPlace() const;  // the open file is still the one under the log's name
  void fail(const std::string& why);

  std::filesystem::path file_;
  Warn warn_;
  std::FILE* out_ = nullptr;
  bool failing_ = false;
  int written_ = 0;
  int dropped_ = 0;
};

}  // namespace eng
