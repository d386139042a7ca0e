// Star thresholds set from bot ratings, the way the stars file says they were set.
#include "bots/stars.h"

#include <algorithm>
#include <map>

namespace mf::bots {

namespace {

// The rated personas in ladder order, weakest first.
std::vector<const Rating*> byLadder(const std::vector<Rating>& ratings) {
  std::vector<const Rating*> out;
  for (Persona p : allPersonas())
    for (const Rating& r : ratings)
      if (r.persona == p) {
        // Points into the caller's vector, which must outlive the result. The break below keeps
        // one rating per persona, the first found.
        out.push_back(&r);
        break;
      }
  return out;
}

// Keeps the ladder's order, which starsRule relies on to pick its personas.
std::vector<Persona> personasOf(const std::vector<const Rating*>& ladder) {
  std::vector<Persona> out;
  for (const Rating* r : ladder) out.push_back(r->persona);
  return out;
}

}  // namespace

int medianWinMoves(const Rating& r) {
  long wins = 0;
  // One past the last index that can be a win: losses are counted at moves + 1 and stay out.
  const std::size_t last = std::min(r.movesUsedAll.size(), static_cast<std::size_t>(r.moves) + 1);
  for (std::size_t used = 0; used < last; ++used) wins += r.movesUsedAll[used];
  if (wins == 0) return -1;
  // With 4 wins half is 2, so the second lowest is taken; with 5 it is 3.
  const long half = (wins + 1) / 2;  // the lower median of an even count
  long seen = 0;
  for (std::size_t used = 0; used < last; ++used) {
    seen += r.movesUsedAll[used];
    if (seen >= half) return static_cast<int>(used);
  }
  return -1;
}

std::optional<LevelStars> starsFromRatings(const std::vector<Rating>& ofOneLevel) {
  const std::vector<const Rating*> ladder = byLadder(ofOneLevel);
  if (ladder.empty()) return std::nullopt;
  const Rating& strongest = *ladder.back();
  // Four personas give index 1 and five give index 2. With a single one, middle and strongest are
  // the same rating.
  const Rating& middle = *ladder[(ladder.size() - 1) / 2];
  int three = strongest.bestMovesUsed();
  if (three < 0) {
    // Fewer than 5 % of the strongest's games were won: the fewest moves any win used.
    for (const Rating* r : ladder) {
      // Indexes rise, so the first count above zero is this persona's quickest win and the scan
      // can stop there.
      for (std::size_t used = 0;
           used < r->movesUsedAll.size() && used <= static_cast<std::size_t>(r->moves); ++used)
        if (r->movesUsedAll[used] > 0) {
          if (three < 0 || static_cast<int>(used) < three) three = static_cast<int>(used);
          break;
        }
    }
  }
  if (three < 0) return std::nullopt;
  int two = medianWinMoves(middle);
  // The strongest may have no win either, when a weaker persona supplied three. Then two stays -1
  // and the maximum below lifts it to three.
  if (two < 0) two = medianWinMoves(strongest);
  return LevelStars{three, std::max(two, three)};
}

std::string starsRule(const std::vector<Persona>& rated) {
  if (rated.empty()) return "no ratings";
  const char* strongest = personaName(rated.back());
  // Must use the same index as starsFromRatings, or the text would name another persona than the
  // one used.
  const char* middle = personaName(rated[(rated.size() - 1) / 2]);
  return std::string("three stars: a win in at most the moves of ") + strongest +
         "'s best 5 % of games; two stars: at most " + middle +
         "'s median moves on its wins; one star: any win (personas rated, weakest first:" +
         [&] {
           std::string s;
           for (Persona p : rated) s += std::string(" ") + personaName(p);
           return s;
         }() +
         ")";
}

StarsFile starsFromRatingSet(const std::vector<Rating>& ratings) {
  // The map groups the ratings by file name and visits the levels in name order.
  std::map<std::string, std::vector<Rating>> byLevel;
  for (const Rating& r : ratings) byLevel[r.level].push_back(r);
  StarsFile out;
  std::vector<Persona> rated;
  for (const auto& [name, rs] : byLevel) {
    if (std::optional<LevelStars> s = starsFromRatings(rs)) out.levels[name] = *s;
    const std::vector<Persona> here = personasOf(byLadder(rs));
    // The rule text names the longest ladder found on a level. On a tie the first level by name
    // wins, and a level with fewer personas still uses its own ladder.
    if (here.size() > rated.size()) rated = here;
  }
  out.rule = starsRule(rated);
  return out;
}

}  // namespace mf::bots
