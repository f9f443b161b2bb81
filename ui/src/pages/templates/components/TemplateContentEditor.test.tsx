import { fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { defaultMetaTemplateConfig, type MetaButton, type MetaTemplateConfig } from '@/lib/meta-template/model';
import { renderWithProviders } from '@/test/render';
import type { EditorAttachment, EditorCustomField } from '../types/editor';
import { CrmValuePicker } from './CrmValuePicker';
import { TemplateContentEditor } from './TemplateContentEditor';

const attachments: EditorAttachment[] = [
  { id: 'img-1', kind: 'image', fileName: 'banner.jpg' },
  { id: 'doc-1', kind: 'document', fileName: 'menu.pdf' },
];

interface HarnessProps {
  body?: string;
  config?: MetaTemplateConfig;
  attachmentId?: string;
  customFields?: EditorCustomField[];
  onConfig?: (config: MetaTemplateConfig) => void;
  onAttachment?: (id: string) => void;
}

// Plays the page: holds what the editor hands back and feeds it in again.
function Harness(props: HarnessProps) {
  const [body, setBody] = useState(props.body ?? '');
  const [config, setConfig] = useState(props.config ?? defaultMetaTemplateConfig());
  const [attachmentId, setAttachmentId] = useState(props.attachmentId ?? '');
  return (
    <>
      <TemplateContentEditor
        body={body}
        config={config}
        customFields={props.customFields ?? []}
        attachments={attachments}
        attachmentId={attachmentId}
        onBodyChange={setBody}
        onConfigChange={(next) => {
          props.onConfig?.(next);
          setConfig(next);
        }}
        onAttachmentChange={(id) => {
          props.onAttachment?.(id);
          setAttachmentId(id);
        }}
      />
      <output data-testid="config">{JSON.stringify(config)}</output>
    </>
  );
}

const shownConfig = (): MetaTemplateConfig => JSON.parse(screen.getByTestId('config').textContent ?? '{}');
const withButtons = (buttons: MetaButton[]): MetaTemplateConfig => ({ ...defaultMetaTemplateConfig(), buttons });

describe('TemplateContentEditor body', () => {
  it('adds a first named variable and warns that it sits at the boundary', async () => {
    renderWithProviders(<Harness />);
    await userEvent.click(screen.getByRole('button', { name: 'Add variable' }));
    const body = screen.getByRole('textbox', { name: 'Message body' });
    expect(body).toHaveValue('{{variable_1}}');
    expect(body).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Meta does not allow a variable at the start or end of the body. Add text before and after the variable.',
    );
    expect(shownConfig().bodyParameters).toEqual([{ key: 'variable_1', value: '{{first_name}}' }]);
  });

  it('maps typed placeholders and keeps a chosen value when the body changes', async () => {
    renderWithProviders(<Harness />);
    const body = screen.getByRole('textbox', { name: 'Message body' });
    fireEvent.change(body, { target: { value: 'Hi {{name}}, order {{order_id}} ready' } });
    expect(screen.getByRole('combobox', { name: 'CRM field {{name}}' })).toHaveValue('{{first_name}}');
    expect(screen.getByRole('combobox', { name: 'CRM field {{order_id}}' })).toHaveValue('{{last_name}}');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'CRM field {{order_id}}' }), 'Company');
    fireEvent.change(body, { target: { value: 'Hi {{name}}, order {{order_id}} is ready' } });
    expect(shownConfig().bodyParameters).toEqual([
      { key: 'name', value: '{{first_name}}' },
      { key: 'order_id', value: '{{company}}' },
    ]);
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('converts to numbered variables and appends formatting', async () => {
    renderWithProviders(<Harness body="Hi {{name}} and {{order_id}} ok" />);
    fireEvent.change(screen.getByRole('textbox', { name: 'Message body' }), {
      target: { value: 'Hi {{name}} and {{order_id}} ok' },
    });
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Variable type' }), 'numbered');
    expect(screen.getByRole('textbox', { name: 'Message body' })).toHaveValue('Hi {{1}} and {{2}} ok');
    expect(shownConfig().parameterFormat).toBe('numbered');
    expect(shownConfig().bodyParameters.map((p) => p.value)).toEqual(['{{first_name}}', '{{last_name}}']);
    const formatting = screen.getByRole('group', { name: 'WhatsApp text formatting' });
    await userEvent.click(within(formatting).getByRole('button', { name: 'Bold' }));
    expect(screen.getByRole('textbox', { name: 'Message body' })).toHaveValue('Hi {{1}} and {{2}} ok*Bold*');
  });
});

describe('TemplateContentEditor header', () => {
  it('clears the attachment when the media type changes, not when it stays', async () => {
    const onAttachment = vi.fn();
    const image = { ...defaultMetaTemplateConfig(), header: { ...defaultMetaTemplateConfig().header, type: 'image' as const } };
    renderWithProviders(<Harness config={image} attachmentId="img-1" onAttachment={onAttachment} />);
    const attachment = screen.getByRole('combobox', { name: 'Reusable attachment' });
    expect(within(attachment).getAllByRole('option').map((o) => o.textContent)).toEqual(['No attachment', 'banner.jpg']);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Header type' }), 'image');
    expect(onAttachment).not.toHaveBeenCalled();
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Header type' }), 'document');
    expect(onAttachment).toHaveBeenCalledWith('');
    expect(shownConfig().header.type).toBe('document');
    expect(screen.getByRole('combobox', { name: 'Reusable attachment' })).toHaveValue('');
  });

  it('shows the header value picker once the text has a placeholder', () => {
    const text = { ...defaultMetaTemplateConfig(), header: { ...defaultMetaTemplateConfig().header, type: 'text' as const } };
    renderWithProviders(<Harness config={text} />);
    const field = screen.getByRole('textbox', { name: 'Text' });
    fireEvent.change(field, { target: { value: 'Order update' } });
    expect(screen.queryByRole('combobox', { name: 'Header variable value' })).not.toBeInTheDocument();
    fireEvent.change(field, { target: { value: 'Order update for {{1}}' } });
    expect(screen.getByRole('combobox', { name: 'Header variable value' })).toHaveValue('{{first_name}}');
    expect(shownConfig().header.parameter).toEqual({ key: '1', value: '{{first_name}}' });
  });
});

describe('TemplateContentEditor buttons', () => {
  it('stops adding at ten buttons', async () => {
    const nine = Array.from({ length: 9 }, (): MetaButton => ({ type: 'quick_reply', text: 'x', value: 'reply' }));
    renderWithProviders(<Harness config={withButtons(nine)} />);
    const add = screen.getByRole('button', { name: 'Add button' });
    await userEvent.click(add);
    expect(shownConfig().buttons).toHaveLength(10);
    expect(shownConfig().buttons[9]).toEqual({ type: 'quick_reply', text: '', value: 'reply' });
    expect(add).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Delete 3' }));
    expect(shownConfig().buttons).toHaveLength(9);
    expect(add).toBeEnabled();
  });

  it('replaces the whole button when its type changes, never the old object', async () => {
    const flow: MetaButton = {
      type: 'flow',
      text: 'Book',
      value: 'tok',
      flowId: '123',
      navigateScreen: 'START',
      flowActionData: '{}',
      flowAction: 'NAVIGATE',
    };
    const config = withButtons([flow]);
    const onConfig = vi.fn();
    renderWithProviders(<Harness config={config} onConfig={onConfig} />);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Button type 1' }), 'quick_reply');
    expect(shownConfig().buttons).toEqual([{ type: 'quick_reply', text: '', value: 'reply' }]);
    expect(onConfig.mock.calls[0][0]).not.toBe(config);
    expect(config.buttons[0]).toBe(flow);
    expect(flow.flowId).toBe('123');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Button type 1' }), 'voice_call');
    expect(shownConfig().buttons[0]).toEqual({ type: 'voice_call', text: 'Call on WhatsApp', value: '', ttlMinutes: 10080 });
  });

  it('reads a url button static or dynamic and empties the value on a change', async () => {
    renderWithProviders(<Harness config={withButtons([{ type: 'url', text: 'Shop', value: 'https://x.test/a' }])} />);
    expect(screen.getByRole('combobox', { name: 'URL type 1' })).toHaveValue('static');
    expect(screen.getByRole('textbox', { name: 'Website URL 1' })).toHaveValue('https://x.test/a');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'URL type 1' }), 'dynamic');
    expect(shownConfig().buttons[0]).toMatchObject({ urlType: 'dynamic', value: '' });
    expect(screen.getByRole('textbox', { name: 'Website URL 1' })).toHaveValue('');
    expect(screen.getByRole('combobox', { name: 'Dynamic URL suffix 1' })).toBeInTheDocument();
  });

  it('keeps only digits in a flow id and limits labels by type', () => {
    renderWithProviders(
      <Harness
        config={withButtons([
          { type: 'flow', text: 'Go', value: 't', flowActionData: '{}', flowAction: 'NAVIGATE' },
          { type: 'copy_code', text: 'Copy offer code', value: '' },
          { type: 'voice_call', text: 'Call', value: '' },
        ])}
      />,
    );
    fireEvent.change(screen.getByRole('textbox', { name: 'Flow ID 1' }), { target: { value: '12a-3' } });
    expect(shownConfig().buttons[0].flowId).toBe('123');
    expect(screen.getByRole('textbox', { name: 'Button label 2' })).toBeDisabled();
    expect(screen.getByRole('textbox', { name: 'Offer code 2' })).toHaveAttribute('maxlength', '20');
    expect(screen.getByRole('textbox', { name: 'Button label 3' })).toHaveAttribute('maxlength', '20');
    expect(screen.getByRole('textbox', { name: 'Button label 1' })).toHaveAttribute('maxlength', '25');
  });
});

describe('CrmValuePicker', () => {
  const optionGroups = (name: string) =>
    within(screen.getByRole('combobox', { name }))
      .getAllByRole('group')
      .map((group) => group.getAttribute('label'));

  it('shows a fixed value as custom text and leaves out an empty custom-field group', async () => {
    const onChange = vi.fn();
    renderWithProviders(<CrmValuePicker label="CRM field" value="VIP" customFields={[]} onChange={onChange} />);
    expect(screen.getByRole('combobox', { name: 'CRM field' })).toHaveDisplayValue('Custom text');
    expect(screen.getByRole('textbox', { name: 'CRM field: Custom text' })).toHaveValue('VIP');
    expect(screen.getByRole('textbox', { name: 'CRM field: Custom text' })).toHaveAttribute(
      'placeholder',
      'Enter a fixed value',
    );
    expect(optionGroups('CRM field')).toEqual(['Contact fields']);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'CRM field' }), 'Email');
    expect(onChange).toHaveBeenCalledWith('{{email}}');
  });

  it('lists custom fields in their own group and empties the value for custom text', async () => {
    const onChange = vi.fn();
    renderWithProviders(
      <CrmValuePicker
        label="CRM field"
        value="{{custom.vip_level}}"
        customFields={[{ id: 'f1', fieldKey: 'vip_level', label: 'VIP level' }]}
        onChange={onChange}
      />,
    );
    expect(screen.getByRole('combobox', { name: 'CRM field' })).toHaveDisplayValue('VIP level');
    expect(screen.queryByRole('textbox')).not.toBeInTheDocument();
    expect(optionGroups('CRM field')).toEqual(['Contact fields', 'Custom fields']);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'CRM field' }), 'Custom text');
    expect(onChange).toHaveBeenCalledWith('');
  });
});
