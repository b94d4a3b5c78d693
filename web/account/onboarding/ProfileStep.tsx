import { useState } from "react";
import type { Connection, User } from "@pellory/contract";
import { useUpdateProfile } from "../../calendar/time/profile";
import { displayNameFrom } from "../../design/format/names";
import { errorMessage } from "../../design/messages/messages";
import { toast } from "../../design/toast/toast";
import { Button } from "../../design/ui/Button";
import { TextField } from "../../design/ui/TextField";

export function initialName(user: Pick<User, "name" | "email">, connections: readonly Pick<Connection, "provider" | "displayName">[]): string {
  const own = user.name?.trim();
  if (own) return own;
  const names = connections.filter((c) => c.provider === "google" || c.provider === "microsoft" || c.provider === "zoho").map((c) => c.displayName);
  return displayNameFrom(user.email, names);
}

export function ProfileStep({ user, connections, onDone }: { user: User; connections: readonly Connection[]; onDone: () => void }) {
  const [name, setName] = useState(() => initialName(user, connections));
  const update = useUpdateProfile();
  const trimmed = name.trim();
  const hasName = Boolean(user.name?.trim());
  const submit = async () => {
    if (trimmed === "" || update.isPending) return;
    if (trimmed === (user.name ?? "")) return onDone();
    // Awaited rather than a per-call callback: the saved name can change the page's default step
    // and unmount this form before such a callback would run.
    try {
      await update.mutateAsync({ name: trimmed });
    } catch (error) {
      toast({ title: "Couldn't save your name", description: errorMessage(error), tone: "danger" });
      return;
    }
    onDone();
  };
  return (
    <form
      className="flex flex-col gap-6"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <div className="flex flex-col gap-2">
        <h1 className="text-2xl font-semibold tracking-tight">Welcome to Pellory</h1>
        <p className="text-fg-muted">
          What should people call you? Everyone you share calendars with sees this name on your proposals and approvals, and in the activity log.
        </p>
      </div>
      <TextField
        label="Your name"
        autoComplete="name"
        maxLength={200}
        isRequired
        value={name}
        onChange={setName}
        description="You can change it any time in Settings → Account."
      />
      <div className="flex justify-end gap-2">
        {hasName ? (
          <Button variant="ghost" onPress={onDone}>
            Skip
          </Button>
        ) : null}
        <Button type="submit" variant="primary" isDisabled={trimmed === ""} isPending={update.isPending}>
          Continue
        </Button>
      </div>
    </form>
  );
}
