import { availableParallelism } from "node:os";
import { defineConfig } from "@playwright/test";

// Debian's Chromium, headless, against the built app (vite preview) and the stand-in service.
// Each worker runs a stand-in of its own (e2e/support/test.ts); the static servers are shared.
const webPort = 4173;
/** The design-system gallery, built on its own because the app's build leaves it out. */
export const galleryOrigin = "http://127.0.0.1:4174";
/** The app built with live-update settings that point at the stand-in's broker. */
export const liveOrigin = "http://127.0.0.1:4175";
/** The broker the live build is built to reach; each worker's browser maps it onto its own stand-in's. */
export const brokerEndpoint = "127.0.0.1:8788";
export const brokerAuthorizer = "pellory-live";

export default defineConfig({
  testDir: "e2e",
  testMatch: "**/*.spec.ts",
  // Deadlines for a 2-core machine that a build is also loading, where the browser, the stand-in
  // and the test each get a share of the cores and a page takes many times what it takes on a
  // quiet one; a passing test never waits for them.
  timeout: 180_000,
  expect: { timeout: 30_000 },
  fullyParallel: false,
  // Half the cores this process may use (taskset counts), so the browsers and stand-ins share them.
  workers: Math.min(4, Math.max(1, Math.floor(availableParallelism() / 2))),
  reporter: [["list"]],
  use: {
    // A click or fill whose element never becomes ready fails naming it, instead of using up the
    // whole test's time in silence.
    actionTimeout: 60_000,
    // The service worker's first install ends in a toast that can land on whatever a test is about
    // to click, at any moment on a loaded machine (and a hovering pointer keeps it open); the specs
    // about the worker allow it.
    serviceWorkers: "block",
    baseURL: `http://127.0.0.1:${webPort}`,
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    },
  },
  webServer: [
    {
      // The browser build of its own, without broker settings: web/dist is the shell's, which the
      // local build points at the stand-in's broker.
      command: `npx vite build --mode browser --logLevel warn && npx vite preview --mode browser --host 127.0.0.1 --port ${webPort} --strictPort`,
      env: { VITE_REALTIME_ENDPOINT: "", VITE_REALTIME_AUTHORIZER: "" },
      url: `http://127.0.0.1:${webPort}/`,
      reuseExistingServer: false,
      timeout: 180_000,
    },
    {
      command: `npx vite build --mode gallery --logLevel warn && npx vite preview --mode gallery --host 127.0.0.1 --port ${new URL(galleryOrigin).port} --strictPort`,
      url: `${galleryOrigin}/gallery.html`,
      reuseExistingServer: false,
      timeout: 180_000,
    },
    {
      command: `npx vite build --mode live --logLevel warn && npx vite preview --mode live --host 127.0.0.1 --port ${new URL(liveOrigin).port} --strictPort`,
      env: { VITE_REALTIME_ENDPOINT: brokerEndpoint, VITE_REALTIME_AUTHORIZER: brokerAuthorizer },
      url: `${liveOrigin}/`,
      reuseExistingServer: false,
      timeout: 180_000,
    },
  ],
});
