// The records of the tag commands, as the back end writes them.

export interface Tag {
  id: string;
  name: string;
  color: string;
  category: string | null;
  usageCount: number;
  createdAt: number;
}

export interface TagPage {
  data: Tag[];
  total: number;
  page: number;
  pageSize: number;
}

export interface TagQuery {
  search: string;
  includeArchived: boolean;
  page: number;
  pageSize: number;
}

export interface SaveTagInput {
  id?: string;
  name: string;
  category: string;
  color: string;
}

/** A contact as the tag's member list and the contact list show it. */
export interface MemberContact {
  id: string;
  displayName: string;
  company: string | null;
  phone: string | null;
}

export interface MemberPage {
  data: MemberContact[];
  total: number;
  page: number;
  pageSize: number;
}

export type MembershipAction = 'add' | 'remove';
