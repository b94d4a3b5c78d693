// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { TRPCClientError } from "@trpc/client";
import { errorMessage, restoredToast, writeResultToast } from "./messages";
import { denyReasonTexts } from "./texts";

function apiError(message: string, data: Record<string, unknown>) {
  return new TRPCClientError(message, { result: { error: { message, code: -32600, data } } } as never);
}

afterEach(() => vi.restoreAllMocks());

describe("errorMessage", () => {
  test.each(Object.entries(denyReasonTexts))("deny reason %s", (reason, text) => {
    expect(errorMessage(apiError("Forbidden", { httpStatus: 403, code: "FORBIDDEN", denyReason: reason, path: "write.update" }))).toBe(text);
  });

  test.each([
    ["an unknown deny reason", apiError("Forbidden", { httpStatus: 403, denyReason: "moon_phase" }), "You are not allowed to do that."],
    ["a deny reason wins over a 404", apiError("x", { httpStatus: 404, denyReason: "hidden", path: "events.get" }), "This event isn't visible to you."],
    ["404 from an event read", apiError("Not found", { httpStatus: 404, path: "events.get" }), "That event is no longer on the calendar."],
    ["404 from an event write", apiError("Not found", { httpStatus: 404, path: "write.move" }), "That event is no longer on the calendar."],
    ["404 from a proposal", apiError("Not found", { httpStatus: 404, path: "proposals.get" }), "That's no longer available."],
    ["404 from a delegation", apiError("Not found", { httpStatus: 404, path: "delegations.revoke" }), "That's no longer available."],
    ["404 without a path", apiError("Not found", { httpStatus: 404 }), "That's no longer available."],
    ["401", apiError("Sign in to continue.", { httpStatus: 401 }), "Your session has ended. Sign in again."],
    ["an API message", apiError("The set name is taken.", { httpStatus: 400 }), "The set name is taken."],
    ["an empty API message", apiError("   ", { httpStatus: 500 }), "Something went wrong. Try again."],
    ["a plain error", new Error("boom"), "Something went wrong. Try again."],
    ["a thrown string", "boom", "Something went wrong. Try again."],
    ["nothing", undefined, "Something went wrong. Try again."],
  ])("%s", (_name, error, text) => {
    expect(errorMessage(error)).toBe(text);
  });

  test("a failure without a status while offline gives the offline text", () => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    expect(errorMessage(apiError("Failed to fetch", {}))).toBe("You're offline. Changes need a connection.");
    expect(errorMessage(new TypeError("Failed to fetch"))).toBe("You're offline. Changes need a connection.");
    // A status means the service did answer: being offline is not the story.
    expect(errorMessage(apiError("Sign in", { httpStatus: 401 }))).toBe("Your session has ended. Sign in again.");
  });

  test("online, a failure without a status keeps its message", () => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(true);
    expect(errorMessage(apiError("Failed to fetch", {}))).toBe("Failed to fetch");
  });
});

describe("writeResultToast", () => {
  test.each([
    [{ kind: "applied" } as const, {}, { title: "Moved" }],
    [
      { kind: "queued", reason: "agent_offline" } as const,
      { provider: "eventkit" } as const,
      { title: "Moved · waiting for your Mac", description: "It syncs when the Mac app is online." },
    ],
    [
      { kind: "queued", reason: "outbox" } as const,
      { provider: "microsoft" } as const,
      { title: "Moved · waiting to sync", description: "It reaches Microsoft when the connection is back." },
    ],
    [
      { kind: "queued", reason: "outbox" } as const,
      {},
      { title: "Moved · waiting to sync", description: "It reaches the calendar when the connection is back." },
    ],
    [
      { kind: "proposal" } as const,
      { ownerName: "Jordan" },
      { title: "Sent to Jordan for approval", description: "It shows as tentative until they approve." },
    ],
    [
      { kind: "proposal" } as const,
      { ownerName: "  " },
      { title: "Sent to the owner for approval", description: "It shows as tentative until they approve." },
    ],
    [
      { kind: "conflict" } as const,
      {},
      { title: "Changed on the server", description: "Nothing was saved. Keep yours or take theirs in the event panel." },
    ],
  ])("%o with %o", (result, context, expected) => {
    expect(writeResultToast(result, "Moved", context)).toEqual(expected);
  });

  test("takes a full write result from the contract", () => {
    const result = { kind: "queued", id: crypto.randomUUID(), eventId: null, reason: "outbox" } as const;
    expect(writeResultToast(result, "Saved", { provider: "zoho" }).description).toBe("It reaches Zoho when the connection is back.");
  });
});

describe("restoredToast", () => {
  test.each([
    [true, { title: "Restored as a copy", description: "Its guests get a new invitation." }],
    [false, { title: "Restored as a copy" }],
  ])("guests invited %s", (invited, expected) => {
    expect(restoredToast(invited)).toEqual(expected);
  });
});
