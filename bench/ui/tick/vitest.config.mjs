// Runs the tick bench with the UI's own toolchain: root is ui/, so React and the app's modules
// resolve from ui/node_modules exactly as in the application.
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, '../../../ui');
const fromUi = createRequire(path.join(ui, 'package.json'));
const { default: react } = await import(pathToFileURL(fromUi.resolve('@vitejs/plugin-react')).href);

export default {
  root: ui,
  plugins: [react()],
  resolve: {
    // The bench file lives outside ui/: point its bare imports at the UI's packages.
    alias: [
      { find: /^react$/, replacement: path.join(ui, 'node_modules/react/index.js') },
      { find: /^react\/jsx-runtime$/, replacement: path.join(ui, 'node_modules/react/jsx-runtime.js') },
      { find: /^react\/jsx-dev-runtime$/, replacement: path.join(ui, 'node_modules/react/jsx-dev-runtime.js') },
      { find: /^react-dom\/client$/, replacement: path.join(ui, 'node_modules/react-dom/client.js') },
      { find: /^react-dom$/, replacement: path.join(ui, 'node_modules/react-dom/index.js') },
      { find: /^vitest$/, replacement: path.join(ui, 'node_modules/vitest/dist/index.js') },
    ],
  },
  server: { fs: { allow: [ui, here] } },
  test: {
    environment: 'jsdom',
    include: [path.join(here, '*.bench-run.tsx')],
    env: { VITE_BACKEND_URL: 'http://127.0.0.1:54321', VITE_ANON_KEY: 'bench-anon-key' },
  },
};
