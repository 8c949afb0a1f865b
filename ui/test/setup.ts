import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { addPageFragment } from '../src/i18n/dictionaries';
import { fragment as cycleTexts } from '../src/i18n/fragments/cycles';
import { fragment as homeTexts } from '../src/i18n/fragments/home';
import { fragment as reportTexts } from '../src/i18n/fragments/reports';

// Texts that load with their page in the application; every test sees them.
addPageFragment(reportTexts);
addPageFragment(homeTexts);
addPageFragment(cycleTexts);

// Lazily loaded modules can take a while on a busy machine; waits give up only after 5 s.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  window.localStorage.clear();
});
