import { FIRST_CONTACT_ROW } from '@/lib/page-marks';
import { renderInFrame } from '@/test/render-page';
import { contactRecord } from '../test/contactsBackend';
import { ContactTable, type ContactTableProps } from './ContactTable';

const table = (rows: ContactTableProps['rows'], layout: ContactTableProps['layout'] = 'wide') => (
  <ContactTable rows={rows} view="active" layout={layout} selected={new Set()} onToggle={() => {}} onToggleAll={() => {}} onAction={() => {}} />
);
const marks = () => performance.getEntriesByName(FIRST_CONTACT_ROW, 'mark');

// The start of the window is timed to this mark: it must come with the first rows, not with the
// empty table shown while the list loads, and only once however often rows are shown again.
test('the first contact rows set their mark once, an empty list none', () => {
  performance.clearMarks();
  renderInFrame(table([]), { route: 'contacts' }).unmount();
  expect(marks()).toHaveLength(0);
  renderInFrame(table([contactRecord({ id: 'c1', displayName: 'Aisyah' })]), { route: 'contacts' }).unmount();
  expect(marks()).toHaveLength(1);
  renderInFrame(table([contactRecord({ id: 'c2', displayName: 'Budi' })], 'narrow'), { route: 'contacts' });
  expect(marks()).toHaveLength(1);
});
