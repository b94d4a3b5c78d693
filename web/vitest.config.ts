import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{contract,design,host,data,calendar,account,app}/**/*.test.{ts,tsx}"],
    environment: "node",
    testTimeout: 20_000,
  },
});
