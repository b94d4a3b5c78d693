import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTRPC } from "../../data/api/binding";
import { invalidateCalendars } from "../../data/api/invalidation";
import { errorMessage } from "../../design/messages/messages";
import { toast } from "../../design/toast/toast";
import type { CalendarPatch } from "./CalendarSettingsRow";

/** Saves one calendar's change; a failure is the "Couldn't save" toast. */
export function useCalendarUpdate(): (calendarId: string, patch: CalendarPatch) => void {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const update = useMutation(
    trpc.calendars.update.mutationOptions({
      onSuccess: () => invalidateCalendars(queryClient),
      onError: (error) => toast({ title: "Couldn't save", description: errorMessage(error), tone: "danger" }),
    }),
  );
  return (calendarId, patch) => update.mutate({ calendarId: calendarId as never, patch });
}
