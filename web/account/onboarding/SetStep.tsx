import { useState } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Radio, RadioGroup, Label } from "react-aria-components";
import type { CalendarItem, CalendarSet, Connection } from "@pellory/contract";
import { useTRPC } from "../../data/api/binding";
import { invalidateSets } from "../../data/api/invalidation";
import { errorMessage } from "../../design/messages/messages";
import { providerNames } from "../../design/messages/texts";
import { toast } from "../../design/toast/toast";
import { calendarHue } from "../../design/tokens/colour";
import { Button } from "../../design/ui/Button";
import { SkipRow } from "./SkipRow";
import { CalendarDot } from "../../design/ui/CalendarDot";
import { Checkbox } from "../../design/ui/Checkbox";
import { Kbd } from "../../design/ui/Kbd";
import { TextField } from "../../design/ui/TextField";
import { classNames, labelClasses } from "../../design/ui/classes";
import { CalendarGroupHeader } from "./CalendarGroupHeader";
import { firstFreeHotkey } from "./choices";
import { groupByConnection } from "./groups";
import { focusConnection, initialSelection, initialSetName, plural, setSavedToast } from "./setStep";

export interface SetStepProps {
  userId: string;
  calendars: readonly CalendarItem[];
  sets: readonly CalendarSet[];
  connections: readonly Connection[];
  connectionId: string | null;
  onDone: () => void;
}

const newTarget = "new";

export function SetStep({ userId, calendars, sets, connections, connectionId, onDone }: SetStepProps) {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const hotkey = firstFreeHotkey(sets);
  const hasSets = sets.length > 0;
  const focus = focusConnection(connections, connectionId);
  const focusId = focus?.connection.id ?? null;
  const [target, setTarget] = useState<string>(newTarget);
  const [newName, setNewName] = useState(() => initialSetName(hasSets, focus?.label ?? null));
  const [chosen, setChosen] = useState<ReadonlySet<string>>(() => new Set(initialSelection(calendars, focusId, hasSets)));
  const existing = target === newTarget ? null : (sets.find((s) => s.id === target) ?? null);
  const inSet = new Set(existing?.calendarIds ?? []);
  const fresh = calendars.filter((c) => chosen.has(c.id) && !inSet.has(c.id)).map((c) => c.id);
  const trimmed = newName.trim();
  const save = useMutation(trpc.sets.upsert.mutationOptions());

  const submit = () => {
    if (save.isPending) return;
    const input = existing
      ? { id: existing.id, principalId: userId, name: existing.name, hotkey: existing.hotkey, calendarIds: [...existing.calendarIds, ...fresh] }
      : { principalId: userId, name: trimmed, calendarIds: fresh, hotkey };
    save.mutate(input as never, {
      onSuccess: async () => {
        await invalidateSets(queryClient);
        toast({ ...setSavedToast(existing, trimmed, fresh.length, hotkey), tone: "success" });
        onDone();
      },
      onError: (error) => toast({ title: "Couldn't save the set", description: errorMessage(error), tone: "danger" }),
    });
  };

  const account = focus ? (focus.connection.email ?? focus.connection.displayName ?? "this account") : null;
  const heading = !hasSets ? "Create your first calendar set" : focus ? "Add these calendars to a set" : "Add calendars to a set";
  const disabled = existing ? fresh.length === 0 : trimmed === "" || fresh.length === 0;
  const byId = new Map<string, Connection>(connections.map((c) => [c.id, c]));
  const toggle = (id: string, on: boolean) =>
    setChosen((old) => {
      const next = new Set(old);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  return (
    <form
      className="flex flex-col gap-6"
      onSubmit={(event) => {
        event.preventDefault();
        if (!disabled) submit();
      }}
    >
      <div className="flex flex-col gap-2">
        <h1 className="text-2xl font-semibold tracking-tight">{heading}</h1>
        {hasSets ? (
          <p className="text-fg-muted">
            {focus
              ? `Put ${providerNames[focus.connection.provider]} · ${account} in one of your sets, or start a new one.`
              : "Put calendars in one of your sets, or start a new one."}{" "}
            A set is a saved group of calendars, one key away.
          </p>
        ) : (
          <p className="text-fg-muted">
            A set is a saved group of calendars, one key away: press <Kbd>{String(hotkey ?? 1)}</Kbd> for this set and <Kbd>0</Kbd> for everything.
          </p>
        )}
      </div>
      <div className="flex flex-col gap-4 rounded-sheet border border-border bg-surface-2 p-4 shadow-1">
        {hasSets ? (
          <RadioGroup value={target} onChange={setTarget} className="flex flex-col gap-2">
            <Label className={labelClasses}>Add to</Label>
            {[{ id: newTarget, name: "A new set", detail: "" }, ...sets.map((s) => ({
              id: s.id as string,
              name: s.name,
              detail: `${s.hotkey !== null ? `Key ${s.hotkey} · ` : ""}${s.calendarIds.length} ${plural(s.calendarIds.length)}`,
            }))].map((option) => (
              <Radio key={option.id} value={option.id} className="group flex cursor-default items-center gap-2 text-sm outline-none">
                <span aria-hidden className={classNames("size-4 rounded-full border border-border-strong group-data-selected:border-[5px] group-data-selected:border-accent", "group-data-focus-visible:outline-2 group-data-focus-visible:outline-accent")} />
                <span>{option.name}</span>
                {option.detail ? <span className="text-fg-muted">{option.detail}</span> : null}
              </Radio>
            ))}
          </RadioGroup>
        ) : null}
        {!existing ? (
          <TextField label={hasSets ? "Name of the new set" : "Set name"} isRequired maxLength={100} value={newName} onChange={setNewName} />
        ) : null}
        <fieldset className="flex flex-col gap-3">
          <legend className={classNames(labelClasses, "mb-1")}>{existing ? `Calendars to add to ${existing.name}` : "Calendars in this set"}</legend>
          {groupByConnection(calendars, focusId).map((group) => (
            <div key={group.connectionId} className="flex flex-col gap-1.5">
              <CalendarGroupHeader provider={group.calendars[0]!.provider} connection={byId.get(group.connectionId)} justConnected={group.connectionId === focusId} />
              {group.calendars.map((c) => {
                const already = inSet.has(c.id);
                return (
                  <Checkbox key={c.id} isSelected={already || chosen.has(c.id)} isDisabled={already} onChange={(on) => toggle(c.id, on)}>
                    <CalendarDot hue={calendarHue(c.color, c.id)} size="sm" />
                    <span>{c.name}</span>
                    {already ? <span className="text-fg-muted">· already in this set</span> : null}
                  </Checkbox>
                );
              })}
            </div>
          ))}
        </fieldset>
      </div>
      <SkipRow>
        <Button type="submit" variant="primary" isDisabled={disabled} isPending={save.isPending}>
          {existing ? `Add to ${existing.name} and finish` : "Create set and finish"}
        </Button>
      </SkipRow>
    </form>
  );
}
