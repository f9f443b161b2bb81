-- Cheaper triggers for rows written in bulk (a contact import writes 100,000 at a time).

-- The phone digit sets are computed by phone_digit_bits(), one pass over each text, instead of 110
-- substring tests per text (about 70 us per phone written). The stored bits are the same. A phone
-- that adds no new bit leaves its contact alone: every update of these columns rewrites the
-- listing index entry.
DROP TRIGGER contact_identifiers_digits_insert;
CREATE TRIGGER contact_identifiers_digits_insert AFTER INSERT ON contact_identifiers
WHEN new.identifier_type = 'phone'
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
      phone_digits_any_lo | phone_digit_bits(0, new.raw_value, new.normalized_value),
      phone_digits_any_hi | phone_digit_bits(1, new.raw_value, new.normalized_value),
      phone_digits_normalized_lo | phone_digit_bits(0, new.normalized_value),
      phone_digits_normalized_hi | phone_digit_bits(1, new.normalized_value))
  WHERE id = new.contact_id
    AND (phone_digits_any_lo | phone_digit_bits(0, new.raw_value, new.normalized_value) <> phone_digits_any_lo
      OR phone_digits_any_hi | phone_digit_bits(1, new.raw_value, new.normalized_value) <> phone_digits_any_hi
      OR phone_digits_normalized_lo | phone_digit_bits(0, new.normalized_value) <> phone_digits_normalized_lo
      OR phone_digits_normalized_hi | phone_digit_bits(1, new.normalized_value) <> phone_digits_normalized_hi);
END;

-- A changed, moved or removed phone has its contact's sets made again from the phones it still
-- has, passed as one text joined by spaces (no string spans a space).
DROP TRIGGER contact_identifiers_digits_update;
CREATE TRIGGER contact_identifiers_digits_update AFTER UPDATE OF contact_id, identifier_type, raw_value, normalized_value ON contact_identifiers
WHEN old.contact_id IS NOT new.contact_id OR old.identifier_type IS NOT new.identifier_type
  OR old.raw_value IS NOT new.raw_value OR old.normalized_value IS NOT new.normalized_value
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
    SELECT phone_digit_bits(0, group_concat(i.raw_value || ' ' || i.normalized_value, ' ')),
           phone_digit_bits(1, group_concat(i.raw_value || ' ' || i.normalized_value, ' ')),
           phone_digit_bits(0, group_concat(i.normalized_value, ' ')),
           phone_digit_bits(1, group_concat(i.normalized_value, ' '))
    FROM contact_identifiers i WHERE i.contact_id = contacts.id AND i.identifier_type = 'phone')
  WHERE id IN (old.contact_id, new.contact_id);
END;
DROP TRIGGER contact_identifiers_digits_delete;
CREATE TRIGGER contact_identifiers_digits_delete AFTER DELETE ON contact_identifiers
WHEN old.identifier_type = 'phone'
BEGIN
  UPDATE contacts SET (phone_digits_any_lo, phone_digits_any_hi, phone_digits_normalized_lo, phone_digits_normalized_hi) = (
    SELECT phone_digit_bits(0, group_concat(i.raw_value || ' ' || i.normalized_value, ' ')),
           phone_digit_bits(1, group_concat(i.raw_value || ' ' || i.normalized_value, ' ')),
           phone_digit_bits(0, group_concat(i.normalized_value, ' ')),
           phone_digit_bits(1, group_concat(i.normalized_value, ' '))
    FROM contact_identifiers i WHERE i.contact_id = contacts.id AND i.identifier_type = 'phone')
  WHERE id = old.contact_id;
END;

-- The audit writer now inserts each row with its category, by the same rules: the trigger only
-- mends a row whose category differs from what they give, instead of updating every new row again.
DROP TRIGGER audit_events_classify_insert;
CREATE TRIGGER audit_events_classify_insert AFTER INSERT ON audit_events
WHEN new.event_category IS NOT (CASE
    WHEN new.entity_type IN ('campaign', 'campaign_recipient', 'campaign_variant') OR new.event_type LIKE 'campaign.%' OR new.event_type LIKE 'variant.%' THEN 'campaign'
    WHEN new.entity_type IN ('contact', 'contact_custom_field', 'contact_import', 'lead_source') OR new.event_type LIKE 'contact.%' OR new.event_type LIKE 'contact_import.%' OR new.event_type LIKE 'lead_capture.%' THEN 'contact'
    WHEN new.entity_type IN ('consent', 'suppression') OR new.event_type LIKE 'consent.%' OR new.event_type LIKE 'suppression.%' OR new.event_type LIKE 'opt_out.%' THEN 'consent'
    WHEN new.entity_type IN ('autoreply_rule', 'automation_workflow', 'workflow_execution') OR new.event_type LIKE 'autoreply.%' OR new.event_type LIKE 'workflow.%' THEN 'automation'
    WHEN new.entity_type IN ('restore_record') OR new.event_type LIKE 'restore.%' THEN 'restore'
    WHEN new.entity_type IN ('backup_record') OR new.event_type LIKE 'backup.%' THEN 'backup'
    WHEN new.event_type LIKE 'sending_health.%' OR new.event_type LIKE 'sending_setting.%' THEN 'sending_setting'
    WHEN new.entity_type IN ('messaging_account') OR new.event_type LIKE 'transport.%' OR new.event_type LIKE 'account.%' THEN 'transport'
    WHEN new.event_type LIKE 'audit.%' OR new.event_type LIKE 'security.%' OR new.event_type LIKE 'export.%' THEN 'security'
    ELSE 'business'
  END)
BEGIN
  UPDATE audit_events SET event_category = CASE
    WHEN new.entity_type IN ('campaign', 'campaign_recipient', 'campaign_variant') OR new.event_type LIKE 'campaign.%' OR new.event_type LIKE 'variant.%' THEN 'campaign'
    WHEN new.entity_type IN ('contact', 'contact_custom_field', 'contact_import', 'lead_source') OR new.event_type LIKE 'contact.%' OR new.event_type LIKE 'contact_import.%' OR new.event_type LIKE 'lead_capture.%' THEN 'contact'
    WHEN new.entity_type IN ('consent', 'suppression') OR new.event_type LIKE 'consent.%' OR new.event_type LIKE 'suppression.%' OR new.event_type LIKE 'opt_out.%' THEN 'consent'
    WHEN new.entity_type IN ('autoreply_rule', 'automation_workflow', 'workflow_execution') OR new.event_type LIKE 'autoreply.%' OR new.event_type LIKE 'workflow.%' THEN 'automation'
    WHEN new.entity_type IN ('restore_record') OR new.event_type LIKE 'restore.%' THEN 'restore'
    WHEN new.entity_type IN ('backup_record') OR new.event_type LIKE 'backup.%' THEN 'backup'
    WHEN new.event_type LIKE 'sending_health.%' OR new.event_type LIKE 'sending_setting.%' THEN 'sending_setting'
    WHEN new.entity_type IN ('messaging_account') OR new.event_type LIKE 'transport.%' OR new.event_type LIKE 'account.%' THEN 'transport'
    WHEN new.event_type LIKE 'audit.%' OR new.event_type LIKE 'security.%' OR new.event_type LIKE 'export.%' THEN 'security'
    ELSE 'business'
  END
  WHERE id = new.id;
END;
