// A contact point of a match: a press on its own collider sets its match burning.
#include "pieces/match.h"

namespace mf {

void MatchPoint::onPressed() {
  if (Match* m = mainMatch.get()) startRoutine(m->BurnMatch(pointNumber));
}

}  // namespace mf
