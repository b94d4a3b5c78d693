import { z } from "zod";
import { ConferenceUrl } from "./events";

export const ConferenceProvider = z.enum(["zoom", "teams", "meet", "webex", "gotomeeting", "chime", "whereby", "jitsi", "other"]);
export type ConferenceProvider = z.infer<typeof ConferenceProvider>;

export const conferenceProviderNames: Readonly<Record<ConferenceProvider, string>> = Object.freeze({
  zoom: "Zoom",
  teams: "Microsoft Teams",
  meet: "Google Meet",
  webex: "Webex",
  gotomeeting: "GoTo Meeting",
  chime: "Amazon Chime",
  whereby: "Whereby",
  jitsi: "Jitsi Meet",
  other: "Video call",
});

export interface ConferenceLink {
  url: string;
  provider: ConferenceProvider;
}

export interface ParsedConferenceUrl {
  href: string;
  host: string;
  path: string;
  query: string;
}

const MAX_LINK = 2048;
const URL_SHAPE =
  /^https?:\/\/([^/?#\s<>"`@\\]+)(\/[^?#\s<>"`\\]*)?(?:\?([^#\s<>"`\\]*))?(?:#[^\s<>"`\\]*)?$/i;
const HOST_NAME = /^(?:[\p{L}\p{N}_-]+\.)*[\p{L}\p{N}_-]+\.?$/u;
const HOST_ADDRESS = /^\[[0-9a-f:.]+\]$/;

/** A strict parse of a meeting address; user information and odd hosts are refused. */
export function parseConferenceUrl(text: string): ParsedConferenceUrl | null {
  if (typeof text !== "string" || text.length === 0 || text.length > MAX_LINK) return null;
  const m = URL_SHAPE.exec(text);
  if (!m) return null;
  let host = (m[1] ?? "").toLowerCase();
  const port = /:(\d{1,5})$/.exec(host);
  if (port) {
    if (Number(port[1]) > 65535) return null;
    host = host.slice(0, port.index);
  }
  if (!HOST_NAME.test(host) && !HOST_ADDRESS.test(host)) return null;
  if (!ConferenceUrl.safeParse(text).success) return null;
  return { href: text, host, path: m[2] || "/", query: m[3] ?? "" };
}

function matchesDomain(host: string, domain: string): boolean {
  return host === domain || host.endsWith("." + domain);
}

const firstSegment = (path: string): string => (path.split("/")[1] ?? "").toLowerCase();

const WHEREBY_RESERVED = new Set(["information", "user", "org", "login", "signup", "blog", "pricing", "download"]);

type Rule = [Exclude<ConferenceProvider, "other">, (host: string, path: string) => boolean];

const RULES: Rule[] = [
  [
    "zoom",
    (h, p) =>
      ["zoom.us", "zoom.com", "zoomgov.com"].some((d) => matchesDomain(h, d)) && /^\/(?:j|w|my|wc)\/[^/]+/i.test(p),
  ],
  [
    "teams",
    (h, p) =>
      (["teams.microsoft.com", "teams.live.com", "teams.cloud.microsoft"].includes(h) ||
        matchesDomain(h, "teams.microsoft.us")) &&
      /^\/(?:l\/meetup-join|meet)\/[^/]+/i.test(p),
  ],
  [
    "meet",
    (h, p) => h === "meet.google.com" && /^(?:\/_meet)?\/(?:[a-z]{3}-[a-z]{4}-[a-z]{3}|lookup\/[^/]+)(?:\/|$)/i.test(p),
  ],
  [
    "webex",
    (h, p) => matchesDomain(h, "webex.com") && /\/j\.php|\/(?:meet|join)\/[^/]+|\/wbxmjs\/joinservice\//i.test(p),
  ],
  [
    "gotomeeting",
    (h, p) =>
      (matchesDomain(h, "gotomeeting.com") && /^\/join\/[^/]+/i.test(p)) ||
      (h === "meet.goto.com" && p.length > 1) ||
      (h === "app.goto.com" && /^\/meeting\/[^/]+/i.test(p)) ||
      (h === "gotomeet.me" && p.length > 1),
  ],
  ["chime", (h, p) => matchesDomain(h, "chime.aws") && p.length > 1 && firstSegment(p) !== "download"],
  ["whereby", (h, p) => matchesDomain(h, "whereby.com") && p.length > 1 && !WHEREBY_RESERVED.has(firstSegment(p))],
  ["jitsi", (h, p) => (h === "meet.jit.si" || h === "8x8.vc") && p.length > 1],
];

function providerOf(parsed: ParsedConferenceUrl): Exclude<ConferenceProvider, "other"> | null {
  for (const [provider, rule] of RULES) if (rule(parsed.host, parsed.path)) return provider;
  return null;
}

export function detectConferenceProvider(text: string): Exclude<ConferenceProvider, "other"> | null {
  if (typeof text !== "string") return null;
  const parsed = parseConferenceUrl(text.trim());
  return parsed ? providerOf(parsed) : null;
}

function decodeOrKeep(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function queryParam(query: string, name: string): string | undefined {
  if (query === "") return undefined;
  for (const part of query.split("&")) {
    const eq = part.indexOf("=");
    const rawName = eq < 0 ? part : part.slice(0, eq);
    if (decodeOrKeep(rawName) !== name) continue;
    return eq < 0 ? "" : decodeOrKeep(part.slice(eq + 1).replace(/\+/g, " "));
  }
  return undefined;
}

const REDIRECT_PARAMS = ["url", "q", "u", "target", "dest", "destination", "redirect", "redirect_url", "link"];

/** The address a link-protection or redirect wrapper points at, or null. */
export function unwrapProtectedLink(parsed: ParsedConferenceUrl): string | null {
  if (matchesDomain(parsed.host, "urldefense.com")) {
    const at = parsed.href.indexOf("/v3/__");
    if (at >= 0) {
      const rest = parsed.href.slice(at + "/v3/__".length);
      const end = rest.indexOf("__;");
      return end < 0 ? rest : rest.slice(0, end);
    }
  }
  if (matchesDomain(parsed.host, "urldefense.proofpoint.com") && parsed.path.startsWith("/v2/url")) {
    const u = queryParam(parsed.query, "u");
    if (u !== undefined && u !== "") return decodeOrKeep(u.replace(/-/g, "%").replace(/_/g, "/"));
  }
  for (const name of REDIRECT_PARAMS) {
    const value = queryParam(parsed.query, name)?.trim();
    if (value !== undefined && /^https?:\/\//i.test(value)) return value;
  }
  return null;
}

const MAX_UNWRAP = 3;

export function resolveConferenceLink(text: string, depth = 0): ConferenceLink | null {
  const parsed = parseConferenceUrl(text);
  if (!parsed) return null;
  const provider = providerOf(parsed);
  if (provider) return { url: parsed.href, provider };
  if (depth >= MAX_UNWRAP) return null;
  const target = unwrapProtectedLink(parsed);
  return target === null ? null : resolveConferenceLink(target, depth + 1);
}

const ENTITY = /&(?:lt|gt|quot|apos|nbsp|#0*(?:34|39|60|62)|#x0*(?:22|27|3c|3e));/i;
const TRAILING_PUNCTUATION = new Set([".", ",", ";", ":", "!", "?", "*"]);

/** Cuts a link found in free text back to what was meant to be the link. */
export function trimLinkCandidate(candidate: string): string {
  let text = candidate;
  const entity = ENTITY.exec(text);
  if (entity) text = text.slice(0, entity.index);
  text = text.replace(/&amp;/gi, "&");
  const count = (ch: string) => text.split(ch).length - 1;
  let open = count("(");
  let close = count(")");
  let openSq = count("[");
  let closeSq = count("]");
  while (text.length > 0) {
    const last = text[text.length - 1]!;
    if (TRAILING_PUNCTUATION.has(last)) {
      text = text.slice(0, -1);
    } else if (last === ")" && open < close) {
      text = text.slice(0, -1);
      close--;
    } else if (last === "]" && openSq < closeSq) {
      text = text.slice(0, -1);
      closeSq--;
    } else {
      break;
    }
  }
  return text;
}

const LINK_CHARS = "[^\\s<>\"'`{}|\\\\^\\u00a0\\u200b]";
const BARE_DOMAINS = [
  "zoom.us",
  "zoomgov.com",
  "teams.microsoft.com",
  "teams.live.com",
  "meet.google.com",
  "webex.com",
  "gotomeeting.com",
  "meet.goto.com",
  "chime.aws",
  "whereby.com",
  "meet.jit.si",
]
  .map((d) => d.replace(/\./g, "\\."))
  .join("|");
const SCHEMED_LINK = new RegExp(`https?:\\/\\/${LINK_CHARS}+`, "gi");
const BARE_LINK = new RegExp(
  `(?<![A-Za-z0-9_@./:-])(?:[A-Za-z0-9-]+\\.)*(?:${BARE_DOMAINS})\\/${LINK_CHARS}+`,
  "gi",
);

/** The first meeting link in free text (a location or description), or null. */
export function scanConferenceLink(text: unknown): ConferenceLink | null {
  if (typeof text !== "string" || text === "") return null;
  const candidates: { at: number; text: string }[] = [];
  for (const m of text.matchAll(SCHEMED_LINK)) candidates.push({ at: m.index, text: m[0] });
  for (const m of text.matchAll(BARE_LINK)) candidates.push({ at: m.index, text: "https://" + m[0] });
  candidates.sort((a, b) => a.at - b.at);
  for (const c of candidates) {
    const found = resolveConferenceLink(trimLinkCandidate(c.text));
    if (found) return found;
  }
  return null;
}

export interface ConferenceSource {
  conferenceUrl?: string | null | undefined;
  location?: string | null | undefined;
  description?: string | null | undefined;
}

/** An event's video call: its own conference address, else a meeting link in its location or description. */
export function findConferenceLink(event: ConferenceSource): ConferenceLink | null {
  if (typeof event.conferenceUrl === "string") {
    const url = event.conferenceUrl.trim();
    if (parseConferenceUrl(url)) return { url, provider: detectConferenceProvider(url) ?? "other" };
  }
  return scanConferenceLink(event.location) ?? scanConferenceLink(event.description);
}
