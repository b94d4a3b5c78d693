import { createHash, randomBytes } from "node:crypto";
import { describe, expect, it } from "vitest";
import { CodeChallenge, CodeVerifier, DesktopCodeRequest, base64url, pkceChallenge, sha256, sha256Hex, utf8Encode } from "./index";

const hex = (b: Uint8Array) => Buffer.from(b).toString("hex");

describe("utf8Encode", () => {
  it.each([
    ["", ""],
    ["A", "41"],
    ["é", "c3a9"],
    ["€", "e282ac"],
    ["😀", "f09f9880"],
    ["\ud800", "eda080"],
    ["\udfff", "edbfbf"],
    ["a\ud800b", "61eda08062"],
    ["\ud83d\ud83d\ude00", "eda0bdf09f9880"],
  ])("%j → %s", (text, bytes) => {
    expect(hex(utf8Encode(text))).toBe(bytes);
  });

  it("matches the platform encoder on well-formed text", () => {
    const text = "Grüße, 東京 — ☕ 𝄞";
    expect(hex(utf8Encode(text))).toBe(Buffer.from(text, "utf8").toString("hex"));
  });
});

describe("sha256", () => {
  it.each([
    ["", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"],
    ["abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"],
    [
      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
      "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
    ],
  ])("of %j", (text, digest) => {
    expect(sha256Hex(text)).toBe(digest);
    expect(hex(sha256(text))).toBe(digest);
  });

  it("agrees with the platform digest across padding boundaries", () => {
    for (const n of [0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 1000]) {
      const bytes = new Uint8Array(randomBytes(n));
      expect(sha256Hex(bytes)).toBe(createHash("sha256").update(bytes).digest("hex"));
    }
  });

  it("hashes lone surrogates as their WTF-8 bytes", () => {
    const expected = createHash("sha256").update(Buffer.from("eda080", "hex")).digest("hex");
    expect(sha256Hex("\ud800")).toBe(expected);
    expect(sha256Hex("\ud800")).not.toBe(sha256Hex("\ufffd"));
  });
});

describe("base64url", () => {
  it.each([
    [[], ""],
    [[0xfb], "-w"],
    [[0xfb, 0xff], "-_8"],
    [[0xfb, 0xff, 0xbf], "-_-_"],
    [[0x66, 0x6f, 0x6f, 0x62], "Zm9vYg"],
  ])("%j → %s", (bytes, text) => {
    expect(base64url(Uint8Array.from(bytes))).toBe(text);
  });

  it("agrees with the platform encoder", () => {
    for (const n of [1, 2, 3, 31, 32, 33]) {
      const bytes = new Uint8Array(randomBytes(n));
      expect(base64url(bytes)).toBe(Buffer.from(bytes).toString("base64url"));
    }
  });
});

describe("PKCE", () => {
  it("computes the S256 challenge of the reference verifier", () => {
    expect(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).toBe(
      "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    );
  });

  it.each([
    ["a".repeat(43), true],
    ["a".repeat(128), true],
    ["Az09._~-".repeat(6), true],
    ["a".repeat(42), false],
    ["a".repeat(129), false],
    ["a".repeat(42) + "+", false],
    ["a".repeat(42) + "=", false],
  ])("CodeVerifier %s", (text, ok) => {
    expect(CodeVerifier.safeParse(text).success).toBe(ok);
  });

  it.each([
    ["a".repeat(43), true],
    ["E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", true],
    ["a".repeat(42), false],
    ["a".repeat(44), false],
    ["a".repeat(42) + ".", false],
  ])("CodeChallenge %s", (text, ok) => {
    expect(CodeChallenge.safeParse(text).success).toBe(ok);
  });

  it("requires the S256 method", () => {
    const codeChallenge = pkceChallenge("x".repeat(43));
    expect(DesktopCodeRequest.safeParse({ codeChallenge, codeChallengeMethod: "S256" }).success).toBe(true);
    expect(DesktopCodeRequest.safeParse({ codeChallenge, codeChallengeMethod: "plain" }).success).toBe(false);
  });
});
