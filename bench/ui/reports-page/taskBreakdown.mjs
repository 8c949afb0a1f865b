// The tasks of one load after the session rows arrived: each task's length, its layout and style time,
// and the functions it spent the most time in (from a CPU profile taken with the trace; an unminified
// build keeps their names).

// COMPILE=1 also traces V8's compiling and prints each task's share of it (lazy compiles of functions
// running for the first time).
const COMPILE = Boolean(process.env.COMPILE);
export const BREAKDOWN_CATEGORIES = ['toplevel', 'devtools.timeline', 'loading', 'netlog', ...(COMPILE ? ['disabled-by-default-v8.compile', 'v8'] : [])];
const MIN_TASK_MS = 2;
// BREAKDOWN_BEFORE=ms also prints the tasks that long before the arrival (what runs while the rows load).
const BEFORE_MS = Number(process.env.BREAKDOWN_BEFORE ?? 0);
const RENDER_PARTS = ['Layout', 'UpdateLayoutTree', 'Paint', 'PrePaint'];

/** The trace instant (µs) at which the last session-rows response finished, and the page's process. */
function arrivalInstant(trace) {
  const events = trace.traceEvents ?? trace;
  const sent = events.filter((e) => e.name === 'ResourceSendRequest' && String(e.args?.data?.url ?? '').includes('/rest/v1/focus_sessions'));
  const rowsRequests = new Set(sent.map((e) => e.args.data.requestId));
  const finishes = events.filter((e) => e.name === 'ResourceFinish' && rowsRequests.has(e.args?.data?.requestId)).map((e) => e.ts);
  return finishes.length ? { arrival: Math.max(...finishes), pid: sent[0].pid } : null;
}

/** The complete events of the page's renderer main thread (the browser may run more than one renderer). */
function pageMainThreadEvents(trace, pid) {
  const events = trace.traceEvents ?? trace;
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && e.pid === pid);
  return events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === 'X').sort((a, b) => a.ts - b.ts);
}

/** Self time per function within [from, to) µs of the profile. */
function selfTimes(profile, from, to) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const self = new Map();
  const within = new Map();
  let at = profile.startTime;
  profile.samples.forEach((id, index) => {
    at += profile.timeDeltas[index];
    const next = profile.timeDeltas[index + 1] ?? 0;
    if (at < from || at >= to) return;
    const node = byId.get(id);
    const name = (n) => `${n.callFrame.functionName || '(anonymous)'}:${n.callFrame.lineNumber + 1}`;
    if (['(idle)', '(program)', '(root)', '(garbage collector)'].includes(node.callFrame.functionName)) {
      self.set(node.callFrame.functionName, (self.get(node.callFrame.functionName) ?? 0) + next / 1000);
      return;
    }
    self.set(name(node), (self.get(name(node)) ?? 0) + next / 1000);
    // The components (capitalised functions) on the stack, innermost first, once each.
    const seen = new Set();
    for (let up = id; up !== undefined; up = parent.get(up)) {
      const frame = byId.get(up).callFrame.functionName;
      if (/^[A-Z]/.test(frame) && !seen.has(frame)) {
        seen.add(frame);
        within.set(frame, (within.get(frame) ?? 0) + next / 1000);
      }
    }
  });
  return { self, within };
}

const top = (map, count) =>
  [...map]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, ms]) => `${name} ${ms.toFixed(1)}`)
    .join(', ');

/** Prints each task of the main thread after the rows' arrival. */
export function printTaskBreakdown(trace, profile, settledAt = null) {
  const found = arrivalInstant(trace);
  if (found === null) {
    console.log('  (no session-rows response in the trace)');
    return;
  }
  const { arrival, pid } = found;
  const events = pageMainThreadEvents(trace, pid);
  // Outermost tasks only (a task runner's task holds the scheduler's own).
  let openUntil = 0;
  const tasks = events.filter((e) => {
    if (!(e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask') || e.ts < openUntil) return false;
    openUntil = e.ts + e.dur;
    return e.ts + e.dur > arrival - BEFORE_MS * 1000 && e.dur / 1000 >= MIN_TASK_MS;
  });
  // The thread's own clock (time the main thread ran, not time it waited for the two shared cores).
  const threadMs = (list) => list.reduce((sum, task) => sum + (task.tdur ?? task.dur), 0) / 1000;
  const settledBy = (until) => tasks.filter((task) => task.ts < until && task.ts + task.dur > arrival);
  const since = BEFORE_MS ? `${BEFORE_MS} ms before` : 'after';
  console.log(`  tasks of ${MIN_TASK_MS} ms or more from ${since} the rows arrived (start after arrival, length):`);
  for (const task of tasks) {
    const end = task.ts + task.dur;
    const inside = events.filter((e) => e.ts >= task.ts && e.ts < end);
    const render = RENDER_PARTS.map((part) => {
      const ms = inside.filter((e) => e.name === part).reduce((sum, e) => sum + (e.dur ?? 0), 0) / 1000;
      return ms >= 0.5 ? `${part} ${ms.toFixed(1)}` : null;
    }).filter(Boolean);
    if (COMPILE) {
      // Outermost compile events only (a lazy compile holds its parse and its code generation).
      let until = 0;
      const compiles = inside.filter((e) => {
        if (!/compile/i.test(e.name) || e.ts < until) return false;
        until = e.ts + (e.dur ?? 0);
        return true;
      });
      const ms = compiles.reduce((sum, e) => sum + (e.dur ?? 0), 0) / 1000;
      if (ms >= 0.5) render.push(`compile ${ms.toFixed(1)} (${compiles.length})`);
    }
    const kind = inside.find((e) => ['TimerFire', 'FunctionCall', 'EventDispatch', 'FireAnimationFrame', 'ResourceReceivedData', 'ResourceFinish'].includes(e.name))?.name ?? '';
    const thread = task.tdur === undefined ? '' : ` (thread ${(task.tdur / 1000).toFixed(1)} ms)`;
    console.log(`    +${((task.ts - arrival) / 1000).toFixed(0).padStart(5)} ms  ${(task.dur / 1000).toFixed(1).padStart(6)} ms${thread}  ${kind}  ${render.join(', ')}`);
    if (profile) {
      const { self, within } = selfTimes(profile, task.ts, end);
      console.log(`        self: ${top(self, 6)}`);
      console.log(`        components: ${top(within, 8)}`);
    }
  }
  if (settledAt !== null) {
    const until = arrival + settledAt * 1000;
    console.log(`  main thread, arrival → last change: ${threadMs(settledBy(until)).toFixed(1)} ms on the thread's clock (tasks of ${MIN_TASK_MS} ms or more)`);
  }
}
