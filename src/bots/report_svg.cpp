// The designer's report picture as SVG, written by hand (rectangles, lines and labels): per
// level, the win rate of every persona of the ladder with its 95 % interval and the target
// band, the moves used on wins with the best 5 % and the budget, the longest waits while the
// board burns by itself, and every level that breaks a rule of the set marked and listed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "bots/level_rules.h"
#include "bots/rating.h"

namespace mf::bots {

namespace {

const char* personaColour(Persona p) {
  switch (p) {
    case Persona::Random:
      return "#2f6db5";
    case Persona::Novice:
      return "#8e5cc4";
    case Persona::Casual:
      return "#c2418a";
    case Persona::Skilled:
      return "#b59a1e";
    case Persona::Greedy:
      return "#d9731a";
    case Persona::Planner:
      return "#3a9a48";
  }
  // Reached when p matches none of the cases above, so such a value is still drawn, in grey.
  return "#555555";
}

// Shades the slots of flagged levels and the legend swatch. Its companion kFlagText colours the
// bars over the limit and the limit line, while the level numbers and the rule list repeat that
// red inside their own style strings, so a change of colour has to be made there as well.
const char* kFlagFill = "#fcebe8";
const char* kFlagText = "#b3261e";

// Every coordinate and size goes through here and is rounded to one decimal, so 10.44 becomes
// "10.4".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Text for an SVG text node.
std::string escaped(const std::string& s) {
  // One pass over the input, so the & of an inserted entity is not escaped again: "a<b" becomes
  // "a&lt;b". Quotes stay as they are, which is fine between tags but not inside an attribute
  // value.
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// A plot area in SVG pixels: x and y are its top left corner, and y grows downwards.
struct Panel {
  double x, y, w, h;
};

// Appends elements to one stream, so the order of the calls is the order of painting and later
// shapes cover earlier ones. The stream is public because reportSvg writes circles and paths into
// it directly. The extra argument is raw attribute text: it must begin with a space and is not
// escaped.
class Svg {
 public:
  std::ostringstream s;
  void line(double x1, double y1, double x2, double y2, const char* stroke, double width = 1,
            const char* extra = "") {
    s << "<line x1=\"" << num(x1) << "\" y1=\"" << num(y1) << "\" x2=\"" << num(x2) << "\" y2=\""
      << num(y2) << "\" stroke=\"" << stroke << "\" stroke-width=\"" << num(width) << "\"" << extra
      << "/>\n";
  }
  // Negative sizes are raised to 0, since SVG does not allow a negative width or height.
  void rect(double x, double y, double w, double h, const char* fill, const char* extra = "") {
    s << "<rect x=\"" << num(x) << "\" y=\"" << num(y) << "\" width=\"" << num(std::max(0.0, w))
      << "\" height=\"" << num(std::max(0.0, h)) << "\" fill=\"" << fill << "\"" << extra << "/>\n";
  }
  void text(double x, double y, const std::string& t, const char* extra = "") {
    s << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\"" << extra << ">" << escaped(t)
      << "</text>\n";
  }
  // The fill is "none", so a frame drawn after the data outlines the panel without hiding it.
  void frame(const Panel& p) { rect(p.x, p.y, p.w, p.h, "none", " stroke=\"#444444\""); }
  // Horizontal grid lines with labels on the left.
  void grid(const Panel& p, double lo, double hi, double step, const std::string& unit) {
    // The small tolerance keeps the line at hi when repeated adding of step lands just above it.
    // The step must be positive and hi must differ from lo.
    for (double v = lo; v <= hi + 1e-9; v += step) {
      // Turns the value upside down, because y grows downwards: lo lies on the bottom edge and hi
      // on the top. With y 78, height 300 and a scale of 0 to 100, the value 20 lies at 78 + 300 *
      // 0.8 = 318.
      const double y = p.y + p.h * (1 - (v - lo) / (hi - lo));
      line(p.x, y, p.x + p.w, y, "#e4e4e4");
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g%s", v, unit.c_str());
      text(p.x - 6, y + 4, buf, " text-anchor=\"end\"");
    }
  }
};

}  // namespace

std::string reportSvg(const std::vector<Rating>& ratings, const Targets* targets) {
  std::vector<std::string> levels;
  std::vector<Persona> personas;
  int maxMoves = 1;
  for (const Rating& r : ratings) {
    // Levels keep the order in which they first appear in the ratings, and that order sets their
    // slots and the numbers below the panels.
    if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    if (std::find(personas.begin(), personas.end(), r.persona) == personas.end())
      personas.push_back(r.persona);
    maxMoves = std::max(maxMoves, r.moves);
  }
  // Sorting by enum value makes the legend and the lanes independent of the order of the ratings.
  std::sort(personas.begin(), personas.end());
  // The same limits go to checkRules and into the drawing below, so the target band and the red
  // line match the rules that flag a level.
  const LevelRules limits;
  const RuleReport rules = checkRules(ratings, targets, limits);
  auto flagged = [&](const std::string& level) {
    return std::any_of(rules.broken.begin(), rules.broken.end(),
                       [&](const RuleBreak& b) { return b.level == level; });
  };
  // Gives levels.size() for an unknown name. The callers pass names taken from the ratings, which
  // are all in the list.
  auto indexOf = [&](const std::string& level) {
    return static_cast<int>(std::find(levels.begin(), levels.end(), level) - levels.begin());
  };

  // At least one level and one persona are assumed, so empty ratings still give panels with a
  // width and no division by zero.
  const int n = std::max<int>(1, static_cast<int>(levels.size()));
  const std::size_t np = std::max<std::size_t>(1, personas.size());
  // Every persona gets a lane of at least 8 px in each level's slot.
  const double slot = std::clamp(8.0 * static_cast<double>(np) + 10, 16.0, 64.0);
  // The lanes share 80 % of the slot and leave the rest as a gap between levels. Two personas give
  // a slot of 8 * 2 + 10 = 26 and lanes of 26 * 0.8 / 2 = 10.4.
  const double lane = slot * 0.8 / static_cast<double>(np);
  const double left = 70;
  const Panel wins{left, 78, slot * n, 300};
  // Each panel is placed from the bottom of the one before. The 66 px between them hold the level
  // numbers of the upper panel and the title of the lower one.
  const Panel moves{left, wins.y + wins.h + 66, slot * n, 260};
  const Panel burns{left, moves.y + moves.h + 66, slot * n, 110};
  const double listY = burns.y + burns.h + 62;
  // Caps the text lines under the panels, so the height of the picture stays bounded however many
  // rules are broken.
  constexpr std::size_t kListed = 40;
  const std::size_t listed = std::min(kListed, rules.broken.size() + rules.unchecked.size());
  const double width = std::max(left + slot * n + 30, 760.0);
  // Reserves one line more than are listed, for the closing line that counts the rest.
  const double height = listY + 26 + 16.0 * static_cast<double>(listed + 1) + 20;
  // The centre of slot i, counted from 0: with slots of 26, level 0 lies at 70 + 13 = 83.
  auto levelX = [&](int i) { return left + slot * (i + 0.5); };
  // Offset of a persona's lane from the slot centre, spread evenly to both sides: two lanes of
  // 10.4 lie at -5.2 and +5.2, and a single one at 0.
  auto personaDx = [&](Persona p) {
    const auto k = std::find(personas.begin(), personas.end(), p) - personas.begin();
    return lane * (static_cast<double>(k) - (static_cast<double>(np) - 1) / 2);
  };

  Svg svg;
  std::ostringstream& s = svg.s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\""
    << num(height) << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
  // The background must come first, as everything after it is painted on top.
  svg.rect(0, 0, width, height, "white");

  // Legend.
  double lx = left;
  for (Persona p : personas) {
    svg.rect(lx, 14, 12, 12, personaColour(p));
    svg.text(lx + 16, 25, personaName(p));
    lx += 84;
  }
  if (targets) {
    svg.rect(lx, 14, 12, 12, "#cccccc");
    // The band is a fraction like the win rates, so it is scaled to whole percentage points for
    // the label.
    svg.text(lx + 16, 25,
             "target ±" + std::to_string(static_cast<int>(std::lround(100 * limits.band))) +
                 " for " + personaName(targets->persona));
    lx += 170;
  }
  svg.rect(lx, 14, 12, 12, kFlagFill, " stroke=\"#e0a39b\"");
  svg.text(lx + 16, 25, "level breaks a rule");

  // Level slots that break a rule, behind every panel.
  for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
    if (!flagged(levels[static_cast<std::size_t>(i)])) continue;
    for (const Panel& p : {wins, moves, burns})
      svg.rect(levelX(i) - slot / 2, p.y, slot, p.h, kFlagFill);
  }

  // Win rates.
  svg.text(wins.x, wins.y - 12, "Win rate per level and persona (dot, 95 % interval)",
           " font-size=\"15\" font-weight=\"bold\"");
  // Takes a fraction from 0 to 1, while the grid below is labelled from 0 to 100. Both cover the
  // full panel height, so a rate of 0.5 falls on the same y as 50 %.
  auto rateY = [&](double v) { return wins.y + wins.h * (1 - v); };
  svg.grid(wins, 0, 100, 20, " %");
  if (targets)
    for (std::size_t i = 0; i < levels.size(); ++i) {
      auto t = targets->byLevel.find(levels[i]);
      // A level without a target gets no band.
      if (t == targets->byLevel.end()) continue;
      const double x = levelX(static_cast<int>(i)) - slot / 2 + 1;
      // Cut to 0 and 1, so the band of a target near either end does not leave the panel.
      const double hi = std::min(1.0, t->second + limits.band),
                   lo = std::max(0.0, t->second - limits.band);
      svg.rect(x, rateY(hi), slot - 2, rateY(lo) - rateY(hi), "#cccccc", " opacity=\"0.6\"");
      svg.line(x, rateY(t->second), x + slot - 2, rateY(t->second), "#777777", 1.5);
    }
  for (Persona p : personas) {
    // The persona the targets are written for stands out from the rest of the ladder.
    const bool aimed = targets && targets->persona == p;
    std::string path;
    for (const Rating& r : ratings) {
      if (r.persona != p) continue;
      const double x = levelX(indexOf(r.level)) + personaDx(p);
      const auto [lo, hi] = r.interval();
      // The first point starts the path with M and the later ones add L. The points are joined in
      // the order of the ratings, so the curve runs from left to right only when these are in
      // level order.
      path += (path.empty() ? "M" : " L") + num(x) + " " + num(rateY(r.winRate()));
      svg.line(x, rateY(lo), x, rateY(hi), personaColour(p), aimed ? 2.5 : 2);
      s << "<circle cx=\"" << num(x) << "\" cy=\"" << num(rateY(r.winRate())) << "\" r=\""
        << (aimed ? "3.6" : "2.6") << "\" fill=\"" << personaColour(p) << "\"/>\n";
    }
    s << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << personaColour(p)
      << "\" stroke-opacity=\"" << (aimed ? "0.8" : "0.4") << "\" stroke-width=\""
      << (aimed ? "1.5" : "1") << "\"/>\n";
  }
  svg.frame(wins);

  // Moves used on wins: box (quartiles), whiskers (10 % to 90 %), median, the best 5 % of all
  // games (a black tick), the level's budget (a grey dash across the slot).
  svg.text(moves.x, moves.y - 12,
           "Moves used on wins (box: quartiles, whiskers: 10 % to 90 %, black tick: best 5 % of "
           "games, grey dash: budget)",
           " font-size=\"15\" font-weight=\"bold\"");
  const int movesStep = maxMoves > 40 ? 10 : maxMoves > 20 ? 5 : 2;
  // Integer division rounds down and the added step goes above it: 25 moves with a step of 5 give
  // (5 + 1) * 5 = 30, and 20 moves with a step of 2 give 22.
  const int movesTop = (maxMoves / movesStep + 1) * movesStep;  // room above the largest budget
  auto movesY = [&](double v) { return moves.y + moves.h * (1 - v / movesTop); };
  svg.grid(moves, 0, movesTop, movesStep, "");
  const double boxW = std::max(2.0, lane * 0.8);
  std::vector<int> budget(levels.size(), 0);
  for (const Rating& r : ratings) {
    const std::size_t i = static_cast<std::size_t>(indexOf(r.level));
    // Must come before the skip below, so that a level nobody won still shows its budget. When
    // personas differ, the largest budget counts.
    budget[i] = std::max(budget[i], r.moves);
    if (r.wins == 0) continue;
    // Losses are counted at index moves + 1, so only indexes 0 to moves are copied: 26 entries for
    // 25 moves. The minimum keeps the range inside a shorter histogram.
    const std::vector<int> onWins(
        r.movesUsedAll.begin(),
        r.movesUsedAll.begin() +
            std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(r.movesUsedAll.size()),
                                     std::max(0, r.moves) + 1));
    const double x = levelX(static_cast<int>(i)) + personaDx(r.persona);
    // Height of a quantile of the winning games only; a negative result is drawn at 0.
    auto at = [&](double q) { return movesY(std::max(0, histogramQuantile(onWins, q))); };
    const char* c = personaColour(r.persona);
    svg.line(x, at(0.1), x, at(0.9), c);
    // Appended in place: GCC 12 reports a false -Warray-bounds on the same text built by `+`.
    std::string boxStyle = " fill-opacity=\"0.35\" stroke=\"";
    boxStyle += c;
    boxStyle += '"';
    // The upper quartile has the smaller y, so it is the top of the box. The height is at least 1
    // px, which keeps the box visible when both quartiles are equal.
    svg.rect(x - boxW / 2, at(0.75), boxW, std::max(1.0, at(0.25) - at(0.75)), c, boxStyle.c_str());
    svg.line(x - boxW / 2, at(0.5), x + boxW / 2, at(0.5), c, 2);
    const int best = r.bestMovesUsed();
    // With wins in fewer than 5 % of the games, best is -1 and there is no tick.
    if (best >= 0)
      svg.line(x - boxW / 2 - 1, movesY(best), x + boxW / 2 + 1, movesY(best), "#111111", 2);
  }
  for (std::size_t i = 0; i < levels.size(); ++i)
    svg.line(levelX(static_cast<int>(i)) - slot / 2 + 2, movesY(budget[i]),
             levelX(static_cast<int>(i)) + slot / 2 - 2, movesY(budget[i]), "#999999", 2,
             " stroke-dasharray=\"4 2\"");
  svg.frame(moves);

  // The board burning by itself after a tap: the 95th percentile of the spells per level,
  // every persona's games together.
  std::vector<std::optional<int>> spells(levels.size());
  // Starting at twice the limit keeps the red line at or below half the panel height; longer
  // spells stretch the scale further.
  int spellMax = 2 * limits.selfBurnSecondsMax;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Pointers into ratings, which is not changed while they are used.
    std::vector<const Rating*> of;
    for (const Rating& r : ratings)
      if (r.level == levels[i]) of.push_back(&r);
    spells[i] = selfBurnSecondsAt(of, limits.selfBurnQuantile);
    if (spells[i]) spellMax = std::max(spellMax, *spells[i]);
  }
  // Rounds up to a full ten: 43 becomes 52 / 10 * 10 = 50, and 40 stays 40.
  spellMax = (spellMax + 9) / 10 * 10;
  svg.text(burns.x, burns.y - 12,
           "Burning by itself after a tap: 95th percentile of the spells (s; red line: " +
               std::to_string(limits.selfBurnSecondsMax) + " s, ? : not recorded)",
           " font-size=\"15\" font-weight=\"bold\"");
  auto burnY = [&](double v) { return burns.y + burns.h * (1 - v / spellMax); };
  svg.grid(burns, 0, spellMax, spellMax > 40 ? 20 : 10, " s");
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const double x = levelX(static_cast<int>(i));
    if (!spells[i]) {
      svg.text(x, burns.y + burns.h - 6, "?", " text-anchor=\"middle\" fill=\"#888888\"");
      continue;
    }
    // A level exactly at the limit keeps the grey bar.
    const bool over = *spells[i] > limits.selfBurnSecondsMax;
    svg.rect(x - slot * 0.3, burnY(*spells[i]), slot * 0.6, burns.y + burns.h - burnY(*spells[i]),
             over ? kFlagText : "#8c8c8c");
  }
  // Drawn after the bars, so they do not hide the limit.
  svg.line(burns.x, burnY(limits.selfBurnSecondsMax), burns.x + burns.w,
           burnY(limits.selfBurnSecondsMax), kFlagText, 1.5, " stroke-dasharray=\"6 3\"");
  svg.frame(burns);

  // Level numbers under every panel, the ones that break a rule in red.
  const bool everyLabel = slot >= 22 || n <= 30;
  // n is 1 even without levels, so the second condition prevents reading from an empty list.
  for (int i = 0; i < n && i < static_cast<int>(levels.size()); ++i) {
    const bool flag = flagged(levels[static_cast<std::size_t>(i)]);
    // When thinned out, positions 1, 5, 10 and so on keep their number, and so does every flagged
    // level.
    if (!everyLabel && !flag && (i + 1) % 5 != 0 && i != 0) continue;
    const char* style = flag ? " text-anchor=\"middle\" fill=\"#b3261e\" font-weight=\"bold\""
                             : " text-anchor=\"middle\"";
    for (const Panel& p : {wins, moves, burns})
      svg.text(levelX(i), p.y + p.h + 15, std::to_string(i + 1), style);
  }
  svg.text(burns.x + burns.w / 2, burns.y + burns.h + 32, "level (position in the level list)",
           " text-anchor=\"middle\"");

  // The broken rules as text.
  std::size_t flaggedLevels = 0;
  // Counted apart from the broken rules, because one level can break several.
  for (const std::string& level : levels)
    if (flagged(level)) ++flaggedLevels;
  svg.text(left, listY,
           rules.broken.empty()
               ? (rules.unchecked.empty() ? "Every rule held on " : "No rule broken on ") +
                     std::to_string(levels.size()) + " levels" +
                     (rules.unchecked.empty() ? "" : " (the rules below not checked)")
               : std::to_string(rules.broken.size()) + " broken rules, " +
                     std::to_string(flaggedLevels) + " of " + std::to_string(levels.size()) +
                     " levels flagged",
           " font-size=\"15\" font-weight=\"bold\"");
  // Broken rules come first and unchecked ones after them; the colour choice below relies on this
  // order.
  std::vector<std::string> lines;
  for (const RuleBreak& b : rules.broken) lines.push_back(ruleLine(b));
  for (const std::string& u : rules.unchecked) lines.push_back(u);
  double ty = listY + 22;
  for (std::size_t i = 0; i < lines.size() && i < kListed; ++i, ty += 16)
    svg.text(left, ty, lines[i],
             i < rules.broken.size() ? " fill=\"#b3261e\"" : " fill=\"#666666\"");
  // ty already stands one line below the last one printed. With 43 lines, 40 are shown and this
  // one says "and 3 more".
  if (lines.size() > kListed)
    svg.text(
        left, ty,
        "and " + std::to_string(lines.size() - kListed) + " more (rate and plot print every one)");
  s << "</svg>\n";
  return s.str();
}

// Builds a plain text table with a row per level, in order of first appearance, and a column per
// persona, with targets and win rates in whole percent.
std::string curveTable(const std::vector<Rating>& ratings, const Targets* targets) {
  std::vector<Persona> personas;
  // The index is kept so that a row shows the level's position in its list, even when the ratings
  // cover only some of the levels.
  std::vector<std::pair<int, std::string>> levels;  // index, file
  for (const Rating& r : ratings) {
    if (std::find(personas.begin(), personas.end(), r.persona) == personas.end())
      personas.push_back(r.persona);
    if (std::none_of(levels.begin(), levels.end(),
                     [&](const auto& l) { return l.second == r.level; }))
      levels.push_back({r.index, r.level});
  }
  std::sort(personas.begin(), personas.end());
  std::ostringstream s;
  char buf[64];
  s << "level target";
  for (Persona p : personas) {
    std::snprintf(buf, sizeof buf, " %7s", personaName(p));
    s << buf;
  }
  s << "\n";
  for (const auto& entry : levels) {
    const std::string& level = entry.second;  // a plain name: lambdas below take it
    std::snprintf(buf, sizeof buf, "%5d", entry.first + 1);
    s << buf;
    // Without targets this is an empty iterator that must not be compared or read; the condition
    // below tests targets first for that reason.
    auto t =
        targets ? targets->byLevel.find(level) : std::map<std::string, double>::const_iterator{};
    if (targets && t != targets->byLevel.end())
      std::snprintf(buf, sizeof buf, " %6.0f", 100 * t->second);
    else
      std::snprintf(buf, sizeof buf, " %6s", "-");
    s << buf;
    for (Persona p : personas) {
      // Takes the first match, so several runs of one level and persona should be merged
      // beforehand.
      auto r = std::find_if(ratings.begin(), ratings.end(),
                            [&](const Rating& x) { return x.level == level && x.persona == p; });
      if (r == ratings.end())
        std::snprintf(buf, sizeof buf, " %7s", "-");
      else
        std::snprintf(buf, sizeof buf, " %7.0f", 100 * r->winRate());
      s << buf;
    }
    s << "\n";
  }
  return s.str();
}

}  // namespace mf::bots
