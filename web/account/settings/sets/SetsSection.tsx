import { useState } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import type { CalendarSet } from "@pellory/contract";
import { useTRPC } from "../../../data/api/binding";
import { invalidateSets } from "../../../data/api/invalidation";
import { errorMessage } from "../../../design/messages/messages";
import { toast } from "../../../design/toast/toast";
import { Button } from "../../../design/ui/Button";
import { Kbd } from "../../../design/ui/Kbd";
import { SettingsCard } from "../SettingsCard";
import type { SettingsSectionProps } from "../scope";
import { draftOf, newSetDraft, type SetDraft } from "./draft";
import { SetForm } from "./SetForm";

export function SetsSection({ scope }: SettingsSectionProps) {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const [draft, setDraft] = useState<{ value: SetDraft; serial: number } | null>(null);
  const open = (value: SetDraft) => setDraft((old) => ({ value, serial: (old?.serial ?? 0) + 1 }));
  const remove = useMutation(
    trpc.sets.remove.mutationOptions({
      onSuccess: () => invalidateSets(queryClient),
      onError: (error) => toast({ title: "Couldn't delete the set", description: errorMessage(error), tone: "danger" }),
    }),
  );
  const names = new Map(scope.calendars.map((c) => [c.id, c.name]));
  const calendarText = (set: CalendarSet) => {
    const present = set.calendarIds.flatMap((id) => names.get(id) ?? []);
    return present.length > 0 ? present.join(", ") : "No calendars";
  };
  const formLabel = draft?.value.id ? `Edit ${draft.value.name}` : "New set";
  return (
    <>
      <p className="text-sm text-fg-muted">
        Press a set's key anywhere in the calendar to show only its calendars; <Kbd>0</Kbd> shows everything again.
      </p>
      <SettingsCard>
        {scope.sets.length === 0 ? (
          draft ? null : <p className="text-sm text-fg-muted">No sets yet.</p>
        ) : (
          <ul className="divide-y divide-border">
            {scope.sets.map((set) => (
              <li key={set.id} className="flex items-center gap-3 py-2" data-testid={`set-${set.id}`}>
                {set.hotkey !== null ? <Kbd className="w-6">{String(set.hotkey)}</Kbd> : <span aria-hidden className="inline-block w-6" />}
                <div className="flex min-w-0 flex-1 flex-col">
                  <span className="truncate text-sm font-medium">{set.name}</span>
                  <span className="truncate text-xs text-fg-muted">{calendarText(set)}</span>
                </div>
                <Button size="sm" onPress={() => open(draftOf(set))}>
                  Edit
                </Button>
                <Button size="sm" variant="ghost" aria-label={`Delete ${set.name}`} onPress={() => remove.mutate({ id: set.id })}>
                  Delete
                </Button>
              </li>
            ))}
          </ul>
        )}
      </SettingsCard>
      {draft ? (
        <SettingsCard title={formLabel} labelledBy="set-form-title">
          <SetForm
            key={draft.serial}
            draft={draft.value}
            label={formLabel}
            principalId={scope.principal.userId}
            sets={scope.sets}
            calendars={scope.calendars}
            hues={scope.hues}
            onClose={() => setDraft(null)}
          />
        </SettingsCard>
      ) : (
        <div>
          <Button icon={Plus} onPress={() => open(newSetDraft(scope.sets))}>
            New set
          </Button>
        </div>
      )}
    </>
  );
}
