import type { campaignListEn } from '../en/campaign-list';

// The campaign list controls and their dialogs in Simplified Chinese.
export const campaignListZhCN: Record<keyof typeof campaignListEn, string> = {
  'campaigns.campaign': "营销活动",
  'campaigns.clone': "复制营销活动",
  'campaigns.cloneSuffix': "（副本）",
  'campaigns.create': "创建营销活动",
  'campaigns.delete': "删除营销活动",
  'campaigns.deleteConfirmDetail': "这将删除其本地收件人快照、发送记录、变体和队列记录。此操作无法撤销。",
  'campaigns.deleteConfirmTitle': "永久删除此营销活动？",
  'campaigns.empty': "还没有营销活动",
  'campaigns.emptyDetail': "先创建草稿，在任何发送操作之前预览收件人并检查安全性。",
  'campaigns.guardsActive': "防护已启用",
  'campaigns.needsAttention': "需要处理",
  'campaigns.progress': "提交进度",
  'campaigns.recipients': "收件人",
  'campaigns.restart': "重新启动营销活动",
  'campaigns.restartConfirmAction': "重新启动并重新发送",
  'campaigns.restartConfirmDetail': "这会将冻结的收件人和模板快照重新排队，并可能再次提交给收件人。之后对联系人或模板的修改不会生效。如需使用更新的内容，请复制营销活动并重新选择模板。",
  'campaigns.restartConfirmTitle': "重新启动此营销活动？",
  'campaigns.safety': "安全",
  'campaigns.subtitle': "基于同意的群发消息，提供收件人预览和持久化任务。",
  'campaigns.title': "营销活动",
  'campaigns.variants.report': "变体报告",
  'campaigns.variants.viewReport': "查看变体报告",
  'campaigns.viewDetails': "查看营销活动详情",
  'campaigns.viewReport': "查看营销活动报告",
};
