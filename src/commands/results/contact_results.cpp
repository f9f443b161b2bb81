/*
 * Writes contact records, their custom values and field definitions key by key. It also carries
 * the contacts module's page, bulk and export results over onto the shared result records. Stored
 * custom values, held as nlohmann::json, go through write_json_value, which walks them recursively
 * and re-emits each kind through the JsonWriter.
 */
#include "commands/results/contact_results.h"

namespace lumapost::contacts {

void write_json(json::JsonWriter& w, const ContactCustomValueInput& v) {
  // The value is stored JSON of any kind, so write_json_value writes it rather than a typed value
  // call.
  w.begin_object().key("fieldDefinitionId").value(v.field_definition_id).key("value");
  write_json_value(w, v.value);
  w.end_object();
}

void write_json(json::JsonWriter& w, const ContactRecord& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("firstName").value(r.first_name)
      .key("lastName").value(r.last_name)
      .key("displayName").value(r.display_name)
      .key("displayNameCustom").value(r.display_name_custom)
      .key("company").value(r.company)
      .key("jobTitle").value(r.job_title)
      .key("email").value(r.email)
      .key("phone").value(r.phone)
      .key("address").value(r.address)
      .key("postalCode").value(r.postal_code)
      .key("countryName").value(r.country_name)
      .key("countryCode").value(r.country_code)
      .key("sourceId").value(r.source_id)
      .key("preferredLanguage").value(r.preferred_language)
      .key("languageCode").value(r.language_code)
      .key("birthday").value(r.birthday)
      .key("customerType").value(r.customer_type)
      .key("lifetimeValueMinor").value(r.lifetime_value_minor)
      .key("currencyCode").value(r.currency_code)
      .key("taxNumber").value(r.tax_number)
      .key("notes").value(r.notes)
      .key("consentState").value(r.consent_state)
      .key("customFields");
  // Qualified so that the lumapost writers handle the custom-field and tag lists; inside this
  // namespace, unqualified lookup would stop at the contacts overloads.
  lumapost::write_json(w, r.custom_fields);
  w.key("sourceName").value(r.source_name).key("tags");
  lumapost::write_json(w, r.tags);
  w.key("lifecycleState").value(r.lifecycle_state)
      .key("isIncomplete").value(r.is_incomplete)
      .key("countryCallingCode").value(r.country_calling_code)
      .key("createdAt").value(r.created_at)
      .key("updatedAt").value(r.updated_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const CustomFieldDefinition& d) {
  w.begin_object()
      .key("id").value(d.id)
      .key("fieldKey").value(d.field_key)
      .key("label").value(d.label)
      .key("fieldType").value(d.field_type)
      .key("options");
  lumapost::write_json(w, d.options);
  w.key("sortOrder").value(d.sort_order).key("isActive").value(d.is_active).end_object();
}

}  // namespace lumapost::contacts

namespace lumapost {

void write_json_value(json::JsonWriter& w, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: w.value(value.get<bool>()); return;
    case nlohmann::json::value_t::number_integer: w.value(value.get<std::int64_t>()); return;
    // Unsigned numbers get their own case so that values above the int64 range are not wrapped.
    case nlohmann::json::value_t::number_unsigned: w.value(value.get<std::uint64_t>()); return;
    case nlohmann::json::value_t::number_float: w.value(value.get<double>()); return;
    case nlohmann::json::value_t::string: w.value(value.get_ref<const std::string&>()); return;
    case nlohmann::json::value_t::array:
      w.begin_array();
      // Recurses once per element, so the nesting depth follows the stored value.
      for (const auto& element : value) write_json_value(w, element);
      w.end_array();
      return;
    case nlohmann::json::value_t::object:
      w.begin_object();
      // nlohmann::json keeps object members in a std::map, so keys come out sorted rather than in
      // insertion order.
      for (const auto& [name, member] : value.items()) {
        w.key(name);
        write_json_value(w, member);
      }
      w.end_object();
      return;
    default: w.null(); return;  // null, and the binary and discarded kinds stored JSON never holds
  }
}

// Takes the page by value and moves its rows across; page, pageSize and total are copied as they
// are.
ContactPage<contacts::ContactRecord> to_result(contacts::ContactPage page) {
  return {std::move(page.data), page.page, page.page_size, page.total};
}

BulkContactActionResult to_result(const contacts::BulkContactActionResult& result) { return {result.affected}; }

// Moves the file name and copies the row count and the cancelled flag unchanged.
FileSaveResult to_result(contacts::FileSaveResult result) {
  return {std::move(result.file_name), result.rows, result.cancelled};
}

}  // namespace lumapost
