import { useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { useNavigate, useSearch } from "@tanstack/react-router";
import { LogIn, Trash2 } from "lucide-react";
import { useConfig } from "../../../data/services/context";
import { useSignOut } from "../../../data/session/signOut";
import { toast } from "../../../design/toast/toast";
import { Button } from "../../../design/ui/Button";
import { Dialog } from "../../../design/ui/Dialog";
import { Modal } from "../../../design/ui/Modal";
import { TextField } from "../../../design/ui/TextField";
import { SettingsCard } from "../SettingsCard";
import { AccountApiError, accountKeys, deleteAccount, deletionPreflight, type DeletionPreflight } from "./api";
import { confirmationMatches, deletionDayTitle, failureText, onTheDayLines, rightAwayLines } from "./texts";

export const deleteReturnPath = "/settings/account?delete=1";

export function DeleteAccountCard({ locale, timeZone }: { locale: string; timeZone: string }) {
  const search = useSearch({ strict: false }) as { delete?: string };
  const [open, setOpen] = useState(search.delete === "1");
  return (
    <SettingsCard
      title="Delete account"
      labelledBy="settings-delete"
      description="Permanently delete your Pellory account and everything it holds, 7 days after you ask; signing in before then cancels it. Your calendars at Google, Microsoft and Zoho are not touched."
    >
      <Button variant="danger" icon={Trash2} onPress={() => setOpen(true)}>
        Delete my account…
      </Button>
      <Modal size="md" isDismissable isOpen={open} onOpenChange={setOpen}>
        {/* Mounted only while open, so every opening asks the service afresh. */}
        {open ? <DeletionDialog locale={locale} timeZone={timeZone} onClose={() => setOpen(false)} /> : null}
      </Modal>
    </SettingsCard>
  );
}

function DeletionDialog({ locale, timeZone, onClose }: { locale: string; timeZone: string; onClose: () => void }) {
  const config = useConfig();
  const signOut = useSignOut();
  const navigate = useNavigate();
  const preflight = useQuery({ queryKey: accountKeys.deletion, queryFn: () => deletionPreflight(config), staleTime: 0, gcTime: 0, retry: false });
  const [typed, setTyped] = useState("");
  const [mismatch, setMismatch] = useState(false);
  const remove = useMutation({
    mutationFn: () => deleteAccount(config, typed.trim()),
    onSuccess: async ({ scheduledFor }) => {
      await signOut();
      await navigate({ to: "/signin", search: { deleted: "1", until: scheduledFor } as never });
    },
    onError: (error) => {
      if (error instanceof AccountApiError && error.code === "confirmation_mismatch") setMismatch(true);
      else if (error instanceof AccountApiError && error.code === "reauth_required") void preflight.refetch();
      else toast({ title: "Couldn't delete the account", description: failureText(error), tone: "danger" });
    },
  });
  const signInAgain = async () => {
    await signOut();
    await navigate({ to: "/signin", search: { redirect: deleteReturnPath } as never });
  };
  const data = preflight.data;
  const footer = (
    <>
      <Button variant="ghost" onPress={onClose}>
        Cancel
      </Button>
      {data?.reauthRequired ? (
        <Button variant="primary" icon={LogIn} onPress={() => void signInAgain()}>
          Sign in again
        </Button>
      ) : data ? (
        <Button variant="danger" icon={Trash2} isDisabled={!confirmationMatches(typed, data.email)} isPending={remove.isPending} onPress={() => remove.mutate()}>
          Delete my account
        </Button>
      ) : null}
    </>
  );
  return (
    <Dialog title="Delete your Pellory account?" description={data?.email} footer={footer}>
      {preflight.isPending ? (
        <p role="status" className="text-sm">
          Checking your account…
        </p>
      ) : preflight.isError || !data ? (
        <p role="alert" className="text-sm text-danger">
          Couldn’t load your account. Close this and try again.
        </p>
      ) : (
        <DeletionDetails
          data={data}
          locale={locale}
          timeZone={timeZone}
          typed={typed}
          mismatch={mismatch}
          onType={(value) => {
            setTyped(value);
            setMismatch(false);
          }}
        />
      )}
    </Dialog>
  );
}

function DeletionDetails({ data, locale, timeZone, typed, mismatch, onType }: {
  data: DeletionPreflight;
  locale: string;
  timeZone: string;
  typed: string;
  mismatch: boolean;
  onType: (value: string) => void;
}) {
  return (
    <div className="flex flex-col gap-3 text-sm">
      <p>{`Your account is deleted ${data.graceDays} days after you confirm, and that can’t be undone. Export your data first if you want a copy.`}</p>
      <Consequences title="Right away" lines={rightAwayLines(data.impact)} id="deletion-now" />
      <Consequences title={deletionDayTitle(data.scheduledFor, locale, timeZone)} lines={onTheDayLines(data.impact)} id="deletion-later" />
      <p>Changed your mind? Sign in again before then: that cancels the deletion and brings everything back as it was.</p>
      {data.reauthRequired ? (
        <p className="rounded-md border border-border bg-surface-2 p-3">For your security, sign in again before deleting your account. You’ll come back here.</p>
      ) : (
        <TextField
          label="Type your e-mail address to confirm"
          description={data.email}
          autoComplete="off"
          value={typed}
          onChange={onType}
          errorMessage={mismatch ? "That is not the address of this account." : undefined}
        />
      )}
    </div>
  );
}

function Consequences({ title, lines, id }: { title: string; lines: string[]; id: string }) {
  return (
    <div>
      <h4 id={id} className="font-medium">
        {title}
      </h4>
      <ul aria-labelledby={id} className="mt-1 list-disc pl-5">
        {lines.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
    </div>
  );
}
