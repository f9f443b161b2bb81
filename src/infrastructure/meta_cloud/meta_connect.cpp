// Connecting an account: the phone number must be listed on the business account's first page.
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// Builds the label for the connected number from its trimmed fields. With both, "Acme" and "+1 555
// 0100" give "Acme · +1 555 0100", and a name that trims to empty gives the number alone. With one
// field, it gives that field; with neither, "Meta phone " followed by the id.
std::string identity_display(const meta::MetaPhoneNumber& number) {
  std::optional<std::string_view> name;
  std::optional<std::string_view> display;
  if (number.verified_name) name = trim_unicode(*number.verified_name);
  if (number.display_phone_number) display = trim_unicode(*number.display_phone_number);
  if (name && display) return name->empty() ? std::string(*display) : std::string(*name) + " \u00B7 " + std::string(*display);
  if (display) return std::string(*display);
  if (name) return std::string(*name);
  return "Meta phone " + number.id;
}

}  // namespace

Result<ConnectionOutcome> MetaCloudTransport::connect(std::string_view account_id) {
  LP_TRY(meta::StoredMetaCredentials creds, credentials(account_id));
  LP_TRY_STATUS(meta::check_meta_id(creds.waba_id, "WABA"));
  LP_TRY_STATUS(meta::check_meta_id(creds.phone_number_id, "phone-number"));
  LP_TRY_STATUS(meta::validate_graph_api_version(creds.graph_api_version));
  constexpr std::string_view kInvalid = "the Meta phone-number URL is invalid";
  // The id and version checks above run before any request, so a malformed stored value fails
  // without network traffic.
  LP_TRY(Url url, graph_.resolve(creds.graph_api_version + "/" + creds.waba_id + "/phone_numbers", kInvalid));
  // Only one page of up to 100 numbers is requested; a number listed beyond it is reported as not
  // belonging to the WABA.
  if (!url.append_query_pair("fields", "id,display_phone_number,verified_name,quality_rating") ||
      !url.append_query_pair("limit", "100")) {
    return fail(AppError::internal(std::string(kInvalid)));
  }
  LP_TRY(meta::PhoneNumberPage page, graph_.request<meta::PhoneNumberPage>(HttpMethod::kGet, url, creds.access_token));
  for (const auto& number : page.data) {
    if (number.id == creds.phone_number_id) {
      return ConnectionOutcome{std::string(kStateConnected), identity_display(number)};
    }
  }
  // Also reached when the page is empty.
  return fail(AppError::authentication_required("the phone-number ID does not belong to the supplied WABA"));
}

}  // namespace lumapost
