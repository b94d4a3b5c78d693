import type { EventView } from "@pellory/contract";
import { EventHistory } from "../activity/EventHistory";
import { ProposalSection } from "../proposals/ProposalSection";

/** What the delegation screens add under an event: its proposal, then its history. */
export function EventPanelFooter({ event }: { event: EventView }) {
  return (
    <>
      <ProposalSection event={event} />
      <EventHistory event={event} />
    </>
  );
}
