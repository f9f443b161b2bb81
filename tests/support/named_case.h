// A case of a parameterised test that carries its own name, so ctest lists `Table/Suite.Test/Name`
// and a failure prints the name instead of the case's bytes.
//
//   struct PhoneCase : NamedCase<PhoneCase> { const char* input; const char* expected; };
//   INSTANTIATE_TEST_SUITE_P(Table, NormalizePhone, ::testing::Values(PhoneCase{"Spaces", " +60 1", "+601"}),
//                            CaseName());
//
// The base is an aggregate with the name first, so case tables keep writing `Case{"Name", ...}`.
// It takes the case type as its parameter so that PrintTo is an exact match for the case and wins
// over GoogleTest's own byte printer.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace lumapost::testing {

template <typename Case>
struct NamedCase {
  // CamelCase, unique within the table: it becomes the last part of the test's name.
  const char* name;

  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// The name generator for INSTANTIATE_TEST_SUITE_P over NamedCase cases.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace lumapost::testing
