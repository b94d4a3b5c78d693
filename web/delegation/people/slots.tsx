import type { ShellSlots } from "../../data/services/context";
import { isApplePlatform } from "../../design/shortcuts";
import { EventPanelFooter } from "../inbox/EventPanelFooter";
import { InboxPopoverContent } from "../inbox/InboxPanel";
import { PeoplePaletteGroup } from "../principals/PeoplePaletteGroup";
import { PrincipalSwitcher } from "../principals/PrincipalSwitcher";
import { principalShortcutBindings } from "../principals/shortcuts";
import { OverlayHost } from "./OverlayHost";
import { RailPeople } from "./RailPeople";

/** What the delegation screens put into the app shell. */
export function createShellSlots(): ShellSlots {
  return {
    principalSwitcher: <PrincipalSwitcher />,
    railPeople: <RailPeople />,
    overlays: <OverlayHost />,
    shortcuts: principalShortcutBindings(isApplePlatform()),
    inbox: <InboxPopoverContent />,
    eventPanelFooter: (event) => <EventPanelFooter event={event} />,
    paletteGroup: <PeoplePaletteGroup />,
  };
}
