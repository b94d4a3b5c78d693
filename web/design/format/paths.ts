// An https origin under a reserved top-level domain that can never resolve.
const placeholderOrigin = "https://pellory.invalid";
const maxPathLength = 2048;

/**
 * `value` when it is a path inside the app (query and fragment kept), else
 * the fallback. Guards redirects read from links and storage.
 */
export function safeInAppPath(value: unknown, fallback = "/"): string {
  if (typeof value !== "string" || value.length > maxPathLength) return fallback;
  if (!value.startsWith("/") || value.startsWith("//") || value.includes("\\")) return fallback;
  let url: URL;
  try {
    url = new URL(value, placeholderOrigin);
  } catch {
    return fallback;
  }
  if (url.origin !== placeholderOrigin || url.pathname.startsWith("//")) return fallback;
  return url.pathname + url.search + url.hash;
}

export function stripHash(path: string): string {
  const at = path.indexOf("#");
  return at >= 0 ? path.slice(0, at) : path;
}
