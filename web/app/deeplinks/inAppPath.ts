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

/**
 * The in-app path an "other" link asks for: its route, query and fragment, reduced to a safe
 * in-app path, without acting parameters. Null when nothing safe is left.
 */
export function otherLinkPath(record: { route: string; url: string }): string | null {
  const { search, hash } = splitLink(record.url);
  const candidate = `${record.route}${search}${hash}`;
  if (!candidate.startsWith("/") || candidate.startsWith("//")) return null;
  const safe = safeInAppPath(candidate, "");
  if (safe === "") return null;
  const parsed = new URL(safe, "https://pellory.invalid");
  for (const name of actingParams) parsed.searchParams.delete(name);
  return parsed.pathname + parsed.search + parsed.hash;
}
