import type { notificationsEn } from './en';

// The notifications texts in Simplified Chinese: the same keys as the English file, which the type enforces.
export const notificationsZhCN: Record<keyof typeof notificationsEn, string> = {
  'notifications.bellUnread': "通知，{count} 条未读",
  'notifications.campaignActivity': "营销活动动态",
  'notifications.campaignCompletedBody': "{name} 已完成：{successful} 条完成，{failed} 条失败。",
  'notifications.campaignCompletedTitle': "营销活动已完成",
  'notifications.campaignFailedBody': "{name} 未能完成。请打开报告查看详情。",
  'notifications.campaignFailedTitle': "营销活动失败",
  'notifications.campaignReminderBody': "{name} 将在大约一分钟后开始发送。",
  'notifications.campaignReminderTitle': "将在 1 分钟后开始",
  'notifications.campaignStartedBody': "{name} 正在发送。",
  'notifications.campaignStartedTitle': "已开始发送",
  'notifications.clearAll': "清除通知",
  'notifications.empty': "所有通知均已处理",
  'notifications.emptyDetail': "营销活动提醒和状态更新将显示在这里。",
  'notifications.loadError': "无法加载通知。通知仍安全地保存在本机。",
  'notifications.markAllRead': "全部标为已读",
  'notifications.openCampaign': "打开营销活动",
  'notifications.title': "通知",
  'notifications.unread': "未读",
};
