import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider, useLanguage } from './LanguageContext';

function Probe() {
  const { language, t, setLanguage, setTimeFormat, timeFormat, formatHour } = useLanguage();
  return (
    <div>
      <p data-testid="lang">{language}</p>
      <p data-testid="text">{t('numericInput.range', { min: 1, max: 9 })}</p>
      <p data-testid="format">{timeFormat}</p>
      <p data-testid="hour">{formatHour(13, { minutes: 5 })}</p>
      <button onClick={() => setLanguage('de')}>de</button>
      <button onClick={() => setLanguage('pt')}>pt</button>
      <button onClick={() => setTimeFormat('12h')}>12h</button>
      <button onClick={() => setTimeFormat('weird')}>weird</button>
    </div>
  );
}

function mockPlatformLanguages(languages: string[]) {
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(languages);
}

afterEach(() => vi.restoreAllMocks());

describe('LanguageProvider', () => {
  it('detects the platform language, stores it at once and sets the document language', () => {
    mockPlatformLanguages(['fr-FR', 'pt-BR']);
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(screen.getByTestId('lang')).toHaveTextContent('pt');
    expect(screen.getByTestId('text')).toHaveTextContent('Use um valor entre 1 e 9.');
    expect(window.localStorage.getItem('deep-work-language')).toBe('pt');
    expect(document.documentElement.lang).toBe('pt-BR');
  });

  it('switches at once, reads an unknown code as English and persists both preferences', () => {
    window.localStorage.setItem('deep-work-language', 'pt');
    window.localStorage.setItem('deep-work-time-format', '24h');
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(screen.getByTestId('hour')).toHaveTextContent('13:05');
    act(() => screen.getByText('de').click());
    expect(screen.getByTestId('lang')).toHaveTextContent('en');
    expect(document.documentElement.lang).toBe('en');
    expect(window.localStorage.getItem('deep-work-language')).toBe('en');
    act(() => screen.getByText('12h').click());
    expect(screen.getByTestId('hour')).toHaveTextContent('1:05 PM');
    expect(window.localStorage.getItem('deep-work-time-format')).toBe('12h');
    act(() => screen.getByText('weird').click());
    expect(screen.getByTestId('format')).toHaveTextContent('auto');
  });

  it('ignores a stored value outside the allowed ones', () => {
    window.localStorage.setItem('deep-work-language', 'fr');
    window.localStorage.setItem('deep-work-time-format', '36h');
    mockPlatformLanguages(['es-MX']);
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(screen.getByTestId('lang')).toHaveTextContent('es');
    expect(screen.getByTestId('format')).toHaveTextContent('auto');
    expect(window.localStorage.getItem('deep-work-language')).toBe('es');
  });
});
