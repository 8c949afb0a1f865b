import { createContext, useContext } from 'react';

/** What the timer engine asks the session recorder to store. */
export interface FocusSessionRecord {
  sessionType: 'pomodoro' | 'cycle' | 'timer' | 'manual';
  durationMinutes: number;
  /** ISO-8601 UTC texts. */
  startedAt: string;
  endedAt: string;
  isManual?: boolean;
  notes?: string | null;
  /** The engine's current category and registered study cycle, filed with the row. */
  categoryId: string | null;
  cycleId: string | null;
}

export interface RecordResult {
  data: unknown;
  error: unknown;
}

/** Stores finished focus time; provided per signed-in user by the session recorder. */
export interface SessionRecorder {
  record: (session: FocusSessionRecord) => Promise<RecordResult>;
}

export type ChimeKind = 'work-end' | 'break-end';

/** Chimes, desktop notifications and the screen wake lock; failures are swallowed by the service. */
export interface AlertService {
  chime: (kind?: ChimeKind) => void;
  taskCompleteClick: () => void;
  notify: (title: string, body: string, options?: { icon?: string; allowWhenVisible?: boolean }) => void;
  requestNotificationPermission: () => Promise<boolean>;
  requestWakeLock: () => void;
  releaseWakeLock: () => void;
}

const NO_RECORDER: SessionRecorder = { record: async () => ({ data: null, error: null }) };

const SILENT_ALERTS: AlertService = {
  chime: () => {},
  taskCompleteClick: () => {},
  notify: () => {},
  requestNotificationPermission: async () => false,
  requestWakeLock: () => {},
  releaseWakeLock: () => {},
};

export const SessionRecorderContext = createContext<SessionRecorder>(NO_RECORDER);
export const AlertServiceContext = createContext<AlertService>(SILENT_ALERTS);

export function useSessionRecorder(): SessionRecorder {
  return useContext(SessionRecorderContext);
}

export function useAlertService(): AlertService {
  return useContext(AlertServiceContext);
}
