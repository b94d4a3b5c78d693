import type { ShellSlots } from "../../data/services/context";
import { OverlayHost } from "./OverlayHost";
import { RailPeople } from "./RailPeople";

/** What the delegation screens put into the app shell. */
export function createShellSlots(): ShellSlots {
  return { railPeople: <RailPeople />, overlays: <OverlayHost /> };
}
