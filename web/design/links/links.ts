// Which outside addresses may be opened at all, and how text from providers
// (locations, descriptions) becomes links: nothing here may let such text
// choose a scheme, carry credentials or reach the page as markup.
import { safeLinkUrl } from "@pellory/contract";

/**
 * The normalised address when it may be opened (http and https with a host and
 * no credentials, mailto with an address), else null. The one rule is the
 * contract's, which the shell's opener applies again.
 */
export function safeUrl(value: unknown): string | null {
  return typeof value === "string" ? safeLinkUrl(value.trim(), { mailto: true }) : null;
}

const localForbidden = /[\s@<>()[\]\\,;:"]/u;
const domainLabel = /^[\p{L}\p{N}-]+$/u;

/** A mailto address for an e-mail text, or null when it is not one. */
export function mailtoUrl(email: string): string | null {
  const text = email.trim();
  const at = text.lastIndexOf("@");
  if (at <= 0) return null;
  const local = text.slice(0, at);
  const domain = text.slice(at + 1);
  if (localForbidden.test(local)) return null;
  const labels = domain.split(".");
  if (labels.length < 2 || !labels.every((l) => domainLabel.test(l))) return null;
  return safeUrl(`mailto:${encodeURIComponent(local)}@${domain}`);
}

export type LinkSegment = { kind: "text"; start: number; text: string } | { kind: "link"; start: number; text: string; href: string };

// A word boundary, http or https, "://", then anything but white space, the
// no-break and zero-width spaces and < > " ' ` { } | \ ^.
const candidatePattern = /\bhttps?:\/\/[^\s\u00a0\u200b<>"'`{}|\\^]+/giu;
const MAX_LINK = 2048;

function count(text: string, ch: string): number {
  let n = 0;
  for (const c of text) if (c === ch) n++;
  return n;
}

/** Drops trailing punctuation, and closing brackets the address did not open. */
function trimCandidate(candidate: string): string {
  let text = candidate;
  for (;;) {
    const last = text.at(-1);
    if (last === undefined) return text;
    if (".,;:!?*".includes(last)) {
      text = text.slice(0, -1);
      continue;
    }
    if ((last === ")" && count(text, ")") > count(text, "(")) || (last === "]" && count(text, "]") > count(text, "["))) {
      text = text.slice(0, -1);
      continue;
    }
    return text;
  }
}

/** Text cut into plain runs and the web addresses in it that may be opened. */
export function linkifySegments(text: string): LinkSegment[] {
  const out: LinkSegment[] = [];
  let at = 0;
  const push = (start: number, piece: string) => {
    if (piece === "") return;
    const last = out.at(-1);
    if (last?.kind === "text") last.text += piece;
    else out.push({ kind: "text", start, text: piece });
  };
  for (const match of text.matchAll(candidatePattern)) {
    const start = match.index;
    const candidate = match[0];
    if (candidate.length > MAX_LINK) continue;
    const trimmed = trimCandidate(candidate);
    const href = /^https?:\/\//i.test(trimmed) ? safeUrl(trimmed) : null;
    if (href === null) continue;
    push(at, text.slice(at, start));
    out.push({ kind: "link", start, text: trimmed, href });
    at = start + trimmed.length;
  }
  push(at, text.slice(at));
  return out;
}

/** An address without its web scheme and "www.", cut to `maximum` characters with an ellipsis. */
export function shortenUrl(url: string, maximum = 48): string {
  const bare = url.replace(/^https?:\/\//i, "").replace(/^www\./i, "");
  return bare.length > maximum ? `${bare.slice(0, maximum - 1)}…` : bare;
}

const knownTag = /<\/?(a|b|i|u|p|br|hr|div|span|ul|ol|li|strong|em|font|table|tr|td|th|h[1-6]|blockquote|pre|code|img|html|body)\b[^>]*>/i;
const blocks = new Set(["P", "DIV", "UL", "OL", "LI", "TABLE", "TR", "H1", "H2", "H3", "H4", "H5", "H6", "BLOCKQUOTE", "PRE", "HR"]);
const skipped = new Set(["SCRIPT", "STYLE", "HEAD"]);

/**
 * A provider's HTML description as plain text: the markup is parsed as an
 * inert document (no script runs, nothing loads) and only its text is kept.
 */
export function htmlToText(text: string): string {
  if (!knownTag.test(text) || typeof DOMParser === "undefined") return text;
  const body = new DOMParser().parseFromString(text, "text/html").body;
  // Pieces joined once at the end: asking a string grown by += for its last character
  // flattens it each time, which made long descriptions quadratic.
  const out: string[] = [];
  let atLineStart = true;
  const push = (piece: string) => {
    if (piece === "") return;
    out.push(piece);
    atLineStart = piece.endsWith("\n");
  };
  const newline = () => {
    if (!atLineStart) push("\n");
  };
  const walk = (node: Node) => {
    if (node.nodeType === 3) {
      push((node.nodeValue ?? "").replace(/\s+/g, " "));
      return;
    }
    if (node.nodeType !== 1) return;
    const element = node as Element;
    const tag = element.tagName.toUpperCase();
    if (skipped.has(tag)) return;
    if (tag === "BR") {
      push("\n");
      return;
    }
    const block = blocks.has(tag);
    if (block) newline();
    if (tag === "LI") push("• ");
    for (const child of element.childNodes) walk(child);
    if (tag === "A") {
      const href = (element.getAttribute("href") ?? "").trim();
      if (/^(https?:|mailto:)/i.test(href)) {
        const target = href.replace(/^mailto:/i, "");
        const inner = element.textContent ?? "";
        if (!inner.includes(target)) push(inner.trim() === "" ? target : ` (${target})`);
      }
    }
    if (block) newline();
  };
  for (const child of body.childNodes) walk(child);
  return out
    .join("")
    .split("\n")
    .map((line) => line.trim())
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}
