import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { META_ERROR_DOCS_URL } from '@/lib/campaigns/meta-error-code';
import { renderWithProviders } from '@/test/render';
import { MetaErrorNotice } from './MetaErrorNotice';

const opened = vi.hoisted(() => vi.fn(async (_url: string) => undefined));
vi.mock('@/lib/openExternal', () => ({ openExternal: opened }));

afterEach(() => opened.mockClear());

describe('MetaErrorNotice', () => {
  it.each([
    ['META_REQUEST_REJECTED | code=131049', 'Meta chose not to deliver this marketing message.', '131049'],
    ['RATE_LIMITED', 'The account reached its message throughput limit.', '130429'],
    ['TRANSPORT_UNAVAILABLE', 'Meta rejected the message.', 'TRANSPORT_UNAVAILABLE'],
  ])('explains %s', (recorded, title, code) => {
    renderWithProviders(<MetaErrorNotice code={recorded} />);
    expect(screen.getByText(title)).toBeInTheDocument();
    expect(screen.getByText(code)).toBeInTheDocument();
  });

  it('shows the unknown code with its review advice and the count after the code', () => {
    renderWithProviders(<MetaErrorNotice code="TRANSPORT_UNAVAILABLE" count={4} />);
    expect(screen.getByText('Review the Meta error code and request details before retrying.')).toBeInTheDocument();
    expect(screen.getByText('TRANSPORT_UNAVAILABLE · 4')).toBeInTheDocument();
  });

  it('leaves out a zero count and, when compact, the action line', () => {
    renderWithProviders(<MetaErrorNotice code="code=190" count={0} compact />);
    expect(screen.getByText('190')).toBeInTheDocument();
    expect(screen.getByText('The Meta access token is invalid or expired.')).toBeInTheDocument();
    expect(screen.queryByText('Reconnect the account with a valid token and messaging permission.')).toBeNull();
  });

  it('opens Meta\u2019s error-code reference through the opener', async () => {
    renderWithProviders(<MetaErrorNotice code="code=100" />);
    await userEvent.click(screen.getByRole('button', { name: 'Meta error docs' }));
    expect(opened).toHaveBeenCalledWith(META_ERROR_DOCS_URL);
  });
});
