/*
 * Tests saving, listing, deactivating, restoring and deleting contact custom field definitions
 * against the migrated database. The fixture adds a save helper that records a failure and hands
 * back an empty definition. Each test checks the returned definitions and then the audit event
 * types in write order. The cases cover trimming, list order, key, label, type and option rules,
 * and the confirmation flag the destructive steps need.
 */
#include "application/contacts/custom_fields.h"

#include <gtest/gtest.h>

#include "application/contacts/contacts_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::contact_input;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;

class ContactCustomFields : public ::lumapost::testing::ContactsDbTest {
 protected:
  // Unlike the raw call, this helper expects success, so refused inputs are tested by calling
  // save_contact_custom_field directly.
  CustomFieldDefinition save(SaveCustomFieldDefinitionInput input) {
    auto saved = save_contact_custom_field(*db_, input, clock_);
    EXPECT_THAT(saved, IsOk());
    return saved ? *saved : CustomFieldDefinition{};
  }
};

TEST_F(ContactCustomFields, CreateUpdateAndListInOrder) {
  const auto b = save({std::nullopt, "birthday_2", "beta", "date", {"ignored"}, 1});
  // The blanks around the label and each option are trimmed before storing, as the next two checks
  // show.
  const auto a = save({std::nullopt, "tier", " Alpha ", "single_select", {" gold ", "silver"}, 1});
  const auto c = save({std::nullopt, "first", "Zed", "text", {}, 0});
  EXPECT_EQ(a.label, "Alpha");
  EXPECT_EQ(a.options, (std::vector<std::string>{"gold", "silver"}));
  EXPECT_EQ(b.options, std::vector<std::string>{});
  auto listed = list_contact_custom_fields(*db_, false);
  ASSERT_THAT(listed, IsOk());
  // c has trailing number 0 and comes first. a comes before b although b was saved first, so the
  // list is not in save order.
  EXPECT_EQ(*listed, (std::vector<CustomFieldDefinition>{c, a, b}));

  // Saving with an existing id changes the key in place and keeps the same id. The option list may
  // also shrink.
  const auto renamed = save({a.id, "level", "Level", "single_select", {"gold"}, 5});
  EXPECT_EQ(renamed.field_key, "level");
  EXPECT_EQ(renamed.id, a.id);
  // A field's type is fixed once saved.
  EXPECT_THAT(save_contact_custom_field(*db_, {a.id, "level", "Level", "text", {}, 5}, clock_),
              IsError(ErrorKind::kValidation, "custom field type cannot change"));
  // An id that does not exist is not found rather than created.
  EXPECT_THAT(save_contact_custom_field(*db_, {"missing", "x", "X", "text", {}, 0}, clock_),
              IsErrorKind(ErrorKind::kNotFound));
  // There are four successful saves (three creates and one rename), so there are four events; the
  // refused saves wrote none.
  EXPECT_EQ(audit_types(), std::vector<std::string>(4, "contact_custom_field.saved"));
}

TEST_F(ContactCustomFields, RefusesBadDefinitions) {
  save({std::nullopt, "tier", "Tier", "text", {}, 0});
  const std::pair<SaveCustomFieldDefinitionInput, AppError> cases[] = {
      {{std::nullopt, "tier", "Other", "text", {}, 0}, AppError::conflict("custom field key already exists")},
      {{std::nullopt, "Tier", "T", "text", {}, 0}, AppError::validation("invalid custom field key")},
      {{std::nullopt, "", "T", "text", {}, 0}, AppError::validation("invalid custom field key")},
      {{std::nullopt, std::string(41, 'k'), "T", "text", {}, 0}, AppError::validation("invalid custom field key")},
      {{std::nullopt, "k", "  ", "text", {}, 0}, AppError::validation("invalid custom field label")},
      {{std::nullopt, "k", "K", "email", {}, 0}, AppError::validation("invalid custom field type")},
      {{std::nullopt, "k", "K", "multi_select", {}, 0}, AppError::validation("select fields need at least one option")},
      {{std::nullopt, "k", "K", "single_select", {"a", " "}, 0}, AppError::validation("invalid custom field option")},
  };
  for (const auto& [input, error] : cases) {
    const auto saved = save_contact_custom_field(*db_, input, clock_);
    // error() is read only after the ASSERT has shown there is no value.
    ASSERT_FALSE(saved.has_value()) << input.field_key;
    EXPECT_EQ(saved.error(), error) << input.field_key;
  }
  // Exactly 40 characters is the longest key accepted.
  EXPECT_THAT(save_contact_custom_field(*db_, {std::nullopt, std::string(40, 'k'), "T", "text", {}, 0}, clock_),
              IsOk());
}

TEST_F(ContactCustomFields, DeactivateRestoreAndDeleteWithConfirmation) {
  const auto field = save({std::nullopt, "nickname", "Nickname", "text", {}, 0});
  auto input = contact_input("Ana", "Lim");
  // Each pair is a definition id and the value to store for this contact.
  input.custom_fields = {{field.id, "Nana"}};
  create(input);

  // Deactivation without confirmation is refused.
  EXPECT_THAT(deactivate_contact_custom_field(*db_, {field.id, false}, clock_),
              IsError(ErrorKind::kValidation, "confirmation is required"));
  ASSERT_THAT(deactivate_contact_custom_field(*db_, {field.id, true}, clock_), IsOk());
  // The flag chooses whether inactive definitions are listed: false hides the deactivated one and
  // true shows it.
  EXPECT_EQ(list_contact_custom_fields(*db_, false)->size(), 0u);
  ASSERT_EQ(list_contact_custom_fields(*db_, true)->size(), 1u);
  EXPECT_FALSE(list_contact_custom_fields(*db_, true)->front().is_active);
  // Restoring needs no confirmation.
  ASSERT_THAT(restore_contact_custom_field(*db_, {field.id, false}, clock_), IsOk());
  EXPECT_EQ(list_contact_custom_fields(*db_, false)->size(), 1u);

  EXPECT_THAT(permanently_delete_contact_custom_field(*db_, {field.id, false}, clock_),
              IsError(ErrorKind::kValidation, "confirmation is required"));
  ASSERT_THAT(permanently_delete_contact_custom_field(*db_, {field.id, true}, clock_), IsOk());
  // Deleting the definition also removed the value stored for Ana.
  EXPECT_EQ(column("SELECT count(*) FROM contact_custom_field_values"), std::vector<std::string>{"0"});
  // After a permanent delete the definition is gone, so restore finds nothing.
  EXPECT_THAT(restore_contact_custom_field(*db_, {field.id, false}, clock_), IsErrorKind(ErrorKind::kNotFound));
  // The contact.created event sits between the save and the lifecycle events because Ana was
  // created after the field.
  EXPECT_EQ(audit_types(), (std::vector<std::string>{"contact_custom_field.saved", "contact.created",
                                                     "contact_custom_field.deactivated",
                                                     "contact_custom_field.restored", "contact_custom_field.deleted"}));
}

}  // namespace
}  // namespace lumapost::contacts
