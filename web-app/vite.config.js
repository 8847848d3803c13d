import { defineConfig } from 'vite';
import vue from '@vitejs/plugin-vue';

// `npm run dev` serves the app with hot reload and hands the API to a running service
// (scripts/run: http://localhost:8080; another one with ARTADVISOR_URL).
const service = process.env.ARTADVISOR_URL || 'http://localhost:8080';

export default defineConfig({
  plugins: [vue()],
  base: '/',
  build: { outDir: 'dist', assetsDir: 'assets', emptyOutDir: true, chunkSizeWarningLimit: 2000 },
  server: {
    proxy: {
      '/api': service,
      '/healthz': service,
      '/readyz': service,
    },
  },
});
