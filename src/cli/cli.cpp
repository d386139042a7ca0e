// One parser library for the three programs, with the number and file checks they share.
#include "cli/cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>
#include <vector>

namespace cli {

// Accepts the text only as a whole, with both bounds included; anything else gives an empty
// result.
std::optional<std::int64_t> parseInt(const std::string& text, std::int64_t lo, std::int64_t hi) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars does not accept a leading plus sign, so it is skipped here. An empty text and a
  // lone "+" are refused by the next line.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(begin, end, v);
  // Each test catches another case: ec a text without digits or a number too large for 64 bits, p
  // != end trailing characters as in "12x", and the last two the caller's range.
  if (ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

namespace {

std::string rangeText(std::int64_t lo, std::int64_t hi) {
  return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// The one reader behind every whole-number option; `store` writes the checked value.
CLI::Option* addIntWith(CLI::App& app, const std::string& name, std::int64_t lo, std::int64_t hi,
                        const std::string& description, std::function<void(std::int64_t)> store) {
  // The option is read as a string, so that parseInt alone decides what a number is and the
  // message can quote the text as typed. The callback runs during parsing, after this function has
  // returned, and therefore holds copies of the name, the bounds and store.
  return app
      .add_option_function<std::string>(
          name,
          [name, lo, hi, store = std::move(store)](const std::string& s) {
            std::optional<std::int64_t> v = parseInt(s, lo, hi);
            // ValidationError is a ParseError, so parse() below turns it into a message and the
            // usage exit code. The target keeps its old value, because store has not run yet.
            if (!v)
              throw CLI::ValidationError(name + ": \"" + s + "\" is not " + rangeText(lo, hi));
            store(*v);
          },
          description)
      ->type_name("N");
}

}  // namespace

// out stays empty when the option is not given, which lets the caller tell that apart from any
// value. It is held by reference and must live until parsing is done.
CLI::Option* addInt(CLI::App& app, const std::string& name, std::optional<std::int64_t>& out,
                    std::int64_t lo, std::int64_t hi, const std::string& description) {
  return addIntWith(app, name, lo, hi, description, [&out](std::int64_t v) { out = v; });
}

// Here the value that out holds before parsing serves as the default.
CLI::Option* addInt(CLI::App& app, const std::string& name, std::int64_t& out, std::int64_t lo,
                    std::int64_t hi, const std::string& description) {
  return addIntWith(app, name, lo, hi, description, [&out](std::int64_t v) { out = v; });
}

// Both bounds are ints, so a value that passed the check fits and the cast loses nothing.
CLI::Option* addInt(CLI::App& app, const std::string& name, int& out, int lo, int hi,
                    const std::string& description) {
  return addIntWith(app, name, lo, hi, description,
                    [&out](std::int64_t v) { out = static_cast<int>(v); });
}

std::optional<double> parseNumber(const std::string& text, double lo, double hi) {
  // strtod reads hex, "inf" and "nan" too: only a plain decimal with an optional exponent.
  if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string::npos)
    return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // A text such as "1.5.2" passes the character check, but strtod stops at the second point and
  // end falls short. "1e999" is refused through ERANGE.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi)
    return std::nullopt;
  return v;
}

CLI::Option* addNumber(CLI::App& app, const std::string& name, double& out, double lo, double hi,
                       const std::string& description) {
  return app
      .add_option_function<std::string>(
          name,
          [&out, name, lo, hi](const std::string& s) {
            std::optional<double> v = parseNumber(s, lo, hi);
            if (!v) {
              // A stream prints a bound such as 0.5 as "0.5", where std::to_string would give
              // "0.500000".
              std::ostringstream range;
              range << "a number from " << lo << " to " << hi;
              throw CLI::ValidationError(name + ": \"" + s + "\" is not " + range.str());
            }
            out = *v;
          },
          description)
      ->type_name("X");
}

CLI::Option* addFile(CLI::App& app, const std::string& name, std::optional<std::string>& out,
                     const std::string& description) {
  return app
      .add_option_function<std::string>(
          name,
          [&out, name](const std::string& s) {
            std::error_code ec;
            // The overload with an error code does not throw, so a failed lookup ends in the same
            // message as a missing file. Symbolic links are followed.
            const std::filesystem::file_status st = std::filesystem::status(s, ec);
            if (s.empty() || ec || !std::filesystem::exists(st))
              throw CLI::ValidationError(name + ": no such file \"" + s + "\"");
            // Refuses directories and devices, which exist but are not regular files.
            if (!std::filesystem::is_regular_file(st))
              throw CLI::ValidationError(name + ": \"" + s + "\" is not a regular file");
            out = s;
          },
          description)
      ->type_name("FILE");
}

// Returns the exit code the program should end with, or nothing when it should go on. Help goes to
// out with code 0 and errors go to err.
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err) {
  const std::string program = app.get_name();
  // Extras are collected rather than refused so that the refusal can name them plainly.
  app.allow_extras();
  // Both help requests derive from ParseError, so their handlers must stand before the general
  // one, or asking for help would be reported as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    err << program << ": " << e.what() << "\n";
    return kExitUsage;
  }
  // The argument true also collects what subcommands left over.
  const std::vector<std::string> extras = app.remaining(true);
  if (!extras.empty()) {
    const std::string& first = extras.front();
    // A lone "-" has size 1 and is reported as an unexpected argument, while "-x" counts as an
    // unknown option. Only the first leftover is named.
    if (first.size() > 1 && first[0] == '-')
      err << program << ": " << first << ": unknown option (see --help)\n";
    else
      err << program << ": unexpected argument \"" << first << "\" (see --help)\n";
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace cli
