import { useEffect, useRef } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTRPC } from "../../data/api/binding";
import type { Me, User } from "@pellory/contract";
import { browserTimeZone, zonePromptChoice } from "./zones";

/** The profile update; the answer goes straight into the cached `auth.me`, which is then refreshed. */
export function useUpdateProfile() {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  return useMutation(
    trpc.auth.updateProfile.mutationOptions({
      onSuccess: async (user: User) => {
        queryClient.setQueryData(trpc.auth.me.queryKey(), (old: Me | undefined) => (old ? { ...old, user } : old));
        await queryClient.invalidateQueries({ queryKey: trpc.auth.me.queryKey() });
      },
    }),
  );
}

// Adoption is sent at most once per user during a page's life.
const adoptedUsers = new Set<string>();

/** A brand-new account still on UTC silently takes the browser's zone. */
export function useAdoptBrowserZone(user: User | null | undefined): void {
  const update = useUpdateProfile();
  const send = useRef(update.mutate);
  send.current = update.mutate;
  useEffect(() => {
    if (!user) return;
    const choice = zonePromptChoice(user, browserTimeZone());
    if (choice.kind !== "adopt" || adoptedUsers.has(user.id)) return;
    adoptedUsers.add(user.id);
    // A failure is not reported: the banner offers the zone again later.
    send.current({ timeZone: choice.zone });
  }, [user]);
}
