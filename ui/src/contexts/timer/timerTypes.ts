/**
 * The shape of the focus timer service. The engine (TimerProvider) fills it; the timer screen, the
 * layout strip, the planning pages and the desktop bridge read it through `useTimer`.
 */

export type TimerMode = 'pomodoro' | 'stopwatch' | 'free';
export type PomodoroPhase = 'work' | 'short_break' | 'long_break';
export type CompletionReason = 'elapsed' | 'manual' | 'skipped';

export interface TimerSettings {
  workMinutes: number;
  shortBreakMinutes: number;
  longBreakMinutes: number;
  longBreakInterval: number;
  stopwatchMinutes: number;
}

export interface QueueEntry {
  phase: 'work' | 'short_break';
  minutes: number;
}

export interface PendingPhaseTransition {
  completedPhase: PomodoroPhase;
  nextPhase: PomodoroPhase;
}

export interface PomodoroCycleCompletion {
  completed: number;
  total: number;
  focusMinutes: number;
}

export interface QueueCompletion {
  taskId: string | null;
  taskTitle: string | null;
  minutes: number;
  categoryId: string | null;
  completionReason: CompletionReason;
}

export interface SessionCompletion {
  origin: 'stopwatch';
  seconds: number;
  taskTitle: string | null;
  categoryId: string | null;
}

/** One step of a registered study cycle, as far as the timer needs it. */
export interface StudyCycleStep {
  id?: string;
  /** "subject", "short_break" or "long_break" (a stored "break" is an older short break). */
  item_type?: string;
  type?: string;
  label?: string;
  duration_minutes: number;
  [key: string]: unknown;
}

/** Registered by the study-cycle player while it is open. */
export interface ActiveStudyCycle {
  cycleId: string;
  name: string;
  items: StudyCycleStep[];
  index: number;
  /**
   * The seconds left when the player last registered (a change of step or running state); while the
   * step runs, the live value is the clock store's `cycleSecondsLeft` (`liveCycle`).
   */
  secondsLeft: number;
  isRunning: boolean;
  start: () => void;
  pause: () => void;
  skip: () => void;
  exit: () => void;
}

export type PomodoroStatus =
  | 'cycle_complete'
  | 'focus_complete'
  | 'break_complete'
  | 'focus_running'
  | 'focus_paused'
  | 'focus_ready'
  | 'break_running'
  | 'break_paused'
  | 'break_ready'
  | 'idle';

export type PomodoroPrimaryAction = 'pause' | 'start_break' | 'start_focus' | 'resume' | 'start' | null;

export interface PomodoroSessionView {
  status: PomodoroStatus;
  phase: PomodoroPhase;
  isRunning: boolean;
  isBreak: boolean;
  isVisible: boolean;
  primaryAction: PomodoroPrimaryAction;
  secondsLeft: number;
  currentSession: number;
  completedSessions: number;
  totalSessions: number;
  categoryId: string | null;
  taskId: string | null;
  taskTitle: string | null;
  pendingTransition: PendingPhaseTransition | null;
}

export interface SessionProgress {
  completed: number;
  total: number;
}

export interface StopAndSaveResult {
  elapsedSeconds: number;
  durationMinutes: number;
  persisted: boolean;
  error: unknown;
}

export interface StartFreeCountdownOptions {
  autoStart?: boolean;
  taskId?: string | null;
  taskTitle?: string | null;
}

export interface TimerState {
  mode: TimerMode;
  phase: PomodoroPhase;
  isRunning: boolean;
  secondsLeft: number;
  secondsElapsed: number;
  freeCountdownTarget: number | null;
  pomodoroQueue: QueueEntry[] | null;
  pomodoroQueueIndex: number;
  activeTaskId: string | null;
  activeTaskTitle: string | null;
  categoryId: string | null;
  workSessionsCompleted: number;
  pomodoroCycleActive: boolean;
  pendingPhaseTransition: PendingPhaseTransition | null;
  pomodoroCycleCompletion: PomodoroCycleCompletion | null;
  queueCompletion: QueueCompletion | null;
  sessionCompletion: SessionCompletion | null;
  activeCycle: ActiveStudyCycle | null;
  manualZenActive: boolean;
}

export interface TimerOperations {
  start: (options?: { countdownSeconds?: number }) => void;
  pause: () => void;
  reset: () => void;
  skipPhase: () => void;
  finishEarly: () => void;
  stopAndSaveStopwatch: () => Promise<StopAndSaveResult>;
  exitSession: () => void;
  switchMode: (mode: TimerMode) => void;
  startFreeCountdown: (minutes: number, options?: StartFreeCountdownOptions) => void;
  loadPomodoroQueue: (queue: QueueEntry[] | null, taskId?: string | null, taskTitle?: string | null) => void;
  runPomodoroPrimaryAction: () => void;
  dismissQueueCompletion: () => void;
  dismissSessionCompletion: () => void;
  dismissPomodoroCycleCompletion: () => void;
  setSettings: (next: TimerSettings | ((previous: TimerSettings) => TimerSettings)) => void;
  setCategoryId: (categoryId: string | null) => void;
  setAutoStartBreak: (value: boolean) => void;
  setAutoStartPomodoro: (value: boolean) => void;
  setEnableDesktopNotifications: (value: boolean) => void;
  setActiveCycle: (cycle: ActiveStudyCycle | null) => void;
  /** The registered cycle's running seconds, for the readers of the live clock. */
  setActiveCycleSeconds: (secondsLeft: number) => void;
  toggleManualZen: () => void;
  phaseDurationSeconds: (phase: PomodoroPhase) => number;
}

export interface TimerContextValue extends TimerState, TimerOperations {
  settings: TimerSettings;
  autoStartBreak: boolean;
  autoStartPomodoro: boolean;
  enableDesktopNotifications: boolean;
  stopwatchDisplaySeconds: number;
  /** "pomodoro": the current phase has run at all, even for a part of a second. */
  phaseUsed: boolean;
  sessionProgress: SessionProgress;
  pomodoroSession: PomodoroSessionView;
  /** A timer session exists (study-cycle step open, count mode in use, or a visible Pomodoro session). */
  hasTimerSession: boolean;
}

/**
 * The clock values that change every second while a clock runs. They live in their own context so
 * that readers who do not show the clock are not re-rendered on every tick.
 */
export interface TimerClockValue {
  secondsLeft: number;
  secondsElapsed: number;
  stopwatchDisplaySeconds: number;
}

/** Everything the service offers except the live clock values; it changes only with the shape. */
export interface TimerStatusValue
  extends Omit<TimerContextValue, keyof TimerClockValue | 'pomodoroSession'> {
  pomodoroSession: Omit<PomodoroSessionView, 'secondsLeft'>;
}
