// Command lines of the three programs: one parser library, whole-number options read as 64-bit
// decimals and range-checked, files named by options tested up front, one line per error.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

namespace cli {

constexpr int kExitUsage = 2;  // the command line was refused

// A whole decimal number in [lo, hi] ("+" and leading zeros allowed, no hex, no octal, no
// fraction); nullopt for anything else, a value out of 64-bit range included.
std::optional<std::int64_t> parseInt(const std::string& text, std::int64_t lo, std::int64_t hi);

// Adds "--name N": a whole number in [lo, hi] written into `out`. A refused value is one line,
// "--name: "abc" is not a whole number from 1 to 99".
CLI::Option* addInt(CLI::App& app, const std::string& name, std::int64_t& out, std::int64_t lo,
                    std::int64_t hi, const std::string& description);
CLI::Option* addInt(CLI::App& app, const std::string& name, std::optional<std::int64_t>& out,
                    std::int64_t lo, std::int64_t hi, const std::string& description);
CLI::Option* addInt(CLI::App& app, const std::string& name, int& out, int lo, int hi,
                    const std::string& description);

// Adds "--name X": a finite decimal number in [lo, hi] ("nan", "inf" and "0x1p3" refused).
CLI::Option* addNumber(CLI::App& app, const std::string& name, double& out, double lo, double hi,
                       const std::string& description);

// Adds "--name FILE": a file that must exist and be a regular file when the option is given.
CLI::Option* addFile(CLI::App& app, const std::string& name, std::optional<std::string>& out,
                     const std::string& description);

// Parses the command line. Help goes to `out` and gives exit code 0; a refused command line is
// one line "program: message" on `err` and exit code 2. nullopt: parsed, go on.
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err);

}  // namespace cli
