import { useState } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { CalendarItem, CalendarSet } from "@pellory/contract";
import { useTRPC } from "../../../data/api/binding";
import { invalidateSets } from "../../../data/api/invalidation";
import { errorMessage } from "../../../design/messages/messages";
import { providerNames } from "../../../design/messages/texts";
import { toast } from "../../../design/toast/toast";
import type { PaletteHue } from "../../../design/tokens/palette";
import { Button } from "../../../design/ui/Button";
import { CalendarDot } from "../../../design/ui/CalendarDot";
import { Checkbox } from "../../../design/ui/Checkbox";
import { Select } from "../../../design/ui/Select";
import { TextField } from "../../../design/ui/TextField";
import { tickedCalendars, type SetDraft } from "./draft";

export interface SetFormProps {
  draft: SetDraft;
  label: string;
  principalId: string;
  sets: readonly CalendarSet[];
  calendars: readonly CalendarItem[];
  hues: ReadonlyMap<string, PaletteHue>;
  onClose: () => void;
}

const noKey = "none";

export function SetForm({ draft, label, principalId, sets, calendars, hues, onClose }: SetFormProps) {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const [name, setName] = useState(draft.name);
  const [hotkey, setHotkey] = useState<number | null>(draft.hotkey);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(() => new Set(draft.calendarIds));
  const [tickOrder, setTickOrder] = useState<string[]>([]);
  const save = useMutation(
    trpc.sets.upsert.mutationOptions({
      onSuccess: async () => {
        await invalidateSets(queryClient);
        toast({ title: "Set saved", tone: "success" });
        onClose();
      },
      onError: (error) => toast({ title: "Couldn't save the set", description: errorMessage(error), tone: "danger" }),
    }),
  );
  const usedByOthers = new Set(sets.filter((s) => s.id !== draft.id && s.hotkey !== null).map((s) => s.hotkey));
  const keys = [
    { id: noKey, label: "No key" },
    ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((k) => ({
      id: String(k),
      label: String(k),
      ...(usedByOthers.has(k) ? { isDisabled: true, description: "In use" } : {}),
    })),
  ];
  const trimmed = name.trim();
  const toggle = (id: string, on: boolean) => {
    setTicked((old) => {
      const next = new Set(old);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
    if (on) setTickOrder((old) => [...old.filter((x) => x !== id), id]);
  };
  const submit = () => {
    if (trimmed === "" || save.isPending) return;
    save.mutate({
      ...(draft.id ? { id: draft.id as never } : {}),
      principalId: principalId as never,
      name: trimmed,
      hotkey,
      calendarIds: tickedCalendars(draft.calendarIds, ticked, tickOrder) as never,
    });
  };
  return (
    <form
      aria-label={label}
      className="flex flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <div className="flex flex-col gap-3 sm:flex-row">
        <TextField label="Name" isRequired value={name} onChange={setName} maxLength={100} className="flex-1" />
        <Select
          label="Key"
          items={keys}
          disabledKeys={keys.filter((k) => k.isDisabled).map((k) => k.id)}
          selectedKey={hotkey === null ? noKey : String(hotkey)}
          onSelectionChange={(key) => setHotkey(key === noKey || key === null ? null : Number(key))}
          className="sm:w-40"
        />
      </div>
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-1 text-xs font-medium text-fg-muted">Calendars</legend>
        {calendars.map((c) => (
          <Checkbox key={c.id} isSelected={ticked.has(c.id)} onChange={(on) => toggle(c.id, on)}>
            <CalendarDot hue={hues.get(c.id) ?? "blue"} size="sm" />
            <span>{c.name}</span>
            <span className="text-fg-muted">{`· ${providerNames[c.provider]}`}</span>
          </Checkbox>
        ))}
      </fieldset>
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onPress={onClose}>
          Cancel
        </Button>
        <Button type="submit" variant="primary" isDisabled={trimmed === ""} isPending={save.isPending}>
          Save set
        </Button>
      </div>
    </form>
  );
}
