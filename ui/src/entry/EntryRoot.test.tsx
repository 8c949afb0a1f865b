import { lazy, type ReactElement } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EntryRoot } from './EntryRoot';
import { ENTRY_TEXTS } from './entryTexts';

afterEach(() => vi.unstubAllGlobals());

describe('entry root', () => {
  it('shows the loading text with the status role, then the view', async () => {
    let finish: (value: { default: () => ReactElement }) => void = () => {};
    const View = lazy(() => new Promise<{ default: () => ReactElement }>((r) => (finish = r)));
    render(<EntryRoot texts={ENTRY_TEXTS.pt} view={View} />);
    expect(screen.getByRole('status')).toHaveTextContent('Carregando Veltumo…');
    finish({ default: () => <p>ready</p> });
    expect(await screen.findByText('ready')).toBeInTheDocument();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['a module that fails to load', () => Promise.reject(new Error('chunk missing'))],
    [
      'a view that fails to render',
      () =>
        Promise.resolve({
          default: () => {
            throw new Error('render failed');
          },
        }),
    ],
  ])('replaces the screen after %s, and the retry button reloads', async (_name, loader) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    render(<EntryRoot texts={ENTRY_TEXTS.es} view={lazy(loader as never)} />);
    expect(await screen.findByText('No se pudo abrir la aplicación.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Intentar de nuevo' }));
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
