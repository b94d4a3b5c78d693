// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Me } from "@pellory/contract";
import { TRPCProvider } from "../../data/api/binding";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import { signedIn, testQueryClient, until } from "../../data/events/testing";
import { currentPrincipalOf } from "../../data/session/useSession";
import { useInviteDialog } from "../invitations/store";
import { ApprovalsList } from "./ApprovalsList";
import { useInboxPanel } from "./store";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

describe("the empty approvals list against the stand-in", () => {
  let svc: StandInProcess;
  let qc: QueryClient;
  let root: Root | null = null;
  let host: HTMLElement;
  beforeAll(async () => {
    svc = await startStandInForPage();
  }, 60_000);
  afterAll(async () => { await svc?.stop(); });
  afterEach(async () => {
    act(() => root?.unmount());
    root = null;
    host?.remove();
    qc?.clear();
    useInviteDialog.setState({ open: false });
    useInboxPanel.setState({ open: false, tab: "approvals" });
    await svc.control("faults", undefined, "DELETE");
  });

  /** Signs `email` in and shows the approvals of the principal with `principalEmail` (the user when absent). */
  async function mount(email: string, principalEmail?: string, afterSignIn?: () => Promise<unknown>) {
    const { api } = await signedIn(svc, email);
    await afterSignIn?.();
    const me = (await api.auth.me.query()) as Me;
    const chosen = principalEmail ? me.principals.find((p) => p.email === principalEmail)?.userId : undefined;
    if (principalEmail && !chosen) throw new Error(`${email} does not see ${principalEmail}'s calendars`);
    const principal = currentPrincipalOf(me, chosen);
    qc = testQueryClient();
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(
      <QueryClientProvider client={qc}>
        <TRPCProvider trpcClient={api} queryClient={qc}>
          <ApprovalsList principal={principal} variant="popover" />
        </TRPCProvider>
      </QueryClientProvider>,
    ));
    await until(() => host.textContent!.includes("Nothing waiting"), "the empty list");
  }

  const inviteButton = () => [...host.querySelectorAll("button")].find((b) => b.textContent === "Invite someone");

  it("offers an owner without delegates to invite someone, and the button opens the invite dialog in place of the popover", async () => {
    await mount("jordan@pellory.test");
    expect(host.textContent).toContain("Nothing waiting for you");
    expect(host.textContent).toContain("Invite someone to help with your calendars; changes they propose appear here.");
    await until(() => inviteButton() !== undefined, "the Invite someone button");
    useInboxPanel.getState().show("approvals");
    act(() => inviteButton()!.click());
    expect(useInviteDialog.getState().open).toBe(true);
    expect(useInboxPanel.getState().open).toBe(false);
  });

  it.each([
    ["an owner whose delegate helps", "sam@pellory.test", undefined, "Nothing waiting for you", "Changes your delegates propose appear here for your approval."],
    ["a delegate on the owner's calendars", "alex@pellory.test", "sam@pellory.test", "Nothing waiting for Sam Rivera",
      "Changes you propose on Sam Rivera's calendars wait here until they decide."],
  ])("offers no invitation to %s", async (_name, email, principalEmail, heading, text) => {
    await mount(email, principalEmail);
    // The owner's text follows the delegation list, so it is there once that list is in.
    await until(() => host.textContent!.includes(text), text);
    await until(() => !qc.isFetching(), "every query answered");
    expect(host.textContent).toContain(heading);
    expect(inviteButton()).toBeUndefined();
  });

  it("shows the button only once the delegation list has loaded", async () => {
    await mount("jordan@pellory.test", undefined, () => svc.control("faults", { target: "delegations.list", code: "INTERNAL_SERVER_ERROR" }));
    await until(() => qc.getQueryCache().getAll().some((q) => q.state.status === "error"), "the failed delegation list");
    expect(host.textContent).toContain("Invite someone to help with your calendars");
    expect(inviteButton()).toBeUndefined();
  });
});
