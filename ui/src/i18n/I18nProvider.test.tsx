import { render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { interpolate, makeDateFormatter, makeNumberFormatter } from './format';
import { I18nProvider, useI18n } from './I18nProvider';
import { en } from './catalogues/en';

describe('interpolate', () => {
  it.each([
    [en['notifications.bellUnread'], { count: 3 }, 'Notifications, 3 unread'],
    ['{name} and {name}', { name: 'A' }, 'A and A'],
    ['{name}: {successful}, {failed}', { name: 'K', successful: 0 }, 'K: 0, {failed}'],
    ['Use {{1}} for {name}', { name: 'x' }, 'Use {{1}} for x'],
  ])('%s', (text, values, expected) => {
    expect(interpolate(text, values)).toBe(expected);
  });
});

describe('formatters', () => {
  // 5 March 2026, 14:07 in the machine's zone.
  const when = new Date(2026, 2, 5, 14, 7).getTime();

  it.each([
    ['en', 'dmy', '05/03/2026, 2:07 PM'],
    ['en', 'mdy', '03/05/2026, 2:07 PM'],
    ['en', 'ymd', '2026/03/05, 2:07 PM'],
    ['en', 'other', '2026/03/05, 2:07 PM'],
  ])('%s with %s', (locale, format, expected) => {
    expect(makeDateFormatter(locale, format)(when).replace(/\u202f/g, ' ')).toBe(expected);
  });

  it('writes the medium date and short time for the system format', () => {
    const expected = new Intl.DateTimeFormat('en', { dateStyle: 'medium', timeStyle: 'short' }).format(when);
    expect(makeDateFormatter('en', 'system')(when)).toBe(expected);
    expect(expected).toContain('Mar 5, 2026');
  });

  it.each(['system', 'dmy'])('builds the %s date format only when the first date is written', (format) => {
    const Real = Intl.DateTimeFormat;
    const built = vi.spyOn(Intl, 'DateTimeFormat').mockImplementation(function (...args: ConstructorParameters<typeof Real>) {
      return new Real(...args);
    } as typeof Real);
    try {
      const formatDate = makeDateFormatter('en', format);
      expect(built).not.toHaveBeenCalled();
      const first = formatDate(when);
      const calls = built.mock.calls.length;
      expect(calls).toBeGreaterThan(0);
      expect(formatDate(when)).toBe(first);
      expect(built).toHaveBeenCalledTimes(calls);
    } finally {
      built.mockRestore();
    }
  });

  it('groups numbers by locale', () => {
    expect(makeNumberFormatter('en')(1234567.5)).toBe('1,234,567.5');
  });
});

function Probe({ k }: { k: string }) {
  const { t, locale } = useI18n();
  return <p data-locale={locale}>{t(k) ?? ''}</p>;
}

describe('I18nProvider', () => {
  it('translates in its locale and sets the document language', () => {
    const { rerender } = render(
      <I18nProvider locale="zh-CN">
        <Probe k="common.retry" />
      </I18nProvider>,
    );
    expect(screen.getByText('重试')).toBeInTheDocument();
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(document.documentElement.dir).toBe('ltr');
    rerender(
      <I18nProvider locale="ms-MY">
        <Probe k="common.retry" />
      </I18nProvider>,
    );
    expect(screen.getByText('Cuba lagi')).toBeInTheDocument();
    expect(document.documentElement.lang).toBe('ms-MY');
  });

  it('shows nothing for a key no catalogue holds', () => {
    const { container } = render(
      <I18nProvider locale="en">
        <Probe k="missing.key" />
      </I18nProvider>,
    );
    expect(container.querySelector('p')).toHaveTextContent(/^$/);
  });

  it('refuses to be used outside its provider', () => {
    expect(() => renderHook(() => useI18n())).toThrow('useI18n must be used inside I18nProvider');
  });
});
