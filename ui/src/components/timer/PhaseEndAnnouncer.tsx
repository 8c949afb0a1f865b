import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../contexts/LanguageContext';
import { useTimerStatus } from '../../contexts/timer/useTimer';
import { phaseEndAnnouncement, type AnnouncementState } from './phaseEndAnnouncement';

/** A polite live region that says once when a phase or session ends; the clock itself stays silent. */
export function PhaseEndAnnouncer() {
  const t = useTranslation();
  const timer = useTimerStatus();
  const [message, setMessage] = useState('');
  const state: AnnouncementState = {
    status: timer.pomodoroSession.status,
    phase: timer.phase,
    isRunning: timer.isRunning,
    cycleComplete: timer.pomodoroCycleCompletion !== null,
    sessionComplete: timer.sessionCompletion !== null,
  };
  const previous = useRef(state);

  const { status, phase, isRunning, cycleComplete, sessionComplete } = state;
  useEffect(() => {
    const next = { status, phase, isRunning, cycleComplete, sessionComplete };
    const key = phaseEndAnnouncement(previous.current, next);
    previous.current = next;
    if (key) setMessage(t(key));
  }, [status, phase, isRunning, cycleComplete, sessionComplete, t]);

  return (
    <div role="status" aria-live="polite" className="sr-only" data-testid="phase-announcer">
      {message}
    </div>
  );
}
