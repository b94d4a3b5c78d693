import { describe, expect, test } from "vitest";
import { initialsOf } from "./initials";

describe("initialsOf", () => {
  test.each([
    ["Ada Lovelace", "AL"],
    ["Grace Brewster Hopper", "GH"], // first and last of three words
    ["ada", "A"],
    ["  émile   zola ", "ÉZ"],
    ["E\u0301mile Zola", "ÉZ"], // a decomposed accent stays with its letter
    ["Ólafur", "Ó"],
    ["2pac Shakur", "2S"],
    ["(Ada) Lovelace", "L"], // words must begin with a letter or digit
    ["Ada -", "A"],
    ["", ""],
    ["   ", ""],
    ["— …", ""],
    ["𝓐da 𝓑yron", "𝓐𝓑"], // letters outside the basic plane are whole code points
    ["李 小龍", "李小"],
  ])("%j → %j", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});
