import { Dialog, Modal, ModalOverlay } from "react-aria-components";
import { RailContent } from "./Rail";

/** The rail as a drawer from the left, for windows too narrow to show it beside the calendar. */
export function RailDrawer({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  return (
    <ModalOverlay
      isDismissable
      isOpen={open}
      onOpenChange={onOpenChange}
      className="fixed inset-0 z-dialog bg-scrim data-entering:animate-fade-in data-exiting:animate-fade-out"
    >
      <Modal className="fixed inset-y-0 left-0 w-[min(20rem,88vw)] border-r border-border bg-surface-1 text-fg shadow-3 outline-none motion-safe:transition-transform motion-safe:duration-panel data-entering:-translate-x-full">
        <Dialog aria-label="Calendars and sets" className="h-full outline-none">
          <RailContent />
        </Dialog>
      </Modal>
    </ModalOverlay>
  );
}
