import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { openExternal } from '@/lib/openExternal';
import { renderWithApp } from './test/wizardBackend';
import { CampaignsPage } from './CampaignsPage';
import { META_TEMPLATE_DOCS_URL, META_TEMPLATE_MANAGER_URL } from './wizard/TemplateGuide';

vi.mock('@/lib/openExternal', () => ({ openExternal: vi.fn(() => Promise.resolve()) }));

describe('CampaignsPage', () => {
  it('opens the guide from Create campaign, offers both Meta pages and returns to the list', async () => {
    const u = userEvent.setup();
    renderWithApp(<CampaignsPage />);
    await u.click(screen.getByRole('button', { name: 'Create campaign' }));
    expect(screen.getByRole('heading', { name: 'Prepare an approved Meta template' })).toBeInTheDocument();
    await u.click(screen.getByRole('button', { name: 'Open Meta template manager' }));
    await u.click(screen.getByRole('button', { name: "Read Meta's template guide" }));
    expect(vi.mocked(openExternal).mock.calls).toEqual([[META_TEMPLATE_MANAGER_URL], [META_TEMPLATE_DOCS_URL]]);
    await u.click(screen.getByRole('button', { name: 'Campaigns' }));
    expect(screen.getByRole('heading', { level: 1, name: 'Campaigns' })).toBeVisible();
  });
});
