// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CalendarItem } from "@pellory/contract";
import { eventView } from "../views/testViews";
import { EventForm, type EventFormProps, type EventFormResult } from "./EventForm";
import { formFromEvent, type EventForm as EventFormData } from "./model";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const calendarId = "0190a1b2-0000-7000-8000-0000000000c1";

function calendar(over: { canInvite?: boolean; accessInvite?: boolean; status?: string } = {}): CalendarItem {
  return CalendarItem.parse({
    id: calendarId,
    tenantId: "0190a1b2-0000-7000-8000-000000000001",
    connectionId: "0190a1b2-0000-7000-8000-0000000000d1",
    providerCalendarId: "primary",
    name: "Work",
    color: null,
    timeZone: null,
    isPrimary: true,
    isDefault: true,
    syncEnabled: true,
    capabilities: { canInvite: over.canInvite ?? true, recurrenceScopes: ["series"], writable: true },
    lastSyncAt: null,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    provider: "google",
    connectionStatus: over.status ?? "active",
    access: { role: "owner", visibility: "full", canCreate: true, edit: "all", delete: "all", canInvite: over.accessInvite ?? true, mode: null, grantId: null, preset: null },
  });
}

const blank: EventFormData = {
  title: "",
  calendarId,
  allDay: false,
  startDate: "2026-03-17",
  startTime: "09:00",
  endDate: "2026-03-17",
  endTime: "10:00",
  timeZone: "Europe/Berlin",
  location: "",
  description: "",
  attendees: [],
  repeat: "none",
  customRule: "",
  ruleEnding: "",
};

let root: Root;
let host: HTMLDivElement;
let submitted: [EventFormData, EventFormResult][];
let cancelled: number;

beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  submitted = [];
  cancelled = 0;
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

function render(props: Partial<EventFormProps> = {}) {
  act(() =>
    root.render(
      <EventForm
        mode={{ kind: "create" }}
        initial={blank}
        calendars={[calendar()]}
        hues={new Map()}
        principalName="Ada"
        locale="en-US"
        onCancel={() => (cancelled += 1)}
        onSubmit={async (form, result) => {
          submitted.push([form, result]);
          return true;
        }}
        {...props}
      />,
    ),
  );
}

const form = () => host.querySelector("form") as HTMLFormElement;
const titleInput = () => host.querySelector('[data-field="title"] input') as HTMLInputElement;

async function key(init: KeyboardEventInit) {
  await act(async () => {
    titleInput().dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
  });
}

function typeTitle(text: string) {
  act(() => {
    const input = titleInput();
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setter?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("the event form", () => {
  it("shows the fields in order and refuses a blank title, focusing it", async () => {
    render();
    expect(form().getAttribute("aria-label")).toBe("New event");
    const text = host.textContent ?? "";
    const order = ["Title", "Calendar", "All day", "Starts", "Start time", "Ends", "End time", "Time zone", "Repeat", "Location", "Notes", "Cancel", "Create"];
    const at = order.map((label) => text.indexOf(label));
    expect(at.every((i, k) => i >= 0 && (k === 0 || i > (at[k - 1] as number))), `${order.join(", ")} in order: ${at.join(", ")}`).toBe(true);
    expect(host.textContent).toContain("Google sends the invitations from Ada's account.");
    await act(async () => form().requestSubmit());
    await act(async () => new Promise<void>((r) => requestAnimationFrame(() => r())));
    expect(host.textContent).toContain("Add a title.");
    expect(submitted).toEqual([]);
    expect(document.activeElement).toBe(titleInput());
  });

  it("submits a create with Ctrl+Enter, and Escape cancels", async () => {
    render();
    typeTitle("  Planning ");
    await key({ key: "Enter", ctrlKey: true });
    expect(submitted).toHaveLength(1);
    expect(submitted[0]?.[1]).toEqual({
      kind: "create",
      draft: {
        title: "Planning",
        start: { instant: "2026-03-17T08:00:00.000Z", timeZone: "Europe/Berlin" },
        end: { instant: "2026-03-17T09:00:00.000Z", timeZone: "Europe/Berlin" },
      },
    });
    await key({ key: "Escape" });
    expect(cancelled).toBe(1);
  });

  it("in edit mode reads the calendar as a line and submits no patch when nothing changed", async () => {
    const event = eventView({ calendarId, start: "2026-03-17T08:00:00.000Z", end: "2026-03-17T09:00:00.000Z", timeZone: "Europe/Berlin" });
    render({ mode: { kind: "edit", event }, initial: formFromEvent(event, "Europe/Berlin") });
    expect(form().getAttribute("aria-label")).toBe("Edit event");
    expect(host.textContent).toContain("Ada › Google › Work");
    await act(async () => form().requestSubmit());
    expect(submitted[0]?.[1]).toEqual({ kind: "edit", patch: null });
  });

  it.each([
    [{ canInvite: false }, "Google can't send invitations from this calendar."],
    [{ accessInvite: false }, "You can't invite guests on this calendar."],
  ])("without invitations (%j) a note stands in place of the guests field", (over, note) => {
    render({ calendars: [calendar(over)] });
    expect(host.textContent).toContain(note);
    expect(host.querySelector('[data-field="attendees"] input')).toBeNull();
  });
});
