-- The contact list over a large table. The filter index gains the contact id, so the total under a
-- filter and the contacts tested against a broad search are read from the index alone (the id was
-- read from each contact row). For the active view, each page filter has an index in each offered
-- order, so a deep page under a filter is read in order from its index instead of by testing every
-- contact the name or time order passes. The archived and trash views, a small share of the
-- contacts, have their own small index in each order, so their pages are read in order too.
DROP INDEX idx_contacts_listing_filters;
CREATE INDEX idx_contacts_listing_filters ON contacts (workspace_id, deleted_at, archived_at, consent_state, country_code, source_id, id);
CREATE INDEX idx_contacts_active_consent_name ON contacts (workspace_id, consent_state, display_name COLLATE NOCASE, id) WHERE archived_at IS NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_active_country_name ON contacts (workspace_id, country_code, display_name COLLATE NOCASE, id) WHERE archived_at IS NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_active_source_name ON contacts (workspace_id, source_id, display_name COLLATE NOCASE, id) WHERE archived_at IS NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_active_consent_updated ON contacts (workspace_id, consent_state, updated_at DESC, id) WHERE archived_at IS NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_active_country_updated ON contacts (workspace_id, country_code, updated_at DESC, id) WHERE archived_at IS NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_active_source_updated ON contacts (workspace_id, source_id, updated_at DESC, id) WHERE archived_at IS NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_archived_name ON contacts (workspace_id, display_name COLLATE NOCASE, id) WHERE archived_at IS NOT NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_archived_updated ON contacts (workspace_id, updated_at DESC, id) WHERE archived_at IS NOT NULL AND deleted_at IS NULL;
CREATE INDEX idx_contacts_trash_name ON contacts (workspace_id, display_name COLLATE NOCASE, id) WHERE deleted_at IS NOT NULL;
CREATE INDEX idx_contacts_trash_updated ON contacts (workspace_id, updated_at DESC, id) WHERE deleted_at IS NOT NULL;
