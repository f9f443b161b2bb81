import { configDefaults, defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath, URL } from 'node:url';
import type { Plugin } from 'vite';

// The entry imports the frame's chunk only once it has run; named in the page, the chunk and its
// stylesheet are fetched alongside the entry instead of after it (the same order of stylesheets).
const fetchFrameEarly = (chunkName: string): Plugin => ({
  name: 'lumapost-fetch-frame-early',
  apply: 'build',
  transformIndexHtml: {
    order: 'post',
    handler(_html, { bundle }) {
      const chunk = Object.values(bundle ?? {}).find((file) => file.type === 'chunk' && file.name === chunkName);
      if (!chunk || chunk.type !== 'chunk') return [];
      const css = [...(chunk.viteMetadata?.importedCss ?? [])].map((file) => ({
        tag: 'link',
        attrs: { rel: 'stylesheet', crossorigin: true, href: `/${file}` },
        injectTo: 'head' as const,
      }));
      return [{ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `/${chunk.fileName}` }, injectTo: 'head' }, ...css];
    },
  },
});

// The shell embeds dist/, and the window's content security policy forbids inline scripts: one
// entry chunk, no inlined modules. Every file under assets/ is named after a hash of its content,
// so the servers may let browsers keep it for a year (a changed file gets a new name).
export default defineConfig({
  plugins: [react(), fetchFrameEarly('start-window')],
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
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) =>
          info.names?.some((n) => n.endsWith('.css')) ? 'assets/index-[hash].css' : 'assets/[name]-[hash][extname]',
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
    testTimeout: 60000,
  },
});
