// Fuzz target: rating records (JSON lines) through the reader that merges them, the report
// picture drawn from what was read, and the targets reader on the same bytes. Every merged
// rating must read back from the record it writes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bots/rating.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = fuzz::writeInput("ratings.jsonl", data, size);
  mf::Expected<std::vector<mf::bots::Rating>> ratings = mf::bots::readRatings({file});
  if (ratings) {
    for (const mf::bots::Rating& r : ratings.value()) {
      mf::Expected<mf::bots::Rating> back = mf::bots::ratingFromJson(mf::bots::toJson(r), "back");
      if (!back) {
        std::fprintf(stderr, "a merged rating does not read back: %s\n",
                     back.error().toString().c_str());
        std::abort();
      }
    }
    (void)mf::bots::reportSvg(ratings.value(), nullptr);
  } else {
    (void)ratings.error().toString();
  }
  mf::Expected<mf::bots::Targets> targets = mf::bots::loadTargets(file);
  if (!targets) (void)targets.error().toString();
  return 0;
}
