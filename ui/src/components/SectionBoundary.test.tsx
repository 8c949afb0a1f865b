import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { lazy, type ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../contexts/LanguageContext';
import { SECTION_FAILURE_LOG, SectionBoundary } from './SectionBoundary';

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function show(page: ReactElement) {
  window.localStorage.setItem('deep-work-language', 'pt');
  render(
    <LanguageProvider>
      <nav>menu</nav>
      <SectionBoundary>{page}</SectionBoundary>
    </LanguageProvider>,
  );
}

describe('section boundary', () => {
  it('shows the loading text with the status role while the page module loads', async () => {
    let finish: (m: { default: () => ReactElement }) => void = () => {};
    const Page = lazy(() => new Promise<{ default: () => ReactElement }>((r) => (finish = r)));
    show(<Page />);
    expect(screen.getByRole('status')).toHaveTextContent('Carregando…');
    await act(async () => finish({ default: () => <p>page ready</p> }));
    expect(screen.getByText('page ready')).toBeInTheDocument();
  });

  it('replaces only the failed page by the error card, logs it, and reloads on request', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    const Page = lazy(() => Promise.reject(new Error('chunk missing')));
    show(<Page />);
    expect(await screen.findByRole('alert')).toHaveTextContent('Não foi possível carregar esta seção.');
    expect(screen.getByText('menu')).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith(SECTION_FAILURE_LOG, expect.any(Error));
    await userEvent.click(screen.getByRole('button', { name: 'Recarregar' }));
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
