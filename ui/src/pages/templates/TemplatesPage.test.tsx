import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { failsWith } from '@/test/fakeBridge';
import { runPageSuite } from '@/test/page-suite';
import { renderTemplatesPage } from './test/renderTemplatesPage';
import { installTemplatesBackend, templateRecord } from './test/templatesBackend';

const notImplemented = failsWith('INTERNAL_ERROR', 'errors.internal', 'not implemented');

runPageSuite('templates page', {
  install: () => installTemplatesBackend([templateRecord()]),
  installFailing: () =>
    installTemplatesBackend([], {
      list_reply_templates: failsWith('DATABASE_BUSY', 'errors.databaseBusy'),
    }),
  render: () => renderTemplatesPage(),
  heading: 'Templates',
  loadedText: 'order_update',
  errorText: 'The local database is busy',
});

afterEach(() => vi.restoreAllMocks());

describe('automatic synchronisation', () => {
  it('syncs each newly active account once and shows a failure', async () => {
    const bridge = installTemplatesBackend([]);
    const view = renderTemplatesPage('acc-a');
    await waitFor(() => expect(bridge.callsOf('sync_meta_templates')).toEqual([{ input: { accountId: 'acc-a' } }]));
    view.switchAccount('acc-a');
    view.switchAccount('acc-b');
    view.switchAccount('acc-a');
    await waitFor(() => expect(bridge.callsOf('sync_meta_templates')).toHaveLength(3));
    expect(bridge.callsOf('sync_meta_templates').map((c) => (c.input as { accountId: string }).accountId)).toEqual([
      'acc-a',
      'acc-b',
      'acc-a',
    ]);
    bridge.handlers.sync_meta_templates = notImplemented;
    view.switchAccount('acc-c');
    expect(await screen.findByText('not implemented')).toBeInTheDocument();
  });

  it('without an active account lists all, syncs nothing and disables the account actions', async () => {
    const bridge = installTemplatesBackend([templateRecord()]);
    renderTemplatesPage(null);
    await screen.findByText('order_update');
    expect(bridge.callsOf('list_reply_templates')[0]).toEqual({
      query: { kind: 'template', includeArchived: false, page: 1, pageSize: 50 },
    });
    expect(bridge.callsOf('sync_meta_templates')).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'New template' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Sync from Meta' })).toBeDisabled();
  });
});

describe('the library', () => {
  it('shows 50 rows and the bounded note, and reloads on its filters', async () => {
    const many = Array.from({ length: 60 }, (_, i) => templateRecord({ id: `t${i}`, name: `template_${i}` }));
    const bridge = installTemplatesBackend(many);
    renderTemplatesPage();
    await screen.findByText('template_0');
    expect(screen.getAllByRole('row')).toHaveLength(51);
    expect(screen.getByText('Showing the first 50 results. Refine your search to see more.')).toBeInTheDocument();
    const before = bridge.callsOf('list_reply_templates').length;
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search templates' }), 'x');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Filter by category' }), 'UTILITY');
    await userEvent.click(screen.getByRole('switch', { name: 'Show archived' }));
    await waitFor(() =>
      expect(bridge.callsOf('list_reply_templates').at(-1)).toEqual({
        query: { kind: 'template', accountId: 'acc-a', search: 'x', category: 'UTILITY', includeArchived: true, page: 1, pageSize: 50 },
      }),
    );
    expect(bridge.callsOf('list_reply_templates').length).toBeGreaterThanOrEqual(before + 3);
  });

  it('moves focus to the search on "/" outside inputs', async () => {
    installTemplatesBackend([]);
    renderTemplatesPage();
    await screen.findByText('Nothing here yet');
    fireEvent.keyDown(document.body, { key: '/', ctrlKey: true });
    expect(screen.getByRole('searchbox', { name: 'Search templates' })).not.toHaveFocus();
    fireEvent.keyDown(document.body, { key: '/' });
    expect(screen.getByRole('searchbox', { name: 'Search templates' })).toHaveFocus();
  });

  it('labels Meta statuses and archived rows', async () => {
    installTemplatesBackend([
      templateRecord({ id: 'a', name: 'approved_one', metaStatus: 'approved', metaTemplateId: '123456' }),
      templateRecord({ id: 'b', name: 'linked_one', metaStatus: 'weird', metaTemplateId: '123457' }),
      templateRecord({ id: 'c', name: 'old_one', archivedAt: 5 }),
    ]);
    renderTemplatesPage();
    const row = async (name: string) => (await screen.findByText(name)).closest('tr') as HTMLElement;
    expect(within(await row('approved_one')).getByText('Approved').closest('[data-tone]')).toHaveAttribute('data-tone', 'success');
    expect(within(await row('linked_one')).getByText('Unknown')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('switch', { name: 'Show archived' }));
    expect(within(await row('old_one')).getByText('Archived')).toBeInTheDocument();
    expect(within(await row('old_one')).getByRole('button', { name: 'Archive old_one' })).toBeDisabled();
  });
});

describe('the editor', () => {
  it('cleans the name, saves a draft twice as one template and keeps Save draft on a boundary body', async () => {
    let saved = 0;
    const bridge = installTemplatesBackend([], {
      save_reply_template: (args: Record<string, unknown>) => {
        saved += 1;
        const input = args.input as Record<string, unknown>;
        return templateRecord({ id: 'tpl-new', name: input.name as string, body: input.body as string });
      },
    });
    renderTemplatesPage();
    await userEvent.click(await screen.findByRole('button', { name: 'New template' }));
    const name = screen.getByRole('textbox', { name: 'Template name' });
    await userEvent.type(name, 'Order Update!');
    expect(name).toHaveValue('order_update_');
    fireEvent.change(screen.getByRole('textbox', { name: 'Message body' }), { target: { value: '{{1}} is ready' } });
    expect(screen.getByRole('button', { name: 'Submit to Meta' })).toBeDisabled();
    expect(screen.getByText(/Meta does not allow a variable at the start or end of the body/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Save draft' }));
    expect(await screen.findByText('Saved locally.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Update' }));
    await waitFor(() => expect(saved).toBe(2));
    const calls = bridge.callsOf('save_reply_template').map((c) => c.input as Record<string, unknown>);
    expect(calls[0]).toMatchObject({ name: 'order_update_', accountId: 'acc-a', reviewStatus: 'draft', kind: 'template' });
    expect(calls[0].id).toBeUndefined();
    expect(calls[1].id).toBe('tpl-new');
  });

  it('deletes through the dialog and closes the editor', async () => {
    const bridge = installTemplatesBackend([templateRecord()], { delete_reply_template: null });
    renderTemplatesPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Edit' }));
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete this template permanently?' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Template deleted permanently.')).toBeInTheDocument();
    expect(bridge.callsOf('delete_reply_template')).toEqual([{ input: { id: 'tpl-1', kind: 'template', confirmed: true } }]);
    expect(screen.queryByRole('textbox', { name: 'Template name' })).not.toBeInTheDocument();
  });

  it('keeps the dialog open with the error when the delete fails', async () => {
    installTemplatesBackend([templateRecord()], {
      delete_reply_template: failsWith('CONFLICT', 'errors.conflict', 'the Meta template is not linked to an account'),
    });
    renderTemplatesPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Delete order_update' }));
    const dialog = await screen.findByRole('dialog');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('the Meta template is not linked to an account')).toBeInTheDocument();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('archives after the system confirmation', async () => {
    const bridge = installTemplatesBackend([templateRecord()], { archive_reply_template: templateRecord({ archivedAt: 9 }) });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    renderTemplatesPage();
    await userEvent.click(await screen.findByRole('button', { name: 'Archive order_update' }));
    expect(bridge.callsOf('archive_reply_template')).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Archive order_update' }));
    expect(confirm).toHaveBeenCalledWith('Archive this item? Existing message history will be preserved.');
    expect(await screen.findByRole('status')).toHaveTextContent('Archived');
    expect(bridge.callsOf('archive_reply_template')).toEqual([{ input: { id: 'tpl-1', kind: 'template', confirmed: true } }]);
  });

  it('selects an imported attachment and shows where it went', async () => {
    const photo = { id: 'att-1', fileName: 'banner.jpg', mimeType: 'image/jpeg', byteSize: 3, kind: 'image', createdAt: 1 };
    installTemplatesBackend([], { import_reusable_attachment: photo });
    renderTemplatesPage();
    await userEvent.click(await screen.findByRole('button', { name: 'New template' }));
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Header type' }), 'image');
    await userEvent.click(screen.getByRole('button', { name: 'Import file' }));
    expect(await screen.findByText('Attachment imported into protected app storage.')).toBeInTheDocument();
    expect(screen.getByRole('combobox', { name: 'Reusable attachment' })).toHaveValue('att-1');
  });
});
