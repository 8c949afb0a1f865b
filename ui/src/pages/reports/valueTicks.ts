/**
 * The ticks the chart toolkit gives a value axis fixed to [0, ceiling] with `count` ticks in whole
 * numbers, in plain number arithmetic: the toolkit computes the same steps in decimal arithmetic, which
 * costs milliseconds on each chart's first draw. Handed to the axis with its own tick computing off.
 */
export function wholeValueTicks(ceiling: number, count = 5): number[] {
  if (!(ceiling > 0)) return [0];
  const rough = ceiling / (count - 1);
  // The rough step's digits before the point (a step under 1 counts as 0 or fewer).
  const digits = rough >= 1 ? String(Math.floor(rough)).length : Math.floor(Math.log10(rough)) + 1;
  // The step is rounded up to a multiple of 10% of its order of magnitude (one digit) or 5% (more).
  const unit = (digits === 1 ? 0.1 : 0.05) * 10 ** digits;
  const step = Math.ceil(Math.ceil(rough / unit) * unit);
  const ticks: number[] = [];
  for (let value = 0; value < ceiling; value += step) ticks.push(value);
  ticks.push(Math.round(ceiling));
  if (ticks.length > 1 && ticks.at(-1) === ticks.at(-2)) ticks.pop();
  return ticks;
}
