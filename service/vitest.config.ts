import { configDefaults, defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["test/**/*.test.ts"],
    environment: "node",
    // Deadlines, not waits: stand-in processes start slowly on a loaded 2-core machine.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Every test runs against both stores: the in-memory one the test suites use, and the data file a person's runs keep.
    projects: [
      { extends: true, test: { name: "memory store" } },
      // The restart and certificate-file tests run stand-in processes of their own whichever store the rest use.
      { extends: true, test: { name: "file store", env: { STAND_IN_STORE: "file" }, exclude: [...configDefaults.exclude, "test/restart.test.ts", "test/brokerCertificate.test.ts"] } },
    ],
  },
});
