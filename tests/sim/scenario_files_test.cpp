// Runs every scenario under tests/scenarios through the runner in-process and checks the facts
// its expectation file lists against the output (JSON pointers into the printed object).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim/runner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path scenarioDir() {
  return fs::path(MATCHFIRE_SOURCE_DIR) / "tests" / "scenarios";
}

// The error_code overload turns a missing folder into an empty list instead of an exception, so
// TheFolderHoldsScenarios reports it as an ordinary failure. Expectation files also end in .json,
// hence the second test: "a.json" gives "a", while "a.expect.json" is skipped.
std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scenarioDir(), ec)) {
    const std::string f = e.path().filename().string();
    if (e.path().extension() == ".json" && f.find(".expect.") == std::string::npos)
      names.push_back(e.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the test order the same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

// One checked fact: {"path": "/dumps/final/board/moveCount", "<op>": value}. Returns the
// failure text, empty when the fact holds.
std::string check(const json& out, const json& fact) {
  const std::string path = fact.value("path", "");
  // An empty path points at the whole output; any other must start with "/", or the constructor
  // throws.
  const json::json_pointer ptr(path);
  const bool present = out.contains(ptr);
  // Handled before the presence check below, since here a missing value can be the wanted result.
  // With "absent": true and no value, present and !want are both false, so the fact holds;
  // "absent": false demands presence.
  if (fact.contains("absent")) {
    const bool want = fact["absent"].get<bool>();
    return present == !want ? "" : path + (want ? " is present" : " is absent");
  }
  if (!present) return path + " is absent";
  const json& v = out.at(ptr);
  // The first operator found in this order decides and the rest are ignored, so a range takes two
  // facts, one with atLeast and one with atMost.
  if (fact.contains("equals"))
    return v == fact["equals"] ? "" : path + " is " + v.dump() + ", not " + fact["equals"].dump();
  if (fact.contains("notEquals")) return v != fact["notEquals"] ? "" : path + " is " + v.dump();
  // For json, size() is 1 for a string or number and 0 for null, so this is useful on arrays and
  // objects.
  if (fact.contains("size"))
    return v.size() == fact["size"].get<std::size_t>()
               ? ""
               : path + " holds " + std::to_string(v.size()) + " entries, not " +
                     fact["size"].dump();
  // Strings match on a substring, arrays on one whole equal element.
  if (fact.contains("contains")) {
    const json& want = fact["contains"];
    if (v.is_string() && want.is_string())
      return v.get<std::string>().find(want.get<std::string>()) != std::string::npos
                 ? ""
                 : path + " " + v.dump() + " does not contain " + want.dump();
    if (v.is_array())
      return std::find(v.begin(), v.end(), want) != v.end()
                 ? ""
                 : path + " " + v.dump() + " does not contain " + want.dump();
    return path + " is neither a list nor a string";
  }
  if (fact.contains("atLeast"))
    return v.is_number() && v.get<double>() >= fact["atLeast"].get<double>()
               ? ""
               : path + " is " + v.dump() + ", below " + fact["atLeast"].dump();
  if (fact.contains("atMost"))
    return v.is_number() && v.get<double>() <= fact["atMost"].get<double>()
               ? ""
               : path + " is " + v.dump() + ", above " + fact["atMost"].dump();
  // A misspelt operator fails the test instead of passing unnoticed.
  return "unknown check " + fact.dump();
}

class ScenarioFile : public testing::TestWithParam<std::string> {};

TEST_P(ScenarioFile, DumpHoldsItsExpectations) {
  const fs::path file = scenarioDir() / (GetParam() + ".json");
  const fs::path expectFile = scenarioDir() / (GetParam() + ".expect.json");
  std::ifstream in(expectFile);
  ASSERT_TRUE(in) << "every scenario needs its expectation file " << expectFile;
  const json facts = json::parse(in);
  ASSERT_TRUE(facts.is_array());
  // An empty list would pass without checking anything.
  ASSERT_FALSE(facts.empty());

  std::ostringstream out, err;
  ASSERT_EQ(mf::sim::runScenario(file.string(), out, err), mf::sim::kExitRan) << err.str();
  EXPECT_EQ(err.str(), "");
  const json result = json::parse(out.str());
  // Failures don't stop the loop, so one run reports every fact that doesn't hold.
  for (const auto& fact : facts) {
    const std::string failure = check(result, fact);
    EXPECT_EQ(failure, "") << "in " << file.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioFile, testing::ValuesIn(scenarioNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores: "a-b"
                           // becomes "a_b". Scenario names must still differ after this, as
                           // duplicate test names are refused.
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// With no files found, the suite above would have no cases to fail.
TEST(ScenarioFiles, TheFolderHoldsScenarios) {
  EXPECT_GE(scenarioNames().size(), 10u);
}

}  // namespace
