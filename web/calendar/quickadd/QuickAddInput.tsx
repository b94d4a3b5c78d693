import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { CalendarPlus } from "lucide-react";
import { addDays, type CalendarItem, type Principal } from "@pellory/contract";
import { providerNames } from "../../design/messages/texts";
import { Button, CalendarDot, Kbd } from "../../design/ui";
import { classNames } from "../../design/ui/classes";
import { useWideScreen } from "../../design/ui/mediaQuery";
import type { PaletteHue } from "../../design/tokens/palette";
import { useEventActions } from "../actions";
import { pickDefaultCalendar, writableCalendars } from "../calendars";
import { useComposer } from "../composer";
import {
  eventSpanText,
  instantParts,
  periodRange,
  useNavigateCalendar,
  useSearchPatch,
  type CalendarLocation,
  type WeekStart,
} from "../time";
import { quickAddEventInput } from "./eventInput";
import { quickAddInputId, quickAddPreviewId } from "./focus";
import { parseQuickAdd, type QuickAddParse } from "./parse";
import { quickAddTexts } from "./texts";

/** What the input needs to know of the signed-in shell. */
export interface QuickAddShell {
  timeZone: string;
  locale: string;
  principal: Pick<Principal, "displayName">;
  /** Every calendar of the principal; the writable ones are offered. */
  calendars: readonly CalendarItem[];
  calendarsById: ReadonlyMap<string, CalendarItem>;
  hues: ReadonlyMap<string, PaletteHue>;
  location: CalendarLocation;
  weekStartsOn: WeekStart;
  onCalendar: boolean;
}

export type QuickAddVariant = "rail" | "hud";

export interface QuickAddInputProps {
  shell: QuickAddShell;
  variant?: QuickAddVariant;
  /** Hud only: after an event was created, and on Escape in an empty input. */
  onDone?: () => void;
}

/** The first day of the event in the user's zone. */
function eventDate(parse: QuickAddParse, zone: string): string {
  return parse.allDay ? parse.start : instantParts(parse.start, zone).date;
}

function inRange(date: string, location: CalendarLocation, weekStartsOn: WeekStart): boolean {
  const range = periodRange(location, weekStartsOn);
  return date >= range.start && date < addDays(range.start, range.days);
}

function spanText(parse: QuickAddParse, zone: string, locale: string): string {
  // All-day dates read as midnight UTC instants, as the span formatter takes them.
  const span = parse.allDay
    ? { allDay: true, start: `${parse.start}T00:00:00.000Z`, end: `${parse.end}T00:00:00.000Z` }
    : { allDay: false, start: parse.start, end: parse.end };
  return eventSpanText(span, zone, locale);
}

/**
 * The time the typed line is read against. It is taken again when typing starts on an empty
 * input, when the input is emptied and whenever the page is shown or focused again, so that a
 * window left open for days still reads "tomorrow" as the day after today.
 */
function useReferenceTime(): [number, () => void] {
  const [nowMs, setNowMs] = useState(() => Date.now());
  const retake = useCallback(() => setNowMs(Date.now()), []);
  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === "visible") retake();
    };
    document.addEventListener("visibilitychange", onVisible);
    window.addEventListener("focus", retake);
    return () => {
      document.removeEventListener("visibilitychange", onVisible);
      window.removeEventListener("focus", retake);
    };
  }, [retake]);
  return [nowMs, retake];
}

/**
 * The hud's window is often hidden while the engine still waits for the page's answer to a key:
 * the Ctrl of Ctrl+Space, or the release of Enter or Escape. A key the page leaves unanswered is
 * handed back to the toolkit; landing on the hidden window, that hand-back is lost, and the engine
 * then gives the next key pressed in the window (after it is shown again) to the toolkit instead
 * of the page, so Escape or the first letter typed does nothing. A modifier's press and any release
 * do nothing in this input, so the hud answers them itself and nothing is handed back.
 */
const modifierKeys = new Set(["Control", "Shift", "Alt", "AltGraph", "Meta", "Super", "Hyper", "OS", "CapsLock"]);

function claimKey(event: KeyboardEvent<HTMLInputElement>) {
  event.preventDefault();
}

/** One line of text that becomes an event on Enter, with a live preview of what it reads. */
export function QuickAddInput({ shell, variant = "rail", onDone }: QuickAddInputProps) {
  const hud = variant === "hud";
  const { timeZone, locale } = shell;
  const [text, setText] = useState("");
  const [nowMs, retakeNow] = useReferenceTime();
  const submitting = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const wide = useWideScreen();
  const { createEvent } = useEventActions();
  const openComposer = useComposer((s) => s.open);
  const patchSearch = useSearchPatch();
  const navigateCalendar = useNavigateCalendar();

  const writable = useMemo(() => writableCalendars(shell.calendars), [shell.calendars]);
  const defaultCalendarId = useMemo(() => pickDefaultCalendar(shell.calendars)?.id ?? null, [shell.calendars]);
  const parse = useMemo(
    () => parseQuickAdd(text, { nowMs, timeZone, calendars: writable, defaultCalendarId }),
    [text, nowMs, timeZone, writable, defaultCalendarId],
  );
  const calendar = parse?.calendarId ? (shell.calendarsById.get(parse.calendarId) ?? null) : null;

  // The hud's window is hidden and shown again with its page loaded: focus comes back to the input.
  useEffect(() => {
    if (!hud) return;
    const refocus = () => inputRef.current?.focus();
    window.addEventListener("focus", refocus);
    return () => window.removeEventListener("focus", refocus);
  }, [hud]);

  const change = (next: string) => {
    if ((text === "") !== (next === "")) retakeNow();
    setText(next);
  };

  const moreOptions = () => {
    if (!parse) return;
    patchSearch({ e: undefined });
    openComposer({
      title: parse.title,
      ...(calendar ? { calendarId: calendar.id } : {}),
      start: parse.start,
      end: parse.end,
      allDay: parse.allDay,
      timeZone,
    });
    change("");
  };

  const submit = async () => {
    if (!parse || !calendar || !parse.title || submitting.current) return;
    submitting.current = true;
    let result;
    try {
      result = await createEvent(calendar.id, quickAddEventInput(parse, timeZone));
    } finally {
      submitting.current = false;
    }
    if (!result) return;
    change("");
    if (hud) {
      onDone?.();
      return;
    }
    const date = eventDate(parse, timeZone);
    if (!shell.onCalendar || !inRange(date, shell.location, shell.weekStartsOn)) {
      navigateCalendar({ view: shell.onCalendar ? shell.location.view : "week", anchor: date });
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (hud && modifierKeys.has(event.key)) {
      event.preventDefault();
      return;
    }
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      // The hud's window shows neither the composer nor the calendar, so there the text stays.
      if (event.shiftKey) {
        if (!hud) moreOptions();
      } else void submit();
      return;
    }
    if (event.key === "Escape") {
      if (text !== "") {
        event.preventDefault();
        change("");
      } else if (hud) {
        event.preventDefault();
        onDone?.();
      }
    }
  };

  const providerName = calendar ? (providerNames[calendar.provider] ?? calendar.provider) : "";
  return (
    <div
      data-testid="quick-add"
      data-variant={variant}
      className={classNames("rounded-panel border border-border bg-surface-2 text-fg", hud ? "shadow-3" : "shadow-1")}
    >
      <div className={classNames("flex items-center gap-2", hud ? "h-14 px-4" : "h-9 px-2.5")}>
        <CalendarPlus aria-hidden="true" className={classNames("shrink-0 text-fg-muted", hud ? "size-6" : "size-4")} />
        <input
          ref={inputRef}
          id={quickAddInputId}
          type="text"
          autoComplete="off"
          spellCheck={false}
          aria-label={quickAddTexts.label}
          aria-describedby={parse ? quickAddPreviewId : undefined}
          placeholder={hud ? quickAddTexts.hudPlaceholder : quickAddTexts.railPlaceholder}
          autoFocus={hud}
          value={text}
          onChange={(event) => change(event.target.value)}
          onKeyDown={onKeyDown}
          onKeyUp={hud ? claimKey : undefined}
          className={classNames(
            "min-w-0 flex-1 bg-transparent text-fg outline-none placeholder:text-fg-muted",
            hud ? "text-lg" : "text-sm",
          )}
        />
        {!hud && text === "" && wide ? <Kbd aria-hidden="true">{quickAddTexts.shortcutHint}</Kbd> : null}
      </div>
      <div aria-live="polite">
        {parse ? (
          <div id={quickAddPreviewId} className={classNames("flex flex-col gap-1 border-t border-border", hud ? "px-4 py-3 text-sm" : "px-2.5 py-2 text-xs")}>
            <p className="font-medium">{parse.title ? spanText(parse, timeZone, locale) : quickAddTexts.noTitle}</p>
            {calendar ? (
              <p className="flex min-w-0 items-start gap-1.5 text-fg-muted">
                <CalendarDot hue={shell.hues.get(calendar.id) ?? "blue"} size="sm" className="mt-1" />
                <span className="min-w-0 flex-1 break-words">
                  {`${shell.principal.displayName} › ${providerName} › ${calendar.name}`}
                </span>
                <span className="sr-only">{hud ? quickAddTexts.hudEnterHint : quickAddTexts.enterHint}</span>
                <Kbd aria-hidden="true">↵</Kbd>
              </p>
            ) : (
              <p className="text-fg-muted">{quickAddTexts.noCalendar}</p>
            )}
            {!hud ? (
              <Button variant="link" size="sm" className="self-start" isDisabled={!parse.title} onPress={moreOptions}>
                {quickAddTexts.moreOptions}
              </Button>
            ) : null}
            {parse.title && !calendar ? <p className="text-danger">{quickAddTexts.pickCalendar}</p> : null}
          </div>
        ) : null}
      </div>
    </div>
  );
}
