import { configDefaults, defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["test/**/*.test.ts"],
    environment: "node",
    testTimeout: 20_000,
    hookTimeout: 20_000,
    // Every test runs against both stores: the in-memory one the test suites use, and the data file a person's runs keep.
    projects: [
      { extends: true, test: { name: "memory store" } },
      // The restart tests run stand-in processes on data folders of their own whichever store the rest use.
      { extends: true, test: { name: "file store", env: { STAND_IN_STORE: "file" }, exclude: [...configDefaults.exclude, "test/restart.test.ts"] } },
    ],
  },
});
