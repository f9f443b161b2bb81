// One page of contacts with row selection, consent state, tags and the row's actions. A click on
// a row opens the contact. Wide windows show every column; medium ones drop company and tags so
// that consent and the actions stay in view; narrow ones show one line per contact.
import { ActionIcon, Badge, Checkbox, Menu, Table, Text, UnstyledButton, VisuallyHidden } from '@mantine/core';
import { IconDots, IconHistory } from '@tabler/icons-react';
import { memo, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { StatusPill, type Tone } from '@/components/StatusPill';
import { FIRST_CONTACT_ROW, markOnce } from '@/lib/page-marks';
import { useContactText } from '../hooks/useContactText';
import type { ContactRecord, LifecycleState } from '../types/contact';
import classes from './ContactTable.module.css';

export type RowAction = 'edit' | 'archive' | 'restore' | 'trash' | 'delete' | 'timeline';
export type TableLayout = 'wide' | 'medium' | 'narrow';

/** What a contact in each view can have done to it, in menu order. */
export const rowActionsFor: Record<LifecycleState, Array<Exclude<RowAction, 'timeline'>>> = {
  active: ['edit', 'archive', 'trash'],
  archived: ['edit', 'restore', 'trash'],
  trash: ['restore', 'delete'],
};

const actionKeys: Record<Exclude<RowAction, 'timeline'>, string> = {
  edit: 'common.edit',
  archive: 'contacts.archive',
  restore: 'contacts.restore',
  trash: 'contacts.trash',
  delete: 'contacts.deletePermanently',
};

const consentTone: Record<string, Tone> = { opted_in: 'success', opted_out: 'danger', unknown: 'neutral' };
export const consentKey = (state: string | null) =>
  state === 'opted_in' ? 'contacts.consent.optedIn' : state === 'opted_out' ? 'contacts.consent.optedOut' : 'contacts.consent.unknown';

export interface ContactTableProps {
  rows: ContactRecord[];
  view: LifecycleState;
  /** `'wide'` by default. */
  layout?: TableLayout;
  selected: Set<string>;
  onToggle: (id: string, on: boolean) => void;
  onToggleAll: (on: boolean) => void;
  onAction: (action: RowAction, contact: ContactRecord) => void;
}

// Clicks on the row's own controls do not also open the contact.
const keepInside = (event: MouseEvent) => event.stopPropagation();

// The cells take the page's text functions from the table instead of each asking the context.
type ContactText = ReturnType<typeof useContactText>;

// A Menu costs every row its popover and positioning hooks although few rows ever open one, so
// each row starts with a plain button of the same look and mounts its Menu on the first click.
function RowMenu({
  row,
  view,
  onAction,
  text,
}: {
  row: ContactRecord;
  view: LifecycleState;
  onAction: ContactTableProps['onAction'];
  text: ContactText;
}) {
  const { t, tx } = text;
  const [menu, setMenu] = useState<{ focus: boolean } | null>(null);
  const history = `${t('timeline.open')} ${row.displayName}`;
  const label = tx('contacts.rowActions', { name: row.displayName });
  return (
    <div className={classes.line} data-kind="actions">
      {/* The platform's own tooltip: a Mantine one on every row would slow long pages. */}
      <ActionIcon
        variant="subtle"
        aria-label={history}
        title={history}
        onClick={(event) => {
          keepInside(event);
          onAction('timeline', row);
        }}
      >
        <IconHistory size={18} />
      </ActionIcon>
      {menu ? (
        <RowActionsMenu row={row} view={view} onAction={onAction} label={label} focus={menu.focus} />
      ) : (
        <ActionIcon
          variant="subtle"
          aria-label={label}
          aria-haspopup="menu"
          aria-expanded={false}
          onClick={(event) => {
            keepInside(event);
            setMenu({ focus: document.activeElement === event.currentTarget });
          }}
        >
          <IconDots size={18} />
        </ActionIcon>
      )}
    </div>
  );
}

/** The row's Menu, mounted by the click that opens it for the first time. */
function RowActionsMenu({
  row,
  view,
  onAction,
  label,
  focus,
}: {
  row: ContactRecord;
  view: LifecycleState;
  onAction: ContactTableProps['onAction'];
  label: string;
  /** Whether the plain button had the focus, which its replacement takes over. */
  focus: boolean;
}) {
  const { t } = useContactText();
  const [opened, setOpened] = useState(false);
  const target = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    // Opened as an update, not at mount, so that the Menu remembers the button and gives the focus
    // back to it on close.
    if (focus) target.current?.focus({ preventScroll: true });
    setOpened(true);
  }, [focus]);
  return (
    <Menu position="bottom-end" withinPortal opened={opened} onChange={setOpened}>
      <Menu.Target>
        <ActionIcon ref={target} variant="subtle" aria-label={label} onClick={keepInside}>
          <IconDots size={18} />
        </ActionIcon>
      </Menu.Target>
      <Menu.Dropdown onClick={keepInside}>
        {rowActionsFor[view].map((action) => (
          <Menu.Item
            key={action}
            color={action === 'delete' || action === 'trash' ? 'red' : undefined}
            onClick={() => onAction(action, row)}
          >
            {t(actionKeys[action])}
          </Menu.Item>
        ))}
      </Menu.Dropdown>
    </Menu>
  );
}

function Consent({ row, text: { t } }: { row: ContactRecord; text: ContactText }) {
  return (
    <StatusPill tone={consentTone[row.consentState ?? 'unknown'] ?? 'neutral'}>{t(consentKey(row.consentState))}</StatusPill>
  );
}

function RowCheckbox({
  row,
  selected,
  onToggle,
  text: { tx },
}: {
  row: ContactRecord;
  selected: boolean;
  onToggle: ContactTableProps['onToggle'];
  text: ContactText;
}) {
  return (
    <Checkbox
      aria-label={tx('contacts.selectRow', { name: row.displayName })}
      checked={selected}
      onClick={keepInside}
      onChange={(e) => onToggle(row.id, e.currentTarget.checked)}
    />
  );
}

/** One line per contact for narrow windows: the line's button opens the contact. */
function ContactLines({ rows, view, selected, onToggle, onAction }: ContactTableProps) {
  const text = useContactText();
  const { t } = text;
  const openable = rowActionsFor[view].includes('edit');
  return (
    <ul className={classes.list}>
      {rows.map((row) => {
        const summary = (
          <>
            <Text fw={500} size="sm" truncate>
              {row.displayName}
            </Text>
            <Text size="xs" c="dimmed" truncate>
              {row.phone ?? row.email ?? t('contacts.noPhone')}
            </Text>
          </>
        );
        return (
          <li key={row.id} className={classes.item} data-selected={selected.has(row.id) || undefined}>
            <RowCheckbox row={row} selected={selected.has(row.id)} onToggle={onToggle} text={text} />
            {openable ? (
              <UnstyledButton className={classes.open} onClick={() => onAction('edit', row)}>
                {summary}
              </UnstyledButton>
            ) : (
              <div className={classes.open}>{summary}</div>
            )}
            <Consent row={row} text={text} />
            <RowMenu row={row} view={view} onAction={onAction} text={text} />
          </li>
        );
      })}
    </ul>
  );
}

function ContactTableView(props: ContactTableProps) {
  const { rows, view, layout = 'wide', selected, onToggle, onToggleAll, onAction } = props;
  const text = useContactText();
  const { t } = text;
  const shown = rows.length > 0;
  // After the rows are in the document and before they are painted: the moment a start is timed to.
  useLayoutEffect(() => {
    if (shown) markOnce(FIRST_CONTACT_ROW);
  }, [shown]);
  if (layout === 'narrow') return <ContactLines {...props} />;
  const wide = layout === 'wide';
  const openable = rowActionsFor[view].includes('edit');
  const allOn = rows.length > 0 && rows.every((r) => selected.has(r.id));
  const someOn = rows.some((r) => selected.has(r.id));
  return (
    // The header sticks under the frame's top bar while the rows scroll.
    <Table highlightOnHover verticalSpacing="xs" stickyHeader stickyHeaderOffset="var(--app-shell-header-offset, 0px)">
      <Table.Thead>
        <Table.Tr>
          <Table.Th w={40}>
            <Checkbox
              aria-label={t('contacts.selectAll')}
              checked={allOn}
              indeterminate={someOn && !allOn}
              onChange={(e) => onToggleAll(e.currentTarget.checked)}
            />
          </Table.Th>
          <Table.Th>{t('contacts.name')}</Table.Th>
          <Table.Th>{t('contacts.phone')}</Table.Th>
          {wide ? <Table.Th>{t('contacts.company')}</Table.Th> : null}
          <Table.Th className={classes.fit}>{t('contacts.consent')}</Table.Th>
          {wide ? <Table.Th>{t('contacts.tags')}</Table.Th> : null}
          <Table.Th w={84}>
            <VisuallyHidden>{t('common.actions')}</VisuallyHidden>
          </Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rows.map((row) => (
          <Table.Tr
            key={row.id}
            className={classes.row}
            data-selected={selected.has(row.id) || undefined}
            data-openable={openable || undefined}
            onClick={openable ? () => onAction('edit', row) : undefined}
          >
            <Table.Td>
              <RowCheckbox row={row} selected={selected.has(row.id)} onToggle={onToggle} text={text} />
            </Table.Td>
            <Table.Td>
              <div className={classes.line}>
                <p className={classes.text} data-strong>
                  {row.displayName}
                </p>
                {row.isIncomplete ? (
                  <Badge size="xs" variant="outline" color="yellow">
                    {t('contacts.incomplete')}
                  </Badge>
                ) : null}
              </div>
              {row.email ? (
                <p className={classes.text} data-size="xs" data-dimmed>
                  {row.email}
                </p>
              ) : null}
            </Table.Td>
            <Table.Td>
              <p className={classes.text} data-dimmed={row.phone ? undefined : true}>
                {row.phone ?? t('contacts.noPhone')}
              </p>
            </Table.Td>
            {wide ? <Table.Td>{row.company}</Table.Td> : null}
            <Table.Td className={classes.fit}>
              <Consent row={row} text={text} />
            </Table.Td>
            {wide ? (
              <Table.Td>
                <div className={classes.line} data-kind="tags">
                  {(row.tags ?? []).map((tag) => (
                    <Badge key={tag} size="sm" variant="light" tt="none">
                      {tag}
                    </Badge>
                  ))}
                </div>
              </Table.Td>
            ) : null}
            <Table.Td>
              <RowMenu row={row} view={view} onAction={onAction} text={text} />
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}

/** Re-renders only when its rows, selection or handlers change, not on every keystroke elsewhere. */
export const ContactTable = memo(ContactTableView);
