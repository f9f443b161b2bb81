// The SQL of the duplicate pairs, visible to their equality and plan tests. Other modules use
// duplicate_pairs.h.
//
// A pair is two live contacts of 'local' (not in the trash, not merged; archived ones count), the
// smaller id first, that share a phone identifier (same normalised value) or a non-blank e-mail
// (spaces trimmed, ASCII case ignored). A pair sharing both is one "phone" pair.
//
// Why a compound SELECT: comparing every contact with every other costs n^2 / 2 tests (about
// 5 * 10^9 at 100,000 contacts) under the database lock. The two arms are equi-joins that each
// seek one index instead: phones through a self-join of contact_identifiers on
// idx_contact_identifiers_normalized_contact, e-mails through idx_contacts_duplicate_email (its
// expression and its non-blank predicate written out, so the planner can use the partial index).
// The e-mail arm drops the pairs the phone arm already holds.
#pragma once

namespace lumapost::imports::internal {

// Columns: first_id, second_id, identity_type, identity_display.
#define LP_DUPLICATE_PAIRS                                                                                    \
  "SELECT p.first_id AS first_id,p.second_id AS second_id,'phone' AS identity_type,"                          \
  "coalesce((SELECT i.raw_value FROM contact_identifiers i WHERE i.contact_id=p.first_id "                    \
  "AND i.identifier_type='phone' ORDER BY i.is_primary DESC,i.created_at LIMIT 1),'') AS identity_display "   \
  "FROM (SELECT DISTINCT ia.contact_id AS first_id,ib.contact_id AS second_id "                               \
  "FROM contact_identifiers ia "                                                                              \
  "JOIN contact_identifiers ib ON ib.normalized_value=ia.normalized_value AND ib.contact_id>ia.contact_id "   \
  "JOIN contacts a ON a.id=ia.contact_id JOIN contacts b ON b.id=ib.contact_id "                              \
  "WHERE ia.identifier_type='phone' AND ib.identifier_type='phone' "                                          \
  "AND a.workspace_id='local' AND a.deleted_at IS NULL AND a.merged_into_contact_id IS NULL "                 \
  "AND b.workspace_id='local' AND b.deleted_at IS NULL AND b.merged_into_contact_id IS NULL) p "              \
  "UNION ALL "                                                                                                \
  "SELECT a.id,b.id,'email',lower(trim(a.email)) FROM contacts a "                                            \
  "JOIN contacts b ON b.workspace_id='local' AND lower(trim(b.email))=lower(trim(a.email)) "                  \
  "AND b.deleted_at IS NULL AND b.merged_into_contact_id IS NULL AND b.id>a.id "                              \
  "AND b.email IS NOT NULL AND trim(b.email)<>'' "                                                            \
  "WHERE a.workspace_id='local' AND a.email IS NOT NULL AND trim(a.email)<>'' "                               \
  "AND a.deleted_at IS NULL AND a.merged_into_contact_id IS NULL "                                            \
  "AND NOT EXISTS (SELECT 1 FROM contact_identifiers sa JOIN contact_identifiers sb "                         \
  "ON sb.normalized_value=sa.normalized_value AND sb.contact_id=b.id AND sb.identifier_type='phone' "         \
  "WHERE sa.contact_id=a.id AND sa.identifier_type='phone')"

inline constexpr char kCountDuplicatePairs[] = "SELECT count(*) FROM (" LP_DUPLICATE_PAIRS ")";

// ?1 the page size, ?2 the offset. E-mail pairs sort before phone pairs, then by the displayed
// value (byte order) and the two ids.
inline constexpr char kDuplicatePairPage[] =
    "SELECT first_id,second_id,identity_type,identity_display FROM (" LP_DUPLICATE_PAIRS ") "
    "ORDER BY identity_type,identity_display,first_id,second_id LIMIT ?1 OFFSET ?2";

#undef LP_DUPLICATE_PAIRS

}  // namespace lumapost::imports::internal
