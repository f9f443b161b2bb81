// An EnvironmentLookup over a fixed table, so tests never change the process environment.
#pragma once

#include <map>
#include <string>

#include "platform/data_folders.h"

namespace lumapost::testing {

inline EnvironmentLookup fake_environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace lumapost::testing
