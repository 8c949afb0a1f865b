import type {
  ActiveStudyCycle,
  CompletionReason,
  PomodoroPhase,
  QueueEntry,
  StartFreeCountdownOptions,
  StopAndSaveResult,
  TimerMode,
  TimerSettings,
} from '../contexts/timer/timerTypes';
import type { AlertService, FocusSessionRecord, SessionRecorder } from '../contexts/timerServices';
import { deadlineFor, isValidTimestamp } from './clock';
import { fallbackCategoryId } from './categoryFallback';
import type { SchedulerTimers } from './deadlineScheduler';
import {
  initialEngineState,
  isCountMode,
  isCountdown,
  type EngineClock,
  type EngineShape,
  type EngineState,
} from './engineState';
import { deriveStatus } from './derivedStatus';
import {
  currentPhaseSeconds,
  liveElapsedSeconds,
  liveSecondsLeft,
  phaseWasRun,
  stoppedClock,
  workSecondsUsed,
} from './liveValues';
import { roundMinutes } from '../data/roundMinutes';
import { attachPageRechecks } from './pageRechecks';
import { queueWorkMinutes } from './pomodoroQueue';
import { createRunningClockTimers, secondsPastEdgeToStep, type RunningClockTimers } from './runningClockTimers';
import { buildRunRecord, parseRunRecord, restoreRunRecord } from './runRecord';
import {
  isBreakPhase,
  normalizeSettings,
  parseSettings,
  phaseSeconds,
  settingsPhaseSeconds,
} from './timerSettings';
import { TIMER_KEYS, readFlag, writeFlag, type UserStorage } from './timerStorage';


/** The services the engine calls; read afresh on every use so the latest ones are always taken. */
export interface EngineServices {
  recorder: SessionRecorder;
  alerts: AlertService;
  translate: (key: string) => string;
  categories: readonly { id: string; name: string }[];
}

export interface EngineEnvironment extends SchedulerTimers {
  storage: UserStorage;
  setInterval: (callback: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
  isDocumentHidden: () => boolean;
  hasWindowFocus: () => boolean;
  /** Where "focus", "pageshow", "pagehide" and the reconcile event arrive (the window). */
  windowTarget: EventTarget | null;
  /** Where "visibilitychange" arrives (the document). */
  documentTarget: EventTarget | null;
}

export function browserEnvironment(storage: UserStorage): EngineEnvironment {
  const hasWindow = typeof window !== 'undefined';
  return {
    storage,
    now: () => Date.now(),
    setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
    clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
    setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
    clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
    isDocumentHidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
    hasWindowFocus: () => typeof document === 'undefined' || document.hasFocus(),
    windowTarget: hasWindow ? window : null,
    documentTarget: typeof document !== 'undefined' ? document : null,
  };
}

interface PhaseEnd {
  durationMinutes?: number;
  clockRanOut: boolean;
  showCompletion?: boolean;
  background: boolean;
  reason?: CompletionReason;
}

/**
 * While the page is hidden nothing shows its clock but the desktop's tray and mini timer snapshot,
 * which follow it in 10-second steps: the tick wakes only for those.
 */
const HIDDEN_STEP_SECONDS = 10;

interface TickOptions {
  expectedDeadline?: number;
  background?: boolean;
}

/**
 * The focus timer engine: one per signed-in user. It owns the state, the once-a-second display tick, the
 * deadline scheduler, the saved run record and the page listeners; React reads it through
 * `subscribe`/`getShape` (changes of shape) and `subscribeClock`/`getClock` (the live seconds).
 */
export class TimerEngine {
  private state: EngineState;
  private shape: EngineShape;
  private clock: EngineClock;
  private readonly shapeListeners = new Set<() => void>();
  private readonly clockListeners = new Set<() => void>();
  private readonly timers: RunningClockTimers;
  private recordSignature = '';
  private activated = false;
  /** A restored run whose deadline had already passed when the record was read. */
  private restoredPastDeadline = false;
  private detachListeners: (() => void) | null = null;

  constructor(
    private readonly env: EngineEnvironment,
    private services: EngineServices,
  ) {
    this.timers = createRunningClockTimers(env, {
      tick: () => this.tick(),
      onDeadline: (endsAt) => {
        if (this.state.endsAt === endsAt) this.tick({ expectedDeadline: endsAt });
      },
      setWakeLock: (held) =>
        this.safely(() => (held ? this.services.alerts.requestWakeLock() : this.services.alerts.releaseWakeLock())),
      extraWait: () => (this.env.isDocumentHidden() ? 1000 * this.secondsToHiddenStep() : 0),
    });
    this.state = this.loadState();
    this.shape = this.buildShape(this.state, null);
    this.clock = { secondsLeft: this.state.secondsLeft, secondsElapsed: this.state.secondsElapsed };
    this.recordSignature = this.signature(this.state);
  }

  // ----- React store interface -------------------------------------------------------------------

  subscribe = (listener: () => void): (() => void) => {
    this.shapeListeners.add(listener);
    return () => this.shapeListeners.delete(listener);
  };

  subscribeClock = (listener: () => void): (() => void) => {
    this.clockListeners.add(listener);
    return () => this.clockListeners.delete(listener);
  };

  getShape = (): EngineShape => this.shape;
  getClock = (): EngineClock => this.clock;

  setServices(services: EngineServices): void {
    this.services = services;
  }

  /** Starts timers and listeners; a run that was going when the app closed is checked at once. */
  activate(): void {
    if (this.activated) return;
    this.activated = true;
    this.attachListeners();
    if (this.state.isRunning) {
      // A deadline that passed while the app was closed ends as a background end.
      this.tick({ background: this.restoredPastDeadline });
      this.restoredPastDeadline = false;
      this.syncTimers();
    }
  }

  /** Stops the tick, the scheduler and the listeners, and saves the run record. */
  dispose(): void {
    if (!this.activated) return;
    this.activated = false;
    this.detachListeners?.();
    this.detachListeners = null;
    this.timers.stop();
    this.writeRunRecord();
  }

  // ----- loading --------------------------------------------------------------------------------

  private loadState(): EngineState {
    const storage = this.env.storage;
    const settings = parseSettings(storage.get(TIMER_KEYS.settings));
    const base = initialEngineState(settings);
    base.autoStartBreak = readFlag(storage.get(TIMER_KEYS.autoStartBreak));
    base.autoStartPomodoro = readFlag(storage.get(TIMER_KEYS.autoStartPomodoro));
    base.enableDesktopNotifications = readFlag(storage.get(TIMER_KEYS.desktopNotifications));
    const lastCategoryId = storage.get(TIMER_KEYS.lastCategory) || null;
    const saved = parseRunRecord(storage.get(TIMER_KEYS.runRecord));
    if (!saved) return base;
    const now = this.env.now();
    const restored = restoreRunRecord(saved, { now, settings, lastCategoryId });
    const endsAt = restored.state.endsAt;
    this.restoredPastDeadline = restored.wasRunning && isValidTimestamp(endsAt) && now >= endsAt;
    return { ...base, ...restored.state };
  }

  // ----- committing state -----------------------------------------------------------------------

  /**
   * The shape of `state`: `previous` itself when nothing in it changed (a running clock's tick), so a
   * tick compares the members in place and allocates nothing.
   */
  private buildShape(state: EngineState, previous: EngineShape | null): EngineShape {
    const phaseUsed = phaseWasRun(state);
    const hasElapsed = state.secondsElapsed > 0;
    const unchanged =
      previous !== null &&
      previous.phaseUsed === phaseUsed &&
      previous.hasElapsed === hasElapsed &&
      sameShapeMembers(state, previous);
    if (unchanged) {
      return previous;
    }
    const { secondsLeft: _left, secondsElapsed: _elapsed, ...rest } = state;
    return { ...rest, phaseUsed, hasElapsed };
  }

  private commit(next: EngineState): void {
    this.state = next;
    const shape = this.buildShape(next, this.shape);
    const shapeChanged = shape !== this.shape;
    this.shape = shape;
    const clockChanged =
      next.secondsLeft !== this.clock.secondsLeft || next.secondsElapsed !== this.clock.secondsElapsed;
    if (clockChanged) this.clock = { ...this.clock, secondsLeft: next.secondsLeft, secondsElapsed: next.secondsElapsed };
    // A running clock's seconds are not part of the signature, so ticks never write.
    if (shapeChanged || !next.isRunning) {
      if (this.signature(next) !== this.recordSignature) this.writeRunRecord();
    }
    if (this.activated) this.syncTimers();
    if (shapeChanged) this.shapeListeners.forEach((listener) => listener());
    if (clockChanged) this.clockListeners.forEach((listener) => listener());
  }

  private update(patch: Partial<EngineState>): void {
    this.commit({ ...this.state, ...patch });
  }

  /** The values whose change rewrites the run record; never the live seconds of a running clock. */
  private signature(state: EngineState): string {
    return JSON.stringify([
      state.mode,
      state.phase,
      state.isRunning,
      state.categoryId,
      state.activeCycle?.cycleId ?? null,
      state.pomodoroQueue,
      state.pomodoroQueueIndex,
      state.freeCountdownTarget,
      state.pendingPhaseTransition,
      state.pomodoroCycleActive,
      state.pomodoroCycleCompletion,
      state.sessionCompletion,
      state.activeTaskId,
      state.activeTaskTitle,
      state.workSessionsCompleted,
      state.endsAt,
      state.phaseStartAt,
      state.isRunning
        ? null
        : [state.secondsLeft, state.secondsElapsed, state.accumulatedSeconds, state.subSecondMs],
    ]);
  }

  writeRunRecord = (): void => {
    this.recordSignature = this.signature(this.state);
    this.env.storage.set(TIMER_KEYS.runRecord, JSON.stringify(buildRunRecord(this.state, this.env.now())));
  };

  // ----- timers and listeners ---------------------------------------------------------------------

  /** Brings the tick, the scheduler and the wake lock in line with the state. */
  private syncTimers(): void {
    this.timers.sync(this.state.isRunning, this.state.endsAt, this.state.phaseStartAt);
  }

  private attachListeners(): void {
    this.detachListeners = attachPageRechecks(this.env, {
      isRunning: () => this.state.isRunning,
      recheck: (background) => {
        this.tick({ background });
        this.timers.rearm();
      },
      requestWakeLock: () => this.safely(() => this.services.alerts.requestWakeLock()),
      onUnload: () => this.writeRunRecord(),
    });
  }

  private safely(action: () => void): void {
    try {
      action();
    } catch {
      // Chimes, notifications and the wake lock are conveniences; their failures are ignored.
    }
  }

  // ----- the clock ------------------------------------------------------------------------------

  /** Seconds past the next edge until the shown clock reaches a multiple of the hidden step. */
  private secondsToHiddenStep(): number {
    const s = this.state;
    if (!isCountMode(s)) return secondsPastEdgeToStep(s.secondsLeft, 'down', HIDDEN_STEP_SECONDS);
    if (isCountdown(s)) {
      const left = Math.max(0, (s.freeCountdownTarget ?? 0) - s.secondsElapsed);
      return secondsPastEdgeToStep(left, 'down', HIDDEN_STEP_SECONDS);
    }
    return secondsPastEdgeToStep(s.secondsElapsed, 'up', HIDDEN_STEP_SECONDS);
  }

  /** One display step; also the single path by which a deadline ends a phase or a countdown. */
  tick = (options: TickOptions = {}): void => {
    const s = this.state;
    if (!s.isRunning) return;
    if (options.expectedDeadline !== undefined && s.endsAt !== options.expectedDeadline) return;
    const now = this.env.now();
    const background =
      Boolean(options.background) || this.env.isDocumentHidden() || !this.env.hasWindowFocus();
    const deadlinePassed = isValidTimestamp(s.endsAt) && now >= s.endsAt;
    if (isCountMode(s)) {
      if (isCountdown(s) && deadlinePassed) {
        this.endCountdown(background);
        return;
      }
      const elapsed = liveElapsedSeconds(s, now);
      if (elapsed !== s.secondsElapsed) this.update({ secondsElapsed: elapsed });
      return;
    }
    if (deadlinePassed) {
      this.update({ secondsLeft: 0 });
      this.endPhase({ clockRanOut: true, background });
      return;
    }
    const left = liveSecondsLeft(s, now);
    if (left !== s.secondsLeft) this.update({ secondsLeft: left });
  };

  private record(
    sessionType: FocusSessionRecord['sessionType'],
    durationMinutes: number,
    startedAt: number,
    endedAt: number,
    isManual = false,
  ): Promise<{ data: unknown; error: unknown }> | null {
    if (!(durationMinutes > 0)) return null;
    const session: FocusSessionRecord = {
      sessionType,
      durationMinutes,
      startedAt: new Date(startedAt).toISOString(),
      endedAt: new Date(endedAt).toISOString(),
      isManual,
      notes: null,
      categoryId: this.state.categoryId,
      cycleId: this.state.activeCycle?.cycleId ?? null,
    };
    try {
      const result = this.services.recorder.record(session);
      result.catch(() => {});
      return result;
    } catch (error) {
      return Promise.resolve({ data: null, error });
    }
  }

  private notifyEnd(afterWork: boolean, background: boolean): void {
    const t = this.services.translate;
    const [title, body] = afterWork
      ? ['notifications.workCompleteTitle', 'notifications.workCompleteBody']
      : ['notifications.breakCompleteTitle', 'notifications.breakCompleteBody'];
    this.safely(() => this.services.alerts.notify(t(title), t(body), { allowWhenVisible: background }));
  }

  /** Ends the current Pomodoro phase once, whoever notices it first. */
  private endPhase(end: PhaseEnd): void {
    const s = this.state;
    const key = `${s.phase}:${s.pomodoroQueueIndex}:${s.workSessionsCompleted}:${s.phaseStartAt}`;
    if (key === s.completionKey) return;
    const now = this.env.now();
    const showCompletion = end.showCompletion ?? end.clockRanOut;
    const reason = end.reason ?? (end.clockRanOut ? 'elapsed' : 'manual');
    const endedAt = end.clockRanOut && isValidTimestamp(s.endsAt) ? s.endsAt : now;
    const afterWork = s.phase === 'work';
    const endedLength = currentPhaseSeconds(s);
    const startedAt = isValidTimestamp(s.phaseStartAt)
      ? s.phaseStartAt
      : endedAt - (end.durationMinutes ?? endedLength / 60) * 60_000;

    if (end.clockRanOut && s.enableDesktopNotifications) this.notifyEnd(afterWork, end.background);

    const queue = s.pomodoroQueue && s.pomodoroQueue.length > 0 ? s.pomodoroQueue : null;
    const nextIndex = s.pomodoroQueueIndex + 1;
    const queueNext: QueueEntry | undefined = queue?.[nextIndex];
    let workSessionsCompleted = s.workSessionsCompleted;
    let cycleFocusMinutes = s.cycleFocusMinutes;
    let nextPhase: PomodoroPhase;
    let autoStart: boolean;
    if (afterWork) {
      this.safely(() => this.services.alerts.chime('work-end'));
      const sessionType = s.activeCycle ? 'cycle' : 'pomodoro';
      const minutes = end.durationMinutes ?? endedLength / 60;
      this.record(sessionType, minutes, startedAt, endedAt);
      // Counted as the recorder stores it, so the cycle's total matches the reports.
      if (minutes > 0) cycleFocusMinutes = roundMinutes(cycleFocusMinutes + roundMinutes(minutes));
      workSessionsCompleted += 1;
      if (queueNext) nextPhase = queueNext.phase;
      else if (workSessionsCompleted % s.settings.longBreakInterval === 0) nextPhase = 'long_break';
      else nextPhase = 'short_break';
      autoStart = s.autoStartBreak;
    } else {
      this.safely(() => this.services.alerts.chime('break-end'));
      nextPhase = 'work';
      autoStart = s.autoStartPomodoro;
    }

    const base: EngineState = {
      ...s,
      endsAt: null,
      isRunning: false,
      subSecondMs: 0,
      workSessionsCompleted,
      cycleFocusMinutes,
      pendingPhaseTransition: null,
      sessionCompletion: null,
    };

    const closesCycle =
      !queue &&
      !s.activeCycle &&
      s.phase === 'long_break' &&
      workSessionsCompleted > 0 &&
      workSessionsCompleted % s.settings.longBreakInterval === 0;
    if (closesCycle) {
      const interval = s.settings.longBreakInterval;
      this.commit({
        ...base,
        pomodoroCycleActive: false,
        pomodoroCycleCompletion: { completed: interval, total: interval, focusMinutes: cycleFocusMinutes },
        cycleFocusMinutes: 0,
        completionKey: key,
      });
      return;
    }

    let pomodoroQueue = s.pomodoroQueue;
    let pomodoroQueueIndex = s.pomodoroQueueIndex;
    let queueCompletion = s.queueCompletion;
    if (queue) {
      if (queueNext) {
        pomodoroQueueIndex = nextIndex;
      } else {
        queueCompletion = {
          taskId: s.activeTaskId,
          taskTitle: s.activeTaskTitle,
          minutes: queueWorkMinutes(queue),
          categoryId: s.categoryId,
          completionReason: reason,
        };
        pomodoroQueue = null;
        pomodoroQueueIndex = 0;
      }
    }
    const nextLength = phaseSeconds(s.settings, pomodoroQueue, pomodoroQueueIndex, nextPhase);
    const next: EngineState = {
      ...base,
      phase: nextPhase,
      secondsLeft: nextLength,
      pomodoroCycleActive: true,
      pomodoroQueue,
      pomodoroQueueIndex,
      queueCompletion,
      completionKey: key,
    };
    if (autoStart) {
      this.commit({ ...next, phaseStartAt: now, endsAt: deadlineFor(now, nextLength), isRunning: true });
    } else {
      const pending = showCompletion && !s.activeCycle ? { completedPhase: s.phase, nextPhase } : null;
      this.commit({ ...next, pendingPhaseTransition: pending });
    }
  }

  /** Ends a "stopwatch" countdown once. */
  private endCountdown(background: boolean): void {
    const s = this.state;
    const key = `free-countdown:${s.phaseStartAt}`;
    if (key === s.completionKey) return;
    const now = this.env.now();
    const target = s.freeCountdownTarget ?? 0;
    const startedAt = (s.phaseStartAt ?? now) - s.accumulatedSeconds * 1000;
    const endedAt = isValidTimestamp(s.endsAt) ? s.endsAt : now;
    this.safely(() => this.services.alerts.chime('work-end'));
    if (s.enableDesktopNotifications) this.notifyEnd(true, background);
    this.record('timer', target / 60, startedAt, endedAt);
    this.commit({
      ...s,
      isRunning: false,
      endsAt: null,
      pendingPhaseTransition: null,
      sessionCompletion: {
        origin: 'stopwatch',
        seconds: target,
        taskTitle: s.activeTaskTitle,
        categoryId: s.categoryId,
      },
      accumulatedSeconds: 0,
      subSecondMs: 0,
      secondsElapsed: 0,
      freeCountdownTarget: null,
      completionKey: key,
    });
  }

  // ----- operations -----------------------------------------------------------------------------

  phaseDurationSeconds = (phase: PomodoroPhase): number => {
    const s = this.state;
    return phaseSeconds(s.settings, s.pomodoroQueue, s.pomodoroQueueIndex, phase);
  };

  private selectCategory(categoryId: string | null): void {
    if (categoryId) this.env.storage.set(TIMER_KEYS.lastCategory, categoryId);
    if (categoryId !== this.state.categoryId) this.update({ categoryId });
  }

  /** Keeps a category selected while the user has any (last saved, then "studying", then first). */
  applyCategoryFallback = (): void => {
    const last = this.env.storage.get(TIMER_KEYS.lastCategory) || null;
    const pick = fallbackCategoryId(this.services.categories, this.state.categoryId, last);
    if (pick) this.selectCategory(pick);
  };

  start = (options?: { countdownSeconds?: number }): void => {
    const requested = options?.countdownSeconds;
    const countdown = typeof requested === 'number' && requested > 0 ? Math.round(requested) : null;
    // Shortcuts and host actions may ask again while the clock runs; restarting would throw the run
    // away. Only a Pomodoro asked to run an explicit length starts over.
    if (this.state.isRunning && (isCountMode(this.state) || countdown === null)) return;
    if (!this.state.categoryId && this.services.categories.length > 0) {
      const last = this.env.storage.get(TIMER_KEYS.lastCategory) || null;
      this.selectCategory(fallbackCategoryId(this.services.categories, null, last));
    }
    const s = this.state;
    const now = this.env.now();
    const next: EngineState = {
      ...s,
      completionKey: null,
      pendingPhaseTransition: null,
      sessionCompletion: null,
      isRunning: true,
      subSecondMs: 0,
    };
    // The part of a second run before a pause carries into this run.
    const carried = s.subSecondMs;
    if (isCountMode(s)) {
      next.phaseStartAt = now - carried;
      next.endsAt = isCountdown(s)
        ? deadlineFor(now - carried, Math.max(0, (s.freeCountdownTarget ?? 0) - s.secondsElapsed))
        : null;
    } else {
      next.pomodoroCycleActive = true;
      next.pomodoroCycleCompletion = null;
      if (countdown !== null) {
        next.phaseStartAt = now;
        next.secondsLeft = countdown;
        next.endsAt = deadlineFor(now, countdown);
      } else {
        next.endsAt = now + Math.max(0, s.secondsLeft * 1000 - carried);
        next.phaseStartAt = next.endsAt - currentPhaseSeconds(s) * 1000;
      }
    }
    this.commit(next);
  };

  pause = (): void => {
    const s = this.state;
    if (!s.isRunning) return;
    const now = this.env.now();
    const { seconds, subSecondMs } = stoppedClock(s, now);
    if (isCountMode(s)) {
      // The run ends here: `phaseStartAt` less the counted time is where the counting began.
      this.update({
        isRunning: false,
        endsAt: null,
        secondsElapsed: seconds,
        accumulatedSeconds: seconds,
        subSecondMs,
        phaseStartAt: now,
      });
    } else {
      this.update({ isRunning: false, endsAt: null, secondsLeft: seconds, subSecondMs });
    }
  };

  reset = (): void => {
    const s = this.state;
    const next: EngineState = {
      ...s,
      isRunning: false,
      endsAt: null,
      completionKey: null,
      pendingPhaseTransition: null,
      sessionCompletion: null,
      pomodoroCycleCompletion: null,
      workSessionsCompleted: 0,
      cycleFocusMinutes: 0,
      pomodoroCycleActive: s.mode === 'pomodoro',
      subSecondMs: 0,
    };
    if (isCountMode(s)) {
      next.secondsElapsed = 0;
      next.accumulatedSeconds = 0;
    } else {
      next.phase = 'work';
      const first = s.pomodoroQueue?.[0];
      if (s.pomodoroQueue && first) {
        next.pomodoroQueueIndex = 0;
        next.secondsLeft = first.minutes * 60;
      } else {
        next.secondsLeft = s.settings.workMinutes * 60;
      }
    }
    this.commit(next);
  };

  skipPhase = (): void => {
    const s = this.state;
    if (s.mode !== 'pomodoro') return;
    if (isBreakPhase(s.phase)) {
      this.endPhase({ clockRanOut: false, showCompletion: false, background: false, reason: 'skipped' });
      return;
    }
    const used = workSecondsUsed(s, this.env.now());
    this.endPhase({
      durationMinutes: used < 10 ? 0 : used / 60,
      clockRanOut: false,
      background: false,
      reason: 'skipped',
    });
  };

  finishEarly = (): void => {
    const s = this.state;
    if (isCountMode(s)) {
      if (s.isRunning || s.secondsElapsed > 0) void this.stopAndSaveStopwatch();
      return;
    }
    if (isBreakPhase(s.phase)) {
      this.endPhase({ clockRanOut: false, showCompletion: false, background: false, reason: 'manual' });
      return;
    }
    const used = workSecondsUsed(s, this.env.now());
    if (used < 1) return;
    this.endPhase({
      durationMinutes: used / 60,
      clockRanOut: false,
      showCompletion: true,
      background: false,
      reason: 'manual',
    });
  };

  stopAndSaveStopwatch = async (): Promise<StopAndSaveResult> => {
    const s = this.state;
    const now = this.env.now();
    const elapsed = Math.floor(liveElapsedSeconds(s, now));
    this.safely(() => this.services.alerts.chime('work-end'));
    const durationMinutes = elapsed / 60;
    const pending = this.record('timer', durationMinutes, now - elapsed * 1000, now);
    this.commit({
      ...s,
      isRunning: false,
      endsAt: null,
      secondsElapsed: 0,
      accumulatedSeconds: 0,
      subSecondMs: 0,
      freeCountdownTarget: null,
    });
    const result = pending ? await pending : { data: null, error: null };
    const error = result.error ?? null;
    return { elapsedSeconds: elapsed, durationMinutes, persisted: !error, error };
  };

  exitSession = (): void => {
    const s = this.state;
    const now = this.env.now();
    if (isCountMode(s)) {
      const elapsed = liveElapsedSeconds(s, now);
      const start = isValidTimestamp(s.phaseStartAt)
        ? s.phaseStartAt - s.accumulatedSeconds * 1000 - s.subSecondMs
        : now - elapsed * 1000;
      this.record('timer', elapsed / 60, start, now, true);
    } else if (s.phase === 'work') {
      const used = workSecondsUsed(s, now);
      const start = isValidTimestamp(s.phaseStartAt) ? s.phaseStartAt : now - used * 1000;
      this.record(s.activeCycle ? 'cycle' : 'pomodoro', used / 60, start, now, true);
    }
    this.commit({
      ...s,
      isRunning: false,
      endsAt: null,
      completionKey: null,
      pendingPhaseTransition: null,
      queueCompletion: null,
      sessionCompletion: null,
      pomodoroCycleCompletion: null,
      pomodoroCycleActive: false,
      workSessionsCompleted: 0,
      cycleFocusMinutes: 0,
      pomodoroQueue: null,
      pomodoroQueueIndex: 0,
      activeTaskId: null,
      activeTaskTitle: null,
      freeCountdownTarget: null,
      secondsElapsed: 0,
      accumulatedSeconds: 0,
      subSecondMs: 0,
      phase: 'work',
      secondsLeft: s.settings.workMinutes * 60,
    });
  };

  switchMode = (mode: TimerMode): void => {
    const s = this.state;
    if (mode === s.mode) return;
    const now = this.env.now();
    // The part of a second belongs to the clock left behind.
    const next: EngineState = { ...s, isRunning: false, endsAt: null, mode, subSecondMs: 0 };
    if (s.isRunning) {
      if (isCountMode(s)) {
        const elapsed = liveElapsedSeconds(s, now);
        next.secondsElapsed = elapsed;
        next.accumulatedSeconds = elapsed;
        next.phaseStartAt = now;
      } else {
        next.secondsLeft = liveSecondsLeft(s, now);
      }
    }
    if (mode === 'free') {
      next.freeCountdownTarget = null;
      next.secondsElapsed = 0;
      next.accumulatedSeconds = 0;
    }
    this.commit(next);
  };

  startFreeCountdown = (minutes: number, options: StartFreeCountdownOptions = {}): void => {
    const s = this.state;
    const now = this.env.now();
    const target = typeof minutes === 'number' && minutes > 0 ? Math.round(minutes * 60) : null;
    this.commit({
      ...s,
      isRunning: false,
      endsAt: null,
      completionKey: null,
      pendingPhaseTransition: null,
      pomodoroCycleActive: false,
      pomodoroCycleCompletion: null,
      secondsLeft: s.mode === 'pomodoro' && s.isRunning ? liveSecondsLeft(s, now) : s.secondsLeft,
      secondsElapsed: 0,
      accumulatedSeconds: 0,
      subSecondMs: 0,
      freeCountdownTarget: target,
      activeTaskId: options.taskId ?? null,
      activeTaskTitle: options.taskTitle ?? null,
      mode: 'stopwatch',
    });
    if (options.autoStart && target !== null) this.start();
  };

  loadPomodoroQueue = (
    queue: QueueEntry[] | null,
    taskId: string | null = null,
    taskTitle: string | null = null,
  ): void => {
    const s = this.state;
    const first = queue?.[0];
    this.commit({
      ...s,
      isRunning: false,
      endsAt: null,
      completionKey: null,
      workSessionsCompleted: 0,
      cycleFocusMinutes: 0,
      queueCompletion: null,
      pendingPhaseTransition: null,
      pomodoroCycleCompletion: null,
      pomodoroCycleActive: true,
      activeTaskId: taskId,
      activeTaskTitle: taskTitle,
      mode: 'pomodoro',
      pomodoroQueue: first ? [...(queue ?? [])] : null,
      pomodoroQueueIndex: 0,
      phase: first ? first.phase : 'work',
      secondsLeft: first ? first.minutes * 60 : s.settings.workMinutes * 60,
      subSecondMs: 0,
    });
  };

  runPomodoroPrimaryAction = (): void => {
    if (deriveStatus(this.shape).pomodoroSession.primaryAction === 'pause') this.pause();
    else this.start();
  };

  dismissQueueCompletion = (): void => {
    this.update({ queueCompletion: null, activeTaskId: null, activeTaskTitle: null });
  };

  dismissSessionCompletion = (): void => {
    this.update({ sessionCompletion: null });
  };

  dismissPomodoroCycleCompletion = (): void => {
    const s = this.state;
    this.update({
      pomodoroCycleCompletion: null,
      workSessionsCompleted: 0,
      cycleFocusMinutes: 0,
      phase: 'work',
      secondsLeft: s.settings.workMinutes * 60,
      subSecondMs: 0,
      completionKey: null,
    });
  };

  setSettings = (next: TimerSettings | ((previous: TimerSettings) => TimerSettings)): void => {
    const s = this.state;
    const settings = normalizeSettings(typeof next === 'function' ? next(s.settings) : next);
    this.env.storage.set(TIMER_KEYS.settings, JSON.stringify(settings));
    const same = (Object.keys(settings) as (keyof TimerSettings)[]).every(
      (field) => settings[field] === s.settings[field],
    );
    if (same) return;
    const patch: Partial<EngineState> = { settings };
    if (!s.isRunning && s.mode === 'pomodoro') {
      patch.subSecondMs = 0;
      if (s.pomodoroQueue && !s.pomodoroCycleActive) {
        patch.pomodoroQueue = null;
        patch.pomodoroQueueIndex = 0;
        patch.activeTaskId = null;
        patch.activeTaskTitle = null;
        patch.secondsLeft = settingsPhaseSeconds(settings, s.phase);
      } else {
        patch.secondsLeft = phaseSeconds(settings, s.pomodoroQueue, s.pomodoroQueueIndex, s.phase);
      }
    }
    this.update(patch);
  };

  setCategoryId = (categoryId: string | null): void => {
    this.selectCategory(categoryId || null);
  };

  private setFlag(
    field: 'autoStartBreak' | 'autoStartPomodoro' | 'enableDesktopNotifications',
    key: (typeof TIMER_KEYS)[keyof typeof TIMER_KEYS],
    value: boolean,
  ): void {
    this.env.storage.set(key, writeFlag(value));
    if (this.state[field] !== value) this.update({ [field]: value });
  }

  setAutoStartBreak = (value: boolean): void =>
    this.setFlag('autoStartBreak', TIMER_KEYS.autoStartBreak, Boolean(value));
  setAutoStartPomodoro = (value: boolean): void =>
    this.setFlag('autoStartPomodoro', TIMER_KEYS.autoStartPomodoro, Boolean(value));
  setEnableDesktopNotifications = (value: boolean): void =>
    this.setFlag('enableDesktopNotifications', TIMER_KEYS.desktopNotifications, Boolean(value));

  setActiveCycle = (cycle: ActiveStudyCycle | null): void => {
    if (cycle === this.state.activeCycle) return;
    const secondsChanged = this.clock.cycleSecondsLeft !== cycle?.secondsLeft;
    if (secondsChanged) {
      const { cycleSecondsLeft: _previous, ...clock } = this.clock;
      this.clock = cycle ? { ...clock, cycleSecondsLeft: cycle.secondsLeft } : clock;
    }
    this.update({ activeCycle: cycle });
    if (secondsChanged) this.clockListeners.forEach((listener) => listener());
  };

  /**
   * The registered cycle's running seconds: a change of the clock store, not of the shape, so only the
   * readers of the live seconds hear it (the player registers again only when its step or running
   * state changes).
   */
  setActiveCycleSeconds = (secondsLeft: number): void => {
    if (!this.state.activeCycle || this.clock.cycleSecondsLeft === secondsLeft) return;
    this.clock = { ...this.clock, cycleSecondsLeft: secondsLeft };
    this.clockListeners.forEach((listener) => listener());
  };

  toggleManualZen = (): void => {
    this.update({ manualZenActive: !this.state.manualZenActive });
  };
}

/** Every member of `state` but the clock's seconds is the same in `shape`. */
function sameShapeMembers(state: EngineState, shape: EngineShape): boolean {
  for (const key in state) {
    if (key === 'secondsLeft' || key === 'secondsElapsed') continue;
    if (state[key as keyof EngineState] !== shape[key as keyof EngineShape]) return false;
  }
  return true;
}
