/** True for an http or https origin written as nothing more: no path, query, trailing slash or stray bytes. */
export function isBareOrigin(text: string): boolean {
  try {
    const u = new URL(text);
    return (u.protocol === "http:" || u.protocol === "https:") && u.origin === text;
  } catch {
    return false;
  }
}
