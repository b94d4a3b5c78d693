// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { readStorage, readStorageJson, writeStorage } from "./storage";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe("storage helpers", () => {
  test("write, read and remove", () => {
    writeStorage("pellory.test", "hello");
    expect(readStorage("pellory.test")).toBe("hello");
    writeStorage("pellory.test", null);
    expect(readStorage("pellory.test")).toBeNull();
    expect(localStorage.getItem("pellory.test")).toBeNull();
  });

  test.each([
    ['{"a":1}', { a: 1 }],
    ["[1,2]", [1, 2]],
    ["42", 42],
    ["null", null],
    ["{oops", null],
    ["", null],
  ])("readStorageJson of %j", (text, expected) => {
    localStorage.setItem("pellory.json", text);
    expect(readStorageJson("pellory.json")).toEqual(expected);
  });

  test("nothing stored reads as null", () => {
    expect(readStorageJson("pellory.none")).toBeNull();
  });

  test("a refused write is dropped silently", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => writeStorage("pellory.test", "x")).not.toThrow();
  });

  test("a storage lookup that throws gives null", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readStorage("pellory.test")).toBeNull();
    expect(readStorageJson("pellory.test")).toBeNull();
    expect(() => writeStorage("pellory.test", "x")).not.toThrow();
  });
});
