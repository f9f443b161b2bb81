// The SQL of the import's one-row queries, visible to their plan tests. Other modules use
// import_queries.h.
#pragma once

// The columns of import_rows that map_stored_import_row reads, in its order; shared by the
// one-row read and the preview's pages. A macro so that each statement stays one constant.
#define LP_IMPORT_ROW_COLUMNS                                                                             \
  "id,row_number,raw_json,normalized_json,status,error_code,duplicate_of_row_number,existing_contact_id," \
  "imported_contact_id,resolution"

namespace lumapost::imports::internal {

inline constexpr char kCountRowsByStatus[] =
    "SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND (?2 IS NULL OR status=?2)";
inline constexpr char kLoadRowRecord[] = "SELECT " LP_IMPORT_ROW_COLUMNS " FROM import_rows WHERE id=?1";
inline constexpr char kLoadMappingJson[] =
    "SELECT mapping_json FROM import_sessions WHERE id=?1 AND workspace_id='local' AND status IN ('staged','ready')";
inline constexpr char kLoadSessionStatus[] =
    "SELECT status FROM import_sessions WHERE id=?1 AND workspace_id='local'";
inline constexpr char kCountRowsToWrite[] =
    "SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND ((status IN ('valid','invalid') AND "
    "resolution='create') OR (status='existing' AND resolution='update'))";
// Two branches, so each can use its own index: the phone through
// idx_contact_identifiers_normalized_contact, the e-mail through idx_contacts_duplicate_email
// (the same expression and the index's non-empty predicate). A phone match ranks first.
inline constexpr char kFindExistingContactId[] =
    "SELECT id FROM ("
    "SELECT c.id AS id,0 AS rank FROM contact_identifiers i JOIN contacts c ON c.id=i.contact_id "
    "WHERE i.normalized_value=?1 AND i.identifier_type='phone' AND c.workspace_id='local' "
    "AND c.deleted_at IS NULL AND c.merged_into_contact_id IS NULL "
    "UNION ALL "
    "SELECT c.id AS id,1 AS rank FROM contacts c "
    "WHERE ?2 IS NOT NULL AND c.workspace_id='local' AND lower(trim(c.email))=lower(trim(?2)) "
    "AND c.deleted_at IS NULL AND c.merged_into_contact_id IS NULL "
    "AND c.email IS NOT NULL AND trim(c.email) <> ''"
    ") ORDER BY rank,id LIMIT 1";
inline constexpr char kReadJobControlFlags[] = "SELECT pause_requested,cancel_requested FROM jobs WHERE id=?1";
inline constexpr char kLastCheckpointSequence[] =
    "SELECT coalesce(max(sequence),0) FROM job_checkpoints WHERE job_id=?1";
inline constexpr char kFindLeadSourceIdByName[] =
    "SELECT id FROM lead_sources WHERE workspace_id='local' AND name=?1 COLLATE NOCASE LIMIT 1";
inline constexpr char kFindTagIdByName[] =
    "SELECT id FROM tags WHERE workspace_id='local' AND name=?1 COLLATE NOCASE LIMIT 1";
inline constexpr char kFindActiveCustomFieldByKey[] =
    "SELECT id,field_type,options_json FROM contact_custom_field_definitions "
    "WHERE workspace_id='local' AND field_key=?1 AND is_active=1";
inline constexpr char kCountImportedRows[] =
    "SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND status='imported'";
inline constexpr char kCountFailedRows[] =
    "SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND status='failed'";
inline constexpr char kLoadDuplicateCandidate[] =
    "SELECT c.id,c.display_name,"
    "(SELECT i.raw_value FROM contact_identifiers i WHERE i.contact_id=c.id AND i.identifier_type='phone' "
    "ORDER BY i.is_primary DESC,i.created_at LIMIT 1),"
    "c.email,c.company,"
    "coalesce((SELECT group_concat(t.name,'||') FROM contact_tags ct JOIN tags t ON t.id=ct.tag_id "
    "WHERE ct.contact_id=c.id),'') "
    "FROM contacts c WHERE c.id=?1";
inline constexpr char kContactIsActiveUnmerged[] =
    "SELECT EXISTS(SELECT 1 FROM contacts WHERE id=?1 AND workspace_id='local' AND deleted_at IS NULL AND "
    "merged_into_contact_id IS NULL)";

}  // namespace lumapost::imports::internal
