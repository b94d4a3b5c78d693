import { safeLinkUrl } from "@pellory/contract";

export type UrlParams = Record<string, string> | [string, string][];

function appendParams(url: URL, params: UrlParams | undefined): void {
  const entries = Array.isArray(params) ? params : Object.entries(params ?? {});
  for (const [key, value] of entries) url.searchParams.append(key, value);
}

/** A link of the app's own scheme: "pellory://" and the path without its leading slashes. */
export function schemeUrlFor(scheme: string, path: string, params?: UrlParams): string {
  const url = new URL(`${scheme}://${path.replace(/^\/+/, "")}`);
  appendParams(url, params);
  return url.href;
}

/** An address on the page's origin. */
export function originUrlFor(origin: string, path: string, params?: UrlParams): string {
  const url = new URL(path.startsWith("/") ? path : `/${path}`, origin);
  appendParams(url, params);
  return url.href;
}

/**
 * The address when it may leave the app (a web address with a host, or a mail
 * address), else null. The shell checks the same rule again before opening.
 */
export function externalUrl(url: unknown): string | null {
  return safeLinkUrl(url, { mailto: true });
}
