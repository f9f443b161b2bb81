import type { appEn } from '../en/app';

// The app texts in Simplified Chinese: the same keys as the English file, which the type enforces.
export const appZhCN: Record<keyof typeof appEn, string> = {
  'accessibility.skipToContent': "跳至主要内容",

  'app.leave.discard': "放弃并离开",
  'app.leave.stay': "留下",
  'app.leave.title': "离开此页面？",
  'app.name': "Lumapost",
  'app.starting': "Lumapost 正在启动",

  'privacy.lock.invalid': "PIN 不正确。",
  'privacy.lock.localOnly': "PIN 仅在本机验证，绝不会从此电脑发送出去。",
  'privacy.lock.pin': "PIN",
  'privacy.lock.rateLimited': "尝试次数过多，请稍后再试。",
  'privacy.lock.subtitle': "输入本地 PIN 以打开此工作区。",
  'privacy.lock.title': "Lumapost 已锁定",
  'privacy.lock.unlock': "解锁工作区",
  'privacy.lock.unlocking': "正在解锁…",
};
