import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{contract,platform,data,calendar,delegation,account}/**/*.test.{ts,tsx}"],
    environment: "node",
    testTimeout: 20_000,
  },
});
