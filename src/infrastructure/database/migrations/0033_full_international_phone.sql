UPDATE contact_identifiers SET raw_value = ('+' || replace(replace(replace(replace(replace(replace(contact_identifiers.raw_value, ' ', ''), '-', ''), '(', ''), ')', ''), '.', ''), '+', '')), normalized_value = ('+' || replace(replace(replace(replace(replace(replace(contact_identifiers.raw_value, ' ', ''), '-', ''), '(', ''), ')', ''), '.', ''), '+', ''))
WHERE identifier_type = 'phone'
  AND substr(trim(contact_identifiers.raw_value), 1, 1) <> '+' AND substr(trim(contact_identifiers.raw_value), 1, 2) <> '00'
  AND EXISTS (SELECT 1 FROM contacts c WHERE c.id = contact_identifiers.contact_id
    AND c.country_code IS NOT NULL AND c.country_code <> ''
    AND substr(replace(replace(replace(replace(replace(contact_identifiers.raw_value, ' ', ''), '-', ''), '(', ''), ')', ''), '.', ''), 1, length(c.country_code)) = c.country_code
    AND contact_identifiers.normalized_value = '+' || c.country_code || replace(replace(replace(replace(replace(contact_identifiers.raw_value, ' ', ''), '-', ''), '(', ''), ')', ''), '.', ''))
  AND length(('+' || replace(replace(replace(replace(replace(replace(contact_identifiers.raw_value, ' ', ''), '-', ''), '(', ''), ')', ''), '.', ''), '+', ''))) BETWEEN 9 AND 16
  AND NOT EXISTS (SELECT 1 FROM contact_identifiers o WHERE o.identifier_type = 'phone'
    AND o.id <> contact_identifiers.id AND o.normalized_value = ('+' || replace(replace(replace(replace(replace(replace(contact_identifiers.raw_value, ' ', ''), '-', ''), '(', ''), ')', ''), '.', ''), '+', '')));
UPDATE contact_identifiers SET raw_value = normalized_value
WHERE identifier_type = 'phone' AND substr(normalized_value, 1, 1) = '+' AND raw_value <> normalized_value;
UPDATE import_sessions SET country_calling_code = NULL WHERE country_calling_code IS NOT NULL;
