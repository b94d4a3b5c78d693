import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{design,host,data,calendar,account,delegation,app,build}/**/*.test.{ts,tsx}", "../contract/**/*.test.ts"],
    environment: "node",
    // Deadlines, not waits: a test that transforms a page's module graph or runs a build on a
    // loaded 2-core machine can take many times what it takes on a quiet one.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
