import type { ReactNode, Ref } from 'react';
import { useTheme } from '../../contexts/ThemeContext';
import { THEME_COLORS } from '../../theme/themes';
import { formatClock } from '../../timer/clock';
import { clockSizeStep } from './clockSize';

const SIZE = 340;
const STROKE = 10;
const RADIUS = (SIZE - STROKE) / 2;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;
const CENTER = SIZE / 2;

const CLOCK_SIZES = { large: 'text-6xl sm:text-7xl', medium: 'text-5xl sm:text-6xl', small: 'text-4xl sm:text-5xl' };

export interface ProgressRingProps {
  /** 0..1, or null for no arc. */
  fraction: number | null;
  isBreak: boolean;
  /** Paused part-way: the arc dims. */
  dimmed: boolean;
  label: string;
  seconds: number;
  children?: ReactNode;
  /** The clock's element, for a reader that writes the running seconds into it itself. */
  clockRef?: Ref<HTMLDivElement>;
  /** The arc's element (present while `fraction` is not null), for the same reader. */
  arcRef?: Ref<SVGCircleElement>;
}

/** The arc's dash offset for `fraction` of the ring drawn. */
export function arcDashOffset(fraction: number): number {
  return CIRCUMFERENCE * (1 - Math.min(1, Math.max(0, fraction)));
}

/** Ticks from the outer edge inwards: longer at top and bottom than at the sides. */
const TICKS = [
  { x1: CENTER, y1: STROKE / 2, x2: CENTER, y2: STROKE * 1.55 },
  { x1: SIZE - STROKE / 2, y1: CENTER, x2: SIZE - STROKE * 1.25, y2: CENTER },
  { x1: CENTER, y1: SIZE - STROKE / 2, x2: CENTER, y2: SIZE - STROKE * 1.55 },
  { x1: STROKE / 2, y1: CENTER, x2: STROKE * 1.25, y2: CENTER },
];

/**
 * The timer ring: a clockwise arc from the top over the track, with the clock inside. The arc steps
 * once a second with the clock and is never eased: an easing would redraw the ring a dozen times a
 * second for the whole session.
 */
export function ProgressRing({ fraction, isBreak, dimmed, label, seconds, children, clockRef, arcRef }: ProgressRingProps) {
  const { theme } = useTheme();
  const colors = THEME_COLORS[theme] ?? THEME_COLORS.dark;

  return (
    // Size, layout and paint are contained: the clock changing each second lays out and repaints this
    // box alone, never the page around it.
    <div className="relative mx-auto aspect-square w-full max-w-[340px] [contain:strict]">
      <svg viewBox={`0 0 ${SIZE} ${SIZE}`} className="absolute inset-0 h-full w-full" aria-hidden="true">
        <circle cx={CENTER} cy={CENTER} r={RADIUS} fill="none" stroke={colors.track} strokeWidth={STROKE} />
        {fraction !== null && (
          <circle
            ref={arcRef}
            data-testid="ring-arc"
            cx={CENTER}
            cy={CENTER}
            r={RADIUS}
            fill="none"
            stroke={isBreak ? colors.accentSecondary : colors.accent}
            strokeWidth={STROKE}
            strokeDasharray={CIRCUMFERENCE}
            strokeDashoffset={arcDashOffset(fraction)}
            transform={`rotate(-90 ${CENTER} ${CENTER})`}
            opacity={dimmed ? 0.55 : 1}
          />
        )}
        {TICKS.map((tick, index) => (
          <line key={index} {...tick} stroke={colors.ink} strokeWidth={2} />
        ))}
      </svg>
      <div className="absolute inset-0 flex flex-col items-center justify-center gap-2 px-8 text-center">
        <span className="dw-label-meta text-espresso-soft">{label}</span>
        <div
          ref={clockRef}
          role="timer"
          aria-live="off"
          aria-label={label}
          className={`font-mono-ui font-bold tabular-nums text-espresso ${CLOCK_SIZES[clockSizeStep(seconds)]}`}
        >
          {formatClock(seconds)}
        </div>
        {children}
      </div>
    </div>
  );
}
