// The record form above the suppress form. Both act for the active messaging account, named on
// each; without one their buttons stay off. Fields go to the back end as typed.
import { Button, Card, NativeSelect, Stack, Text, TextInput } from '@mantine/core';
import { IconBan, IconCircleCheck } from '@tabler/icons-react';
import type { FormEvent, ReactNode } from 'react';
import { SectionHeading } from '@/components/SectionHeading';
import { interpolate } from '@/i18n/format';
import { usePageText } from '@/lib/use-page-text';
import {
  recordSources,
  recordStates,
  suppressReasons,
  type ConsentContact,
  type ConsentStateValue,
  type RecordSource,
  type SuppressReason,
} from '../types/consent';
import classes from '../ConsentPage.module.css';
import { ContactDestination, type ContactDestinationValue } from './ContactDestination';
import { reasonKey, sourceKey, stateKey } from './labels';

export interface RecordValues extends ContactDestinationValue {
  state: ConsentStateValue;
  source: RecordSource;
  notes: string;
  provenance: string;
}

export interface SuppressValues extends ContactDestinationValue {
  reason: SuppressReason;
}

export const initialRecord: RecordValues = {
  contactId: '',
  destination: '',
  state: 'opted_in',
  source: 'customer_request',
  notes: '',
  provenance: '',
};
export const initialSuppress: SuppressValues = { contactId: '', destination: '', reason: 'do_not_contact' };

function FormCard(props: { title: string; help: string; account: string | null; onSubmit: () => void; children: ReactNode }) {
  const { t } = usePageText();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSubmit();
  };
  return (
    <Card withBorder padding="md" component="form" onSubmit={submit}>
      <Stack gap="sm">
        <SectionHeading order={2} title={props.title} help={props.help}>
          <Text size="sm" fw={500} mt={4} c={props.account ? undefined : 'orange'}>
            {props.account ? interpolate(t('consent.account'), { name: props.account }) : t('consent.noAccount')}
          </Text>
        </SectionHeading>
        {props.children}
      </Stack>
    </Card>
  );
}

export interface ActionFormsProps {
  /** Display name of the account the forms act for; null when there is none. */
  account: string | null;
  contacts: ConsentContact[];
  busy: boolean;
  record: RecordValues;
  suppress: SuppressValues;
  onRecordChange: (change: Partial<RecordValues>) => void;
  onSuppressChange: (change: Partial<SuppressValues>) => void;
  onRecord: () => void;
  onSuppress: () => void;
}

export function ActionForms(props: ActionFormsProps) {
  const { t } = usePageText();
  const { account, contacts, busy, record, suppress } = props;
  const off = busy || account === null;
  return (
    <Stack gap="md">
      <FormCard title={t('consent.recordTitle')} help={t('consent.recordHelp')} account={account} onSubmit={() => !off && props.onRecord()}>
        <div className={classes.formGrid}>
          <ContactDestination value={record} contacts={contacts} onChange={props.onRecordChange} />
          <NativeSelect
            label={t('consent.state')}
            value={record.state}
            onChange={(e) => props.onRecordChange({ state: e.currentTarget.value as ConsentStateValue })}
            data={recordStates.map((s) => ({ value: s, label: t(stateKey(s)) }))}
          />
          <NativeSelect
            label={t('consent.source')}
            value={record.source}
            onChange={(e) => props.onRecordChange({ source: e.currentTarget.value as RecordSource })}
            data={recordSources.map((s) => ({ value: s, label: t(sourceKey(s)) }))}
          />
          <TextInput
            className={classes.span}
            label={t('consent.notes')}
            value={record.notes}
            onChange={(e) => props.onRecordChange({ notes: e.currentTarget.value })}
          />
          <TextInput
            className={classes.span}
            label={t('consent.provenance')}
            value={record.provenance}
            onChange={(e) => props.onRecordChange({ provenance: e.currentTarget.value })}
          />
        </div>
        <div>
          <Button type="submit" variant="default" leftSection={<IconCircleCheck size={16} aria-hidden />} disabled={off}>
            {t('consent.recordAction')}
          </Button>
        </div>
      </FormCard>
      <FormCard title={t('consent.suppressTitle')} help={t('consent.suppressHelp')} account={account} onSubmit={() => !off && props.onSuppress()}>
        <div className={classes.formGrid}>
          <ContactDestination value={suppress} contacts={contacts} onChange={props.onSuppressChange} />
          <NativeSelect
            className={classes.span}
            label={t('consent.reason')}
            value={suppress.reason}
            onChange={(e) => props.onSuppressChange({ reason: e.currentTarget.value as SuppressReason })}
            data={suppressReasons.map((r) => ({ value: r, label: t(reasonKey(r)) }))}
          />
        </div>
        <div>
          <Button type="submit" color="red" leftSection={<IconBan size={16} aria-hidden />} disabled={off}>
            {t('consent.suppressAction')}
          </Button>
        </div>
      </FormCard>
    </Stack>
  );
}
