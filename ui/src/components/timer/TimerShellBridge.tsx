import { useCallback, useMemo, type ReactNode } from 'react';
import { ShellTimerContext, type ShellTimerState } from '../../contexts/shellServices';
import { usePictureInPicture } from '../../contexts/pip/usePictureInPicture';
import { useTimerStatus } from '../../contexts/timer/useTimer';
import { openCycleStep } from '../../timer/sessionView';
import { PhaseEndAnnouncer } from './PhaseEndAnnouncer';
import { TimerStrip, type StripPlacement } from './TimerStrip';

/**
 * Tells the layout shell about the timer: whether the strip has anything to show, whether the clock
 * runs (zen mode), manual zen, and whether the browser's floating timer is open. The strip draws itself,
 * so the shell reads no live seconds and does not re-render on clock ticks.
 */
export function TimerShellBridge({ children }: { children: ReactNode }) {
  const { hasTimerSession: active, isRunning, activeCycle, manualZenActive: manualZen } = useTimerStatus();
  const { pictureInPictureOpen } = usePictureInPicture();
  const running = openCycleStep(activeCycle) && activeCycle ? activeCycle.isRunning : isRunning;

  const renderStrip = useCallback((placement: StripPlacement) => <TimerStrip placement={placement} />, []);
  const value = useMemo<ShellTimerState>(
    () => ({ active, running, manualZen, pictureInPictureOpen, renderStrip }),
    [active, running, manualZen, pictureInPictureOpen, renderStrip],
  );

  return (
    <ShellTimerContext.Provider value={value}>
      {children}
      <PhaseEndAnnouncer />
    </ShellTimerContext.Provider>
  );
}
