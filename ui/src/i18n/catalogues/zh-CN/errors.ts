import type { errorsEn } from '../en/errors';

// The errors texts in Simplified Chinese: the same keys as the English file, which the type enforces.
export const errorsZhCN: Record<keyof typeof errorsEn, string> = {
  'errors.authenticationRequired': "消息账户必须重新进行身份验证。",
  'errors.backup': "备份或恢复操作未通过安全检查。",
  'errors.conflict': "该操作与当前状态冲突。",
  'errors.database': "本地数据库无法完成该操作。",
  'errors.databaseBusy': "本地数据库正忙。请在当前操作完成后重试。",
  'errors.databaseFull': "本地存储空间已满。请释放空间后再重试。",
  'errors.databaseIntegrityFailed': "本地数据库未通过完整性检查。Lumapost 已保留数据并停止不安全恢复。",
  'errors.filesystem': "本地文件操作失败。",
  'errors.import': "无法安全完成联系人导入。",
  'errors.internal': "发生内部错误。您的本地数据保持不变。",
  'errors.migrationFailed': "数据库无法升级。您的数据未被删除。",
  'errors.network': "消息传输无法连接其网络服务。",
  'errors.notFound': "未找到请求的记录。",
  'errors.queue': "本地任务队列无法完成该操作。",
  'errors.rateLimited': "消息传输暂时受到速率限制。",
  'errors.title': "Lumapost 需要关注",
  'errors.transportUnavailable': "连接受支持的传输前消息功能不可用。",
  'errors.validation': "请检查标记的信息。",
};
