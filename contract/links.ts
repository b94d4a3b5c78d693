import { z } from "zod";

export interface SafeLinkOptions {
  /** Also accept `mailto:` links (only where the field is an e-mail link). */
  mailto?: boolean;
  /** Also accept `tel:` links (only where the field is a phone link). */
  tel?: boolean;
}

/**
 * The one check every screen and adapter runs before it shows or opens an
 * outside address from data (conference links, images, export links,
 * authorisation addresses). The contract's URL fields accept any scheme,
 * including `javascript:` and `data:`; this accepts only web addresses with a
 * host and no embedded credentials, and `mailto:`/`tel:` when asked for.
 * Returns the normalised address to use, or null.
 */
export function safeLinkUrl(text: unknown, options: SafeLinkOptions = {}): string | null {
  if (typeof text !== "string" || text.length === 0 || text.length > 8192) return null;
  // The URL parser silently drops tabs and newlines; a link carrying them is not taken.
  if (/[\u0000-\u001f\u007f]/.test(text)) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  switch (url.protocol) {
    case "http:":
    case "https:":
      if (url.hostname === "" || url.username !== "" || url.password !== "") return null;
      return url.href;
    case "mailto:": {
      if (!options.mailto) return null;
      const address = safeDecode(url.pathname);
      return /^[^\s@/\\]+@[^\s@/\\]+$/.test(address) ? url.href : null;
    }
    case "tel:": {
      if (!options.tel) return null;
      const number = safeDecode(url.pathname);
      return /^\+?[0-9][0-9 ().-]*$/.test(number) ? url.href : null;
    }
    default:
      return null;
  }
}

function safeDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return "";
  }
}

/**
 * A path inside this app: begins with a single "/", no scheme, no "//" host,
 * no backslash (browsers read "\" as "/"), no control characters or spaces.
 */
export function isInAppPath(text: unknown): boolean {
  if (typeof text !== "string" || !text.startsWith("/")) return false;
  if (text.startsWith("//") || text.includes("\\")) return false;
  if (/[\s\u0000-\u001f\u007f]/.test(text)) return false;
  try {
    const base = "https://app.invalid";
    const resolved = new URL(text, base);
    return resolved.origin === base;
  } catch {
    return false;
  }
}

export const InAppPath = z.string().refine(isInAppPath, { message: "link must be an in-app path" });
export type InAppPath = z.infer<typeof InAppPath>;
