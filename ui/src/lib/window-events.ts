// Events the window raises when something outside a page changed the stored data; the query
// cache turns them into invalidations (lib/query-client.ts).

/** The contact sync applied, archived or deleted at least one contact. */
export const CONTACT_SYNC_APPLIED_EVENT = 'lumapost:contact-sync-applied';
/** The automatic update check has a new status; its detail is the status record. */
export const UPDATE_STATUS_EVENT = 'lumapost:update-status';
