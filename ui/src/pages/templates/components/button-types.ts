// The six Meta button types: their drop-down labels and the button each starts as.
import type { ButtonType, MetaButton } from '@/lib/meta-template/model';

export const BUTTON_TYPES: ReadonlyArray<{ type: ButtonType; labelKey: string }> = [
  { type: 'quick_reply', labelKey: 'campaigns.buttons.quickReply' },
  { type: 'url', labelKey: 'campaigns.buttons.url' },
  { type: 'phone_number', labelKey: 'campaigns.buttons.phone' },
  { type: 'voice_call', labelKey: 'campaigns.buttons.voiceCall' },
  { type: 'copy_code', labelKey: 'campaigns.buttons.copyCode' },
  { type: 'flow', labelKey: 'campaigns.buttons.flow' },
];

export const MAX_BUTTONS = 10;

/** A whole new button of `type`; `t` gives the default labels in the current language. */
export function buttonOfType(type: ButtonType, t: (key: string) => string): MetaButton {
  switch (type) {
    case 'quick_reply':
      return { type, text: '', value: 'reply' };
    case 'url':
      return { type, text: '', value: '', url: '', urlType: 'static' };
    case 'phone_number':
      return { type, text: '', value: '' };
    case 'voice_call':
      return { type, text: t('campaigns.buttons.voiceCall'), value: '', ttlMinutes: 10080 };
    case 'copy_code':
      return { type, text: t('campaigns.buttons.copyCode'), value: '' };
    case 'flow':
      return {
        type,
        text: t('campaigns.buttons.flow'),
        value: '',
        flowId: '',
        navigateScreen: '',
        flowActionData: '{}',
        flowAction: 'NAVIGATE',
      };
  }
}
