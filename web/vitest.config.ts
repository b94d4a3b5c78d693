import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{design,host,data,calendar,account,delegation,app}/**/*.test.{ts,tsx}", "../contract/**/*.test.ts"],
    environment: "node",
    testTimeout: 20_000,
  },
});
