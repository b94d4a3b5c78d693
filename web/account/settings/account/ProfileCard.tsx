import { useEffect, useMemo, useState, type FormEvent } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { Me } from "@pellory/contract";
import { useTRPC } from "../../../data/api/binding";
import { errorMessage } from "../../../design/messages/messages";
import { toast } from "../../../design/toast/toast";
import { Button } from "../../../design/ui/Button";
import { Select } from "../../../design/ui/Select";
import { TextField } from "../../../design/ui/TextField";
import { TimeZoneField } from "../../../design/ui/fields/TimeZoneField";
import { timeZoneList } from "../../../calendar/time/zones";
import { classNames, focusRing } from "../../../design/ui/classes";
import { SettingsCard } from "../SettingsCard";

type User = Me["user"];

const weekStarts = [{ id: "0", label: "Sunday" }, { id: "1", label: "Monday" }];
const locales = [
  { id: "en-US", label: "English (United States)" },
  { id: "en-GB", label: "English (United Kingdom)" },
  { id: "en-CA", label: "English (Canada)" },
  { id: "en-AU", label: "English (Australia)" },
];

interface Draft {
  name: string;
  timeZone: string;
  secondaryTimeZone: string | null;
  weekStartsOn: 0 | 1;
  locale: string;
}

const draftOf = (u: User): Draft => ({
  name: u.name ?? "", timeZone: u.timeZone, secondaryTimeZone: u.secondaryTimeZone, weekStartsOn: u.weekStartsOn, locale: u.locale,
});

/** What `auth.updateProfile` receives: the name trimmed, and null (no name) when empty, so emptying the field clears it. */
export function profileUpdate(d: Draft) {
  const name = d.name.trim();
  return { name: name === "" ? null : name, timeZone: d.timeZone, secondaryTimeZone: d.secondaryTimeZone, weekStartsOn: d.weekStartsOn, locale: d.locale };
}

export function ProfileCard({ user }: { user: User }) {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const zones = useMemo(() => timeZoneList(), []);
  // A refetch that brings the same record back keeps what the user is typing; a changed record resets the form.
  const content = JSON.stringify(draftOf(user));
  const [draft, setDraft] = useState<Draft>(() => draftOf(user));
  useEffect(() => setDraft(JSON.parse(content) as Draft), [content]);
  const set = (patch: Partial<Draft>) => setDraft((d) => ({ ...d, ...patch }));
  const save = useMutation(
    trpc.auth.updateProfile.mutationOptions({
      onSuccess: async () => {
        await queryClient.invalidateQueries({ queryKey: trpc.auth.me.queryKey() });
        toast({ title: "Account saved", tone: "success" });
      },
      onError: (error) => toast({ title: "Couldn't save", description: errorMessage(error), tone: "danger" }),
    }),
  );
  const submit = (event: FormEvent) => {
    event.preventDefault();
    save.mutate(profileUpdate(draft));
  };
  return (
    <SettingsCard title="Profile" labelledBy="settings-profile">
      <form className="flex flex-col gap-4" onSubmit={submit} aria-labelledby="settings-profile">
        <TextField
          label="Name"
          autoComplete="name"
          maxLength={200}
          value={draft.name}
          onChange={(name) => set({ name })}
          description="What the people you share calendars with see on your proposals and approvals, and in the activity log."
        />
        <TextField label="E-mail" isReadOnly value={user.email} description="Your sign-in address." />
        <TimeZoneField zones={zones} value={draft.timeZone} onChange={(timeZone) => set({ timeZone })} />
        {draft.secondaryTimeZone === null ? (
          <button type="button" className={classNames("self-start text-sm text-accent underline", focusRing)} onClick={() => set({ secondaryTimeZone: "UTC" })}>
            Add a second time zone to the calendar gutter
          </button>
        ) : (
          <div className="flex flex-col gap-2">
            <TimeZoneField label="Second time zone" zones={zones} value={draft.secondaryTimeZone} onChange={(secondaryTimeZone) => set({ secondaryTimeZone })} />
            <button type="button" className={classNames("self-start text-sm text-accent underline", focusRing)} onClick={() => set({ secondaryTimeZone: null })}>
              Remove the second time zone
            </button>
          </div>
        )}
        <Select
          label="Week starts on"
          items={weekStarts}
          selectedKey={String(draft.weekStartsOn)}
          onSelectionChange={(key) => key !== null && set({ weekStartsOn: key === "1" ? 1 : 0 })}
          description="The first column of the week and month views and of the date pickers, on all your devices. A weekly e-mail digest arrives on this day."
        />
        <Select
          label="Date and time format"
          items={locales}
          selectedKey={draft.locale}
          onSelectionChange={(key) => typeof key === "string" && set({ locale: key })}
        />
        <div>
          <Button type="submit" variant="primary" isPending={save.isPending}>
            Save
          </Button>
        </div>
      </form>
    </SettingsCard>
  );
}
