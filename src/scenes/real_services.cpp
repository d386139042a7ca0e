// Opens the services of a real run in the player's data folder, with its one-writer lock.
#include "scenes/real_services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mf {

// Chooses the store, remote configuration and analytics of a run, then decides when the store's
// pending values reach the disk. An in-memory run leaves `store` null, which the saving and
// reporting methods take as nothing to save. commit() and retry() first sort out the cases where a
// write is pointless, then go through save(), which rechecks the folder's lock before it flushes.
// The reason kept in notSaving_ outranks a write error in problem().
std::unique_ptr<RealServices> openRealServices(const ServiceOptions& o,
                                               std::function<void(const std::string&)> warn) {
  auto s = std::make_unique<RealServices>();
  s->warn = warn ? warn : [](const std::string&) {};
  std::optional<std::string> remote = o.remoteConfig;
  if (!remote)
    if (const char* env = std::getenv("MATCHFIRE_REMOTE_CONFIG"); env && *env) remote = env;
  if (remote)
    s->remote = eng::JsonFileRemoteConfig::open(*remote, warn);
  else
    s->remote = std::make_unique<eng::MemoryRemoteConfig>();
  s->random.seed(o.seed);
  if (o.inMemory) {
    s->analytics = std::make_unique<eng::NullAnalytics>();
    return s;
  }

  std::filesystem::path dir = eng::defaultDataDir(o.dataDir ? o.dataDir->c_str() : nullptr);
  eng::FileStore::Options so = o.storeOptions;
  so.readOnly = o.readOnly;
  s->notSaving_ = o.readOnly;
  // A reason given by the host skips the lock altogether, so this run does not compete for a
  // folder it will not write.
  if (so.readOnly.empty()) {
    s->lock = eng::DataLock(dir);
    if (s->lock.state() == eng::DataLock::State::Busy) {
      // The store gets the detailed reason, with the holder and the path; notSaving_ keeps the
      // short one for the player.
      so.readOnly = "another game (" + s->lock.why() + ") is using " + dir.string();
      s->notSaving_ = "another game window is using it";
      s->warn("data folder " + dir.string() + " is in use by " + s->lock.why() +
              "; this game plays without saving its progress");
    } else if (s->lock.state() == eng::DataLock::State::Unavailable) {
      s->warn("data folder: " + s->lock.why() +
              "; saving without a lock (a second game on this folder could save over it)");
    }
  }
  so.soleWriter = s->lock.held();
  s->store = eng::FileStore::open(dir / "settings.store", warn, std::move(so));
  // Changed values stay pending until save() flushes them, which is what lets commit() write a
  // whole frame's changes together.
  s->store->setWriteThrough(false);
  // The store can also turn read-only by itself while opening; a reason found earlier is kept.
  if (s->notSaving_.empty() && !s->store->readOnly().empty())
    s->notSaving_ = "the saved progress cannot be read";
  // Only the folder's writer logs: of two processes, the one that saves nothing writes nothing.
  if (s->store->readOnly().empty())
    s->analytics = eng::JsonLinesAnalytics::open(dir / "analytics.jsonl", warn);
  else
    s->analytics = std::make_unique<eng::NullAnalytics>();
  return s;
}

bool RealServices::save() {
  // Reset on every attempt, also one made through retry(), so the wait in commit() counts from the
  // latest try.
  commitsSinceTry_ = 0;
  if (!lock.recheck()) {
    // The folder was deleted and made again, and another game took its new lock first.
    store->setReadOnly("another game (" + lock.why() + ") is using the data folder");
    notSaving_ = "another game window is using it";
    warn("data folder: " + lock.why() + " took it over; this game no longer saves its progress");
    return false;
  }
  store->flush();
  // Values still pending after the flush mean that the write failed.
  return !store->dirty();
}

void RealServices::commit() {
  if (!store || !store->dirty() || !store->readOnly().empty()) return;
  // The counter moves only after a failed save with no change since: calls 1 to 119 return here,
  // and the 120th tries again.
  if (!store->saveError().empty() && !store->changedSinceFailure() &&
      ++commitsSinceTry_ < kRetryEvery)
    return;
  save();
}

bool RealServices::retry() {
  if (!store || !store->dirty()) return true;
  if (!store->readOnly().empty()) return false;
  return save();
}

bool RealServices::retryable() const {
  return store && store->readOnly().empty() && !store->saveError().empty();
}

std::string RealServices::problem() const {
  if (!store) return {};
  if (!notSaving_.empty()) return notSaving_;
  if (!store->saveError().empty()) {
    switch (store->saveErrno()) {
      case ENOSPC:
      case EDQUOT:
        return "the disk is full";
      case EROFS:
        return "the data folder is read-only";
      case EACCES:
      case EPERM:
        return "no permission to write the data folder";
      default:
        return std::string("the data folder cannot be written (") +
               std::strerror(store->saveErrno()) + ")";
    }
  }
  return hostProblem;
}

std::string RealServices::unsavedAtQuit() const {
  if (!store) return {};
  if (store->dirty()) {
    if (!store->readOnly().empty())
      return "the progress of this run was not saved: " + store->readOnly();
    return "the progress of this run was not saved: " + store->saveError();
  }
  // Reached only when the store has nothing pending, so what remains is a failure the host met
  // afterwards.
  if (!hostProblem.empty()) return "the progress may not be kept: " + hostProblem;
  return {};
}

}  // namespace mf
