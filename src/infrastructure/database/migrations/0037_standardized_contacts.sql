ALTER TABLE contacts ADD COLUMN display_name_custom INTEGER NOT NULL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN address TEXT;
ALTER TABLE contacts ADD COLUMN postal_code TEXT;
ALTER TABLE contacts ADD COLUMN country_name TEXT;
ALTER TABLE contacts ADD COLUMN country_iso_code TEXT;
ALTER TABLE contacts ADD COLUMN language_code TEXT;
ALTER TABLE contacts ADD COLUMN tax_number TEXT;
ALTER TABLE contacts ADD COLUMN contact_notes TEXT;

CREATE INDEX idx_contacts_country_iso ON contacts (workspace_id, country_iso_code, id);
CREATE INDEX idx_contacts_email_normalized ON contacts (workspace_id, lower(trim(email)), deleted_at);
