// The build's worker step: writes sw.js into the finished build with Workbox, precaching the build.
import { existsSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";
import { generateSW } from "workbox-build";

/** Navigations that belong to the service: always to the network, never the cached page. */
export const serviceNavigations: RegExp[] = [/^\/api\//, /^\/hooks\//, /^\/agent\//, /^\/desktop(\/|$)/];

/** The push worker script of the settings' notifications, loaded into the worker when the build has it. */
export const pushScript = "/sw-push.js";

/** Vite's content-hashed assets: under assets/, the name, a dash and an eight-character hash. */
const hashedName = /^assets\/.+-[A-Za-z0-9_-]{8}\.[a-z0-9]+$/;

export async function writeServiceWorker(outDir: string): Promise<{ count: number; size: number }> {
  const { count, size, warnings } = await generateSW({
    globDirectory: outDir,
    globPatterns: ["**/*"],
    // The worker itself, the in-browser mock backend's worker and the .well-known files are never precached.
    globIgnores: ["sw.js", "sw.js.map", "mockServiceWorker.js", ".well-known/**"],
    swDest: join(outDir, "sw.js"),
    dontCacheBustURLsMatching: hashedName,
    maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
    importScripts: existsSync(join(outDir, pushScript.slice(1))) ? [pushScript] : [],
    navigateFallback: "/index.html",
    navigateFallbackDenylist: serviceNavigations,
    cleanupOutdatedCaches: true,
    // A new version waits for the page's "Reload" (the SKIP_WAITING message).
    skipWaiting: false,
    clientsClaim: false,
    inlineWorkboxRuntime: true,
    sourcemap: false,
    mode: "production",
  });
  if (warnings.length > 0) throw new Error(`service worker: ${warnings.join("; ")}`);
  return { count, size };
}

/**
 * Puts the built entry module, its preloads and the style sheet right after the title, where the
 * root page wants them (the bundler writes them at the end of the head).
 */
export function orderHeadTags(html: string): string {
  const moved: string[] = [];
  const rest = html.replace(/^[ \t]*<(?:script type="module"[^>]*><\/script>|link rel="(?:modulepreload|stylesheet)"[^>]*>)[ \t]*\n/gm, (tag) => {
    moved.push(tag);
    return "";
  });
  return rest.replace(/(<title>[^<]*<\/title>\n)/, (title) => title + moved.join(""));
}

/** Runs the worker step after the app's build has written its files. */
export function serviceWorkerPlugin(enabled: boolean): Plugin {
  let outDir = "dist";
  return {
    name: "pellory-service-worker",
    apply: "build",
    transformIndexHtml: { order: "post", handler: orderHeadTags },
    configResolved(config) {
      outDir = config.build.outDir.startsWith("/") ? config.build.outDir : join(config.root, config.build.outDir);
    },
    async closeBundle() {
      if (!enabled) return;
      await writeServiceWorker(outDir);
    },
  };
}
