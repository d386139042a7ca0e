// Opens the services of a real run in the player's data folder.
#include "scenes/real_services.h"

#include <cstdlib>

namespace mf {

std::unique_ptr<RealServices> openRealServices(const ServiceOptions& o,
                                               std::function<void(const std::string&)> warn) {
  auto s = std::make_unique<RealServices>();
  std::filesystem::path dir = eng::defaultDataDir(o.dataDir ? o.dataDir->c_str() : nullptr);
  s->store = eng::FileStore::open(dir / "settings.store", warn);
  s->store->setWriteThrough(false);
  std::optional<std::string> remote = o.remoteConfig;
  if (!remote)
    if (const char* env = std::getenv("MATCHFIRE_REMOTE_CONFIG"); env && *env) remote = env;
  if (remote)
    s->remote = eng::JsonFileRemoteConfig::open(*remote, warn);
  else
    s->remote = std::make_unique<eng::MemoryRemoteConfig>();
  s->analytics = eng::JsonLinesAnalytics::open(dir / "analytics.jsonl", warn);
  s->random.seed(o.seed);
  return s;
}

}  // namespace mf
