// The app texts in English, the fallback of the other languages.
export const appEn = {
  'accessibility.skipToContent': "Skip to main content",

  'app.leave.discard': "Discard and leave",
  'app.leave.stay': "Stay",
  'app.leave.title': "Leave this page?",
  'app.name': "Lumapost",
  'app.starting': "Lumapost is starting",

  'privacy.lock.invalid': "That PIN was not accepted.",
  'privacy.lock.localOnly': "The PIN is checked locally and is never sent from this computer.",
  'privacy.lock.pin': "PIN",
  'privacy.lock.rateLimited': "Too many attempts. Wait briefly before trying again.",
  'privacy.lock.subtitle': "Enter your local PIN to open this workspace.",
  'privacy.lock.title': "Lumapost is locked",
  'privacy.lock.unlock': "Unlock workspace",
  'privacy.lock.unlocking': "Unlocking…",
} as const;
