// A bound on the width of one label character at the charts' 11 px, whatever font draws it.
const CHAR_WIDTH_BOUND = 9;
const MIN_LABEL_GAP = 30;

/**
 * 0 (every label) when every label surely fits its bar's width with the gap between neighbours, which
 * spares the chart measuring each label in the document; otherwise the chart's own measured thinning,
 * which keeps the first and last.
 */
export function labelInterval(labels: readonly string[], plotWidth: number): 0 | 'preserveStartEnd' {
  if (labels.length === 0) return 0;
  const longest = labels.reduce((most, label) => Math.max(most, label.length), 0);
  return plotWidth / labels.length >= longest * CHAR_WIDTH_BOUND + MIN_LABEL_GAP + 1 ? 0 : 'preserveStartEnd';
}
