import { send } from '@/generated/commandTable';

export interface MetaCloudAccountInput {
  displayName: string;
  wabaId: string;
  phoneNumberId: string;
  accessToken: string;
}

export const createMetaCloudAccount = (input: MetaCloudAccountInput) => send('createMetaCloudAccount', input);
