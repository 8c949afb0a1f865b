import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { LanguageProvider } from '../../contexts/LanguageContext';
import { TodayCard } from './TodayCard';

describe('today card counts', () => {
  afterEach(() => window.localStorage.removeItem('deep-work-language'));

  it.each([
    // language, sessions, streak, session text, streak text
    ['en', 0, 0, '0 sessions', '0 days'],
    ['en', 1, 1, '1 session', '1 day'],
    ['en', 2, 5, '2 sessions', '5 days'],
    ['pt', 1, 1, '1 sessão', '1 dia'],
    ['pt', 3, 2, '3 sessões', '2 dias'],
    ['es', 1, 1, '1 sesión', '1 día'],
  ] as const)('%s: %i sessions, a streak of %i', (language, sessions, streak, sessionText, streakText) => {
    window.localStorage.setItem('deep-work-language', language);
    render(
      <LanguageProvider>
        <TodayCard figures={{ minutes: 30, sessions, goal: 240, progress: 13, streak }} onAdjustGoal={() => {}} />
      </LanguageProvider>,
    );
    expect(screen.getByText(sessionText, { exact: true })).toBeInTheDocument();
    expect(screen.getByText(streakText, { exact: true })).toBeInTheDocument();
  });
});
