import type { MiniTimerSnapshot } from '../../desktop/records';
import { formatClock } from '../../timer/clock';
import { THEME_CLASSES } from '../../theme/themes';

// What the mini timer window shows between two snapshots: the clock counts on from the moment the
// snapshot was taken, so the view needs no timer logic of its own.

/** The seconds to show at `now`, or null when there is no running session to show. */
export function resolveDisplaySeconds(snapshot: MiniTimerSnapshot | null, now: number): number | null {
  if (!snapshot || !snapshot.active) return null;
  const shown = Math.max(0, snapshot.displaySeconds);
  if (!snapshot.running) return shown;
  if (snapshot.clockDirection === 'up') {
    return Math.max(0, snapshot.displaySeconds + Math.floor((now - snapshot.capturedAt) / 1000));
  }
  const deadline = snapshot.deadlineAt;
  if (typeof deadline === 'number' && Number.isFinite(deadline)) {
    return Math.max(0, Math.ceil((deadline - now) / 1000));
  }
  return shown;
}

/**
 * The instant whose whole-second edges change the shown clock of a running snapshot (the start of
 * its count up, or its deadline), or null when the clock stands.
 */
export function secondEdgeAnchor(snapshot: MiniTimerSnapshot | null): number | null {
  if (!snapshot || !snapshot.active || !snapshot.running) return null;
  if (snapshot.clockDirection === 'up') return snapshot.capturedAt;
  const deadline = snapshot.deadlineAt;
  return typeof deadline === 'number' && Number.isFinite(deadline) ? deadline : null;
}

/** "--:--" without a value; else 02:05, or 1:02:05 from one hour on. */
export function miniTimerClockText(seconds: number | null): string {
  return seconds === null ? '--:--' : formatClock(seconds);
}

/** The snapshot's theme on the root element (dark is the absence of every theme class) and its language. */
export function applySnapshotLook(root: HTMLElement, snapshot: MiniTimerSnapshot): void {
  for (const name of THEME_CLASSES) root.classList.toggle(name, name === snapshot.theme);
  root.lang = snapshot.language === 'pt' ? 'pt-BR' : snapshot.language || 'en';
}
