import { expect, test } from "vitest";
import { readStorage, readStorageJson, writeStorage } from "./storage";

test("without a window there is no storage, and nothing throws", () => {
  expect(typeof window).toBe("undefined");
  expect(readStorage("pellory.x")).toBeNull();
  expect(readStorageJson("pellory.x")).toBeNull();
  expect(() => writeStorage("pellory.x", "y")).not.toThrow();
});
