-- Contact search by one or two digits: such a short text matches a large share of the phones, and
-- no index can seek a substring that short, so every phone row was tested and the matching
-- contacts gathered for each keystroke. Each contact now keeps which one- and two-digit strings
-- its phone texts contain, as bits beside its listing columns: the search tests one bit of the
-- listing index instead of the phone rows. The "any" sets cover the texts as entered and
-- normalised, the "normalized" sets the normalised texts alone (a search with other characters
-- tests the digits against the normalised text only). Each set is split over two integers of 55
-- bits ("lo" for strings 0 to 54, "hi" for 55 to 109) so that no bit reaches the sign.

-- The 110 strings and their bits: "0" to "9" are 0 to 9, "00" to "99" are 10 to 109.
CREATE TABLE phone_digit_strings (
  digits TEXT PRIMARY KEY,
  word INTEGER NOT NULL CHECK (word IN (0, 1)),
  bit_value INTEGER NOT NULL
) WITHOUT ROWID;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 109)
INSERT INTO phone_digit_strings (digits, word, bit_value)
SELECT CASE WHEN i < 10 THEN CAST(i AS TEXT) ELSE printf('%02d', i - 10) END, i / 55, 1 << (i % 55) FROM n;

ALTER TABLE contacts ADD COLUMN phone_digits_any_lo INTEGER NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN phone_digits_any_hi INTEGER NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN phone_digits_normalized_lo INTEGER NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN phone_digits_normalized_hi INTEGER NOT NULL DEFAULT 0;

-- Existing phones are added one row at a time, as the insert trigger below adds a new one: a
-- staging table's own trigger does it, as a migration has no loop of its own.
CREATE TABLE phone_digit_backfill (contact_id TEXT NOT NULL, raw_value TEXT NOT NULL, normalized_value TEXT NOT NULL);
CREATE TRIGGER phone_digit_backfill_insert AFTER INSERT ON phone_digit_backfill
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
    SELECT contacts.phone_digits_any_lo | coalesce(sum(CASE WHEN d.word = 0 AND (instr(new.raw_value, d.digits) > 0 OR instr(new.normalized_value, d.digits) > 0) THEN d.bit_value END), 0),
           contacts.phone_digits_any_hi | coalesce(sum(CASE WHEN d.word = 1 AND (instr(new.raw_value, d.digits) > 0 OR instr(new.normalized_value, d.digits) > 0) THEN d.bit_value END), 0),
           contacts.phone_digits_normalized_lo | coalesce(sum(CASE WHEN d.word = 0 AND instr(new.normalized_value, d.digits) > 0 THEN d.bit_value END), 0),
           contacts.phone_digits_normalized_hi | coalesce(sum(CASE WHEN d.word = 1 AND instr(new.normalized_value, d.digits) > 0 THEN d.bit_value END), 0)
    FROM phone_digit_strings d)
  WHERE id = new.contact_id;
END;
INSERT INTO phone_digit_backfill (contact_id, raw_value, normalized_value)
SELECT contact_id, raw_value, normalized_value FROM contact_identifiers WHERE identifier_type = 'phone' ORDER BY contact_id;
DROP TABLE phone_digit_backfill;

-- A new phone adds its strings; a changed, moved or removed one has its contact's sets made again
-- from the phones it still has.
CREATE TRIGGER contact_identifiers_digits_insert AFTER INSERT ON contact_identifiers
WHEN new.identifier_type = 'phone'
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
    SELECT contacts.phone_digits_any_lo | coalesce(sum(CASE WHEN d.word = 0 AND (instr(new.raw_value, d.digits) > 0 OR instr(new.normalized_value, d.digits) > 0) THEN d.bit_value END), 0),
           contacts.phone_digits_any_hi | coalesce(sum(CASE WHEN d.word = 1 AND (instr(new.raw_value, d.digits) > 0 OR instr(new.normalized_value, d.digits) > 0) THEN d.bit_value END), 0),
           contacts.phone_digits_normalized_lo | coalesce(sum(CASE WHEN d.word = 0 AND instr(new.normalized_value, d.digits) > 0 THEN d.bit_value END), 0),
           contacts.phone_digits_normalized_hi | coalesce(sum(CASE WHEN d.word = 1 AND instr(new.normalized_value, d.digits) > 0 THEN d.bit_value END), 0)
    FROM phone_digit_strings d)
  WHERE id = new.contact_id;
END;
CREATE TRIGGER contact_identifiers_digits_update AFTER UPDATE OF contact_id, identifier_type, raw_value, normalized_value ON contact_identifiers
WHEN old.contact_id IS NOT new.contact_id OR old.identifier_type IS NOT new.identifier_type
  OR old.raw_value IS NOT new.raw_value OR old.normalized_value IS NOT new.normalized_value
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
    SELECT coalesce(sum(CASE WHEN s.word = 0 AND s.any_hit THEN s.bit_value END), 0),
           coalesce(sum(CASE WHEN s.word = 1 AND s.any_hit THEN s.bit_value END), 0),
           coalesce(sum(CASE WHEN s.word = 0 AND s.normalized_hit THEN s.bit_value END), 0),
           coalesce(sum(CASE WHEN s.word = 1 AND s.normalized_hit THEN s.bit_value END), 0)
    FROM (SELECT d.word, d.bit_value,
                 max(instr(i.raw_value, d.digits) > 0 OR instr(i.normalized_value, d.digits) > 0) AS any_hit,
                 max(instr(i.normalized_value, d.digits) > 0) AS normalized_hit
          FROM contact_identifiers i JOIN phone_digit_strings d
          WHERE i.contact_id = contacts.id AND i.identifier_type = 'phone' GROUP BY d.digits) s)
  WHERE id IN (old.contact_id, new.contact_id);
END;
CREATE TRIGGER contact_identifiers_digits_delete AFTER DELETE ON contact_identifiers
WHEN old.identifier_type = 'phone'
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
    SELECT coalesce(sum(CASE WHEN s.word = 0 AND s.any_hit THEN s.bit_value END), 0),
           coalesce(sum(CASE WHEN s.word = 1 AND s.any_hit THEN s.bit_value END), 0),
           coalesce(sum(CASE WHEN s.word = 0 AND s.normalized_hit THEN s.bit_value END), 0),
           coalesce(sum(CASE WHEN s.word = 1 AND s.normalized_hit THEN s.bit_value END), 0)
    FROM (SELECT d.word, d.bit_value,
                 max(instr(i.raw_value, d.digits) > 0 OR instr(i.normalized_value, d.digits) > 0) AS any_hit,
                 max(instr(i.normalized_value, d.digits) > 0) AS normalized_hit
          FROM contact_identifiers i JOIN phone_digit_strings d
          WHERE i.contact_id = contacts.id AND i.identifier_type = 'phone' GROUP BY d.digits) s)
  WHERE id = old.contact_id;
END;

-- The listing index gains the sets, so a count or a sparse page of such a search reads the index
-- alone.
DROP INDEX idx_contacts_listing_filters;
CREATE INDEX idx_contacts_listing_filters ON contacts (workspace_id, deleted_at, archived_at, consent_state, country_code, source_id, id, phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi);
