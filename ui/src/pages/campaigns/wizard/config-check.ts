// Whether a campaign's Meta template configuration fits its body and attachment, checked before
// "Continue" on the message step. The buttons are judged by the members the stored configuration
// keeps (type, text, value, urlType, ttlMinutes, flowActionData), so a draft that was saved and
// read back passes exactly as it did before.
import { buttonUrlType, extractPlaceholders, type MetaButton, type MetaTemplateConfig } from '@/lib/meta-template/model';

const NAMED_KEY = /^[a-z][a-z0-9_]*$/;
const WEB_SCHEME = /^https?:\/\//i;
const blank = (text: string | undefined) => (text ?? '').trim() === '';

/** An absolute http or https address with a host and no placeholder. */
export function isStaticWebAddress(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed.includes('{{')) return false;
  try {
    const url = new URL(trimmed);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

/** Blank, or text that reads as a JSON object. */
export function isFlowActionData(text: string | undefined): boolean {
  const trimmed = (text ?? '').trim() || '{}';
  try {
    const value: unknown = JSON.parse(trimmed);
    return typeof value === 'object' && value !== null && !Array.isArray(value);
  } catch {
    return false;
  }
}

const COUNT_LIMITS: Partial<Record<string, number>> = { url: 2, phone_number: 1, voice_call: 1, copy_code: 1, flow: 1 };

/** The mix and order of the buttons: type counts, and quick replies in one run at either end. */
export function isValidButtonCombination(buttons: readonly MetaButton[]): boolean {
  const counts = new Map<string, number>();
  for (const { type } of buttons) counts.set(type, (counts.get(type) ?? 0) + 1);
  for (const [type, limit] of Object.entries(COUNT_LIMITS)) if ((counts.get(type) ?? 0) > (limit ?? 0)) return false;
  const quick = buttons.flatMap((button, index) => (button.type === 'quick_reply' ? [index] : []));
  if (quick.length === 0) return true;
  const first = quick[0];
  const last = quick[quick.length - 1];
  return last - first + 1 === quick.length && (first === 0 || last === buttons.length - 1);
}

export function isValidButton(button: MetaButton): boolean {
  const text = button.text.trim();
  const maxText = button.type === 'voice_call' ? 20 : 25;
  if (text.length < 1 || text.length > maxText) return false;
  const value = (button.value ?? '').trim();
  switch (button.type) {
    case 'url':
      return buttonUrlType(button) === 'static' ? isStaticWebAddress(value) : value !== '' && !WEB_SCHEME.test(value);
    case 'voice_call': {
      const ttl = button.ttlMinutes;
      return (ttl === undefined || (Number.isInteger(ttl) && ttl >= 1 && ttl <= 43_200)) && value.length <= 512;
    }
    case 'copy_code':
      return value.length >= 1 && value.length <= 20;
    case 'flow':
      return value.length >= 1 && value.length <= 1024 && isFlowActionData(button.flowActionData);
    default:
      return value !== '';
  }
}

function headerPasses(config: MetaTemplateConfig, attachmentId: string): boolean {
  const { header } = config;
  switch (header.type) {
    case 'none':
      return attachmentId === '';
    case 'text': {
      const placeholders = extractPlaceholders(header.text);
      if (blank(header.text) || placeholders.length > 1) return false;
      return placeholders.length === 0 || !blank(header.parameter?.value);
    }
    case 'image':
    case 'video':
    case 'document':
      return attachmentId !== '';
    default:
      return ![header.latitude, header.longitude, header.locationName, header.locationAddress].some(blank);
  }
}

function bodyPasses(config: MetaTemplateConfig, body: string): boolean {
  const placeholders = extractPlaceholders(body);
  const keysPass =
    config.parameterFormat === 'numbered'
      ? placeholders.every((key, index) => key === String(index + 1))
      : placeholders.every((key) => NAMED_KEY.test(key));
  if (!keysPass || config.bodyParameters.length !== placeholders.length) return false;
  return config.bodyParameters.every((parameter, index) => parameter.key === placeholders[index] && !blank(parameter.value));
}

/** Whether the configuration passes for this body and attachment (empty: none). */
export function configurationPasses(config: MetaTemplateConfig, body: string, attachmentId: string): boolean {
  return (
    bodyPasses(config, body) &&
    headerPasses(config, attachmentId) &&
    config.buttons.length <= 10 &&
    isValidButtonCombination(config.buttons) &&
    config.buttons.every(isValidButton) &&
    !config.footer.includes('{{')
  );
}
