import { configDefaults, defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath, URL } from 'node:url';

// The shell embeds dist/ and serves it under fixed names, and the window's content security
// policy forbids inline scripts: no hashes in file names, one entry chunk, no inlined modules.
export default defineConfig({
  plugins: [react()],
  base: '/',
  resolve: { alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index.js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: (info) =>
          info.names?.some((n) => n.endsWith('.css')) ? 'assets/index.css' : 'assets/[name][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    css: false,
    // The browser tests run under node's own runner against a real server (scripts/tests.d/ui-browser).
    exclude: [...configDefaults.exclude, 'browser-tests/**'],
    // Whole-frame page tests with lazy routes and axe run slowly when every file runs at once.
    testTimeout: 30000,
  },
});
