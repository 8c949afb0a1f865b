import { formatClock } from '../../timer/clock';
import { arcDashOffset } from './ProgressRing';
import { setTextInPlace } from './setTextInPlace';

/**
 * Writes a running clock's seconds and its arc into a drawn ring (`ProgressRing`'s `clockRef` and
 * `arcRef`), for the readers that follow the seconds without rendering.
 */
export function writeRing(clock: Element | null, arc: SVGCircleElement | null, seconds: number, fraction: number | null): void {
  if (clock) setTextInPlace(clock, formatClock(seconds));
  if (arc && fraction !== null) {
    const offset = String(arcDashOffset(fraction));
    if (arc.getAttribute('stroke-dashoffset') !== offset) arc.setAttribute('stroke-dashoffset', offset);
  }
}
