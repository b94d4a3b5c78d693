import type { QueryClient } from "@tanstack/react-query";
import type { ApiClient } from "../api/client";
import { eventsKeyPrefix, mutationKeys } from "../api/keys";

/**
 * A write saved while offline comes back after a restart without the function that sends it;
 * these defaults give every write key that function, so restored writes run once the service
 * answers again instead of failing at once. Hooks that set their own function still win.
 */
export function registerWriteMutationDefaults(queryClient: QueryClient, client: ApiClient): void {
  const settle = () => queryClient.invalidateQueries({ queryKey: eventsKeyPrefix() });
  type Vars<K extends keyof ApiClient["write"]> = Parameters<ApiClient["write"][K]["mutate"]>[0];
  const writes = {
    create: (v: unknown) => client.write.create.mutate(v as Vars<"create">),
    move: (v: unknown) => client.write.move.mutate(v as Vars<"move">),
    resize: (v: unknown) => client.write.move.mutate(v as Vars<"move">),
    update: (v: unknown) => client.write.update.mutate(v as Vars<"update">),
    delete: (v: unknown) => client.write.delete.mutate(v as Vars<"delete">),
    undo: (v: unknown) => client.write.undo.mutate(v as Vars<"undo">),
  } as const;
  for (const [name, send] of Object.entries(writes) as [keyof typeof writes, (v: unknown) => Promise<unknown>][]) {
    queryClient.setMutationDefaults([...mutationKeys.write[name]], { mutationFn: send, onSettled: settle });
  }
}
