// Star thresholds from the levels' ratings: three stars at the strongest persona's best-5 %
// moves used, two at the middle persona's median moves used on its wins.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/level_stars.h"
#include "bots/rating.h"

namespace mf::bots {

// The thresholds of one level from its ratings (any personas, one level). The personas are
// taken in the ladder's order (allPersonas(), weakest first): three stars come from the last
// one rated, two from the middle one (the lower middle of an even count). When the strongest
// has too few wins for a best 5 %, three is the fewest moves any rated game won with; when the
// middle persona never won, two is the strongest's median. Two is never below three. Nothing
// when no persona ever won.
std::optional<LevelStars> starsFromRatings(const std::vector<Rating>& ofOneLevel);

// The rule as written into the stars file, naming the personas it took.
std::string starsRule(const std::vector<Persona>& rated);

// The stars file for a set of ratings (several levels, any personas); a level without any win
// is left out.
StarsFile starsFromRatingSet(const std::vector<Rating>& ratings);

// The median moves used on a persona's wins, -1 without a win.
int medianWinMoves(const Rating& r);

}  // namespace mf::bots
