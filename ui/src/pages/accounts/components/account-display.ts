// How an account's state, health, transport and adapter read on screen, and which connection
// action its card offers.
import type { Tone } from '@/components/StatusPill';

const stateLooks: Record<string, [string, Tone]> = {
  not_configured: ['accounts.stateNotConfigured', 'neutral'],
  connecting: ['accounts.stateConnecting', 'warning'],
  awaiting_authentication: ['accounts.stateAwaitingAuthentication', 'warning'],
  connected: ['accounts.stateConnected', 'success'],
  disconnected: ['accounts.stateDisconnected', 'neutral'],
  reconnecting: ['accounts.stateReconnecting', 'warning'],
  expired: ['accounts.stateExpired', 'danger'],
  error: ['accounts.stateError', 'danger'],
};

export const stateLook = (state: string): [string, Tone] => stateLooks[state] ?? ['accounts.stateError', 'neutral'];

const healthLooks: Record<string, [string, Tone]> = {
  healthy: ['accounts.healthHealthy', 'success'],
  attention: ['accounts.healthAttention', 'warning'],
  blocked: ['accounts.healthBlocked', 'danger'],
};

export const healthLook = (level: string): [string, Tone] => healthLooks[level] ?? ['accounts.healthAttention', 'warning'];

const reasonKeys: Record<string, string> = {
  authentication_expired: 'accounts.healthReasonAuthentication',
  failure_rate_warning: 'accounts.healthReasonFailureWarning',
  failure_rate_triggered: 'accounts.healthReasonFailureTriggered',
  unknown_consent: 'accounts.healthReasonUnknownConsent',
  queue_paused: 'accounts.healthReasonQueuePaused',
};

export const reasonKey = (reason: string) => reasonKeys[reason] ?? 'accounts.healthAttention';

const adapterKeys: Record<string, string> = {
  healthy: 'accounts.adapterHealthy',
  ready: 'accounts.adapterReady',
};

export const adapterKey = (status: string) => adapterKeys[status] ?? 'accounts.adapterUnconfigured';

const transportKeys: Record<string, string> = {
  meta_cloud: 'accounts.transportMetaCloud',
  fixture: 'accounts.transportFixture',
};

export const transportKey = (type: string) => transportKeys[type] ?? 'accounts.transportUnconfigured';

export const capabilityKeys = [
  ['supportsText', 'accounts.capabilityText'],
  ['supportsImages', 'accounts.capabilityImages'],
  ['supportsVideo', 'accounts.capabilityVideo'],
  ['supportsDocuments', 'accounts.capabilityDocuments'],
  ['supportsVoice', 'accounts.capabilityVoice'],
] as const;

export type ConnectionAction = 'connect' | 'reconnect' | 'disconnect';

/**
 * The card's connection button. An account awaiting authentication can only be disconnected, and
 * one already connecting or reconnecting shows its recovery button disabled: the back end refuses
 * a reconnection in those states.
 */
export function connectionAction(state: string): { action: ConnectionAction; disabled: boolean } {
  if (state === 'connected' || state === 'awaiting_authentication') return { action: 'disconnect', disabled: false };
  if (state === 'not_configured') return { action: 'connect', disabled: false };
  return { action: 'reconnect', disabled: state === 'connecting' || state === 'reconnecting' };
}
