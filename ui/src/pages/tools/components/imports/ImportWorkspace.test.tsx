import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { axeViolations } from '@/test/axe';
import { commandError, failsWith } from '@/test/fakeBridge';
import { renderWithProviders } from '@/test/render';
import { customField, installImportBackend, pair, preview, row, session, staged } from '../../test/importBackend';
import { ToolsPage } from '../../ToolsPage';

afterEach(() => vi.restoreAllMocks());

const ERROR = 'This operation could not be completed. Your staged or existing data remains safe.';

async function openWorkspace() {
  renderWithProviders(<ToolsPage />);
  await userEvent.click(await screen.findByRole('button', { name: 'Open import workspace' }));
  await screen.findByRole('heading', { name: 'Contact import and duplicate review' });
}

async function stagePaste(text = 'First Name,Phone\nAisha,+60123456789') {
  await userEvent.click(screen.getByLabelText('Paste comma- or tab-separated contacts'));
  await userEvent.paste(text);
  await userEvent.click(screen.getByRole('button', { name: 'Stage pasted data' }));
  await screen.findByRole('heading', { name: 'Map columns' });
}

const validate = async () => {
  await userEvent.click(screen.getByRole('button', { name: 'Validate and preview' }));
  await screen.findByRole('heading', { name: 'Review outcomes' });
};

const answerConfirm = (answer: boolean) => vi.spyOn(window, 'confirm').mockReturnValue(answer);

describe('staging and mapping', () => {
  it('stages the paste under its label, preselects the suggestions and needs a phone to validate', async () => {
    const fake = installImportBackend({
      stagedImport: staged(['First Name', 'Phone', 'Email'], { first_name: 'First Name', phone: 'Phone', email: 'Email' }),
    });
    await openWorkspace();
    const stageButton = screen.getByRole('button', { name: 'Stage pasted data' });
    await userEvent.click(screen.getByLabelText('Paste comma- or tab-separated contacts'));
    await userEvent.paste('   ');
    expect(stageButton).toBeDisabled();
    await stagePaste('x');
    expect(fake.callsOf('stage_contact_import_paste')).toEqual([{ input: { content: '   x', label: 'Pasted contacts' } }]);
    expect(screen.getByLabelText('First name')).toHaveValue('First Name');
    expect(screen.getByLabelText('Email')).toHaveValue('Email');

    const validateButton = screen.getByRole('button', { name: 'Validate and preview' });
    expect(validateButton).toBeEnabled();
    await userEvent.selectOptions(screen.getByLabelText('Phone'), 'Not mapped');
    expect(validateButton).toBeDisabled();
    await userEvent.selectOptions(screen.getByLabelText('Phone'), 'Phone');
    await userEvent.selectOptions(screen.getByLabelText('When a contact already exists'), 'update');
    await validate();
    expect(fake.callsOf('prepare_contact_import')).toEqual([
      { input: { sessionId: 'session-1', mapping: { first_name: 'First Name', phone: 'Phone', email: 'Email' }, existingPolicy: 'update' } },
    ]);
  });

  it('passes axe with the mapping and the preview shown', async () => {
    installImportBackend();
    await openWorkspace();
    await stagePaste();
    await validate();
    expect(await axeViolations(document.body)).toEqual([]);
  });

  it('rejects unmapped columns without calling the back end, and clears the banner on the next validation', async () => {
    const fake = installImportBackend({ stagedImport: staged(['Phone', 'Notes'], { phone: 'Phone' }) });
    await openWorkspace();
    await stagePaste();
    await userEvent.selectOptions(screen.getByLabelText('Unknown columns'), 'Reject unmapped columns');
    await userEvent.click(screen.getByRole('button', { name: 'Validate and preview' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(ERROR);
    expect(fake.callsOf('prepare_contact_import')).toEqual([]);

    await userEvent.selectOptions(screen.getByLabelText('Note'), 'Notes');
    await validate();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(fake.callsOf('prepare_contact_import')).toHaveLength(1);
  });

  it('auto-creates text fields for unmapped columns, reusing known and repeated keys', async () => {
    const fake = installImportBackend({
      stagedImport: staged(['Phone', 'Loyalty Tier', '2nd Phone #', '#!%', 'VIP', 'Loyalty-Tier'], { phone: 'Phone' }),
      fields: [customField('vip', 'VIP')],
    });
    await openWorkspace();
    await stagePaste();
    await userEvent.selectOptions(screen.getByLabelText('Unknown columns'), 'Automatically create text Variables');
    await validate();
    // One known field and the fields taken so far, the reused ones included, give the sort order.
    expect(fake.callsOf('save_contact_custom_field')).toEqual([
      { input: { fieldKey: 'loyalty_tier', label: 'Loyalty Tier', fieldType: 'text', options: [], sortOrder: 1 } },
      { input: { fieldKey: 'field_nd_phone', label: '2nd Phone #', fieldType: 'text', options: [], sortOrder: 2 } },
    ]);
    expect(fake.callsOf('prepare_contact_import')[0]).toEqual({
      input: {
        sessionId: 'session-1',
        mapping: { phone: 'Phone', 'custom:loyalty_tier': 'Loyalty-Tier', 'custom:field_nd_phone': '2nd Phone #', 'custom:vip': 'VIP' },
        existingPolicy: 'skip',
      },
    });
    expect(screen.getByLabelText('Loyalty Tier (custom Variable)')).toHaveValue('Loyalty-Tier');
    expect(screen.getByLabelText('2nd Phone # (custom Variable)')).toHaveValue('2nd Phone #');
  });

  it('keeps fields made before a failure, so validating again makes no second one', async () => {
    let saves = 0;
    const fake = installImportBackend({
      stagedImport: staged(['Phone', 'Tier', 'Region'], { phone: 'Phone' }),
      overrides: {
        save_contact_custom_field: ({ input }: Record<string, unknown>) => {
          const { fieldKey, label } = input as { fieldKey: string; label: string };
          if (++saves === 2) throw commandError('DATABASE_BUSY', 'errors.databaseBusy');
          return customField(fieldKey, label);
        },
      },
    });
    await openWorkspace();
    await stagePaste();
    await userEvent.selectOptions(screen.getByLabelText('Unknown columns'), 'Automatically create text Variables');
    await userEvent.click(screen.getByRole('button', { name: 'Validate and preview' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(ERROR);
    await validate();
    expect(fake.callsOf('save_contact_custom_field').map((c) => (c.input as { fieldKey: string }).fieldKey)).toEqual([
      'tier', 'region', 'region',
    ]);
  });

  it('keeps the staged import, the mapping and the preview when the file dialog is cancelled', async () => {
    const fake = installImportBackend({ stagedImport: staged(['Name', 'Phone'], { phone: 'Phone' }) });
    await openWorkspace();
    await stagePaste();
    await userEvent.selectOptions(screen.getByLabelText('First name'), 'Name');
    await validate();
    fake.handlers.stage_contact_import_file = null;
    await userEvent.click(screen.getByRole('button', { name: 'Choose file' }));
    await waitFor(() => expect(fake.callsOf('stage_contact_import_file')).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Choose file' })).toBeEnabled());
    expect(screen.getByLabelText('First name')).toHaveValue('Name');
    expect(screen.getByRole('heading', { name: 'Review outcomes' })).toBeInTheDocument();
  });
});

describe('preview and start', () => {
  it('counts the rows the start writes from the session, not from the shown page', async () => {
    const existing = Array.from({ length: 50 }, (_, i) => row(i + 2, 'existing'));
    const fake = installImportBackend({ prepared: preview({ totalRows: 60, validRows: 10, existingRows: 50 }, existing) });
    await openWorkspace();
    await stagePaste();
    await validate();
    expect(screen.getByRole('button', { name: 'Start confirmed import (10)' })).toBeEnabled();
    await userEvent.selectOptions(screen.getByLabelText('When a contact already exists'), 'update');
    // The count follows the policy that was sent, not the one chosen since.
    expect(screen.getByRole('button', { name: 'Start confirmed import (10)' })).toBeInTheDocument();
    await validate();
    expect(screen.getByRole('button', { name: 'Start confirmed import (60)' })).toBeEnabled();
    fake.handlers.prepare_contact_import = preview({ totalRows: 50, existingRows: 50 }, existing);
    await userEvent.selectOptions(screen.getByLabelText('When a contact already exists'), 'skip');
    await validate();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Start confirmed import (0)' })).toBeDisabled());
  });

  it('asks before starting, sends nothing when declined, and reloads the preview, sessions and jobs after', async () => {
    const fake = installImportBackend();
    await openWorkspace();
    await stagePaste();
    await validate();
    await userEvent.selectOptions(screen.getByLabelText('Show'), 'Ready');
    await waitFor(() => expect(fake.callsOf('preview_contact_import')).toHaveLength(1));
    expect(fake.callsOf('preview_contact_import')[0]).toEqual({ query: { sessionId: 'session-1', status: 'valid', page: 1, pageSize: 50 } });

    const confirm = answerConfirm(false);
    const start = screen.getByRole('button', { name: 'Start confirmed import (1)' });
    await userEvent.click(start);
    expect(confirm).toHaveBeenCalledWith('Import the selected rows into your local contacts?');
    expect(fake.callsOf('start_contact_import')).toEqual([]);

    answerConfirm(true);
    const jobLoads = fake.callsOf('list_jobs').length;
    const sessionLoads = fake.callsOf('list_contact_import_sessions').length;
    fake.handlers.preview_contact_import = preview({ status: 'completed', totalRows: 1, validRows: 1, importedRows: 1 }, [row(2, 'imported')]);
    await userEvent.click(start);
    await screen.findByRole('button', { name: 'Import completed' });
    expect(screen.getByRole('button', { name: 'Import completed' })).toBeDisabled();
    expect(fake.callsOf('start_contact_import')).toEqual([{ input: { sessionId: 'session-1', confirmed: true, includeMissingRequired: false } }]);
    expect(fake.callsOf('preview_contact_import').at(-1)).toEqual({ query: { sessionId: 'session-1', page: 1, pageSize: 50 } });
    expect(screen.getByLabelText('Show')).toHaveValue('all');
    await waitFor(() => expect(fake.callsOf('list_jobs').length).toBe(jobLoads + 1));
    expect(fake.callsOf('list_contact_import_sessions').length).toBe(sessionLoads + 1);
  });

  it('shows only the newest filter\u2019s rows, busy until they arrive', async () => {
    const answers: Array<(value: unknown) => void> = [];
    const fake = installImportBackend();
    await openWorkspace();
    await stagePaste();
    await validate();
    fake.handlers.preview_contact_import = () => new Promise((resolve) => answers.push(resolve));
    await userEvent.selectOptions(screen.getByLabelText('Show'), 'Invalid');
    await userEvent.selectOptions(screen.getByLabelText('Show'), 'Duplicate');
    await waitFor(() => expect(answers).toHaveLength(2));
    const table = screen.getByRole('table', { name: 'Review outcomes' });
    const start = screen.getByRole('button', { name: 'Start confirmed import (1)' });
    // The outrun answer is dropped, and the page stays busy until the newer one is in.
    answers[0]?.(preview({ totalRows: 9, validRows: 1 }, [row(7, 'invalid')]));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(within(table).queryByText('Person 7')).not.toBeInTheDocument();
    expect(start).toBeDisabled();
    answers[1]?.(preview({ totalRows: 9, validRows: 1 }, [row(9, 'duplicate', { duplicateOfRowNumber: 3 })]));
    await within(table).findByText('Matches row 3');
    expect(within(table).queryByText('Person 7')).not.toBeInTheDocument();
    await waitFor(() => expect(start).toBeEnabled());
  });

  it('offers the error decision: continue asks the missing-phone question, cancel returns to the sources', async () => {
    const rows = [row(2, 'valid'), row(3, 'invalid', { errorCode: 'PHONE_REQUIRED', normalized: null }), row(4, 'invalid', { errorCode: 'EMAIL_INVALID' })];
    const fake = installImportBackend({ prepared: preview({ totalRows: 3, validRows: 1, invalidRows: 2 }, rows) });
    await openWorkspace();
    await stagePaste();
    await validate();
    expect(screen.getByText('2 row(s) have errors')).toBeInTheDocument();
    expect(screen.getByText('Phone number is required')).toBeInTheDocument();
    expect(screen.getByText('EMAIL INVALID')).toBeInTheDocument();

    const confirm = answerConfirm(true);
    await userEvent.click(screen.getByRole('button', { name: 'Continue import' }));
    await waitFor(() => expect(fake.callsOf('start_contact_import')).toHaveLength(1));
    expect(confirm).toHaveBeenCalledWith(
      'Continue importing valid rows and contacts missing a phone number? Missing-phone contacts will not be available for WhatsApp sending.',
    );
    expect(fake.callsOf('start_contact_import')[0]).toEqual({ input: { sessionId: 'session-1', confirmed: true, includeMissingRequired: true } });

    await userEvent.click(screen.getByRole('button', { name: 'Cancel import' }));
    expect(screen.queryByRole('heading', { name: 'Map columns' })).not.toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Review outcomes' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Stage pasted data' })).toBeInTheDocument();
  });
});

describe('recent imports and duplicates', () => {
  it('lists the five newest sessions with their counts and status', async () => {
    const sessions = [
      session({ id: 's1', originalFilename: 'shop.csv', status: 'completed', importedRows: 4, totalRows: 5 }),
      session({ id: 's2', status: 'exploded' }),
      ...['s3', 's4', 's5', 's6'].map((id) => session({ id })),
    ];
    installImportBackend({ overrides: { list_contact_import_sessions: sessions } });
    await openWorkspace();
    const history = await screen.findByRole('region', { name: 'Recent imports' });
    const items = within(history).getAllByRole('listitem');
    expect(items).toHaveLength(5);
    expect(items[0]).toHaveTextContent(/shop\.csv.*4\/5Completed/);
    expect(items[1]).toHaveTextContent(/Pasted contacts.*Failed/);
  });

  it('merges into the contact whose button was pressed and reloads the pairs', async () => {
    const fake = installImportBackend({ pairs: [pair('a', 'b'), pair('c', 'd')] });
    await openWorkspace();
    await userEvent.click(screen.getByRole('tab', { name: /Duplicate review/ }));
    expect(screen.getByRole('tab', { name: /Duplicate review/ })).toHaveTextContent('2');

    answerConfirm(false);
    const second = screen.getByRole('article', { name: 'Contact b' });
    await userEvent.click(within(second).getByRole('button', { name: 'Keep this contact and merge' }));
    expect(fake.callsOf('merge_contacts')).toEqual([]);

    const confirm = answerConfirm(true);
    await userEvent.click(within(second).getByRole('button', { name: 'Keep this contact and merge' }));
    await waitFor(() => expect(screen.queryByRole('article', { name: 'Contact b' })).not.toBeInTheDocument());
    expect(confirm).toHaveBeenCalledWith('Merge these contacts? The source record will be retained as a deleted audit reference.');
    expect(fake.callsOf('merge_contacts')).toEqual([
      { input: { targetContactId: 'b', sourceContactId: 'a', useSourceFields: [], confirmed: true } },
    ]);
    expect(screen.getByRole('article', { name: 'Contact d' })).toBeInTheDocument();
  });

  it('shows what loaded beside the banner when one opening call fails', async () => {
    installImportBackend({
      pairs: [],
      overrides: {
        list_contact_custom_fields: failsWith('DATABASE_BUSY', 'errors.databaseBusy'),
        list_contact_import_sessions: [session({ originalFilename: 'kept.csv' })],
      },
    });
    await openWorkspace();
    expect(await screen.findByRole('alert')).toHaveTextContent(ERROR);
    expect(screen.getByText('kept.csv')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('tab', { name: /Duplicate review/ }));
    expect(screen.getByText('No duplicate candidates found')).toBeInTheDocument();
  });
});
