// The names of the routes. The table that maps them to pages lives in the frame (app/routes.ts);
// pages and shared code only need the names, to ask the frame to show another route.
export type RouteName =
  | 'dashboard'
  | 'accounts'
  | 'contacts'
  | 'tags'
  | 'campaigns'
  | 'occasions'
  | 'reports'
  | 'consent'
  | 'templates'
  | 'tools'
  | 'settings';
