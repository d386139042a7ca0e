// The designer's report picture as SVG, written by hand (a few rectangles, lines and labels):
// the win rate of every level per persona with its 95 % interval and target band, and the
// distribution of moves left on wins per level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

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
  return "#555555";
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The value at quantile q of a histogram (counts per value).
double quantile(const std::vector<int>& counts, double q) {
  long total = 0;
  for (int c : counts) total += c;
  if (total == 0) return 0;
  const double mark = q * static_cast<double>(total - 1);
  long seen = 0;
  for (std::size_t v = 0; v < counts.size(); ++v) {
    seen += counts[v];
    if (static_cast<double>(seen - 1) >= mark) return static_cast<double>(v);
  }
  return static_cast<double>(counts.size() - 1);
}

struct Panel {
  double x, y, w, h;
};

}  // namespace

std::string reportSvg(const std::vector<Rating>& ratings, const Targets* targets) {
  std::vector<std::string> levels;
  std::vector<Persona> personas;
  int maxMoves = 1;
  for (const Rating& r : ratings) {
    if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    if (std::find(personas.begin(), personas.end(), r.persona) == personas.end())
      personas.push_back(r.persona);
    maxMoves = std::max(maxMoves, r.moves);
  }
  std::sort(personas.begin(), personas.end());
  const int n = std::max<int>(1, static_cast<int>(levels.size()));
  const double slot = std::max(14.0, std::min(40.0, 1100.0 / n));
  const double width = 90 + slot * n + 30;
  const Panel top{70, 60, slot * n, 300};
  const Panel bottom{70, 450, slot * n, 260};
  const double height = bottom.y + bottom.h + 60;
  auto levelX = [&](int i) { return top.x + slot * (i + 0.5); };
  auto personaDx = [&](Persona p) {
    const auto k = std::find(personas.begin(), personas.end(), p) - personas.begin();
    const double spread = slot * 0.6;
    return personas.size() > 1
               ? -spread / 2 + spread * static_cast<double>(k) / (personas.size() - 1.0)
               : 0.0;
  };
  auto indexOf = [&](const std::string& level) {
    return static_cast<int>(std::find(levels.begin(), levels.end(), level) - levels.begin());
  };

  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\""
    << num(height) << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  s << "<text x=\"" << num(top.x) << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">"
    << "Win rate per level (95 % interval)";
  if (targets) s << ", target band ±10 points for " << personaName(targets->persona);
  s << "</text>\n";
  // Legend.
  double lx = top.x;
  for (Persona p : personas) {
    s << "<rect x=\"" << num(lx) << "\" y=\"34\" width=\"12\" height=\"12\" fill=\""
      << personaColour(p) << "\"/><text x=\"" << num(lx + 16) << "\" y=\"45\">" << personaName(p)
      << "</text>\n";
    lx += 90;
  }
  if (targets)
    s << "<rect x=\"" << num(lx) << "\" y=\"34\" width=\"12\" height=\"12\" fill=\"#cccccc\"/>"
      << "<text x=\"" << num(lx + 16) << "\" y=\"45\">target</text>\n";

  // Top panel: axes and grid.
  auto rateY = [&](double v) { return top.y + top.h * (1 - v); };
  for (int pct = 0; pct <= 100; pct += 20) {
    const double y = rateY(pct / 100.0);
    s << "<line x1=\"" << num(top.x) << "\" y1=\"" << num(y) << "\" x2=\"" << num(top.x + top.w)
      << "\" y2=\"" << num(y) << "\" stroke=\"#e4e4e4\"/><text x=\"" << num(top.x - 6) << "\" y=\""
      << num(y + 4) << "\" text-anchor=\"end\">" << pct << " %</text>\n";
  }
  if (targets)
    for (std::size_t i = 0; i < levels.size(); ++i) {
      auto t = targets->byLevel.find(levels[i]);
      if (t == targets->byLevel.end()) continue;
      const double x = levelX(static_cast<int>(i)) - slot / 2 + 1;
      const double hi = std::min(1.0, t->second + 0.10), lo = std::max(0.0, t->second - 0.10);
      s << "<rect x=\"" << num(x) << "\" y=\"" << num(rateY(hi)) << "\" width=\"" << num(slot - 2)
        << "\" height=\"" << num(rateY(lo) - rateY(hi))
        << "\" fill=\"#cccccc\" opacity=\"0.5\"/><line x1=\"" << num(x) << "\" y1=\""
        << num(rateY(t->second)) << "\" x2=\"" << num(x + slot - 2) << "\" y2=\""
        << num(rateY(t->second)) << "\" stroke=\"#888888\"/>\n";
    }
  for (Persona p : personas) {
    std::string path;
    for (const Rating& r : ratings) {
      if (r.persona != p) continue;
      const double x = levelX(indexOf(r.level)) + personaDx(p);
      const auto [lo, hi] = r.interval();
      path += (path.empty() ? "M" : " L") + num(x) + " " + num(rateY(r.winRate()));
      s << "<line x1=\"" << num(x) << "\" y1=\"" << num(rateY(lo)) << "\" x2=\"" << num(x)
        << "\" y2=\"" << num(rateY(hi)) << "\" stroke=\"" << personaColour(p)
        << "\" stroke-width=\"2\"/><circle cx=\"" << num(x) << "\" cy=\"" << num(rateY(r.winRate()))
        << "\" r=\"3\" fill=\"" << personaColour(p) << "\"/>\n";
    }
    s << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << personaColour(p)
      << "\" stroke-opacity=\"0.45\"/>\n";
  }
  s << "<rect x=\"" << num(top.x) << "\" y=\"" << num(top.y) << "\" width=\"" << num(top.w)
    << "\" height=\"" << num(top.h) << "\" fill=\"none\" stroke=\"#444444\"/>\n";

  // Bottom panel: moves left on wins, a box (quartiles), whiskers (10 % to 90 %), median.
  s << "<text x=\"" << num(bottom.x) << "\" y=\"" << num(bottom.y - 14)
    << "\" font-size=\"16\" font-weight=\"bold\">Moves left on wins (box: quartiles, whiskers: "
       "10 % to 90 %)</text>\n";
  auto movesY = [&](double v) { return bottom.y + bottom.h * (1 - v / maxMoves); };
  const int step = maxMoves > 20 ? 5 : 2;
  for (int m = 0; m <= maxMoves; m += step) {
    const double y = movesY(m);
    s << "<line x1=\"" << num(bottom.x) << "\" y1=\"" << num(y) << "\" x2=\""
      << num(bottom.x + bottom.w) << "\" y2=\"" << num(y) << "\" stroke=\"#e4e4e4\"/><text x=\""
      << num(bottom.x - 6) << "\" y=\"" << num(y + 4) << "\" text-anchor=\"end\">" << m
      << "</text>\n";
  }
  const double boxW = std::max(3.0, slot * 0.6 / std::max<std::size_t>(1, personas.size()));
  for (const Rating& r : ratings) {
    if (r.wins == 0) continue;
    const double x = levelX(indexOf(r.level)) + personaDx(r.persona);
    const double q10 = quantile(r.movesLeftOnWins, 0.1), q25 = quantile(r.movesLeftOnWins, 0.25),
                 q50 = quantile(r.movesLeftOnWins, 0.5), q75 = quantile(r.movesLeftOnWins, 0.75),
                 q90 = quantile(r.movesLeftOnWins, 0.9);
    const char* c = personaColour(r.persona);
    s << "<line x1=\"" << num(x) << "\" y1=\"" << num(movesY(q10)) << "\" x2=\"" << num(x)
      << "\" y2=\"" << num(movesY(q90)) << "\" stroke=\"" << c << "\"/><rect x=\""
      << num(x - boxW / 2) << "\" y=\"" << num(movesY(q75)) << "\" width=\"" << num(boxW)
      << "\" height=\"" << num(std::max(1.0, movesY(q25) - movesY(q75))) << "\" fill=\"" << c
      << "\" fill-opacity=\"0.35\" stroke=\"" << c << "\"/><line x1=\"" << num(x - boxW / 2)
      << "\" y1=\"" << num(movesY(q50)) << "\" x2=\"" << num(x + boxW / 2) << "\" y2=\""
      << num(movesY(q50)) << "\" stroke=\"" << c << "\" stroke-width=\"2\"/>\n";
  }
  s << "<rect x=\"" << num(bottom.x) << "\" y=\"" << num(bottom.y) << "\" width=\"" << num(bottom.w)
    << "\" height=\"" << num(bottom.h) << "\" fill=\"none\" stroke=\"#444444\"/>\n";
  // Level labels under both panels.
  const int every = n > 30 ? 5 : 1;
  for (int i = 0; i < n; ++i) {
    if ((i + 1) % every != 0 && i != 0) continue;
    for (const Panel& p : {top, bottom})
      s << "<text x=\"" << num(levelX(i)) << "\" y=\"" << num(p.y + p.h + 16)
        << "\" text-anchor=\"middle\">" << (i + 1) << "</text>\n";
  }
  s << "<text x=\"" << num(bottom.x + bottom.w / 2) << "\" y=\"" << num(height - 14)
    << "\" text-anchor=\"middle\">level (position in the level list)</text>\n";
  s << "</svg>\n";
  return s.str();
}

}  // namespace mf::bots
