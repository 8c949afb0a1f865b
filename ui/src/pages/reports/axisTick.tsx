import type { BaseTickContentProps } from 'recharts';

type VerticalAnchor = BaseTickContentProps['verticalAnchor'];

export const CHART_FONT = { fontFamily: 'JetBrains Mono', fontSize: 11 };

// The first line's offset the chart toolkit's own label gives a one-line text.
const FIRST_LINE_DY: Record<VerticalAnchor, string> = { start: '0.71em', middle: '0.355em', end: '0em' };

type AxisTick = (props: BaseTickContentProps) => React.ReactElement;
const ticksByFill = new Map<string, AxisTick>();

/**
 * An axis label in the chart font, drawn as one SVG text. The toolkit's own label component measures
 * every word in the document to wrap it to the axis, a forced layout per label that one-line labels
 * never need. One component per colour, so that a chart drawn again keeps its labels.
 */
export function axisTick(fill: string): AxisTick {
  let tick = ticksByFill.get(fill);
  if (!tick) {
    tick = function AxisTickLabel({ x, y, index, textAnchor, verticalAnchor, className, payload, tickFormatter }) {
      const value = payload.value;
      const text = tickFormatter ? tickFormatter(value, index) : String(value ?? '');
      return (
        <text x={x} y={y} textAnchor={textAnchor} fill={fill} stroke="none" {...CHART_FONT} className={`recharts-text ${className ?? ''}`}>
          <tspan x={x} dy={FIRST_LINE_DY[verticalAnchor]}>
            {text}
          </tspan>
        </text>
      );
    };
    ticksByFill.set(fill, tick);
  }
  return tick;
}

/**
 * For grids without vertical lines: the grid would otherwise place them from the x axis' labels,
 * measuring each label, and then not draw them.
 */
export const NO_GRID_POINTS = (): number[] => [];
