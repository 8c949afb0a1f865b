// Test-only: mounts TimerProvider for user "u1" with a fake recorder, alert service and categories.
import { act, render } from '@testing-library/react';
import { Fragment, StrictMode, type ReactNode } from 'react';
import { vi } from 'vitest';
import { LanguageProvider } from '../LanguageContext';
import type { Category, CategoriesContextValue } from '../categories/categoryTypes';
import { CategoriesContext } from '../categories/useCategories';
import {
  AlertServiceContext,
  SessionRecorderContext,
  type AlertService,
  type FocusSessionRecord,
  type SessionRecorder,
} from '../timerServices';
import { TimerProvider } from './TimerProvider';
import { useTimer } from './useTimer';
import type { TimerContextValue } from './timerTypes';

export const USER_ID = 'u1';
export const storageKey = (base: string) => `${base}:user:${USER_ID}`;

export function category(id: string, name: string): Category {
  return { id, user_id: USER_ID, name, color: '#123456', starter_key: null, created_at: '2026-01-01' };
}

export function fakeServices(recordResult: { data: unknown; error: unknown } = { data: null, error: null }) {
  const sessions: FocusSessionRecord[] = [];
  const recorder: SessionRecorder = {
    record: vi.fn(async (session: FocusSessionRecord) => {
      sessions.push(session);
      return recordResult;
    }),
  };
  const alerts: AlertService = {
    chime: vi.fn(),
    taskCompleteClick: vi.fn(),
    notify: vi.fn(),
    requestNotificationPermission: vi.fn(async () => true),
    requestWakeLock: vi.fn(),
    releaseWakeLock: vi.fn(),
  };
  return { sessions, recorder, alerts };
}

export interface MountOptions {
  categories?: Category[];
  services?: ReturnType<typeof fakeServices>;
  /** Rendered inside the provider next to the probe. */
  children?: ReactNode;
  /** Mount under StrictMode (effects run, are cleaned up, and run again). */
  strict?: boolean;
}

/** Renders the provider and returns a live handle on the service value. */
export function mountTimer(options: MountOptions = {}) {
  window.localStorage.setItem('deep-work-language', 'en');
  const services = options.services ?? fakeServices();
  const holder: { value: TimerContextValue | null } = { value: null };
  function Probe() {
    holder.value = useTimer();
    return null;
  }
  const categories: CategoriesContextValue = {
    categories: options.categories ?? [],
    loading: false,
    addCategory: async () => undefined,
    deleteCategory: async () => ({ error: null }),
    refetch: async () => {},
  };
  const Outer = options.strict ? StrictMode : Fragment;
  const view = render(
    <Outer>
      <LanguageProvider>
        <CategoriesContext.Provider value={categories}>
          <SessionRecorderContext.Provider value={services.recorder}>
            <AlertServiceContext.Provider value={services.alerts}>
              <TimerProvider>
                <Probe />
                {options.children}
              </TimerProvider>
            </AlertServiceContext.Provider>
          </SessionRecorderContext.Provider>
        </CategoriesContext.Provider>
      </LanguageProvider>
    </Outer>,
  );
  return {
    ...services,
    view,
    get timer(): TimerContextValue {
      if (!holder.value) throw new Error('timer not mounted');
      return holder.value;
    },
    /** Calls an operation inside act so React sees the change. */
    run(action: (timer: TimerContextValue) => unknown) {
      act(() => {
        action(holder.value as TimerContextValue);
      });
    },
    /** Lets the fake clock and its timers move on by `ms`. */
    advance(ms: number) {
      act(() => {
        vi.advanceTimersByTime(ms);
      });
    },
  };
}

/** Moves the wall clock without firing any timer, as a suspended or throttled page would. */
export function jumpClock(ms: number) {
  vi.setSystemTime(Date.now() + ms);
}

export function setPageHidden(hidden: boolean) {
  Object.defineProperty(document, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}
