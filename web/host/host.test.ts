import { describe, expect, it } from "vitest";
import { detectHostKind } from "./hostKind";
import { computeLayoutState, sizeClassOf } from "./layout";
import { createAppConfig } from "./config";

describe("host kind", () => {
  it.each([
    [{}, true, "desktop"],
    [{}, false, "browser"],
    [{ __PELLORY_HOST__: { kind: "desktop" } }, false, "browser"],
    [{ __PELLORY_HOST__: { kind: "anything" } }, true, "desktop"],
    [{ __PELLORY_HOST__: { kind: "ios" } }, true, "ios"],
    [{ __PELLORY_HOST__: { kind: "android" } }, false, "android"],
    [{ __PELLORY_HOST__: "ios" }, false, "browser"],
  ] as const)("%j with marker %s is %s", (global, marker, kind) => {
    expect(detectHostKind(global as Record<string, unknown>, marker)).toBe(kind);
  });
});

describe("layout family", () => {
  it("stays standard in any shell window, the quick-add size included", () => {
    for (const [width, height] of [[640, 136], [390, 800], [1280, 900]] as const) {
      expect(computeLayoutState("desktop", { width, height, touch: true, standalone: true })).toEqual({ host: "desktop", family: "standard", layout: null });
    }
  });
  it.each([
    [{ width: 390, height: 844, touch: true, standalone: false }, "ios", "phone"],
    [{ width: 800, height: 1000, touch: true, standalone: false }, "standard", null],
    [{ width: 800, height: 1000, touch: true, standalone: true }, "ios", "tablet"],
    [{ width: 390, height: 844, touch: false, standalone: false }, "standard", null],
  ])("a browser with %j is %s / %s", (traits, family, layout) => {
    expect(computeLayoutState("browser", traits)).toEqual({ host: "browser", family, layout });
  });
  it("classes sizes by width, then height", () => {
    expect([sizeClassOf(599, 900), sizeClassOf(600, 499), sizeClassOf(600, 500)]).toEqual(["phone", "phone-landscape", "tablet"]);
  });
});

describe("app configuration", () => {
  const origin = "app://localhost";
  it("takes the configured API base without trailing slashes", () => {
    const config = createAppConfig({ VITE_BACKEND: "api", VITE_API_URL: " https://svc.example/api/// " }, origin, "0.1.0");
    expect(config).toMatchObject({ backend: "api", apiBaseUrl: "https://svc.example/api", stage: "dev", version: "0.1.0", realtime: null });
  });
  it("falls back to the page's origin for a blank API base", () => {
    expect(createAppConfig({ VITE_BACKEND: "api", VITE_API_URL: "  " }, "http://127.0.0.1:4173").apiBaseUrl).toBe("http://127.0.0.1:4173/api");
  });
  it.each([
    [{ VITE_BACKEND: "nonsense", DEV: true }, "msw"],
    [{ MODE: "test" }, "msw"],
    [{ VITE_STAGE: "production" }, "api"],
    [{}, "fixture-api"],
  ])("%j chooses the %s backend", (env, backend) => {
    expect(createAppConfig(env, origin).backend).toBe(backend);
  });
  it("has realtime settings only when both are set and the backend is real", () => {
    expect(createAppConfig({ VITE_BACKEND: "api", VITE_REALTIME_ENDPOINT: "wss://b", VITE_REALTIME_AUTHORIZER: "a" }, origin).realtime).toEqual({ endpoint: "wss://b", authorizer: "a" });
    expect(createAppConfig({ VITE_BACKEND: "api", VITE_REALTIME_ENDPOINT: "wss://b" }, origin).realtime).toBeNull();
    expect(createAppConfig({ VITE_BACKEND: "msw", VITE_REALTIME_ENDPOINT: "wss://b", VITE_REALTIME_AUTHORIZER: "a" }, origin).realtime).toBeNull();
  });
});
