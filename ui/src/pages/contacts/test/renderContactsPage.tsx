// Renders the contacts page inside the providers the frame gives it.
import { renderInFrame } from '@/test/render-page';
import { ContactsPage } from '../ContactsPage';

export function renderContactsPage(locale = 'en') {
  return renderInFrame(<ContactsPage />, { route: 'contacts', locale });
}
