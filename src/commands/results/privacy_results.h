// Results of the app-lock commands.
#pragma once

#include "application/privacy/app_lock_session.h"
#include "commands/results/result_writer.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const SecurityStatus& s);

}  // namespace lumapost
