/*
 * Checks phone_digit_bits and phone_digit_sets against a reference written in plain SQL over
 * phone_digit_strings, whose rows give a digit string, a word (0 or 1) and a bit_value. A text's
 * bits in a word are the sum of the bit values of that word's strings that instr() finds in the
 * text. The C++ function and the SQL function of the same name must both match the reference. The
 * trigger tests then check that inserting, updating and deleting contact_identifiers keeps each
 * contact's four phone_digits columns equal to the reference. A temporary trigger counts contact
 * updates, so the tests can see when a phone trigger skips writing the contact.
 */
#include "infrastructure/database/phone_digit_bits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"
#include "support/migrated_connection.h"

namespace lumapost::db {
namespace {

using lumapost::testing::FakeClock;
using lumapost::testing::IsOk;
using lumapost::testing::MigratedConnection;

// The reference: the strings table tested against the text one string at a time.
constexpr char kSubstringBits[] =
    "SELECT coalesce(sum(CASE WHEN word = ?1 AND instr(?2, digits) > 0 THEN bit_value END), 0) "
    "FROM phone_digit_strings";

// Counts the updates of contact rows, in contact_updates.
constexpr char kCountContactUpdates[] = R"sql(
CREATE TEMP TABLE contact_updates (contact_id TEXT NOT NULL);
CREATE TEMP TRIGGER count_contact_updates AFTER UPDATE ON main.contacts
BEGIN INSERT INTO contact_updates (contact_id) VALUES (new.id); END;
)sql";

// Binds word as ?1 and text as ?2, then reads the first column of the first row. Returns -1 after
// recording the failure when the statement cannot be prepared.
std::int64_t int_of(Connection& c, std::string_view sql, int word, std::string_view text) {
  auto stmt = c.prepare(sql);
  EXPECT_TRUE(stmt.has_value());
  if (!stmt) return -1;
  stmt->bind(1, word).bind(2, text);
  EXPECT_THAT(stmt->step_row(), IsOk());
  return stmt->column_int64(0);
}

TEST(PhoneDigitBits, GivesTheBitsOfTheStringsTableForEveryText) {
  FakeClock clock;
  MigratedConnection db(clock);
  // Its digits sit far apart, 150 spaces in front and a run of 100 dashes between "98" and "7", so
  // strings must be found deep in a long text and must not join across the dashes.
  const std::string long_text = std::string(150, ' ') + "98" + std::string(100, '-') + "7";
  const std::vector<std::string> texts = {
      "", "+60 11-1000 0000", "+601110000000", "0", "9", "09", "90", "1a2", "12 34", "00000", "(03) 77",
      "+6011\xd9\xa3" "4",         // an Arabic-Indic digit is no digit
      "\xc3\xa9" "1\xc3\xa9" "2",  // digits between two-byte characters do not join
      "1234567890987654321", long_text};
  for (const std::string& text : texts) {
    for (int word : {0, 1}) {
      SCOPED_TRACE("'" + text + "' word " + std::to_string(word));
      // The C++ function takes the text first and the word second, while the SQL function takes
      // the word first; both must give the reference's value.
      const std::int64_t expected = int_of(*db, kSubstringBits, word, text);
      EXPECT_EQ(phone_digit_bits(text, word), expected);
      EXPECT_EQ(int_of(*db, "SELECT phone_digit_bits(?1, ?2)", word, text), expected);
    }
  }
}

TEST(PhoneDigitBits, JoinsNoStringAcrossTextsAndRefusesAWordOtherThanZeroOrOne) {
  FakeClock clock;
  MigratedConnection db(clock);
  // "12" spans the two texts only when they are one text.
  EXPECT_EQ(lumapost::testing::one(*db, "SELECT phone_digit_bits(0, '1', NULL, '2') = phone_digit_bits(0, '1 2')"), "1");
  // A space breaks a string as well: '1 2' lacks "12", so its bits differ from those of '12'.
  EXPECT_EQ(lumapost::testing::one(*db, "SELECT phone_digit_bits(0, '12') = phone_digit_bits(0, '1 2')"), "0");
  // A word with no text gives 0.
  EXPECT_EQ(lumapost::testing::one(*db, "SELECT phone_digit_bits(1)"), "0");
  // Word 2, a text '0' given in place of an integer word, and no arguments at all.
  for (const char* call : {"SELECT phone_digit_bits(2, '12')", "SELECT phone_digit_bits('0', '12')",
                           "SELECT phone_digit_bits()"}) {
    SCOPED_TRACE(call);
    auto stmt = db->prepare(call);
    ASSERT_TRUE(stmt.has_value());
    // Each of these prepares but fails when stepped, so the checks happen when the call runs.
    EXPECT_FALSE(stmt->step().has_value());
  }
}

// Each step leaves every contact's sets as the reference builds them from its phones, and a phone
// that brings no new string does not update its contact's row at all.
TEST(PhoneDigitTriggers, KeepTheSetsOfThePhonesAndSkipAPhoneThatAddsNothing) {
  FakeClock clock;
  MigratedConnection db(clock);
  // Installs the temporary counter before any contact is written.
  ASSERT_THAT(db->execute_script(kCountContactUpdates), IsOk());
  ASSERT_THAT(db->execute("INSERT INTO contacts (id, workspace_id, display_name, created_at, updated_at) VALUES "
                          "('c1', 'local', 'One', 1, 1), ('c2', 'local', 'Two', 1, 1)"),
              IsOk());
  struct Step {
    const char* sql;
    int contact_updates;  // -1: not counted
  };
  // p2's texts bring no new string, so c1 is not written; p3's "09" does bring one. An email never
  // touches the sets. The update and delete steps only compare sets; their update counts are not
  // checked.
  const Step steps[] = {
      {"INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, created_at) "
       "VALUES ('p1', 'c1', 'phone', '+60 11-2345 678', '+60112345678', 1)", 1},
      // Every string of these texts is already in c1's sets.
      {"INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, created_at) "
       "VALUES ('p2', 'c1', 'phone', '(011) 2345', '+6011234', 1)", 0},
      {"INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, created_at) "
       "VALUES ('p3', 'c1', 'phone', '09', '+609', 1)", 1},
      {"INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, created_at) "
       "VALUES ('e1', 'c1', 'email', '99@x.example', '99@x.example', 1)", 0},
      {"UPDATE contact_identifiers SET raw_value = '+44 7911' WHERE id = 'p1'", -1},
      {"UPDATE contact_identifiers SET contact_id = 'c2' WHERE id = 'p3'", -1},
      {"UPDATE contact_identifiers SET identifier_type = 'email' WHERE id = 'p2'", -1},
      {"DELETE FROM contact_identifiers WHERE id = 'p1'", -1},
  };
  // The four columns as the triggers left them, for both contacts.
  constexpr char kSets[] =
      "SELECT group_concat(id || ':' || phone_digits_any_lo || ',' || phone_digits_any_hi || ',' || "
      "phone_digits_normalized_lo || ',' || phone_digits_normalized_hi, ' ') FROM (SELECT id, "
      "phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi "
      "FROM contacts WHERE id IN ('c1', 'c2') ORDER BY id)";
  // Rebuilds the sets from scratch. For each contact and each digit string, any_hit is set when
  // some phone's raw or normalized text holds the string, and normalized_hit when a normalized
  // text does; bit values are summed per word. The LEFT JOIN keeps a contact with no phone at
  // zero, and identifiers other than phones are left out.
  constexpr char kReferenceSets[] =
      "SELECT group_concat(id || ':' || any_lo || ',' || any_hi || ',' || normalized_lo || ',' || normalized_hi, ' ') "
      "FROM (SELECT c.id, "
      "  coalesce(sum(CASE WHEN d.word = 0 AND s.any_hit THEN d.bit_value END), 0) AS any_lo, "
      "  coalesce(sum(CASE WHEN d.word = 1 AND s.any_hit THEN d.bit_value END), 0) AS any_hi, "
      "  coalesce(sum(CASE WHEN d.word = 0 AND s.normalized_hit THEN d.bit_value END), 0) AS normalized_lo, "
      "  coalesce(sum(CASE WHEN d.word = 1 AND s.normalized_hit THEN d.bit_value END), 0) AS normalized_hi "
      "FROM contacts c JOIN phone_digit_strings d LEFT JOIN (SELECT i.contact_id, x.digits, "
      "    max(instr(i.raw_value, x.digits) > 0 OR instr(i.normalized_value, x.digits) > 0) AS any_hit, "
      "    max(instr(i.normalized_value, x.digits) > 0) AS normalized_hit "
      "  FROM contact_identifiers i JOIN phone_digit_strings x WHERE i.identifier_type = 'phone' "
      "  GROUP BY i.contact_id, x.digits) s ON s.contact_id = c.id AND s.digits = d.digits "
      "WHERE c.id IN ('c1', 'c2') GROUP BY c.id ORDER BY c.id)";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.sql);
    // Emptying the counter first makes the count belong to this step alone.
    ASSERT_THAT(db->execute("DELETE FROM contact_updates"), IsOk());
    ASSERT_THAT(db->execute(step.sql), IsOk());
    // The sets must match the reference after every step, not just after the last one.
    EXPECT_EQ(lumapost::testing::one(*db, kSets), lumapost::testing::one(*db, kReferenceSets));
    if (step.contact_updates >= 0) {
      EXPECT_EQ(lumapost::testing::one(*db, "SELECT count(*) FROM contact_updates"),
                std::to_string(step.contact_updates));
    }
  }
  // Ensures the sets are not all zero at the end, where an empty result on both sides would make
  // every comparison pass.
  EXPECT_NE(lumapost::testing::one(*db, kSets), "c1:0,0,0,0 c2:0,0,0,0");
}

// A contact written with phone_digit_sets() of its one phone holds what the insert trigger gives
// a contact that had none, and the trigger then leaves it alone.
TEST(PhoneDigitSets, AreWhatThePhoneTriggerLeavesOnANewContact) {
  FakeClock clock;
  MigratedConnection db(clock);
  ASSERT_THAT(db->execute_script(kCountContactUpdates), IsOk());
  struct Phone {
    const char* raw;
    const char* normalized;
  };
  // Strings only the raw text holds (the local "0" prefix, "-1"), digits past a word's first
  // string, a raw text with no digit at all.
  const Phone phones[] = {{"011-2345 6789", "+60112345678"}, {"+60112345678", "+60112345678"},
                          {"(03) 9988", "+6039988"},          {"99 88 77", "+998877"},
                          {"call me", "+6012"},                {"", ""}};
  constexpr char kInsertContact[] =
      "INSERT INTO contacts (id, workspace_id, display_name, created_at, updated_at, phone_digits_any_lo, "
      "phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) "
      "VALUES (?1, 'local', 'Someone', 1, 1, ?2, ?3, ?4, ?5)";
  constexpr char kInsertPhone[] =
      "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, created_at) "
      "VALUES (?1 || '-phone', ?1, 'phone', ?2, ?3, 1)";
  constexpr char kSets[] =
      "SELECT phone_digits_any_lo || ',' || phone_digits_any_hi || ',' || phone_digits_normalized_lo || ',' || "
      "phone_digits_normalized_hi FROM contacts WHERE id = ?1";
  // Each phone gets two contacts: t<n> starts with zero columns and is filled by the trigger,
  // while g<n> starts with phone_digit_sets' result.
  int n = 0;
  for (const Phone& phone : phones) {
    SCOPED_TRACE(std::string(phone.raw) + " / " + phone.normalized);
    const std::string by_trigger = "t" + std::to_string(n);
    const std::string given = "g" + std::to_string(n++);
    // Computed in C++ from the same raw and normalized texts that the phone insert below writes.
    const PhoneDigitSets sets = phone_digit_sets(phone.raw, phone.normalized);
    for (const std::string& id : {by_trigger, given}) {
      auto contact = db->prepare(kInsertContact);
      ASSERT_TRUE(contact.has_value());
      // Only the given contact receives the computed sets; the trigger contact starts at zero.
      const bool set = id == given;
      contact->bind(1, id).bind(2, set ? sets.any_lo : 0).bind(3, set ? sets.any_hi : 0);
      contact->bind(4, set ? sets.normalized_lo : 0).bind(5, set ? sets.normalized_hi : 0);
      ASSERT_THAT(contact->run(), IsOk());
      // Cleared after the contact insert, so the count covers only the phone insert's effect.
      ASSERT_THAT(db->execute("DELETE FROM contact_updates"), IsOk());
      auto insert = db->prepare(kInsertPhone);
      ASSERT_TRUE(insert.has_value());
      insert->bind(1, id).bind(2, phone.raw).bind(3, phone.normalized);
      ASSERT_THAT(insert->run(), IsOk());
      // The given contact already holds every string of its phone, so the trigger must not write
      // its row.
      if (set) {
        EXPECT_EQ(lumapost::testing::one(*db, "SELECT count(*) FROM contact_updates"), "0");
      }
    }
    std::string sets_of[2];
    for (int i = 0; i < 2; ++i) {
      auto read = db->prepare(kSets);
      ASSERT_TRUE(read.has_value());
      read->bind(1, i == 0 ? by_trigger : given);
      ASSERT_THAT(read->step_row(), IsOk());
      sets_of[i] = read->column_text(0);
    }
    // The computed sets must equal what the trigger built for a contact that started with none.
    EXPECT_EQ(sets_of[1], sets_of[0]);
  }
}

}  // namespace
}  // namespace lumapost::db
