// Reads a Chromium performance trace: the renderer main thread's complete events, and the time spent in
// scripting or rendering between two instants (nested events of the same kind counted once).

export const SCRIPTING = new Set(['EvaluateScript', 'FunctionCall', 'TimerFire', 'EventDispatch', 'FireAnimationFrame', 'RunMicrotasks', 'V8.Execute']);
export const RENDERING = new Set(['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize', 'UpdateLayer', 'CompositeLayers', 'RasterTask', 'Commit', 'PaintImage']);
export const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing'];

/**
 * The complete ("X") events of the renderer main thread, in start order; `ts` and `dur` in µs. Where the
 * trace holds several renderers (a page closed before the traced one), the busiest main thread.
 */
export function mainThreadEvents(trace) {
  const events = trace.traceEvents ?? trace;
  const mains = new Set(
    events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`),
  );
  const byThread = new Map();
  for (const event of events) {
    const thread = `${event.pid}:${event.tid}`;
    if (event.ph !== 'X' || !mains.has(thread)) continue;
    if (!byThread.has(thread)) byThread.set(thread, []);
    byThread.get(thread).push(event);
  }
  const busiest = [...byThread.values()].sort((a, b) => b.length - a.length)[0] ?? [];
  return busiest.sort((a, b) => a.ts - b.ts);
}

/** Milliseconds spent in events of `kinds` that start within [from, to) µs, outermost events only. */
export function timeIn(events, kinds, from = -Infinity, to = Infinity) {
  let total = 0;
  let openUntil = 0;
  for (const event of events) {
    if (!kinds.has(event.name) || event.ts < from || event.ts >= to) continue;
    if (event.ts >= openUntil) {
      total += event.dur ?? 0;
      openUntil = event.ts + (event.dur ?? 0);
    }
  }
  return total / 1000;
}

/** The trace instants (µs) of `performance.mark(name)` calls, in order. */
export function markInstants(trace, name) {
  const events = trace.traceEvents ?? trace;
  return events.filter((e) => e.name === name && (e.ph === 'R' || e.ph === 'I' || e.ph === 'n')).map((e) => e.ts).sort((a, b) => a - b);
}

/** "median x ms, p95 y ms (n=k)". */
export function summary(samples, unit = 'ms') {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
  return `median ${at(50).toFixed(1)} ${unit}, p95 ${at(95).toFixed(1)} ${unit} (n=${sorted.length})`;
}
