export const zoneMatchLimit = 200;

/** A zone id as shown to people: underscores become spaces. */
export function zoneText(zone: string): string {
  return zone.replace(/_/g, " ");
}

/**
 * The zones to list for the typed text: all of them when the text is empty or
 * names the current zone, else the first 200 whose id contains it.
 */
export function filterZones(zones: readonly string[], typed: string, current: string | null | undefined): readonly string[] {
  const needle = typed.trim().toLowerCase().replace(/ /g, "_");
  if (needle === "" || (current != null && needle === current.toLowerCase())) return zones;
  const out: string[] = [];
  for (const zone of zones) {
    if (zone.toLowerCase().includes(needle)) {
      out.push(zone);
      if (out.length === zoneMatchLimit) break;
    }
  }
  return out;
}
