// Records that cross between the UI and the desktop host. Member names are the host's wire names.

export type MiniTimerMode = 'off' | 'always' | 'focus';

export interface DesktopPreferences {
  keepRunningInTray: boolean;
  miniTimerMode: MiniTimerMode;
  miniTimerAlwaysOnTop: boolean;
  language: string;
}

export interface TraySummary {
  status: string;
  active: boolean;
  running: boolean;
  canSkip: boolean;
  language: string;
}

export interface MiniTimerLabels {
  idle: string;
  pause: string;
  resume: string;
  skip: string;
  hide: string;
}

export type ClockDirection = 'down' | 'up';

export interface MiniTimerSnapshot {
  authenticated: boolean;
  ownerId?: string | null;
  sessionKey: string;
  active: boolean;
  running: boolean;
  canSkip: boolean;
  status: string;
  context?: string | null;
  stage?: string | null;
  displaySeconds: number;
  capturedAt: number;
  deadlineAt?: number | null;
  clockDirection: ClockDirection;
  theme: string;
  language: string;
  labels: MiniTimerLabels;
}

export interface MiniTimerSync {
  mode: MiniTimerMode;
  alwaysOnTop: boolean;
  snapshot: MiniTimerSnapshot;
}

export type TaskbarProgressState = 'none' | 'normal' | 'paused';

export interface TaskbarProgressUpdate {
  state: TaskbarProgressState;
  progress?: number | null;
}

export interface DesktopShortcutBindings {
  toggleTimer: string;
  openVeltumo: string;
  toggleMiniTimer: string;
}

export interface DesktopSystemSettings {
  launchAtStartup: boolean;
  startMinimized: boolean;
  shortcuts: DesktopShortcutBindings;
  shortcutError: string | null;
}

export type TrayCommand = 'pause' | 'resume' | 'skip';
export type MiniTimerAction = TrayCommand;
