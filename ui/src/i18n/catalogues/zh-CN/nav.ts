import type { navEn } from '../en/nav';

// The nav texts in Simplified Chinese: the same keys as the English file, which the type enforces.
export const navZhCN: Record<keyof typeof navEn, string> = {
  'nav.campaigns': "营销活动",
  'nav.closeMenu': "关闭菜单",
  'nav.consent': "同意与屏蔽",
  'nav.contacts': "联系人",
  'nav.crm': "客户关系",
  'nav.dashboard': "仪表板",
  'nav.marketing': "营销",
  'nav.mobileNavigation': "紧凑窗口导航",
  'nav.occasions': "纪念日",
  'nav.primaryNavigation': "主导航",
  'nav.reports': "报告",
  'nav.settings': "设置",
  'nav.tags': "标签",
  'nav.templates': "模板",
  'nav.tools': "工具",
  'nav.waAccounts': "账户",
};
