// Renders the whole frame, for page tests that go through start-up, navigation and the top bar.
import { render } from '@testing-library/react';
import { App } from '@/app/App';

export const renderApp = () => render(<App />);
