// JSON forms of the sending-health records (see sending_health_records.h). Pure functions.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "application/sending_health/sending_health_records.h"

namespace lumapost {

nlohmann::ordered_json sending_health_assessment_json(const SendingHealthAssessment& assessment);
nlohmann::ordered_json sending_health_assessments_json(const std::vector<SendingHealthAssessment>& assessments);

}  // namespace lumapost
