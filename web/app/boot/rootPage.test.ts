import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { semanticColour } from "../../design/tokens/semantic";
import { orderHeadTags, writeServiceWorker } from "../../build/serviceWorker";

// The root page and the manifest carry colours of the design tokens as plain text (the browser
// reads them before any style sheet): they must not drift from the tokens.

const web = fileURLToPath(new URL("../..", import.meta.url));
const indexHtml = readFileSync(join(web, "index.html"), "utf8");
const manifest = JSON.parse(readFileSync(join(web, "public", "manifest.webmanifest"), "utf8"));
const light = (name: string) => semanticColour(name, "light")!.toLowerCase();
const dark = (name: string) => semanticColour(name, "dark")!.toLowerCase();
const longHex = (hex: string) => (hex.length === 4 ? `#${[...hex.slice(1)].map((c) => c + c).join("")}` : hex);

describe("colours of the root page and the manifest", () => {
  it("theme colours are the light and dark surface-1", () => {
    const themes = [...indexHtml.matchAll(/<meta name="theme-color" content="([^"]+)" media="\(prefers-color-scheme: (light|dark)\)"/g)]
      .map((m) => [m[2], m[1]]);
    expect(themes).toEqual([["light", longHex(light("surface-1"))], ["dark", longHex(dark("surface-1"))]]);
  });

  it("the manifest's background is the light surface-0 and its theme the light accent", () => {
    expect(manifest.background_color).toBe(longHex(light("surface-0")));
    expect(manifest.theme_color).toBe(longHex(light("accent")));
  });

  it("names every icon it lists, each in the public folder", () => {
    for (const icon of manifest.icons as { src: string }[]) expect(() => readFileSync(join(web, "public", icon.src))).not.toThrow();
    for (const [, href] of indexHtml.matchAll(/<link rel="(?:icon|apple-touch-icon)" href="([^"]+)"/g)) {
      expect(() => readFileSync(join(web, "public", href!)), href).not.toThrow();
    }
  });
});

describe("the built root page", () => {
  it("has the entry module, its preloads and the style sheet right after the title", () => {
    const built = [
      "<head>", "    <title>Pellory</title>", '    <meta name="theme-color" content="#ffffff" />', '    <link rel="manifest" href="/manifest.webmanifest" />',
      '    <script type="module" crossorigin src="/assets/main-B_foi8QW.js"></script>', '    <link rel="modulepreload" crossorigin href="/assets/a-12345678.js">',
      '    <link rel="stylesheet" crossorigin href="/assets/main-DFA4zuoT.css">', "  </head>", "",
    ].join("\n");
    expect(orderHeadTags(built).split("\n").map((l) => l.trim().slice(0, 24))).toEqual([
      "<head>", "<title>Pellory</title>", '<script type="module" cr', '<link rel="modulepreload', '<link rel="stylesheet" c',
      '<meta name="theme-color"', '<link rel="manifest" hre', "</head>", "",
    ]);
  });
});

// Each run bundles a worker, which takes seconds on a busy machine.
describe("the build's worker step", { timeout: 90_000 }, () => {
  let dir: string | null = null;
  afterEach(() => {
    if (dir) rmSync(dir, { recursive: true, force: true });
    dir = null;
  });

  function build(files: Record<string, string>): string {
    dir = mkdtempSync(join(tmpdir(), "pellory-sw-"));
    for (const [name, text] of Object.entries(files)) {
      mkdirSync(join(dir, name, ".."), { recursive: true });
      writeFileSync(join(dir, name), text);
    }
    return dir;
  }

  /** The precache entries written into sw.js, as [url, revision]. */
  function precache(sw: string): [string, string | null][] {
    const entries = [...sw.matchAll(/\{url:"([^"]+)",revision:(null|"([0-9a-f]+)")\}/g)].map((m) => [m[1]!, m[3] ?? null] as [string, string | null]);
    if (entries.length === 0) throw new Error("no precache list in sw.js");
    return entries.sort();
  }

  it("precaches the build but not itself, the mock worker or .well-known; hashed names carry no revision", async () => {
    const out = build({
      "index.html": "<html></html>", "manifest.webmanifest": "{}", "assets/main-AbCd1234.js": "x", "assets/main-Zz9_-8Qq.css": "y",
      "icons/icon-192.png": "png", "icons/apple-touch-icon.png": "png", "sw-push.js": "/* push */", "mockServiceWorker.js": "m", ".well-known/assetlinks.json": "[]",
    });
    await writeServiceWorker(out);
    const sw = readFileSync(join(out, "sw.js"), "utf8");
    const entries = precache(sw);
    expect(entries.map(([url]) => url)).toEqual(["assets/main-AbCd1234.js", "assets/main-Zz9_-8Qq.css", "icons/apple-touch-icon.png", "icons/icon-192.png", "index.html", "manifest.webmanifest", "sw-push.js"]);
    for (const [url, revision] of entries) {
      if (url.startsWith("assets/")) expect(revision, url).toBeNull();
      else expect(revision, url).toMatch(/^[0-9a-f]{32}$/);
    }
    expect(sw).toContain('importScripts("/sw-push.js")');
    expect(sw).toContain('"SKIP_WAITING"');
    for (const denied of ["/^\\/api\\//", "/^\\/hooks\\//", "/^\\/agent\\//", "/^\\/desktop(\\/|$)/"]) expect(sw).toContain(denied);
    // Old precaches are deleted when the new worker activates.
    expect(sw).toContain('"-precache-"');
  });

  it("a build without the push script loads none", async () => {
    const out = build({ "index.html": "<html></html>" });
    await writeServiceWorker(out);
    expect(readFileSync(join(out, "sw.js"), "utf8")).not.toMatch(/importScripts\("/);
  });
});
