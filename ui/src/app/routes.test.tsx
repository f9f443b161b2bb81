import { render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { lazyPage } from './routes';

const Page = () => <h1>Loaded page</h1>;

async function showPage(Lazy: ReturnType<typeof lazyPage>) {
  render(
    <Suspense fallback={<p>waiting</p>}>
      <Lazy />
    </Suspense>,
  );
  expect(await screen.findByRole('heading', { name: 'Loaded page' })).toBeInTheDocument();
}

describe('lazyPage', () => {
  it('shares one load between the preload and the first render', async () => {
    const load = vi.fn(() => Promise.resolve({ Page }));
    const Lazy = lazyPage(load, 'Page');
    await Lazy.preload();
    await showPage(Lazy);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('asks again after a failed preload, so the first visit can still load the page', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('chunk unreachable')).mockResolvedValue({ Page });
    const Lazy = lazyPage(load as () => Promise<{ Page: typeof Page }>, 'Page');
    await expect(Lazy.preload()).rejects.toThrow('chunk unreachable');
    await showPage(Lazy);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('shows a page whose module has loaded at once, without its fallback', async () => {
    const Lazy = lazyPage(() => Promise.resolve({ Page }), 'Page');
    await Lazy.preload();
    render(
      <Suspense fallback={<p>waiting</p>}>
        <Lazy />
      </Suspense>,
    );
    // Synchronously: a suspension would show the fallback first and the page only later.
    expect(screen.getByRole('heading', { name: 'Loaded page' })).toBeInTheDocument();
    expect(screen.queryByText('waiting')).not.toBeInTheDocument();
  });
});
