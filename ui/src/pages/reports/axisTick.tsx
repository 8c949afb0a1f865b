import type { BaseTickContentProps } from 'recharts';

type VerticalAnchor = BaseTickContentProps['verticalAnchor'];

export const CHART_FONT = { fontFamily: 'JetBrains Mono', fontSize: 11 };

// The first line's offset the chart toolkit's own label gives a one-line text.
const FIRST_LINE_DY: Record<VerticalAnchor, string> = { start: '0.71em', middle: '0.355em', end: '0em' };

type AxisTick = (props: BaseTickContentProps) => React.ReactElement;
const ticksByFill = new Map<string, AxisTick>();

// The class the toolkit's axis looks for on its labels once they are drawn: it reads the first one's
// computed font size and draws the axis again with it, for measuring labels to thin them.
const MEASURED_LABEL_CLASS = 'recharts-cartesian-axis-tick-value';

/**
 * An axis label in the chart font, drawn as one SVG text. The toolkit's own label component measures
 * every word in the document to wrap it to the axis, a forced layout per label that one-line labels
 * never need. One component per colour, so that a chart drawn again keeps its labels.
 *
 * `measured: false` is for an axis with a fixed label interval, whose labels are never measured: its
 * labels leave out the class the axis reads their font from, which spares a style read and a third
 * render of the axis in the chart's first draw.
 */
export function axisTick(fill: string, { measured = true }: { measured?: boolean } = {}): AxisTick {
  const key = measured ? fill : `${fill} unmeasured`;
  let tick = ticksByFill.get(key);
  if (!tick) {
    tick = function AxisTickLabel({ x, y, index, textAnchor, verticalAnchor, className, payload, tickFormatter }) {
      const value = payload.value;
      const text = tickFormatter ? tickFormatter(value, index) : String(value ?? '');
      const classes = measured ? className : className?.replace(MEASURED_LABEL_CLASS, '');
      return (
        <text x={x} y={y} textAnchor={textAnchor} fill={fill} stroke="none" {...CHART_FONT} className={`recharts-text ${classes ?? ''}`.trim()}>
          <tspan x={x} dy={FIRST_LINE_DY[verticalAnchor]}>
            {text}
          </tspan>
        </text>
      );
    };
    ticksByFill.set(key, tick);
  }
  return tick;
}

/**
 * For grids without vertical lines: the grid would otherwise place them from the x axis' labels,
 * measuring each label, and then not draw them.
 */
export const NO_GRID_POINTS = (): number[] => [];

/**
 * The toolkit draws each part of a chart (grid, bars, lines, axes) into a layer of its own by default,
 * through a portal that only exists after a second render of the chart. Drawn in place instead, a part
 * renders with the chart's first pass; the chart then lists its parts in the layers' order (grid, bars,
 * lines, axes) so that they paint as before. The pointer's highlights keep their layers above them.
 */
export const IN_PLACE = 0;

/** The axes take it too (they hand it to the toolkit's axis drawing), though their types leave it out. */
export const AXIS_IN_PLACE: object = { zIndex: IN_PLACE };
