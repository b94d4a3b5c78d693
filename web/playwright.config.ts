import { defineConfig } from "@playwright/test";

// Debian's Chromium, headless, against the built app (vite preview) and the stand-in service.
const servicePort = 8787; // the build-time API origin
const webPort = 4173;
/** The design-system gallery, built on its own because the app's build leaves it out. */
export const galleryOrigin = "http://127.0.0.1:4174";
/** The app built with live-update settings that point at the stand-in's broker. */
export const liveOrigin = "http://127.0.0.1:4175";
export const brokerEndpoint = "127.0.0.1:8788";
export const brokerAuthorizer = "pellory-live";

export default defineConfig({
  testDir: "e2e",
  testMatch: "**/*.spec.ts",
  timeout: 30_000,
  fullyParallel: false,
  workers: 1,
  reporter: [["list"]],
  use: {
    baseURL: `http://127.0.0.1:${webPort}`,
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    },
  },
  webServer: [
    {
      command: `npm run start --workspace service -- --port ${servicePort} --test-control --broker-port ${new URL(`wss://${brokerEndpoint}`).port} --allow-origin ${liveOrigin}`,
      url: `http://127.0.0.1:${servicePort}/health`,
      cwd: "..",
      reuseExistingServer: false,
      timeout: 30_000,
    },
    {
      command: `npx vite preview --host 127.0.0.1 --port ${webPort} --strictPort`,
      url: `http://127.0.0.1:${webPort}/`,
      reuseExistingServer: false,
      timeout: 30_000,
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
