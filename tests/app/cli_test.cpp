/*
 * Checks parse_cli on argument lists, covering each mode with its options read into CliOptions and
 * every malformed list answered with the error string instead.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumapost {
namespace {

// Prepends a program name so the list has the shape of argv, whose first entry is the program;
// args owns the pointer array for the whole call.
std::variant<CliOptions, std::string> parse(std::vector<const char*> args) {
  args.insert(args.begin(), "lumapost");
  return parse_cli(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsTheModesAndTheirOptions) {
  auto headless = std::get<CliOptions>(parse({"--headless", "--data-dir", "/tmp/d", "--port", "8123"}));
  EXPECT_EQ(headless.mode, CliOptions::Mode::kHeadless);
  EXPECT_EQ(headless.data_dir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(headless.port, 8123);

  // The --data-dir=/x form is accepted as well as the two-word form, and the JSON argument follows
  // the command name by position.
  auto invoke = std::get<CliOptions>(parse({"--invoke", "list_jobs", "{\"query\":{}}", "--data-dir=/x"}));
  EXPECT_EQ(invoke.mode, CliOptions::Mode::kInvoke);
  EXPECT_EQ(invoke.invoke_name, "list_jobs");
  EXPECT_EQ(invoke.invoke_args, "{\"query\":{}}");
  EXPECT_EQ(invoke.data_dir, std::filesystem::path("/x"));

  // With no JSON argument after the command name, invoke_args defaults to "{}"; an empty list
  // selects the desktop mode.
  auto no_args = std::get<CliOptions>(parse({"--invoke", "database_health", "--data-dir", "/x"}));
  EXPECT_EQ(no_args.invoke_args, "{}");
  EXPECT_EQ(std::get<CliOptions>(parse({})).mode, CliOptions::Mode::kDesktop);
}

TEST(CommandLine, RefusesMalformedOptions) {
  // Each list must yield the string alternative: ports above 65535, negative or with trailing
  // letters, options missing their value, an unknown option, two modes at once, and an empty
  // --data-dir= value.
  const std::vector<std::vector<const char*>> bad = {
      {"--port", "65536"}, {"--port", "-1"}, {"--port", "80x"}, {"--port"},      {"--data-dir"},
      {"--invoke"},        {"--frobnicate"}, {"--headless", "--invoke", "x"},    {"--data-dir="},
  };
  // args[0] names the failing case in the message; every list here has at least one entry.
  for (const auto& args : bad) EXPECT_TRUE(std::holds_alternative<std::string>(parse(args))) << args[0];
}

}  // namespace
}  // namespace lumapost
