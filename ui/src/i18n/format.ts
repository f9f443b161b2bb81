// Placeholder filling and locale-aware number and date formatting.
import { supportedLocales } from './catalogue-store';

/** Replaces every `{name}` whose value is given; other placeholders stay as written. */
export function interpolate(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

// Intl needs a locale it knows; an unknown code formats as English, like the catalogue lookup.
const intlLocale = (locale: string) => ((supportedLocales as readonly string[]).includes(locale) ? locale : 'en');

/**
 * Picks the catalogue key of `base` for `count` by the locale's plural rules: `base.one`,
 * `base.few`, …, falling back to `base.other`, the one form every locale has.
 */
export function makePluralKey(locale: string, has: (key: string) => boolean): (base: string, count: number) => string {
  const rules = new Intl.PluralRules(intlLocale(locale));
  return (base, count) => {
    const key = `${base}.${rules.select(count)}`;
    return has(key) ? key : `${base}.other`;
  };
}

// A number format is costly to build the first time in a window (the engine loads its locale
// data), so it is built on first use, once per locale, or ahead of it when the window is idle.
const numberFormats = new Map<string, Intl.NumberFormat>();
const numberFormatFor = (tag: string) => {
  let format = numberFormats.get(tag);
  if (!format) {
    format = new Intl.NumberFormat(tag);
    numberFormats.set(tag, format);
  }
  return format;
};

export function makeNumberFormatter(locale: string): (value: number) => string {
  const tag = intlLocale(locale);
  return (value) => numberFormatFor(tag).format(value);
}

/** Builds the locale's number format ahead of its first use. */
export function prepareNumberFormat(locale: string): void {
  numberFormatFor(intlLocale(locale));
}

// Date formats are costly to build in the same way, and the first screens write no date: each is
// built when the formatter first writes one.
export function makeDateFormatter(locale: string, dateFormat: string): (epochMs: number) => string {
  const tag = intlLocale(locale);
  if (dateFormat === 'system') {
    let format: Intl.DateTimeFormat | undefined;
    return (epochMs) => {
      format ??= new Intl.DateTimeFormat(tag, { dateStyle: 'medium', timeStyle: 'short' });
      return format.format(new Date(epochMs));
    };
  }
  let formats: { dateParts: Intl.DateTimeFormat; time: Intl.DateTimeFormat } | undefined;
  const order: Array<'day' | 'month' | 'year'> =
    dateFormat === 'dmy' ? ['day', 'month', 'year'] : dateFormat === 'mdy' ? ['month', 'day', 'year'] : ['year', 'month', 'day'];
  return (epochMs) => {
    formats ??= {
      dateParts: new Intl.DateTimeFormat(tag, { day: '2-digit', month: '2-digit', year: 'numeric' }),
      time: new Intl.DateTimeFormat(tag, { hour: 'numeric', minute: '2-digit' }),
    };
    const date = new Date(epochMs);
    const parts = formats.dateParts.formatToParts(date);
    const part = (type: string) => parts.find((p) => p.type === type)?.value ?? '';
    return `${order.map(part).join('/')}, ${formats.time.format(date)}`;
  };
}
