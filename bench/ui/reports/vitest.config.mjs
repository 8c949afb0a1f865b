// Runs the report-figures bench with the UI's own toolchain (root ui/), in plain Node: the figures are
// pure functions and touch no DOM.
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, '../../../ui');

export default {
  root: ui,
  resolve: {
    alias: [{ find: /^vitest$/, replacement: path.join(ui, 'node_modules/vitest/dist/index.js') }],
  },
  server: { fs: { allow: [ui, here] } },
  test: {
    environment: 'node',
    include: [path.join(here, '*.bench-run.ts')],
    testTimeout: 600_000,
    env: { TZ: process.env.TZ ?? 'America/Sao_Paulo' },
  },
};
