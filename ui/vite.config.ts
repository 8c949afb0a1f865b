/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

/**
 * The reports page's chunk holds the charting toolkit: its first chart would otherwise compile hundreds
 * of the toolkit's functions one by one on the page's thread as they first run. A comment at the top of
 * the chunk asks Chromium to compile all of them while it streams the chunk, on a background thread
 * (other engines ignore it). Added to the finished chunk: minification would drop it.
 */
function compileReportsEagerly(): Plugin {
  const reportsPage = /[\\/]src[\\/]pages[\\/]ReportsPage\.tsx$/;
  return {
    name: 'compile-reports-eagerly',
    apply: 'build',
    generateBundle(_options, bundle) {
      for (const output of Object.values(bundle)) {
        if (output.type === 'chunk' && output.facadeModuleId && reportsPage.test(output.facadeModuleId)) {
          output.code = `//# allFunctionsCalledOnLoad\n${output.code}`;
        }
      }
    },
  };
}

// Two editions come out of one source tree: the web edition (path routing, served by the backend
// server) and the desktop edition (hash routing, served by the host from its own scheme).
export default defineConfig(({ mode }) => {
  const desktop = mode === 'desktop';
  return {
    base: '/',
    plugins: [react(), tailwindcss(), compileReportsEagerly()],
    define: {
      'import.meta.env.VITE_BUILD_TARGET': JSON.stringify(desktop ? 'desktop' : 'web'),
    },
    build: {
      outDir: desktop ? 'dist-desktop' : 'dist',
      emptyOutDir: true,
      assetsInlineLimit: 0,
    },
    test: {
      environment: 'jsdom',
      include: ['src/**/*.test.{ts,tsx}', 'test/**/*.test.{ts,tsx}'],
      setupFiles: ['./test/setup.ts'],
      // Component tests that mount the whole signed-in tree take seconds on a busy two-core machine.
      testTimeout: 20_000,
      env: {
        VITE_BACKEND_URL: 'http://127.0.0.1:54321',
        VITE_ANON_KEY: 'test-anon-key',
      },
    },
  };
});
