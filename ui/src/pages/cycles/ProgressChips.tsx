import { Fragment, useEffect, useRef } from 'react';
import { useTheme } from '../../contexts/ThemeContext';
import { StepIcon, stepColor, type DisplayStep } from './stepDisplay';

export interface ProgressChipsProps {
  steps: readonly DisplayStep[];
  /** The current step; none in the editor's preview. */
  currentIndex?: number | null;
  completed?: readonly number[];
  /** Jump to a step (the player); without it the chips are not buttons. */
  onSelect?: (index: number) => void;
}

/** One chip per step in order: current filled and enlarged, completed filled at half strength, pending outlined. */
export function ProgressChips({ steps, currentIndex = null, completed = [], onSelect }: ProgressChipsProps) {
  const { theme } = useTheme();
  const current = useRef<HTMLElement | null>(null);

  useEffect(() => {
    const element = current.current;
    if (element && typeof element.scrollIntoView === 'function') {
      element.scrollIntoView({ behavior: 'smooth', block: 'nearest', inline: 'center' });
    }
  }, [currentIndex]);

  return (
    <ol className="flex max-w-full items-center gap-1 overflow-x-auto py-2" data-testid="cycle-chips">
      {steps.map((step, index) => {
        const color = stepColor(theme, step);
        const isCurrent = index === currentIndex;
        const isDone = !isCurrent && completed.includes(index);
        const state = isCurrent ? 'current' : isDone ? 'completed' : 'pending';
        const style = isCurrent || isDone ? { backgroundColor: color, borderColor: color, color: '#111' } : { borderColor: color };
        const content = (
          <>
            <StepIcon itemType={step.item_type} size={12} />
            <span className="max-w-[10rem] truncate">{step.label}</span>
            <span className="tabular-nums">{`${step.duration_minutes}m`}</span>
          </>
        );
        const className = `flex flex-none items-center gap-1 border px-2 py-1 font-mono-ui text-xs whitespace-nowrap ${
          isCurrent ? 'scale-110 font-bold' : ''
        } ${isDone ? 'opacity-50' : ''}`;
        return (
          <Fragment key={index}>
            {index > 0 && <span aria-hidden="true" className="w-3 flex-none border-t border-line" />}
            <li
              ref={isCurrent ? (element) => void (current.current = element) : undefined}
              data-state={state}
              aria-current={isCurrent ? 'step' : undefined}
            >
              {onSelect ? (
                <button type="button" className={className} style={style} onClick={() => onSelect(index)}>
                  {content}
                </button>
              ) : (
                <span className={className} style={style}>
                  {content}
                </span>
              )}
            </li>
          </Fragment>
        );
      })}
    </ol>
  );
}
