import type { AlertService, SessionRecorder } from '../contexts/timerServices';
import { isBreakStep, stepSeconds, stepType } from '../data/studyCycleRules';
import { deadlineFor, isValidTimestamp, secondsUntil, wholeSecondsSince } from '../timer/clock';
import { attachPageRechecks } from '../timer/pageRechecks';
import { createRunningClockTimers, type RunningClockTimers } from '../timer/runningClockTimers';
import type { EngineEnvironment } from '../timer/timerEngine';
import { TIMER_KEYS, readFlag, writeFlag } from '../timer/timerStorage';
import { fullRecord, parseCycleRunRecord, reducedRecord } from './cycleRunRecord';

/** A step as the player needs it. */
export interface PlayerStep {
  label: string;
  item_type: string;
  duration_minutes: number;
  category_id: string | null;
}

export interface PlayerCycle {
  id: string;
  name: string;
  steps: readonly PlayerStep[];
}

/** Shown after a step completes, until the next one starts or the user dismisses it. */
export interface StepCompleteCard {
  completedLabel: string;
  nextLabel: string;
  nextMinutes: number;
  nextType: string;
}

export interface CyclePlayerState {
  index: number;
  secondsLeft: number;
  completed: readonly number[];
  isRunning: boolean;
  startAt: number | null;
  endsAt: number | null;
  card: StepCompleteCard | null;
  autoAdvance: boolean;
  finished: boolean;
}

/** What the player asks of the rest of the application; read afresh on every use. */
export interface CyclePlayerServices {
  recorder: SessionRecorder;
  alerts: AlertService;
  translate: (key: string, vars?: Record<string, string | number>) => string;
  categories: readonly { id: string }[];
  notificationsEnabled: boolean;
}

interface CompleteOptions {
  deadlineReached: boolean;
  background: boolean;
}

const MIN_RECORDED_SECONDS = 5;

/**
 * The study-cycle player's own clock. Like the timer engine it computes time from a stored deadline,
 * ticks the display at each second edge, re-checks when the page comes back, and keeps a run record (written
 * on every change and once per elapsed second while a step runs) so that a reload resumes the step.
 */
export class CyclePlayerClock {
  private state: CyclePlayerState;
  private shape: CyclePlayerState;
  private readonly listeners = new Set<() => void>();
  private readonly timers: RunningClockTimers;
  private completionKey: string | null = null;
  private lastSavedElapsed: number | null = null;
  private restoredPastDeadline = false;
  private detachListeners: (() => void) | null = null;
  private active = false;
  /** Set once the place was given up on purpose (back to the list, the cycle deleted): nothing is saved. */
  private forgotten = false;

  constructor(
    private readonly cycle: PlayerCycle,
    startIndex: number | null,
    private readonly env: EngineEnvironment,
    private services: CyclePlayerServices,
  ) {
    this.timers = createRunningClockTimers(env, {
      tick: () => this.tick(),
      onDeadline: (endsAt) => {
        if (this.state.endsAt === endsAt) this.tick();
      },
      setWakeLock: (held) =>
        this.safely(() => (held ? this.services.alerts.requestWakeLock() : this.services.alerts.releaseWakeLock())),
    });
    this.state = this.opening(startIndex);
    this.shape = this.state;
  }

  // ----- store interface --------------------------------------------------------------------------

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): CyclePlayerState => this.state;

  /**
   * The state as its screen is drawn from: the same object while only a running step's seconds count
   * down, so the player does not render each second (its clock and ring follow `getState` themselves).
   */
  getShape = (): CyclePlayerState => this.shape;

  setServices(services: CyclePlayerServices): void {
    this.services = services;
  }

  // ----- opening ----------------------------------------------------------------------------------

  private stepLength(index: number): number {
    return stepSeconds(this.cycle.steps[index]);
  }

  private fresh(index: number, completed: number[]): CyclePlayerState {
    return {
      index,
      secondsLeft: this.stepLength(index),
      completed,
      isRunning: false,
      startAt: null,
      endsAt: null,
      card: null,
      autoAdvance: readFlag(this.env.storage.get(TIMER_KEYS.cycleAutoAdvance)),
      finished: false,
    };
  }

  private opening(startIndex: number | null): CyclePlayerState {
    const count = this.cycle.steps.length;
    if (startIndex !== null && Number.isInteger(startIndex) && startIndex >= 0 && startIndex < count) {
      return this.fresh(
        startIndex,
        Array.from({ length: startIndex }, (_, i) => i),
      );
    }
    const saved = parseCycleRunRecord(this.env.storage.get(TIMER_KEYS.cycleRunRecord));
    if (!saved || saved.cycleId !== this.cycle.id || count === 0) return this.fresh(0, []);
    const index =
      Number.isInteger(saved.currentStepIndex) && saved.currentStepIndex >= 0 && saved.currentStepIndex < count
        ? saved.currentStepIndex
        : 0;
    const completed = [...new Set(saved.completedIndexes.filter((i) => i >= 0 && i < count))].sort((a, b) => a - b);
    const length = this.stepLength(index);
    const now = this.env.now();
    const running = Boolean(saved.isRunning) && isValidTimestamp(saved.endsAt);
    let secondsLeft = running ? (secondsUntil(saved.endsAt, now) ?? length) : saved.secondsLeft;
    if (!(secondsLeft >= 0 && secondsLeft <= length)) secondsLeft = length;
    const base = { ...this.fresh(index, completed), secondsLeft };
    if (!running) return this.withFinished(base);
    const endsAt = saved.endsAt as number;
    this.restoredPastDeadline = now >= endsAt;
    return this.withFinished({
      ...base,
      isRunning: true,
      endsAt,
      startAt: isValidTimestamp(saved.startAt) ? saved.startAt : endsAt - length * 1000,
    });
  }

  private withFinished(state: CyclePlayerState): CyclePlayerState {
    const last = this.cycle.steps.length - 1;
    return { ...state, finished: last >= 0 && state.index === last && state.completed.includes(last) };
  }

  // ----- life -------------------------------------------------------------------------------------

  /** Starts timers and listeners; a step whose deadline passed while the app was closed ends at once. */
  activate(): void {
    if (this.active) return;
    this.active = true;
    this.attachListeners();
    if (this.state.isRunning) {
      this.tick({ background: this.restoredPastDeadline });
      this.restoredPastDeadline = false;
      this.syncTimers();
    }
  }

  /** Stops everything; the run record is kept unless the cycle was finished. */
  dispose(): void {
    if (!this.active) return;
    if (this.keepsPlace()) this.saveRecord();
    this.active = false;
    this.detachListeners?.();
    this.detachListeners = null;
    this.timers.stop();
  }

  /** The close button and `exit`: an unfinished cycle keeps its place, a finished one forgets it. */
  close(): void {
    if (this.state.finished) this.removeRecord();
    else this.saveRecord();
  }

  /** "Back to Cycles", or the cycle was deleted: the place is forgotten. */
  leave(): void {
    this.forgotten = true;
    this.removeRecord();
    this.stopRunning();
  }

  private keepsPlace(): boolean {
    return !this.state.finished && !this.forgotten;
  }

  // ----- operations -------------------------------------------------------------------------------

  start = (): void => {
    const s = this.state;
    if (s.finished || this.cycle.steps.length === 0) return;
    const now = this.env.now();
    const length = this.stepLength(s.index);
    this.completionKey = null;
    this.lastSavedElapsed = null;
    this.commit({
      ...s,
      card: null,
      startAt: now - (length - s.secondsLeft) * 1000,
      endsAt: deadlineFor(now, s.secondsLeft),
      isRunning: true,
    });
    this.saveRecord();
  };

  pause = (): void => {
    const s = this.state;
    if (!s.isRunning) return;
    const now = this.env.now();
    this.commit({ ...s, secondsLeft: secondsUntil(s.endsAt, now) ?? s.secondsLeft, endsAt: null, isRunning: false });
    this.saveRecord();
  };

  /** Complete step: by the menu, the skip shortcut or the host's skip. */
  skip = (): void => {
    this.completeStep({ deadlineReached: false, background: false });
  };

  togglePlayPause = (): void => {
    if (this.state.isRunning) this.pause();
    else this.start();
  };

  dismissCard = (): void => {
    if (this.state.card) this.commit({ ...this.state, card: null });
  };

  jump = (target: number): void => {
    const s = this.state;
    if (target === s.index || !Number.isInteger(target) || target < 0 || target >= this.cycle.steps.length) return;
    this.completionKey = null;
    this.commit(
      this.withFinished({
        ...s,
        index: target,
        secondsLeft: this.stepLength(target),
        isRunning: false,
        startAt: null,
        endsAt: null,
        card: null,
      }),
    );
    this.saveReducedRecord();
  };

  reset = (): void => {
    this.completionKey = null;
    this.commit({
      ...this.state,
      index: 0,
      secondsLeft: this.stepLength(0),
      completed: [],
      isRunning: false,
      startAt: null,
      endsAt: null,
      card: null,
      finished: false,
    });
    this.saveReducedRecord();
  };

  setAutoAdvance = (on: boolean): void => {
    this.env.storage.set(TIMER_KEYS.cycleAutoAdvance, writeFlag(on));
    this.commit({ ...this.state, autoAdvance: on });
    this.advanceIfAuto();
  };

  // ----- the clock --------------------------------------------------------------------------------

  /** One display step; also the path by which a deadline completes the step. */
  tick = (options: { background?: boolean } = {}): void => {
    const s = this.state;
    if (!s.isRunning || !isValidTimestamp(s.startAt)) return;
    const now = this.env.now();
    const elapsed = wholeSecondsSince(s.startAt, now);
    if (elapsed !== this.lastSavedElapsed) {
      this.lastSavedElapsed = elapsed;
      this.saveRecord();
    }
    if (isValidTimestamp(s.endsAt) && now >= s.endsAt) {
      const background =
        Boolean(options.background) || this.env.isDocumentHidden() || !this.env.hasWindowFocus();
      this.completeStep({ deadlineReached: true, background });
      return;
    }
    const left = secondsUntil(s.endsAt, now) ?? s.secondsLeft;
    if (left !== s.secondsLeft) this.commit({ ...s, secondsLeft: left });
  };

  private completeStep({ deadlineReached, background }: CompleteOptions): void {
    const s = this.state;
    const step = this.cycle.steps[s.index];
    if (!step || s.finished) return;
    const key = `${this.cycle.id}:${s.index}:${s.startAt}`;
    if (key === this.completionKey) return;
    this.completionKey = key;
    const now = this.env.now();
    const length = this.stepLength(s.index);
    const used =
      s.isRunning && isValidTimestamp(s.startAt)
        ? Math.min(length, wholeSecondsSince(s.startAt, now))
        : Math.max(0, length - s.secondsLeft);

    this.recordStep(step, used, s.startAt ?? now - used * 1000);
    const isBreak = isBreakStep(step);
    this.safely(() => this.services.alerts.chime(isBreak ? 'break-end' : 'work-end'));
    const completed = s.completed.includes(s.index) ? [...s.completed] : [...s.completed, s.index].sort((a, b) => a - b);
    if (deadlineReached && this.services.notificationsEnabled) this.notify(step, background);

    const stopped = { ...s, completed, isRunning: false, startAt: null, endsAt: null };
    const nextIndex = s.index + 1;
    const next = this.cycle.steps[nextIndex];
    if (!next) {
      this.commit({ ...stopped, secondsLeft: 0, card: null, finished: true });
      this.removeRecord();
      return;
    }
    this.commit({
      ...stopped,
      index: nextIndex,
      secondsLeft: this.stepLength(nextIndex),
      card: {
        completedLabel: step.label,
        nextLabel: next.label,
        nextMinutes: Number(next.duration_minutes),
        nextType: stepType(next.item_type),
      },
    });
    this.saveRecord();
    this.advanceIfAuto();
  }

  private advanceIfAuto(): void {
    if (this.state.card && this.state.autoAdvance) this.start();
  }

  /** Subject steps of more than five seconds become a focus session of type "cycle". */
  private recordStep(step: PlayerStep, seconds: number, startAt: number): void {
    if (isBreakStep(step) || seconds <= MIN_RECORDED_SECONDS) return;
    const categoryId = step.category_id ?? this.services.categories[0]?.id ?? null;
    if (!categoryId) return;
    try {
      this.services.recorder
        .record({
          sessionType: 'cycle',
          durationMinutes: seconds / 60,
          startedAt: new Date(startAt).toISOString(),
          endedAt: new Date(startAt + seconds * 1000).toISOString(),
          categoryId,
          cycleId: this.cycle.id,
        })
        .catch(() => {});
    } catch {
      // The recorder keeps what it could not send; nothing more to do here.
    }
  }

  private notify(step: PlayerStep, background: boolean): void {
    const t = this.services.translate;
    const [title, body] = isBreakStep(step)
      ? [t('notifications.breakCompleteTitle'), t('notifications.breakCompleteBody')]
      : [t('notifications.cycleStepCompleteTitle'), t('notifications.cycleStepCompleteBody', { label: step.label })];
    this.safely(() => this.services.alerts.notify(title, body, { allowWhenVisible: background }));
  }

  // ----- state, record, timers --------------------------------------------------------------------

  private commit(next: CyclePlayerState): void {
    if (!onlyRunningSecondsDiffer(this.state, next)) this.shape = next;
    this.state = next;
    if (this.active) this.syncTimers();
    this.listeners.forEach((listener) => listener());
  }

  private stopRunning(): void {
    if (this.state.isRunning) this.commit({ ...this.state, isRunning: false, startAt: null, endsAt: null });
  }

  private position() {
    const s = this.state;
    return { cycleId: this.cycle.id, index: s.index, secondsLeft: s.secondsLeft, completed: s.completed };
  }

  private saveRecord(): void {
    const s = this.state;
    const now = this.env.now();
    const secondsLeft = s.isRunning ? (secondsUntil(s.endsAt, now) ?? s.secondsLeft) : s.secondsLeft;
    const record = fullRecord(
      { ...this.position(), secondsLeft, isRunning: s.isRunning, endsAt: s.endsAt, startAt: s.startAt },
      now,
    );
    this.env.storage.set(TIMER_KEYS.cycleRunRecord, JSON.stringify(record));
  }

  private saveReducedRecord(): void {
    this.env.storage.set(TIMER_KEYS.cycleRunRecord, JSON.stringify(reducedRecord(this.position(), this.env.now())));
  }

  private removeRecord(): void {
    this.env.storage.remove(TIMER_KEYS.cycleRunRecord);
  }

  private syncTimers(): void {
    this.timers.sync(this.state.isRunning, this.state.endsAt, this.state.startAt);
  }

  private attachListeners(): void {
    this.detachListeners = attachPageRechecks(this.env, {
      isRunning: () => this.state.isRunning,
      recheck: (background) => this.tick({ background }),
      requestWakeLock: () => this.safely(() => this.services.alerts.requestWakeLock()),
      onUnload: () => {
        if (this.keepsPlace()) this.saveRecord();
      },
    });
  }

  private safely(action: () => void): void {
    try {
      action();
    } catch {
      // Chimes, notifications and the wake lock are conveniences; their failures are ignored.
    }
  }
}

/** `next` is `previous` with a running step's seconds counted on, and nothing else changed. */
function onlyRunningSecondsDiffer(previous: CyclePlayerState, next: CyclePlayerState): boolean {
  if (!previous.isRunning || !next.isRunning) return false;
  for (const key of Object.keys(next) as (keyof CyclePlayerState)[]) {
    if (key !== 'secondsLeft' && next[key] !== previous[key]) return false;
  }
  return true;
}
