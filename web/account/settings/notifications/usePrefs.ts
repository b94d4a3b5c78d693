import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { NotificationPrefs, NotificationPrefsUpdate } from "@pellory/contract";
import { useTRPC } from "../../../data/api/binding";
import { toast } from "../../../design/toast/toast";
import { applyPrefsUpdate, revertPrefsUpdate } from "./prefs";

/** The notification preferences and an optimistic save that, on failure, takes back only its own change. */
export function useNotificationPrefs() {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const key = trpc.notifications.prefs.queryKey();
  const prefs = useQuery(trpc.notifications.prefs.queryOptions());
  const save = useMutation(
    trpc.notifications.updatePrefs.mutationOptions({
      onMutate: async (update: NotificationPrefsUpdate) => {
        await queryClient.cancelQueries({ queryKey: key });
        const before = queryClient.getQueryData<NotificationPrefs>(key);
        if (before) queryClient.setQueryData<NotificationPrefs>(key, applyPrefsUpdate(before, update));
        return { before };
      },
      onError: (_error, update, context) => {
        const current = queryClient.getQueryData<NotificationPrefs>(key);
        if (context?.before && current) queryClient.setQueryData<NotificationPrefs>(key, revertPrefsUpdate(current, context.before, update));
        toast({ title: "Couldn't save", tone: "danger" });
      },
      onSettled: () => queryClient.invalidateQueries({ queryKey: key }),
    }),
  );
  return { prefs, save: (update: NotificationPrefsUpdate) => save.mutate(update) };
}
