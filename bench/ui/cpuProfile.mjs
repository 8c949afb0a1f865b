// Sampling CPU profiles of a page through the DevTools protocol, summed by function for the UI benches.

/** Starts a sampling CPU profile of the page (best read on a build without minification); stop it with `Profiler.stop`. */
export async function startProfiler(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Profiler.enable');
  await session.send('Profiler.setSamplingInterval', { interval: 50 });
  await session.send('Profiler.start');
  return session;
}

/** The functions with the most self time, and the most time including what they call, per `count` (a step, a run, a second). */
export function printProfile(profiles, count) {
  const self = new Map();
  const total = new Map();
  const nameOf = (node) => `${node.callFrame.functionName || '(anonymous)'} ${node.callFrame.url.split('/').pop()}:${node.callFrame.lineNumber + 1}`;
  for (const profile of profiles) addProfile(profile, nameOf, self, total);
  const top = (map, title) => {
    console.log(`    ${title}`);
    for (const [name, ms] of [...map].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
      console.log(`      ${(ms / count).toFixed(2).padStart(6)} ms  ${name}`);
    }
  };
  top(self, 'self time');
  top(total, 'total time (with what it calls)');
}

function addProfile(profile, nameOf, self, total) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const gaps = profile.timeDeltas;
  profile.samples.forEach((id, index) => {
    const ms = (gaps[index + 1] ?? 0) / 1000;
    const node = byId.get(id);
    if (['(idle)', '(program)', '(root)'].includes(node.callFrame.functionName)) return;
    self.set(nameOf(node), (self.get(nameOf(node)) ?? 0) + ms);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const name = nameOf(byId.get(at));
      if (seen.has(name)) continue;
      seen.add(name);
      total.set(name, (total.get(name) ?? 0) + ms);
    }
  });
}
