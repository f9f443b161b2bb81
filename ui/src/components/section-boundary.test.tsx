import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '@/test/render';
import { SectionBoundary } from './section-boundary';

let failing = true;
function Fragile() {
  if (failing) throw new Error('broken render');
  return <p>Section content</p>;
}

afterEach(() => vi.restoreAllMocks());

describe('section boundary', () => {
  it('keeps a failing section to itself and renders it again on Retry', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    failing = true;
    renderWithProviders(
      <>
        <p>Neighbour</p>
        <SectionBoundary>
          <Fragile />
        </SectionBoundary>
      </>,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('An internal error occurred. Your local data remains unchanged.');
    expect(screen.getByText('Neighbour')).toBeInTheDocument();
    failing = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(screen.getByText('Section content')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});
