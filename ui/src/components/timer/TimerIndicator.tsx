import { Brain, Coffee, Pause } from 'lucide-react';

/** Running focus, running break, or paused: told apart by symbol (the status text carries the words). */
export function TimerIndicator({ running, isBreak, size = 14 }: { running: boolean; isBreak: boolean; size?: number }) {
  const Icon = !running ? Pause : isBreak ? Coffee : Brain;
  const state = !running ? 'paused' : isBreak ? 'break' : 'focus';
  return (
    <span className={running ? 'text-matcha' : 'text-espresso-faint'} data-indicator={state}>
      <Icon size={size} aria-hidden="true" />
    </span>
  );
}
