import { safeInAppPath } from "../../design/format/paths";

// Search parameters that open a dialog which acts at once; a link from outside never carries them in.
const actingParams = ["delete"];

function splitLink(url: string): { search: string; hash: string } {
  try {
    const parsed = new URL(url);
    return { search: parsed.search, hash: parsed.hash };
  } catch {
    return { search: "", hash: "" };
  }
}

function paramName(piece: string): string {
  const eq = piece.indexOf("=");
  const raw = (eq < 0 ? piece : piece.slice(0, eq)).replace(/\+/g, " ");
  try {
    return decodeURIComponent(raw);
  } catch {
    return raw;
  }
}

/** The query without its acting parameters; every other piece stays exactly as it was written. */
function withoutActingParams(search: string): string {
  if (search.length <= 1) return "";
  const kept = search.slice(1).split("&").filter((piece) => !actingParams.includes(paramName(piece)));
  return kept.length > 0 ? `?${kept.join("&")}` : "";
}

/**
 * The in-app path an "other" link asks for: its route, query and fragment as they came, without
 * acting parameters. Null when the result is not a safe in-app path.
 */
export function otherLinkPath(record: { route: string; url: string }): string | null {
  const { search, hash } = splitLink(record.url);
  const candidate = `${record.route}${withoutActingParams(search)}${hash}`;
  if (!candidate.startsWith("/") || candidate.startsWith("//")) return null;
  const safe = safeInAppPath(candidate, "");
  return safe === "" ? null : safe;
}
