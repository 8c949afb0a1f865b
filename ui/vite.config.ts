/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// Two editions come out of one source tree: the web edition (path routing, served by the backend
// server) and the desktop edition (hash routing, served by the host from its own scheme).
export default defineConfig(({ mode }) => {
  const desktop = mode === 'desktop';
  return {
    base: '/',
    plugins: [react(), tailwindcss()],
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
