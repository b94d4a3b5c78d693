export { EventPanel, useCloseEventPanel, useEventPanelOpen, useOpenEventId, usePanelFocusRestore, type EventPanelProps } from "./EventPanel";
export { EventDetails, type EventDetailsProps } from "./EventDetails";
export { GuestsList } from "./GuestsList";
export { VideoCallBlock, type VideoCallBlockProps } from "./VideoCallBlock";
export { actionBlockedReason, eventStatusLine, guestSummary, guestsWithOrganizer, responseLabels, type GuestView } from "./model";
export { callStatusText } from "./videoCall";
