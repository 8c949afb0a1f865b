import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import DesktopAuthCallbackPage from './DesktopAuthCallbackPage';
import { desktopReturnResult } from './desktopReturn';

const code = 'abcdefgh1234';

describe('sign-in return page rules', () => {
  it.each([
    [`?code=${code}`, '', { valid: true, deepLink: `veltumo://auth/callback?code=${code}`, outcome: 'success' }],
    [
      `?sb_flow_id=f1&type=recovery&code=${code}`,
      '',
      { valid: true, deepLink: `veltumo://auth/callback?code=${code}&type=recovery&sb_flow_id=f1`, outcome: 'success' },
    ],
    [
      '?error=access_denied&error_description=User%20said%20no',
      '',
      {
        valid: true,
        deepLink: 'veltumo://auth/callback?error=access_denied&error_description=User%20said%20no',
        outcome: 'cancelled',
      },
    ],
    ['?error=server_error', '', { valid: true, deepLink: 'veltumo://auth/callback?error=server_error', outcome: 'error' }],
    [`?code=${code}`, '#access_token=x', { valid: false, reason: 'UNEXPECTED_FRAGMENT' }],
    [`?code=${code}&redirect=https://evil`, '', { valid: false, reason: 'UNEXPECTED_QUERY_PARAMETER' }],
    [`?code=${code}&code=${code}`, '', { valid: false, reason: 'UNEXPECTED_QUERY_PARAMETER' }],
    ['', '', { valid: false, reason: 'MISSING_OR_AMBIGUOUS_RESULT' }],
    ['?code=short', '', { valid: false, reason: 'INVALID_CODE' }],
  ])('%s %s', (search, hash, want) => {
    expect(desktopReturnResult(search, hash)).toEqual(want);
  });
});

describe('sign-in return page', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('hands a valid result to the app once, offers the button, and closes a window it was opened as', () => {
    vi.useFakeTimers();
    const assign = vi.fn();
    const close = vi.fn();
    vi.stubGlobal('location', { ...window.location, search: `?code=${code}`, hash: '', assign });
    vi.stubGlobal('opener', { closed: false });
    vi.spyOn(window, 'close').mockImplementation(close);
    window.localStorage.setItem('deep-work-language', 'pt');
    render(<DesktopAuthCallbackPage />);
    expect(assign).toHaveBeenCalledTimes(1);
    expect(assign).toHaveBeenCalledWith(`veltumo://auth/callback?code=${code}`);
    expect(screen.getByRole('heading')).toHaveTextContent('Login concluído. Você pode fechar esta janela.');
    expect(screen.getByRole('link', { name: 'Abrir Veltumo' })).toHaveAttribute('href', `veltumo://auth/callback?code=${code}`);
    expect(document.title).toBe('Retornando ao Veltumo… — Veltumo');
    vi.advanceTimersByTime(1200);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it('shows the error and no deep link for an invalid arrival', () => {
    const assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, search: '?code=abc', hash: '', assign });
    window.localStorage.setItem('deep-work-language', 'es');
    render(<DesktopAuthCallbackPage />);
    expect(assign).not.toHaveBeenCalled();
    expect(screen.getByRole('heading')).toHaveTextContent('No se pudo completar el inicio de sesión.');
    expect(screen.queryByRole('link')).toBeNull();
  });
});
