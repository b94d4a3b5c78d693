function linkParams(link: string): URLSearchParams {
  try {
    return new URL(link).searchParams;
  } catch {
    return new URLSearchParams();
  }
}

export function linkHasError(link: string): boolean {
  return linkParams(link).has("error");
}

/** The connections-section address that reports the outcome of a provider connection link. */
export function connectionReturnPath(link: string): string {
  const params = linkParams(link);
  const query = new URLSearchParams();
  const error = params.get("error");
  const provider = params.get("provider");
  if (error !== null) {
    query.set("error", error);
    if (provider !== null) query.set("provider", provider);
  } else {
    query.set("connected", provider ?? "account");
  }
  return `/settings/connections?${query.toString()}`;
}
