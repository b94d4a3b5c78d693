import { memo, useCallback, useDeferredValue, useEffect, useLayoutEffect, useRef, useState, type MutableRefObject } from "react";
import { Search } from "lucide-react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useSearch } from "@tanstack/react-router";
import type { CalendarItem, EventView, Principal } from "@pellory/contract";
import { useTRPC } from "../../data/api";
import { providerNames } from "../../design/messages/texts";
import type { PaletteHue } from "../../design/tokens/palette";
import { CalendarDot, TextField } from "../../design/ui";
import { classNames } from "../../design/ui/classes";
import { eventSpanText } from "../time/format";
import { useSearchPatch } from "../time/navigation";
import { searchLimit, searchPlaceholder, searchStatusText } from "./status";

/** What the search page needs of the signed-in app. */
export interface SearchScope {
  principal: Principal;
  isSelf: boolean;
  calendarsById: ReadonlyMap<string, CalendarItem>;
  hues: ReadonlyMap<string, PaletteHue>;
  timeZone: string;
  locale: string;
}

export interface SearchPageProps {
  scope: SearchScope;
}

/** The route's search as its sanitiser kept it (a `q` over 200 characters is already gone). */
function useRouteSearch(): { q?: unknown; e?: unknown } {
  return useSearch({ strict: false }) as { q?: unknown; e?: unknown };
}

/** What the text's hooks share: the q the page means the address to hold and the writes on their way. */
interface AddressState {
  // The text it last wrote, or the q it took in.
  meant: MutableRefObject<string>;
  // What it wrote that the route has not shown yet, oldest first. The route may show such a q
  // after the text has moved on; that is the page's own write coming back, not a change from
  // outside, so it leaves the text alone.
  unseen: MutableRefObject<string[]>;
  // Cancels the write waiting to be made.
  cancel: MutableRefObject<() => void>;
}

/**
 * The field's text and the address's `q` kept in step: a `q` changed from outside (history, a
 * link) replaces the text; `useAddressFollowsText` writes the (deferred) text to the address.
 */
function useSearchText(routeQ: string): [string, (text: string) => void, string, AddressState] {
  const [text, setText] = useState(routeQ);
  const deferred = useDeferredValue(text.trim());
  const address: AddressState = { meant: useRef(routeQ), unseen: useRef<string[]>([]), cancel: useRef(() => {}) };

  useEffect(() => {
    const { meant, unseen, cancel } = address;
    const own = unseen.current.indexOf(routeQ);
    if (own >= 0) {
      unseen.current = unseen.current.slice(own + 1);
      return;
    }
    if (routeQ === meant.current) return;
    cancel.current();
    meant.current = routeQ;
    unseen.current = [];
    setText(routeQ);
  }, [routeQ]);

  return [text, setText, deferred, address];
}

/**
 * Replaces the address's `q` with the text once the text's answer is in (or it failed), after the
 * next frame is painted: the navigation's work then runs after the list is drawn instead of
 * holding up the answer and the paint.
 */
function useAddressFollowsText({ meant, unseen, cancel }: AddressState, deferred: string, answered: boolean) {
  const patch = useSearchPatch();
  useEffect(() => {
    if (deferred === meant.current || !answered) return;
    let task: number | undefined;
    const frame = window.requestAnimationFrame(() => {
      // A task posted from the frame's callbacks runs once that frame is painted.
      task = window.setTimeout(() => {
        meant.current = deferred;
        unseen.current.push(deferred);
        patch({ q: deferred || undefined }, { replace: true });
      }, 0);
    });
    cancel.current = () => {
      window.cancelAnimationFrame(frame);
      window.clearTimeout(task);
    };
    return cancel.current;
    // Only a change of the text (or its answer) writes the address, so a new q from outside is
    // never overwritten with the old text.
  }, [deferred, answered]);
}

/** What a row shows of its event: a new answer for another text rebuilds only rows that differ. */
function sameRow(a: RowProps, b: RowProps): boolean {
  const x = a.event;
  const y = b.event;
  return a.scope === b.scope && a.current === b.current && a.onChoose === b.onChoose && x.instanceId === y.instanceId
    && x.calendarId === y.calendarId && rowTitle(x) === rowTitle(y) && x.start === y.start && x.end === y.end && x.allDay === y.allDay;
}

function rowTitle(event: EventView): string {
  return event.redaction === "busy" ? "Busy" : event.title;
}

// Span texts by zone and locale, then by span: a word's prefixes and later searches bring the same
// events back, and formatting a span in a zone is most of what a row costs.
const spanTexts = new Map<string, Map<string, string>>();
const spanTextsKept = 2000;

function spanText(event: EventView, timeZone: string, locale: string): string {
  const place = `${timeZone} ${locale}`;
  let texts = spanTexts.get(place);
  if (!texts) {
    texts = new Map();
    spanTexts.set(place, texts);
  }
  const key = `${event.allDay ? "day" : "time"} ${event.start} ${event.end}`;
  let text = texts.get(key);
  if (text === undefined) {
    if (texts.size >= spanTextsKept) texts.clear();
    text = eventSpanText(event, timeZone, locale);
    texts.set(key, text);
  }
  return text;
}

interface RowProps {
  event: EventView;
  scope: SearchScope;
  current: boolean;
  onChoose: (id: string) => void;
}

const ResultButton = memo(function ResultButton({ event, scope, current, onChoose }: RowProps) {
  const calendar = scope.calendarsById.get(event.calendarId);
  const hue = scope.hues.get(event.calendarId) ?? "blue";
  const span = spanText(event, scope.timeZone, scope.locale);
  const where = calendar ? ` · ${calendar.name} (${providerNames[calendar.provider]})` : "";
  return (
    <li className="border-b border-border last:border-b-0">
      <button
        type="button"
        aria-current={current ? "true" : undefined}
        data-instance-id={event.instanceId}
        onClick={() => onChoose(event.instanceId)}
        className={classNames(
          "flex w-full items-start gap-3 px-3 py-2 text-left outline-none hover:bg-surface-hover focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring focus-visible:outline-solid",
          current && "bg-accent-subtle",
        )}
      >
        <CalendarDot hue={hue} size="sm" className="mt-1.5" />
        <span className="flex min-w-0 flex-col">
          <span className="truncate font-medium text-fg">{rowTitle(event)}</span>
          <span className="truncate text-sm text-fg-muted">{span}{where}</span>
        </span>
      </button>
    </li>
  );
}, sameRow);

/** The found events in the order received, the open one marked current; drawn again only when these change, not with each key typed. */
export const SearchResults = memo(function SearchResults({ events, scope, openId, onChoose }: {
  events: readonly EventView[];
  scope: SearchScope;
  openId: string | null;
  onChoose: (id: string) => void;
}) {
  return (
    <ul aria-label="Search results" data-testid="search-results" className="overflow-hidden rounded-lg border border-border bg-surface-1">
      {events.map((event) => (
        <ResultButton key={event.instanceId} event={event} scope={scope} current={event.instanceId === openId} onChoose={onChoose} />
      ))}
    </ul>
  );
});

/** The field, drawn again only when its text changes, not with each address the text writes. */
const SearchField = memo(function SearchField({ text, onChange, placeholder }: { text: string; onChange: (text: string) => void; placeholder: string }) {
  return <TextField type="search" aria-label="Search events" icon={Search} value={text} onChange={onChange} placeholder={placeholder} autoFocus />;
});

/** Finds the shown principal's events by words in their titles and notes. */
export function SearchPage({ scope }: SearchPageProps) {
  const params = useRouteSearch();
  const routeQ = typeof params.q === "string" ? params.q : "";
  const openId = typeof params.e === "string" ? params.e : null;
  const [text, setText, deferred, address] = useSearchText(routeQ);
  const trpc = useTRPC();
  const patch = useSearchPatch();
  const patchRef = useRef(patch);
  patchRef.current = patch;
  // Stable, so the rows need not be drawn again when the address changes.
  const choose = useCallback((id: string) => patchRef.current({ e: id }), []);
  // A text typed further supersedes its request: it is cancelled, so the stand-in need not
  // answer it before the newer one.
  const options = trpc.search.events.queryOptions({ principalId: scope.principal.userId, query: deferred, limit: searchLimit }, { trpc: { abortOnUnmount: true } });
  const query = useQuery({ ...options, enabled: deferred !== "" });
  const queryClient = useQueryClient();
  // The request starts as the text's render is committed, not with the query's own effect.
  useLayoutEffect(() => {
    if (deferred !== "") void queryClient.prefetchQuery(options);
  }, [deferred, queryClient]);
  useAddressFollowsText(address, deferred, deferred === "" || !query.isFetching);
  const results = query.data ?? [];
  const status = searchStatusText({ text: deferred, pending: query.isPending, error: query.error, count: results.length });

  return (
    <div className="mx-auto flex h-full w-full max-w-3xl flex-col gap-4 overflow-y-auto p-6">
      <h1 className="text-xl font-semibold text-fg">Search</h1>
      <SearchField text={text} onChange={setText} placeholder={searchPlaceholder(scope.isSelf, scope.principal.displayName)} />
      <p role="status" className="text-sm text-fg-muted">{status}</p>
      {deferred !== "" && !query.isPending && !query.error && results.length > 0 ? (
        <SearchResults events={results} scope={scope} openId={openId} onChoose={choose} />
      ) : null}
    </div>
  );
}
